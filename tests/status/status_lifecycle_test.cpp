// The status interfaces and the entry interface before Initialize, after
// Close and while simulating: the interface getters always answer the root
// itself; register members need
// an initialized driver, and while simulating keep the settable registers,
// each under its own key.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "status/entry_interface.h"
#include "tests/status/status_fixture.h"

namespace {

using status_test::Driver;
using status_test::IdentityOf;
using status_test::TakeErrorDescription;

// Each interface getter of the status family, by name.
struct SubInterface {
  // Not unique: get_Instrument appears for two owners. It is also the method name expected in the
  // null pointer message.
  std::string name;
  std::function<HRESULT(Driver&, IUnknown**)> get;
};

// Wraps a typed getter so that getters of different interfaces fit in one list. The result is
// passed on as IUnknown, with the reference the getter added.
template <class Owner, class I>
SubInterface Sub(std::string name, HRESULT (Owner::*get)(I**)) {
  return {std::move(name), [get](Driver& driver, IUnknown** out) {
            I* itf = nullptr;
            // A null out is handed on as a null argument, which lets the same wrapper test the
            // refusal. The interface queried for the call is released at the end of this
            // statement, so it does not disturb the reference counts taken by the tests.
            const HRESULT hr = (driver.Get<Owner>().Get()->*get)(out != nullptr ? &itf : nullptr);
            if (out != nullptr) *out = itf;
            return hr;
          }};
}

std::vector<SubInterface> SubInterfaces() {
  using St = IVarndelTolboStatus;
  // Covers the getters of the status and system interfaces and those of the entry interface. The
  // tests below loop over this list, so a new getter needs only a row here.
  return {
      Sub("get_StatusByte", &St::get_StatusByte),
      Sub("get_StandardEvent", &St::get_StandardEvent),
      Sub("get_Questionable", &St::get_Questionable),
      Sub("get_Operation", &St::get_Operation),
      Sub("get_Instrument", &IVarndelTolboStatusQuestionable::get_Instrument),
      Sub("get_Instrument", &IVarndelTolboStatusOperation::get_Instrument),
      Sub("get_Configuration", &IVarndelTolboSystem::get_Configuration),
      Sub("get_OutputPhases", &IVarndelTolbo::get_OutputPhases),
      Sub("get_System", &IVarndelTolbo::get_System),
      Sub("get_Program", &IVarndelTolbo::get_Program),
      Sub("get_Simulation", &IVarndelTolbo::get_Simulation),
      Sub("get_Status", &IVarndelTolbo::get_Status),
      Sub("get_Trigger", &IVarndelTolbo::get_Trigger),
      Sub("get_WaveformBanks", &IVarndelTolbo::get_WaveformBanks),
  };
}

// The getter answers the root, one reference added that the caller owns.
void ExpectRootWithOneReference(Driver& driver, const SubInterface& sub) {
  SCOPED_TRACE(sub.name);
  // Taken before the getters run, so the check holds whatever else keeps references to the root.
  const uint32_t before = driver.References();
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  // Two calls in a row, both references held at once: a getter that forgot to add one would show
  // before + 1 or less. An ASSERT here leaves only this helper, and the test goes on with the next
  // getter.
  ASSERT_EQ(sub.get(driver, &first), S_OK);
  ASSERT_EQ(sub.get(driver, &second), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);  // the same object through the same interface
  EXPECT_EQ(IdentityOf(first), IdentityOf(driver.Root()));
  // One reference for each of the two calls. The pointers taken by IdentityOf are already given
  // back and do not count.
  EXPECT_EQ(driver.References(), before + 2);
  first->Release();
  second->Release();
  EXPECT_EQ(driver.References(), before);
}

// One driver goes through three states: never initialized, simulating, and closed. The getters
// must behave alike in all of them, since they only hand out the object and need no session.
TEST(StatusLifecycle, InterfaceGettersAnswerBeforeInitializeAndAfterClose) {
  Driver driver;
  for (const SubInterface& sub : SubInterfaces()) ExpectRootWithOneReference(driver, sub);
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  for (const SubInterface& sub : SubInterfaces()) ExpectRootWithOneReference(driver, sub);
  ASSERT_EQ(driver.Close(), S_OK);
  for (const SubInterface& sub : SubInterfaces()) ExpectRootWithOneReference(driver, sub);
}

// The driver is never initialized here, so the null check is reached without a session.
TEST(StatusLifecycle, AnInterfaceGetterRefusesANullPointer) {
  Driver driver;
  for (const SubInterface& sub : SubInterfaces()) {
    EXPECT_EQ(sub.get(driver, nullptr), LookUpMessageId(msg::kNullPointer).hr);
    EXPECT_EQ(TakeErrorDescription(),
              "VarndelTolbo: Null pointer passed for method '" + sub.name + "', parameter 'val'.");
  }
}

TEST(StatusLifecycle, RegisterMembersNeedAnInitializedDriver) {
  Driver driver;
  const HRESULT notInitialized = LookUpMessageId(msg::kNotInitialized).hr;
  // The first round tests a driver that was never initialized. The lines at the end of the round
  // initialize and close it, so the second tests the state after Close.
  for (int round = 0; round < 2; ++round) {
    BYTE status = 7;
    SHORT condition = 7;
    LONG summary = 7;
    EXPECT_EQ(driver.Get<IVarndelTolboStatusStatusByte>()->get_ConditionRegister(&status), notInitialized);
    EXPECT_EQ(driver.Get<IVarndelTolboStatusQuestionable>()->get_ConditionRegister(&condition), notInitialized);
    EXPECT_EQ(driver.Get<IVarndelTolboStatusOperationInstrument>()->get_Summary3(&summary), notInitialized);
    // The pointer is null as well, yet the answer is still "not initialized": the session check
    // comes before the null check.
    EXPECT_EQ(driver.Get<IVarndelTolboStatusOperation>()->get_EnableRegister(nullptr), notInitialized);
    EXPECT_EQ(driver.Get<IVarndelTolboStatus>()->Clear(), notInitialized);
    // Reads the description left by Clear, the last call that failed.
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: A connection to the instrument has not been established.");
    EXPECT_EQ(status, 7);  // untouched
    EXPECT_EQ(condition, 7);
    EXPECT_EQ(summary, 7);
    ASSERT_EQ(driver.InitializeSimulated(), S_OK);
    ASSERT_EQ(driver.Close(), S_OK);
  }
}

// The twelve settable register parts, each written with its own value.
struct Kept {
  // Appears only in failure messages, to tell which register is wrong.
  std::string name;
  // LONG is the widest register type, so one signature serves the 8-, 16- and 32-bit registers.
  std::function<HRESULT(Driver&, LONG)> put;
  std::function<HRESULT(Driver&, LONG*)> get;
  LONG value;
};

// V comes from the two member pointers, so setter and getter must use the same register type.
template <class I, class V>
Kept Keep(std::string name, HRESULT (I::*put)(V), HRESULT (I::*get)(V*), LONG value) {
  // The setter narrows the value to V, so each row's value has to fit its register: 200 fits a
  // BYTE, while 70000 needs a LONG. The getter reads into a V and widens the result, which keeps
  // the sign: SHORT -32768 comes back as LONG -32768.
  return {std::move(name),
          [put](Driver& driver, LONG v) { return (driver.Get<I>().Get()->*put)(static_cast<V>(v)); },
          [get](Driver& driver, LONG* out) {
            V v = 1;
            const HRESULT hr = (driver.Get<I>().Get()->*get)(&v);
            *out = v;
            return hr;
          },
          value};
}

std::vector<Kept> KeptRegisters() {
  using Sb = IVarndelTolboStatusStatusByte;
  using Se = IVarndelTolboStatusStandardEvent;
  using Q = IVarndelTolboStatusQuestionable;
  using Qi = IVarndelTolboStatusQuestionableInstrument;
  using O = IVarndelTolboStatusOperation;
  using Oi = IVarndelTolboStatusOperationInstrument;
  // All values differ and none is 0 or 1. Two registers sharing a key would return the same
  // number, 0 is the unset state, and 1 is the marker the getters start from.
  return {
      Keep("StatusByte.Enable", &Sb::put_EnableRegister, &Sb::get_EnableRegister, 200),
      Keep("StandardEvent.Enable", &Se::put_EnableRegister, &Se::get_EnableRegister, 201),
      Keep("Questionable.Enable", &Q::put_EnableRegister, &Q::get_EnableRegister, -32768),
      Keep("QuestionableInstrument.Enable", &Qi::put_EnableRegister, &Qi::get_EnableRegister, 3),
      Keep("QuestionableInstrument.Negative", &Qi::put_NegativeTransition, &Qi::get_NegativeTransition, 4),
      Keep("QuestionableInstrument.Positive", &Qi::put_PositiveTransition, &Qi::get_PositiveTransition, -1),
      Keep("Operation.Enable", &O::put_EnableRegister, &O::get_EnableRegister, 6),
      Keep("Operation.Negative", &O::put_NegativeTransition, &O::get_NegativeTransition, 7),
      Keep("Operation.Positive", &O::put_PositiveTransition, &O::get_PositiveTransition, 32767),
      Keep("OperationInstrument.Enable", &Oi::put_EnableRegister, &Oi::get_EnableRegister, 70000),
      Keep("OperationInstrument.Negative", &Oi::put_NegativeTransition, &Oi::get_NegativeTransition, -2),
      Keep("OperationInstrument.Positive", &Oi::put_PositiveTransition, &Oi::get_PositiveTransition,
           2147483647),
  };
}

void ExpectKept(Driver& driver, bool set) {
  for (const Kept& kept : KeptRegisters()) {
    // The marker 1 is neither the default nor a kept value, so a getter that writes nothing fails
    // in both modes.
    LONG value = 1;
    EXPECT_EQ(kept.get(driver, &value), S_OK) << kept.name;
    EXPECT_EQ(value, set ? kept.value : 0) << kept.name;
  }
}

TEST(StatusSimulation, SettableRegistersKeepTheirValuesUnderTheirOwnKeys) {
  Driver driver;
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  ExpectKept(driver, false);
  // All registers are written before any is read back. If two shared a key, the later write would
  // win: with StatusByte.Enable and StandardEvent.Enable, for example, the first would read 201
  // instead of 200.
  for (const Kept& kept : KeptRegisters()) EXPECT_EQ(kept.put(driver, kept.value), S_OK) << kept.name;
  ExpectKept(driver, true);

  // Clear and Preset need an instrument and leave the kept values alone.
  const HRESULT notConnected = LookUpMessageId(msg::kNotInitialized).hr;
  // The simulated driver is initialized but has no connection, and these two members report that
  // with the same code as a driver that was never initialized.
  EXPECT_EQ(driver.Get<IVarndelTolboStatus>()->Clear(), notConnected);
  EXPECT_EQ(driver.Get<IVarndelTolboStatus>()->Preset(), notConnected);
  ExpectKept(driver, true);

  // Unlike Clear and Preset, Reset works while simulating and takes every kept register back to 0.
  ASSERT_EQ(driver.Reset(), S_OK);
  ExpectKept(driver, false);
}

TEST(StatusSimulation, RegistersOnlyTheInstrumentChangesAnswerZero) {
  Driver driver;
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  // The marker 9 tells a real answer of 0 from an untouched variable.
  BYTE byte = 9;
  SHORT word = 9;
  LONG dword = 9;
  EXPECT_EQ(driver.Get<IVarndelTolboStatusStatusByte>()->get_ConditionRegister(&byte), S_OK);
  EXPECT_EQ(byte, 0);
  // The previous getter left 0 here, so the marker has to be set again before the variable is
  // reused.
  byte = 9;
  EXPECT_EQ(driver.Get<IVarndelTolboStatusStandardEvent>()->get_EventRegister(&byte), S_OK);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(driver.Get<IVarndelTolboStatusQuestionableInstrument>()->get_Summary2(&word), S_OK);
  EXPECT_EQ(word, 0);
  // Set again for the same reason, now for the 16-bit variable.
  word = 9;
  EXPECT_EQ(driver.Get<IVarndelTolboStatusOperation>()->get_ConditionRegister(&word), S_OK);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(driver.Get<IVarndelTolboStatusOperationInstrument>()->get_EventRegister(&dword), S_OK);
  EXPECT_EQ(dword, 0);
}

}  // namespace
