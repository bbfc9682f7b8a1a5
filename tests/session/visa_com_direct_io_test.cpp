// The direct I/O view: VISA-COM's interfaces handed out, and raw transfers:
// writes on a clean line, whole messages read in pieces of 4096 by one
// deadline and up to a limit.
#include <gmock/gmock.h>

#include <chrono>
#include <cstring>

#include "format/read_bounds.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "session_fixture.h"
#include "tests/support/error_text.h"
#include "typed_test_replies.h"
#include "visa_com_recording_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vatolbo::emulator::fault::long_reply;
using vatolbo::emulator::fault::raw_reply;
using vatolbo::emulator::fault::stream;
using vatolbo::test::TakeErrorDescription;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// n bytes of varied text ending with the line feed.
std::string LongReply(size_t n) {
  std::string text(n, ' ');
  for (size_t i = 0; i + 1 < n; ++i) text[i] = static_cast<char>('A' + (i * 7) % 26);
  text.back() = '\n';
  return text;
}

std::string BytesOf(SAFEARRAY* array) {
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
  return std::string(static_cast<const char*>(array->pvData), SafeArrayElementCount(array));
}

SafeArray ByteArray(std::string_view bytes) {
  SafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
  std::memcpy(array.Get()->pvData, bytes.data(), bytes.size());
  return array;
}

using DirectIo = EmulatorSession;

TEST_F(DirectIo, TenThousandByteReplyArrivesWholeAsBytesAndAsText) {
  const std::string reply = LongReply(10000);
  auto twice = raw_reply("*IDN?", reply);
  twice.times = 2;
  emulator->add_fault(twice);
  IVisaComDirectIo* direct = session.GetDirectIo();

  ASSERT_EQ(direct->WriteString(BStr(u"*IDN?\n")), S_OK);
  SafeArray bytes;
  EXPECT_EQ(direct->ReadBytes(bytes.Receive()), VISA_S_TERM_CHAR);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(BytesOf(bytes) == reply);

  ASSERT_EQ(direct->WriteString(BStr(u"*IDN?\n")), S_OK);
  BStr text;
  EXPECT_EQ(direct->ReadString(text.Receive()), VISA_S_TERM_CHAR);
  EXPECT_EQ(text.Length(), 10000u);
  EXPECT_TRUE(text.ToUtf8() == reply);
  EXPECT_EQ(poller.polls, 0);
}

// The byte and BSTR forms are raw writes: a message in pieces. The counted
// form is the session's own formatted command, a message of its own.
TEST_F(DirectIo, ByteAndBstrFormsSendExactlyTheirBytesTheCountedFormEndsTheMessageAndPolls) {
  IVisaComDirectIo* direct = session.GetDirectIo();
  EXPECT_EQ(direct->WriteString(BStr(u"*RST")), S_OK);
  EXPECT_EQ(poller.polls, 0);
  SafeArray bytes = ByteArray(";*ESE 1\n");
  SAFEARRAY* array = bytes.Get();
  int32_t written = 0;
  EXPECT_EQ(direct->WriteBytes(&array, &written), S_OK);
  EXPECT_EQ(written, 8);
  EXPECT_EQ(poller.polls, 0);

  EXPECT_EQ(direct->WriteString(std::string("*CLS")), S_OK);
  EXPECT_EQ(poller.polls, 1);
  WaitForMessages(2);
  EXPECT_THAT(Wire(), ElementsAre("*RST;*ESE 1\n", "*CLS\n"));
}

TEST_F(DirectIo, CountedStringReadIsTheSessionsReadFollowedByThePoll) {
  ASSERT_EQ(session.WriteString(std::string("*IDN?"), true, kKeepTimeout), S_OK);
  const int pollsBefore = poller.polls;
  std::string text;
  poller.result = kInstrumentError;
  EXPECT_EQ(session.GetDirectIo()->ReadString(&text), kInstrumentError);
  EXPECT_THAT(text, ::testing::HasSubstr(","));
  EXPECT_EQ(poller.polls, pollsBefore + 1);
}

