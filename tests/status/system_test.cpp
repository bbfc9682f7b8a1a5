// The system interface: direct I/O straight on the session, the I/O
// timeout, and their refusals while simulating or before Initialize.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/status/status_fixture.h"
#include "tests/support/event_wait.h"

namespace {

using status_test::Connected;
using status_test::Driver;
using status_test::TakeErrorDescription;

// Builds a one-dimensional VT_UI1 array with lower bound 0 and one element per byte, with no NUL
// added: "AB\n" gives three elements.
SafeArray Bytes(std::string_view bytes) {
  SafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
  SafeArrayDataLock lock(array);
  std::memcpy(lock.Data<BYTE>(), bytes.data(), bytes.size());
  return array;
}

// A null array reads as the word "null", which keeps a missing array apart from an empty one in a
// failed comparison. The copy goes by element count, so a zero byte inside the data does not cut
// it short.
std::string Text(SAFEARRAY* array) {
  if (array == nullptr) return "null";
  SafeArrayDataLock lock(array);
  return std::string(lock.Data<const char>(), SafeArrayElementCount(array));
}

TEST(SystemDirectIo, AWholeLongReplyArrivesAsOneArray) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  // The query carries its own "\n", because WriteString passes the text on without adding a
  // terminator.
  const BStr query = BStr::FromUtf8("DIAG:BULK?\n");
  ASSERT_EQ(system->WriteString(query), S_OK);
  // The read answers the status of its last piece: ended by the terminator.
  SafeArray reply;
  ASSERT_TRUE(SUCCEEDED(system->ReadBytes(reply.Receive())));
  const std::string bytes = Text(reply);
  // Asserted, not just expected: back() on an empty string is undefined, so the test must stop
  // here if nothing came.
  ASSERT_EQ(bytes.size(), 10000u);
  EXPECT_EQ(bytes.substr(0, 10), "0123456789");
  EXPECT_EQ(bytes.back(), '\n');

  // A second exchange on the same session shows that the long reply was read to its end. Bytes
  // left over from it would come before the identity.
  const BStr identify = BStr::FromUtf8("*IDN?\n");
  ASSERT_EQ(system->WriteString(identify), S_OK);
  BStr identity;
  ASSERT_TRUE(SUCCEEDED(system->ReadString(identity.Receive())));
  EXPECT_EQ(identity.ToUtf8(), "Varndel,TOL3000BO2,SN000001,1.0\n");
  // No terminator added, nothing else sent (no status poll).
  const auto received = instrument.emulator->control().received();
  // Exactly two entries: a status poll after either write would show up as a further "*ESR?". The
  // assertion also guards the two indexes below.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].bytes, "DIAG:BULK?\n");
  EXPECT_EQ(received[1].bytes, "*IDN?\n");
}

TEST(SystemDirectIo, WriteBytesSendsExactlyTheArray) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  SafeArray three = Bytes("AB\n");
  // Starts at a value no write can report, so the 3 checked below must have been stored by the
  // call.
  LONGLONG written = -1;
  // WriteBytes takes the address of an array pointer and could change it. Passing a separate
  // variable keeps the pointer held by `three` out of reach and lets the test compare the two
  // afterwards.
  SAFEARRAY* buffer = three;
  ASSERT_EQ(system->WriteBytes(&buffer, &written), S_OK);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(buffer, three.Get());  // the caller's array stays the caller's
  // No reply is read here, so the return of the write does not prove that the emulator has taken
  // the bytes in. Without this wait, index 0 might not exist yet.
  ASSERT_TRUE(instrument.emulator->control().wait_for_received(1, vatolbo::test::kEventLimit));
  EXPECT_EQ(instrument.emulator->control().received()[0].bytes, "AB\n");
}

TEST(SystemDirectIo, BadInputsAreRefusedAndNothingIsSent) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  const HRESULT nullPointer = LookUpMessageId(msg::kNullPointer).hr;

  EXPECT_EQ(system->WriteString(nullptr), nullPointer);
  // Taking the description also clears the error object, so each text checked in this test comes
  // from the call just before it and not from an earlier refusal.
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Null pointer passed for method 'WriteString', parameter 'bstrData'.");
  LONGLONG written = -1;
  EXPECT_EQ(system->WriteBytes(nullptr, &written), nullPointer);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'WriteBytes', parameter 'Buffer'.");
  SafeArray three = Bytes("AB\n");
  SAFEARRAY* buffer = three;
  EXPECT_EQ(system->WriteBytes(&buffer, nullptr), nullPointer);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method 'WriteBytes', parameter 'val'.");
  // No array at all: the session's bound query answers E_INVALIDARG, which
  // is the result, and the count is 0.
  SAFEARRAY* none = nullptr;
  // Set back to -1 so that the 0 expected below has to be written by the failing call itself.
  written = -1;
  EXPECT_EQ(system->WriteBytes(&none, &written), E_INVALIDARG);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(system->ReadBytes(nullptr), nullPointer);
  EXPECT_EQ(system->ReadString(nullptr), nullPointer);
  EXPECT_EQ(system->get_DirectIO(nullptr), nullPointer);
  EXPECT_TRUE(instrument.emulator->control().received().empty());
}

