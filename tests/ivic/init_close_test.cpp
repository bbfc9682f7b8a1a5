// Opening and closing sessions: init, InitWithOptions and close, simulated
// and on the emulator, with the failures of every step.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "ivic/driver_link.h"
#include "platform/com_ptr.h"
#include "platform/ivi_session/ivi_session.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/ivic/stand_ins.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;

// The handle the next session will get, found without opening one.
uint32_t NextHandle() {
  // Relies on handles being given out in sequence: if the probe gets 7, the next session gets 8.
  // The probe uses up a number itself, so each call moves the sequence on by one.
  uint32_t probe = 0;
  IviSession_New(&probe);
  IviSession_Dispose(probe);
  return probe + 1;
}

// Asks the session library directly, so the answer does not depend on the C layer under test and
// leaves no error record there.
bool SessionExists(ViSession vi) {
  void* data = nullptr;
  return IviSession_GetDataPtr(vi, &data) == 0;
}

// Holds no session of its own: each test opens what it needs and compares the module's object
// count with the baseline taken by the base fixture.
class InitClose : public IvicTest {};

// With no place to return a handle, the call must stop before it makes a session. NextHandle
// proves it: if next is 8, the second probe gets 8 and answers 9; a session opened in between
// would have made it 10.
TEST_F(InitClose, WithoutViNothingOpensAndTheRefusalIsRecordedOnVINull) {
  const uint32_t next = NextHandle();
  EXPECT_EQ(vatolbo_init("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, nullptr), VATOLBO_ERROR_NULL_POINTER);
  RecordedError recorded = TakeError(VI_NULL);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_NULL_POINTER);
  EXPECT_EQ(recorded.text, "Parameter Vi is VI_NULL.");
  EXPECT_EQ(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", nullptr),
            VATOLBO_ERROR_NULL_POINTER);
  EXPECT_EQ(NextHandle(), next + 1) << "no session was opened in between";
  EXPECT_EQ(TakeError(VI_NULL).text, "Parameter Vi is VI_NULL.");
}

// The object count has to rise while the session is open and return to the baseline on close;
// otherwise the driver object would have leaked.
TEST_F(InitClose, ASimulatedSessionClosesOnceAndItsHandleDiesWithIt) {
  const ViSession vi = OpenSimulated();
  EXPECT_GT(ModuleLockCount(), baselineObjects_);
  EXPECT_EQ(vatolbo_reset(vi), VI_SUCCESS);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  EXPECT_EQ(ModuleLockCount(), baselineObjects_);

  // A dead handle is refused by status alone. It has no record to hold the error, and the thread's
  // VI_NULL record must stay empty, unlike for a call made on VI_NULL itself.
  EXPECT_EQ(Hex(vatolbo_close(vi)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  EXPECT_EQ(Hex(vatolbo_reset(vi)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  ViStatus code = 0;
  EXPECT_EQ(vatolbo_GetError(vi, &code, 0, nullptr), VATOLBO_ERROR_INVALID_SESSION_HANDLE) << "the handle is gone";
  EXPECT_EQ(TakeError(VI_NULL).status, VI_SUCCESS) << "nothing recorded for a dead handle";
  // A call without a session records on VI_NULL.
  EXPECT_EQ(Hex(vatolbo_reset(VI_NULL)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  const RecordedError recorded = TakeError(VI_NULL);
  EXPECT_EQ(Hex(recorded.status), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  EXPECT_EQ(recorded.text, "Invalid session handle.");
}

TEST_F(InitClose, PlainInitOpensTheInstrumentWithoutOptions) {
  RunningEmulator emulator;
  ViSession vi = VI_NULL;
  // The two VI_TRUE flags ask for the identity query and the reset, which give the two commands
  // expected below, in that order.
  ASSERT_EQ(vatolbo_init(emulator.resource().c_str(), VI_TRUE, VI_TRUE, &vi), VI_SUCCESS)
      << TakeError(VI_NULL).text;
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  // Read after the close, so it also shows that closing sends no command.
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"*IDN?", "*RST;*OPC?"}));
  // The emulator notices the disconnection in its own time, so the test waits for the count to
  // reach 0 instead of reading it once.
  EXPECT_TRUE(emulator->wait_for_open_connections(0, vatolbo::test::kEventLimit));
}

TEST_F(InitClose, AFailedInitializeIsRecordedOnVINullForThatThreadOnly) {
  std::string unreachable;
  {
    // The emulator stops at the end of this block, which leaves a well-formed resource name that
    // nothing answers any more.
    RunningEmulator stopped;
    unreachable = stopped.resource();
  }
  // A value other than VI_NULL, so that the check below shows the failed call cleared it.
  ViSession vi = 12345;
  const ViStatus status = vatolbo_InitWithOptions(unreachable.c_str(), VI_FALSE, VI_FALSE, "", &vi);
  EXPECT_LT(status, 0);
  EXPECT_EQ(vi, VI_NULL);

  RecordedError elsewhere;
  // The other thread looks first, while the error is still recorded here. Were the record shared,
  // that thread would take it and both checks would fail.
  std::thread([&] { elsewhere = TakeError(VI_NULL); }).join();
  EXPECT_EQ(elsewhere.status, VI_SUCCESS);
  const RecordedError here = TakeError(VI_NULL);
  EXPECT_EQ(here.status, status);
  EXPECT_EQ(here.text.rfind("VarndelTolbo: ", 0), 0u) << here.text;
}

// Each failure has a status of its own: an option value that can't be read, a null resource name,
// refused even in simulation, and a GPIB resource, which is an error only once simulation is off.
TEST_F(InitClose, InitializeFailuresKeepTheirMappedStatus) {
  ViSession vi = VI_NULL;
  EXPECT_EQ(Hex(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=perhaps", &vi)),
            Hex(VATOLBO_ERROR_BAD_OPTION_VALUE));
  EXPECT_EQ(TakeError(VI_NULL).text, "VarndelTolbo: The 'perhaps' value in the option string is unknown.");
  EXPECT_EQ(Hex(vatolbo_InitWithOptions(nullptr, VI_FALSE, VI_FALSE, "Simulate=true", &vi)),
            Hex(VATOLBO_ERROR_INVALID_VALUE));
  EXPECT_EQ(Hex(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "", &vi)),
            Hex(VATOLBO_ERROR_IO)) << "GPIB is not supported here";
  EXPECT_EQ(vi, VI_NULL);
}

TEST_F(InitClose, AFailingCloseStillRevokesAndDisposes) {
  const ViSession vi = OpenSimulated();
  {
    // The reference taken here has to be released before the object count is checked, hence the
    // block.
    ComPtr<IUnknown> object;
    ASSERT_EQ(GetDriverFromSession(vi, object.ReleaseAndGetAddressOf()), VI_SUCCESS);
    // Closes the driver behind the C layer's back, so that the driver's own Close fails when
    // vatolbo_close calls it. The session and the object must go all the same.
    ASSERT_EQ(object.As<IIviDriver>()->Close(), S_OK);
  }
  EXPECT_EQ(Hex(vatolbo_close(vi)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_FALSE(SessionExists(vi));
  EXPECT_EQ(ModuleLockCount(), baselineObjects_);
}

// The driver has already been initialized when these steps fail, so everything made up to then has
// to be undone: the session, the table entry and the driver object.
TEST_F(InitClose, AFailureAfterInitializeLeavesNoSessionEntryOrObject) {
  const struct {
    TableFault fault;
    ViStatus status;
    const char* text;
  } cases[] = {
      {TableFault::FailCreation, VATOLBO_ERROR_CANNOT_RECOVER, "Could not access global interface table."},
      {TableFault::FailRegistration, VATOLBO_ERROR_CANNOT_RECOVER,
       "Could not register IVI-COM driver pointer in global interface table."},
      {TableFault::DisposeSessionOnRegistration, VATOLBO_ERROR_INVALID_SESSION_HANDLE, "Invalid session handle."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The coming handle is worked out beforehand, because the failed call returns VI_NULL and the
    // test could not otherwise look the session up. The faulty table is given the same number.
    const uint32_t next = NextHandle();
    FaultyGlobalInterfaceTable table(c.fault, next);
    ViSession vi = 77;
    EXPECT_EQ(Hex(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &vi)),
              Hex(c.status));
    EXPECT_EQ(vi, VI_NULL);
    EXPECT_FALSE(SessionExists(next));
    EXPECT_EQ(table.EntriesHeld(), 0);
    EXPECT_EQ(ModuleLockCount(), baselineObjects_);
    const RecordedError recorded = TakeError(VI_NULL);
    EXPECT_EQ(Hex(recorded.status), Hex(c.status));
    EXPECT_EQ(recorded.text, c.text);
  }
}

// A known warning keeps the session and goes back to the caller. S_FALSE is a success code to COM
// but has no mapping here, so it becomes the generic failure, and the driver that did initialize
// is closed once. A real failure leaves nothing to close, hence 0 calls.
TEST_F(InitClose, InitializeResultsThroughTheStatusMap) {
  ScriptedDriverClass driverClass;
  driverClass.script.description = u"scripted description";
  const struct {
    HRESULT initialize;
    ViStatus status;
    bool sessionKept;
    int closeCalls;
  } cases[] = {
      {static_cast<HRESULT>(0x00047065), VATOLBO_WARN_NSUP_ID_QUERY, true, 1},
      {S_FALSE, INT32_MIN, false, 1},
      {static_cast<HRESULT>(0x80047060), VATOLBO_ERROR_RESOURCE_UNKNOWN, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.initialize));
    driverClass.script.initialize = c.initialize;
    // One scripted class serves all the cases, so its counter starts afresh for each.
    driverClass.script.closeCalls = 0;
    ViSession vi = VI_NULL;
    EXPECT_EQ(Hex(vatolbo_InitWithOptions("any", VI_TRUE, VI_FALSE, "", &vi)), Hex(c.status));
    EXPECT_EQ(vi != VI_NULL, c.sessionKept);
    // The record is found where the caller can reach it: on the session if there is one, on
    // VI_NULL if not.
    const RecordedError recorded = TakeError(c.sessionKept ? vi : VI_NULL);
    EXPECT_EQ(recorded.status, c.status);
    EXPECT_EQ(recorded.text, "scripted description");
    if (c.sessionKept) {
      EXPECT_EQ(vatolbo_reset(vi), VI_SUCCESS);
      EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
    }
    EXPECT_EQ(driverClass.script.closeCalls, c.closeCalls);
    EXPECT_EQ(ModuleLockCount(), baselineObjects_);
  }
}

// The status of the failed close is all the caller gets: the session that held the record is gone,
// and nothing is copied to VI_NULL.
TEST_F(InitClose, ACloseFailureComesFirstAndItsRecordGoesWithTheSession) {
  ScriptedDriverClass driverClass;
  const ViSession vi = OpenSession("any", "");
  driverClass.script.close = static_cast<HRESULT>(0x80044214);
  EXPECT_EQ(Hex(vatolbo_close(vi)), Hex(VATOLBO_ERROR_IO));
  EXPECT_FALSE(SessionExists(vi));
  EXPECT_EQ(TakeError(VI_NULL).status, VI_SUCCESS);
}

TEST_F(InitClose, ADriverThatCannotBeMadeGivesTheGenericFailureWithItsCause) {
  // Stands in for the driver's class while it is in scope and refuses to create an object, so the
  // call fails before there is a driver to ask for a description; the text comes from the C layer.
  ClassOverride refusing(VarndelTolbo::kClsid,
                         [](REFCLSID, REFIID, void** ppv) -> HRESULT {
                           *ppv = nullptr;
                           return REGDB_E_CLASSNOTREG;
                         });
  ViSession vi = 5;
  EXPECT_EQ(Hex(vatolbo_InitWithOptions("GPIB0::1::INSTR", VI_FALSE, VI_FALSE, "Simulate=true", &vi)),
            Hex(INT32_MIN));
  EXPECT_EQ(vi, VI_NULL);
  const RecordedError recorded = TakeError(VI_NULL);
  EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
  EXPECT_EQ(recorded.text, "Could not create the IVI-COM driver object.");
}

// A thread can't switch its apartment model while COM is started on it, so each model gets a
// thread of its own. The depth must stay at the thread's own 1 after each call: a higher number
// would be a start left over, a lower one would end the caller's COM.
TEST_F(InitClose, ThreadsInEitherApartmentCallThrough) {
  for (DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
    std::thread([&] {
      ASSERT_EQ(CoInitializeEx(nullptr, model), S_OK);
      const ViSession vi = OpenSimulated();
      EXPECT_EQ(CoApartmentDepth(), 1u);
      EXPECT_EQ(vatolbo_reset(vi), VI_SUCCESS);
      EXPECT_EQ(CoApartmentDepth(), 1u) << "each call balanced its own start";
      EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
      EXPECT_EQ(CoApartmentDepth(), 1u);
      CoUninitialize();
    }).join();
  }
  // This thread never starts COM itself. The C layer does so on the first call, and the start
  // outlasts the close so that later calls find it in place.
  std::thread([] {
    const ViSession vi = OpenSimulated();
    EXPECT_EQ(CoApartmentDepth(), 1u) << "started once by the C layer, kept for the thread";
    EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
    EXPECT_EQ(CoApartmentDepth(), 1u);
  }).join();
}

}  // namespace

TEST_F(InitClose, SessionsOnOneThreadReachTheirOwnDriverBeforeAndAfterAClose) {
  const auto set = [](ViSession vi, ViReal64 value) {
    return vatolbo_SetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_RISE_TIME, value);
  };
  // Starts at -1, a value no session is given, so an unwritten output can't pass for the 0 of the
  // first session.
  const auto get = [](ViSession vi) {
    ViReal64 value = -1;
    EXPECT_EQ(vatolbo_GetAttributeViReal64(vi, VI_NULL, VATOLBO_ATTR_RISE_TIME, &value), VI_SUCCESS);
    return value;
  };
  // More sessions than a thread keeps drivers at hand for.
  std::vector<ViSession> sessions;
  // Each session's rise time is its own index, so a call that reached another session's driver
  // would read a wrong number.
  for (int i = 0; i < 40; ++i) {
    sessions.push_back(OpenSimulated());
    ASSERT_EQ(set(sessions.back(), i), VI_SUCCESS);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(get(sessions[i]), i) << i;

  // A closed session's driver is gone: calls on it must not reach it, and
  // the sessions opened after it reach their own.
  ASSERT_EQ(vatolbo_close(sessions[0]), VI_SUCCESS);
  // Opened right after the close, when a driver remembered for the old handle would be most likely
  // to be mixed up with the new one.
  const ViSession opened = OpenSimulated();
  ASSERT_EQ(set(opened, 100.0), VI_SUCCESS);
  // Has to be refused: reaching any driver would mean that the closed handle still leads
  // somewhere.
  EXPECT_EQ(Hex(set(sessions[0], 4.0)), Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  for (int i = 1; i < 40; ++i) EXPECT_EQ(get(sessions[i]), i) << i;
  EXPECT_EQ(get(opened), 100.0);
  for (int i = 1; i < 40; ++i) EXPECT_EQ(vatolbo_close(sessions[i]), VI_SUCCESS);
  EXPECT_EQ(vatolbo_close(opened), VI_SUCCESS);
}