TEST_F(DirectIo, PointerGettersHandOutNewReferencesOrNullForWhatTheSocketLacks) {
  IVisaComDirectIo* direct = session.GetDirectIo();
  ComPtr<IVisaSession> visa;
  ComPtr<IMessage> message;
  ComPtr<IEventManager> events;
  ComPtr<IFormattedIO488> formatted;
  EXPECT_EQ(direct->GetIVisaSessionPointer(visa.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(direct->GetIMessagePointer(message.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(direct->GetIEventManagerPointer(events.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(direct->GetIFormattedIO488Pointer(formatted.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(visa && message && events && formatted);

  IAsyncMessage* async = reinterpret_cast<IAsyncMessage*>(&poller);
  IRegister* registers = reinterpret_cast<IRegister*>(&poller);
  ISharedRegister* shared = reinterpret_cast<ISharedRegister*>(&poller);
  EXPECT_EQ(direct->GetIAsyncMessagePointer(&async), S_OK);
  EXPECT_EQ(direct->GetIRegisterPointer(&registers), S_OK);
  EXPECT_EQ(direct->GetISharedRegisterPointer(&shared), S_OK);
  EXPECT_EQ(async, nullptr);
  EXPECT_EQ(registers, nullptr);
  EXPECT_EQ(shared, nullptr);

  // The references handed out keep the resource alive after Close.
  session.Close();
  VARIANT_BOOL enabled = VARIANT_FALSE;
  EXPECT_EQ(message->get_SendEndEnabled(&enabled), S_OK);
}

TEST(DirectIoOfAClosedSession, HandsOutNullAndNoFormattedIoObject) {
  CVisaComSession session;
  IMessage* message = reinterpret_cast<IMessage*>(&session);
  IFormattedIO488* formatted = reinterpret_cast<IFormattedIO488*>(&session);
  EXPECT_EQ(session.GetIMessagePointer(&message), S_OK);
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(session.GetIFormattedIO488Pointer(&formatted), S_FALSE);
  EXPECT_EQ(formatted, nullptr);
  SafeArray bytes;
  EXPECT_EQ(session.ReadBytes(bytes.Receive()), kNotConnected);
}

TEST_F(DirectIo, NullArgumentsAreRefusedByNameAndNothingIsSent) {
  IVisaComDirectIo* direct = session.GetDirectIo();
  SafeArray bytes = ByteArray("*RST\n");
  SAFEARRAY* array = bytes.Get();
  int32_t written = 0;
  const struct {
    HRESULT hr;
    const char* method;
    const char* parameter;
  } rows[] = {
      {direct->GetIVisaSessionPointer(nullptr), "GetIVisaSessionPointer", "ppVisaSession"},
      {direct->GetIFormattedIO488Pointer(nullptr), "GetIFormattedIO488Pointer", "ppFormatted"},
      {direct->GetIMessagePointer(nullptr), "GetIMessagePointer", "ppMessage"},
      {direct->GetIAsyncMessagePointer(nullptr), "GetIAsyncMessagePointer", "ppAsyncMessage"},
      {direct->GetIRegisterPointer(nullptr), "GetIRegisterPointer", "ppRegister"},
      {direct->GetISharedRegisterPointer(nullptr), "GetISharedRegisterPointer", "ppSharedRegister"},
      {direct->GetIEventManagerPointer(nullptr), "GetIEventManagerPointer", "ppEventManager"},
      {direct->ReadBytes(static_cast<SAFEARRAY**>(nullptr)), "ReadBytes", "ppsaData"},
      {direct->ReadString(static_cast<BSTR*>(nullptr)), "ReadString", "pbstrData"},
      {direct->WriteBytes(&array, nullptr), "WriteBytes", "pcbActual"},
      {direct->WriteBytes(nullptr, &written), "WriteBytes", "ppsaData"},
      {direct->WriteString(BSTR{nullptr}), "WriteString", "bstrData"},
  };
  for (const auto& row : rows) {
    // The rows ran in order; each left its own error object, so only the
    // result is checked per row and the texts through a second call below.
    EXPECT_EQ(row.hr, kNullPointer) << row.method << " " << row.parameter;
  }
  EXPECT_TRUE(NullRefusal(direct->WriteBytes(&array, nullptr), "WriteBytes", "pcbActual"));
  EXPECT_TRUE(NullRefusal(direct->ReadBytes(static_cast<SAFEARRAY**>(nullptr)), "ReadBytes", "ppsaData"));
  EXPECT_TRUE(NullRefusal(direct->GetIFormattedIO488Pointer(nullptr), "GetIFormattedIO488Pointer", "ppFormatted"));
  EXPECT_THAT(Wire(), IsEmpty());
}

TEST_F(DirectIo, WriteBytesOfNoArrayAnswersTheBoundQuerysResultAndSendsNothing) {
  IVisaComDirectIo* direct = session.GetDirectIo();
  SAFEARRAY* none = nullptr;
  int32_t written = -1;
  EXPECT_EQ(direct->WriteBytes(&none, &written), E_INVALIDARG);
  EXPECT_EQ(written, -1);
  // The session is still usable: the next write goes out alone.
  SafeArray bytes = ByteArray("*CLS\n");
  SAFEARRAY* array = bytes.Get();
  ASSERT_EQ(direct->WriteBytes(&array, &written), S_OK);
  WaitForMessages(1);
  EXPECT_THAT(Wire(), ElementsAre("*CLS\n"));
}

// A peer that keeps sending holds a whole-message read no longer than the
// timeout (the bound leaves room for a loaded machine, well before the
// stream ends); the next command is answered on a fresh line. A machine
// that reads faster than the text limit per timeout ends the read at the
// limit first.
TEST_F(DirectIo, WholeMessageReadsEndByTheTimeoutWhateverThePeerSends) {
  ASSERT_EQ(session.SetTimeout(300), S_OK);
  IVisaComDirectIo* direct = session.GetDirectIo();
  for (const bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "ReadString" : "ReadBytes");
    emulator->add_fault(stream("*IDN?", 10s));
    ASSERT_EQ(direct->WriteString(BStr(u"*IDN?\n")), S_OK);
    const auto start = Clock::now();
    SafeArray bytes;
    BStr text;
    const HRESULT hr = asText ? direct->ReadString(text.Receive()) : direct->ReadBytes(bytes.Receive());
    const std::string description = TakeErrorDescription();
    if (hr == kUnexpectedResponse) {
      EXPECT_NE(description.find("longer than the limit"), std::string::npos) << description;
    } else {
      // VISA-COM's failure, unchanged, with its own description.
      EXPECT_EQ(hr, VISA_E_TMO);
      EXPECT_EQ(description, "timeout expired before the read completed");
    }
    EXPECT_LT(Clock::now() - start, 4000ms);
    EXPECT_FALSE(bytes);
    EXPECT_FALSE(text.Get());
    ASSERT_EQ(direct->WriteString(BStr(u"*OPC?\n")), S_OK);
    EXPECT_EQ(direct->ReadBytes(bytes.Receive()), VISA_S_TERM_CHAR);
    EXPECT_EQ(BytesOf(bytes), "1\n");
  }
}

TEST_F(DirectIo, AWholeMessageBeyondTheLimitIsRefusedAsAnUnexpectedResponse) {
  // The limit is checked on bytes: a deadline no loaded machine misses.
  ASSERT_EQ(session.SetTimeout(100000), S_OK);
  emulator->add_fault(long_reply("*IDN?", static_cast<size_t>(read_bounds::kMaxTextBytes)));
  IVisaComDirectIo* direct = session.GetDirectIo();
  ASSERT_EQ(direct->WriteString(BStr(u"*IDN?\n")), S_OK);
  SafeArray bytes;
  EXPECT_EQ(direct->ReadBytes(bytes.Receive()), kUnexpectedResponse);
  EXPECT_FALSE(bytes);
  EXPECT_NE(TakeErrorDescription().find("longer than the limit of 268435456 bytes"), std::string::npos);
  ASSERT_EQ(direct->WriteString(BStr(u"*OPC?\n")), S_OK);
  EXPECT_EQ(direct->ReadBytes(bytes.Receive()), VISA_S_TERM_CHAR);
  EXPECT_EQ(BytesOf(bytes), "1\n");
}

// A raw write drops what an earlier reply left, in the session's buffer
// and on the line; a raw read takes the bytes the buffer holds first.
TEST_F(DirectIo, RawTransfersShareTheSessionsReadBuffer) {
  emulator->add_fault(raw_reply("*IDN?", "one,two\nstale\n"));
  ASSERT_EQ(session.WriteString(std::string("*IDN?"), true, kKeepTimeout), S_OK);
  char word[8] = {};
  ASSERT_EQ(session.ScanfNoFlush("%7[^,]", word), IO_S_MORE_DATA);  // the reply goes on
  EXPECT_STREQ(word, "one");
  IVisaComDirectIo* direct = session.GetDirectIo();
  SafeArray bytes;
  EXPECT_EQ(direct->ReadBytes(bytes.Receive()), VISA_S_TERM_CHAR);
  EXPECT_EQ(BytesOf(bytes), ",two\n");

  ASSERT_EQ(direct->WriteString(BStr(u"*OPC?\n")), S_OK);
  EXPECT_EQ(direct->ReadBytes(bytes.Receive()), VISA_S_TERM_CHAR);
  EXPECT_EQ(BytesOf(bytes), "1\n");
}

}  // namespace