TEST(SystemDirectIo, TheFormattedIoObjectIsOneObjectWithAReferenceEach) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  IFormattedIO488* first = nullptr;
  IFormattedIO488* second = nullptr;
  ASSERT_EQ(system->get_DirectIO(&first), S_OK);
  ASSERT_NE(first, nullptr);
  // AddRef returns the count after its own increment, so one less is the count before it: a return
  // of 3 means 2 were held. The Release that follows undoes this probe.
  const ULONG held = first->AddRef() - 1;
  first->Release();
  ASSERT_EQ(system->get_DirectIO(&second), S_OK);
  EXPECT_EQ(first, second);
  // The second getter must have added exactly one reference to the same object. Of the three
  // releases below, one undoes this probe and the other two give back the reference each getter
  // handed out.
  EXPECT_EQ(first->AddRef() - 1, held + 1);
  first->Release();
  first->Release();
  second->Release();
}

TEST(SystemIoTimeout, TheSessionsTimeoutReadsAndSets) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  LONG timeout = 0;
  ASSERT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 2000);
  ASSERT_EQ(system->put_IOTimeout(5000), S_OK);
  ASSERT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 5000);
  // The timeout belongs to the session, so neither reading nor setting it may send a command to
  // the instrument.
  EXPECT_TRUE(instrument.emulator->control().received().empty());
}

TEST(SystemIoTimeout, AValueBelowMinusOneIsTheSessionsRefusalWithItsDescription) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  auto system = instrument.driver.Get<IVarndelTolboSystem>();
  // Passed on unchecked: the session's result comes back as it is.
  for (const LONG value : {-2, -5, LONG{INT32_MIN}}) {
    EXPECT_EQ(system->put_IOTimeout(value), static_cast<HRESULT>(0x8004001E)) << value;
    // The text has no "VarndelTolbo:" prefix, unlike the driver's own messages: it is the
    // session's description, with the refused value in it, such as "invalid timeout -2 ms".
    EXPECT_EQ(TakeErrorDescription(), "invalid timeout " + std::to_string(value) +
                                          " ms: a timeout is -1 (infinite) or 0 ms and more");
  }
  LONG timeout = 0;
  ASSERT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 2000) << "the refused value changed nothing";
  // The two smallest values that are accepted, right at the edge of the refused range: -1 waits
  // without limit, 0 does not wait.
  EXPECT_EQ(system->put_IOTimeout(-1), S_OK);
  EXPECT_EQ(system->put_IOTimeout(0), S_OK);
  EXPECT_TRUE(instrument.emulator->control().received().empty());
}

TEST(SystemSimulation, DirectIoIsRefusedAndTheTimeoutKept) {
  Driver driver;
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  auto system = driver.Get<IVarndelTolboSystem>();
  const HRESULT ioError = LookUpMessageId(msg::kIoError).hr;
  // The reason is the message's insert: one line.
  const std::string refusal =
      "VarndelTolbo: I/O error: direct I/O operations are not available in simulation mode.";
  SafeArray bytes;
  // The five direct I/O calls share one result and one text. The description is taken after each
  // call, so every one of them has to set it anew.
  EXPECT_EQ(system->ReadBytes(bytes.Receive()), ioError);
  EXPECT_EQ(TakeErrorDescription(), refusal);
  BStr text;
  EXPECT_EQ(system->ReadString(text.Receive()), ioError);
  EXPECT_EQ(TakeErrorDescription(), refusal);
  SafeArray three = Bytes("AB\n");
  SAFEARRAY* buffer = three;
  LONGLONG written = -1;
  EXPECT_EQ(system->WriteBytes(&buffer, &written), ioError);
  EXPECT_EQ(TakeErrorDescription(), refusal);
  // The count is written even on a refusal: it goes from -1 to 0, so a caller never reads a stale
  // number.
  EXPECT_EQ(written, 0);
  const BStr idn = BStr::FromUtf8("*IDN?\n");
  EXPECT_EQ(system->WriteString(idn), ioError);
  EXPECT_EQ(TakeErrorDescription(), refusal);
  IFormattedIO488* formatted = nullptr;
  EXPECT_EQ(system->get_DirectIO(&formatted), ioError);
  EXPECT_EQ(TakeErrorDescription(), refusal);
  EXPECT_EQ(formatted, nullptr);

  // In simulation the timeout starts at 0, not at the 2000 of a connected session. A value that is
  // set reads back, and Reset returns it to 0: 0, then 1234, then 0 again.
  LONG timeout = -1;
  EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 0);
  EXPECT_EQ(system->put_IOTimeout(1234), S_OK);
  EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 1234);
  ASSERT_EQ(driver.Reset(), S_OK);
  EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 0);

  // The configuration involves no direct I/O, so simulation does not refuse it. The getter hands
  // out a reference that the caller must release.
  IVarndelTolboSystemConfiguration* configuration = nullptr;
  EXPECT_EQ(system->get_Configuration(&configuration), S_OK);
  ASSERT_NE(configuration, nullptr);
  configuration->Release();
}

TEST(SystemLifecycle, OnlyTheConfigurationAnswersBeforeInitialize) {
  Driver driver;
  auto system = driver.Get<IVarndelTolboSystem>();
  IVarndelTolboSystemConfiguration* configuration = nullptr;
  EXPECT_EQ(system->get_Configuration(&configuration), S_OK);
  ASSERT_NE(configuration, nullptr);
  configuration->Release();
  IFormattedIO488* formatted = nullptr;
  EXPECT_EQ(system->get_DirectIO(&formatted), LookUpMessageId(msg::kNotInitialized).hr);
  // 7 is a marker: the refused getter must leave the caller's variable as it was.
  LONG timeout = 7;
  EXPECT_EQ(system->get_IOTimeout(&timeout), LookUpMessageId(msg::kNotInitialized).hr);
  EXPECT_EQ(timeout, 7);
}

}  // namespace
