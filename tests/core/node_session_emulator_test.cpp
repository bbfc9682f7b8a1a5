// The node's session operations against the emulated instrument through a
// real socket, on a driver root with its own instrument session.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/varndeltolbo_root.h"
#include "tests/core/core_fixture.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/safearray.h"
#include "platform/visa/resource_manager.h"
#include "tests/support/error_text.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::emulator::CommandDef;
using vatolbo::emulator::CommandKind;
using vatolbo::emulator::EmulatorOptions;

// For calls that should be answered, or refused before they wait. The one read that has to run out
// of time uses kShortTimeout.
constexpr int32_t kTimeout = 2000;
// Long enough for a reply that never comes to fail quickly.
constexpr int32_t kShortTimeout = 200;

// The tests send headers such as TEST:VAL and TEST:BLOC, and even whole message texts, so the
// emulator must take headers it does not know.
EmulatorOptions AcceptingEveryHeader() {
  EmulatorOptions options;
  options.instrument.accept_unknown_headers = true;
  return options;
}

// Connects a driver root to a running emulator. A test prepares replies with set_setting, calls
// the node, whose operations go through the root's session and the socket, and then looks at the
// results and at emulator.commands(), the list of what arrived.
class NodeSessionOnEmulator : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests use root and node
  // without checking them.
  void SetUp() override {
    ASSERT_EQ(RegisterVisaComClasses(), S_OK);
    ASSERT_EQ(CreateComObject<CoreRoot>(&root), S_OK);
    // A borrowed pointer: root holds the reference, and node is valid only as long as root is.
    node = root.Get();
    // The root fills two of Open's parameters and also supplies its error reporter. The
    // closed-session test relies on that reporter to get driver HRESULTs.
    ASSERT_EQ(root->GetVisaComSession()->Open(emulator.resource(), root.Get(),
                                              root->GetErrorReporter(), root.Get()),
              S_OK);
  }
  // Also runs after the test that closes the session itself, so Close has to accept a session that
  // is already closed.
  void TearDown() override { root->GetVisaComSession()->Close(); }

  // The instrument's reply to a query.
  std::string Reply(const std::string& query) {
    // Goes straight to the I/O session, not through the node. Because the answer arrives only
    // after earlier commands on the same connection, tests also use this call to wait until those
    // commands have been taken. The query itself is added to emulator.commands().
    std::string reply;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(root->GetIoSession()->QueryString(query, &reply, kTimeout), S_OK);
    return reply;
  }

  // Declared before root and so destroyed after it: the emulator outlives the session that talks
  // to it.
  vatolbo::test::RunningEmulator emulator{AcceptingEveryHeader()};
  ComPtr<ComObject<CoreRoot>> root;
  CNode* node = nullptr;
};

TEST_F(NodeSessionOnEmulator, ReadCommandResponseWritesTheTopCommandThenReadsEveryType) {
  emulator->set_setting("TEST:VAL", 0, "42");
  // Stays on the node's command stack until the end of the test. Each ReadCommandResponse below
  // sends it again before reading.
  CPushedCommand pushed(*node, "TEST:VAL?");

  uint8_t byte = 0;
  int16_t shortValue = 0;
  int32_t longValue = 0;
  float real32 = 0;
  double real64 = 0;
  EXPECT_EQ(node->ReadCommandResponse(&byte, kTimeout), S_OK);
  EXPECT_EQ(node->ReadCommandResponse(&shortValue, kTimeout), S_OK);
  EXPECT_EQ(node->ReadCommandResponse(&longValue, kTimeout), S_OK);
  EXPECT_EQ(node->ReadCommandResponse(&real32, kTimeout), S_OK);
  EXPECT_EQ(node->ReadCommandResponse(&real64, kTimeout), S_OK);
  EXPECT_EQ(byte, 42);
  EXPECT_EQ(shortValue, 42);
  EXPECT_EQ(longValue, 42);
  EXPECT_EQ(real32, 42.0f);
  EXPECT_EQ(real64, 42.0);

  std::string narrow;
  BStr wide;
  EXPECT_EQ(node->ReadCommandResponse(&narrow, 12345, kTimeout), S_OK);
  EXPECT_EQ(node->ReadCommandResponse(wide.Receive(), kTimeout), S_OK);
  EXPECT_EQ(narrow, "42");
  EXPECT_EQ(wide.ToUtf8(), "42");
  // Five numeric reads and two string reads make seven commands, so no overload answers from an
  // earlier reply.
  EXPECT_EQ(emulator.commands(), std::vector<std::string>(7, "TEST:VAL?"));
}

TEST_F(NodeSessionOnEmulator, QueryNumberRefusesAValueOutsideTheTargetType) {
  emulator->set_setting("TEST:VAL", 0, "300");
  // 300 exceeds the 255 a byte can hold. The 7 must survive the failure; a plain narrowing would
  // have left 44.
  uint8_t byte = 7;
  EXPECT_TRUE(FAILED(node->QueryNumber("TEST:VAL?", &byte, kTimeout)));
  EXPECT_EQ(byte, 7);
  int16_t shortValue = 0;
  // The same reply fits 16 bits. Reading it correctly also shows that the refused query left
  // nothing behind to upset the next one.
  EXPECT_EQ(node->QueryNumber("TEST:VAL?", &shortValue, kTimeout), S_OK);
  EXPECT_EQ(shortValue, 300);
}

TEST_F(NodeSessionOnEmulator, FormattedWritesAndQueriesRunTheFormatOverTheArguments) {
  // The format is filled in before sending: 2 and 12.5 give "TEST:VAL2 12.5". Suffixes 2 and 3
  // keep their values apart, so each query below can be matched with its own write.
  EXPECT_EQ(node->WriteFormatted("TEST:VAL%d %0.15lg", 2, 12.5), S_OK);
  EXPECT_EQ(node->WriteFormatted("TEST:VAL%d %d", 3, 12), S_OK);
  // Expected to arrive as a command of its own, not joined to the query that follows.
  EXPECT_EQ(node->WriteFormattedNoFlush("TEST:NAME %s", "alpha"), S_OK);
  double real = 0;
  int32_t value = 0;
  std::string text;
  // The 999 stands between the target and the format's arguments and is not one of them: %d takes
  // the 2.
  EXPECT_EQ(node->QueryFormatted("TEST:VAL%d?", &real, 999, 2), S_OK);
  EXPECT_EQ(node->QueryFormatted("TEST:VAL%d?", &value, 999, 3), S_OK);
  EXPECT_EQ(node->QueryFormatted("TEST:NAME?", &text, 999), S_OK);
  EXPECT_EQ(real, 12.5);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(text, "alpha");
  // Compared after the queries, whose replies show that the earlier writes have arrived.
  EXPECT_EQ(emulator.commands(),
            (std::vector<std::string>{"TEST:VAL2 12.5", "TEST:VAL3 12", "TEST:NAME alpha", "TEST:VAL2?",
                                      "TEST:VAL3?", "TEST:NAME?"}));
}

// The formats may be named by their message-table id; an id the table does
// not hold is refused before anything is sent.
TEST_F(NodeSessionOnEmulator, FormattedWritesAndQueriesTakeMessageTableIds) {
  EXPECT_EQ(node->WriteFormatted(msg::kSuccess), S_OK);
  EXPECT_EQ(node->WriteFormattedNoFlush(msg::kUnrecoverableFailure), S_OK);
  // These writes bring no reply to wait for, so the test waits for the emulator to count two
  // commands before it looks at them.
  ASSERT_TRUE(emulator->wait_for_received(2, vatolbo::test::kEventLimit));
  ASSERT_EQ(emulator.commands().size(), 2u);
  // rfind with position 0 can match only at the start, which makes this a prefix test; whatever
  // follows the prefix is not checked.
  EXPECT_EQ(emulator.commands()[0].rfind("VarndelTolbo: Success.", 0), 0u) << emulator.commands()[0];
  EXPECT_EQ(emulator.commands()[1].rfind("VarndelTolbo: Unrecoverable failure.", 0), 0u)
      << emulator.commands()[1];

  std::string text = "kept";
  uint8_t byte = 7;
  int16_t shortValue = 7;
  int32_t value = 7;
  float single = 7;
  double real = 7;
  // 0 and 61 lie just outside the table's ids, 1 to 60, and 70000 is also too large for 16 bits.
  for (const MessageId id : {MessageId{0}, MessageId{61}, MessageId{70000}}) {
    EXPECT_EQ(node->WriteFormatted(id, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->WriteFormattedNoFlush(id, 1), E_INVALIDARG) << id;
    // One call for each target type, because each overload has to refuse the id itself.
    EXPECT_EQ(node->QueryFormatted(id, &text, 0, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->QueryFormatted(id, &byte, 0, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->QueryFormatted(id, &shortValue, 0, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->QueryFormatted(id, &value, 0, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->QueryFormatted(id, &single, 0, 1), E_INVALIDARG) << id;
    EXPECT_EQ(node->QueryFormatted(id, &real, 0, 1), E_INVALIDARG) << id;
  }
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(real, 7);
  EXPECT_EQ(Reply("*IDN?").empty(), false);  // everything sent before has arrived
  // Two message texts and the *IDN? make three, so the 24 refused calls sent nothing.
  EXPECT_EQ(emulator.commands().size(), 3u);
}

TEST_F(NodeSessionOnEmulator, QueryStringBufferWritesItsCommandLiterallyAndReadsOneWord) {
  emulator->set_setting("TEST:WORD", 0, "alpha beta");
  std::string reply;
  // Reading stops at the space. The unread " beta" must not leak into the next query, whose reply
  // starts with "alpha" again.
  EXPECT_EQ(node->QueryStringBuffer("TEST:WORD?", &reply, 100, kTimeout), S_OK);
  EXPECT_EQ(reply, "alpha");
  // The size counts a terminating NUL, as a C buffer's would.
  EXPECT_EQ(node->QueryStringBuffer("TEST:WORD?", &reply, 4, kTimeout), S_OK);
  EXPECT_EQ(reply, "alp");
  // A '%' in the command is text, not a conversion that would take an
  // argument nobody passed.
  EXPECT_EQ(node->QueryStringBuffer("TEST:PCT 50%d;:TEST:WORD?", &reply, 100, kTimeout), S_OK);
  EXPECT_EQ(reply, "alpha");
  // The command arrives as written, "%d" included. Only its second half is a query, so there is
  // one reply to read.
  EXPECT_EQ(emulator.commands().back(), "TEST:PCT 50%d;:TEST:WORD?");
}

TEST_F(NodeSessionOnEmulator, QueryStringBufferRefusesItsArgumentsBeforeSendingAnything) {
  emulator->set_setting("TEST:WORD", 0, "alpha");
  std::string reply = "kept";
  struct Row {
    const char* name;
    std::string* reply;
    int32_t size;
    HRESULT hr;
    const char* description;
  };
  // The codes are those of messages 22 and 8, so each refusal goes through the driver's error
  // reporter as well as the return value.
  const Row rows[] = {
      {"null reply", nullptr, 100, VATOLBO_HR(0x80047058u), "parameter 'reply'"},
      {"negative size", &reply, -1, VATOLBO_HR(0x80047010u), "Invalid value '-1'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(node->QueryStringBuffer("TEST:WORD?", row.reply, row.size, kTimeout), row.hr);
    EXPECT_NE(vatolbo::test::TakeErrorDescription().find(row.description), std::string::npos);
  }
  // Has to come before the Reply below, which sends a command of its own.
  EXPECT_TRUE(emulator.commands().empty());
  EXPECT_EQ(reply, "kept");
  EXPECT_EQ(Reply("TEST:WORD?"), "alpha");
}

TEST_F(NodeSessionOnEmulator, ReadStringUnterminatedRestoresTheReadTerminatorOnEveryPath) {
  IIoSession* session = root->GetIoSession();
  // Kept for comparison, since ReadStringUnterminated may change this session-wide setting only
  // while it runs.
  const std::string terminator = session->GetReadTerminator();
  emulator->set_setting("TEST:NAME", 0, "abc");
  std::string reply;

  ASSERT_EQ(node->WriteString("TEST:NAME?", kTimeout), S_OK);
  // With false as the last argument the terminator stays in the reply; with true, further down, it
  // is cut off.
  EXPECT_EQ(node->ReadStringUnterminated(&reply, 0, kTimeout, false), S_OK);
  EXPECT_EQ(reply, "abc" + terminator);
  EXPECT_EQ(session->GetReadTerminator(), terminator);

  ASSERT_EQ(node->WriteString("TEST:NAME?", kTimeout), S_OK);
  EXPECT_EQ(node->ReadStringUnterminated(&reply, 0, kTimeout, true), S_OK);
  EXPECT_EQ(reply, "abc");

  // No reply is pending: the read fails and the terminator still returns.
  EXPECT_TRUE(FAILED(node->ReadStringUnterminated(&reply, 0, kShortTimeout, false)));
  EXPECT_EQ(session->GetReadTerminator(), terminator);
}

TEST_F(NodeSessionOnEmulator, SetBufferSizeMapsTheVisaMasks) {
  IIoSession* session = root->GetIoSession();
  struct Case {
    int32_t mask;
    HRESULT result;
    bool readChanges;
    bool writeChanges;
  };
  const Case cases[] = {
      {kVisaReadBufferMask, S_OK, true, false},
      {kVisaWriteBufferMask, S_OK, false, true},
      {kVisaBothBuffersMask, S_OK, true, true},
      {1, E_INVALIDARG, false, false},
      {0, E_INVALIDARG, false, false},
      {64, E_INVALIDARG, false, false},
  };
  // Raised before each case, giving 601 to 606, so a buffer that took the new size can't be
  // mistaken for one that kept the old.
  int32_t size = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    int32_t readBefore = 0, writeBefore = 0, readAfter = 0, writeAfter = 0;
    ASSERT_EQ(session->GetReadBufferSize(&readBefore), S_OK);
    ASSERT_EQ(session->GetWriteBufferSize(&writeBefore), S_OK);
    ++size;
    EXPECT_EQ(node->SetBufferSize(c.mask, size), c.result);
    ASSERT_EQ(session->GetReadBufferSize(&readAfter), S_OK);
    ASSERT_EQ(session->GetWriteBufferSize(&writeAfter), S_OK);
    // The first case sets only the read buffer, to 601. The second sets the write buffer to 602
    // and must leave 601 alone. The third sets both to 603, which the three refused masks must
    // then preserve.
    EXPECT_EQ(readAfter, c.readChanges ? size : readBefore);
    EXPECT_EQ(writeAfter, c.writeChanges ? size : writeBefore);
  }
}

TEST_F(NodeSessionOnEmulator, ListAndBlockReadsMapTheVariantTypeOrRefuseWithoutReading) {
  emulator->set_setting("TEST:LIST", 0, "1.5,2.5,-3");

  ASSERT_EQ(node->WriteString("TEST:LIST?", kTimeout), S_OK);
  VARIANT list;
  VariantInit(&list);
  // The requested element type comes back in the variant's own type, combined with VT_ARRAY.
  ASSERT_EQ(node->ReadList(VT_R8, ",", &list, kTimeout), S_OK);
  ASSERT_EQ(list.vt, VT_ARRAY | VT_R8);
  // Sized beforehand, because SafeArrayGetElement writes straight into the elements.
  std::vector<double> values(3);
  for (LONG i = 0; i < 3; ++i) SafeArrayGetElement(list.parray, &i, &values[i]);
  EXPECT_EQ(values, (std::vector<double>{1.5, 2.5, -3}));
  VariantClear(&list);

  ASSERT_EQ(node->WriteString("TEST:LIST?", kTimeout), S_OK);
  SAFEARRAY* strings = nullptr;
  // This overload hands over a bare SAFEARRAY, which the test must destroy itself.
  ASSERT_EQ(node->ReadList(VT_BSTR, ",", &strings, kTimeout), S_OK);
  VARTYPE elementType = VT_EMPTY;
  SafeArrayGetVartype(strings, &elementType);
  EXPECT_EQ(elementType, VT_BSTR);
  BSTR last = nullptr;
  LONG lastIndex = 2;
  // For a BSTR array this returns a copy of the string, hence the SysFreeString below.
  SafeArrayGetElement(strings, &lastIndex, &last);
  EXPECT_EQ(BstrToUtf8(last), "-3");
  SysFreeString(last);
  SafeArrayDestroy(strings);

  // Refused types read nothing: the pending reply is still there after them.
  ASSERT_EQ(node->WriteString("TEST:LIST?", kTimeout), S_OK);
  SAFEARRAY* refused = nullptr;
  EXPECT_EQ(node->ReadList(VT_BOOL, ",", &refused, kTimeout), E_INVALIDARG);
  EXPECT_EQ(node->ReadBinaryBlock(VT_BSTR, true, true, &refused, kTimeout), E_INVALIDARG);
  // The cast selects the VARIANT overload; a bare nullptr would fit the SAFEARRAY one equally
  // well.
  EXPECT_EQ(node->ReadList(VT_R8, ",", static_cast<VARIANT*>(nullptr), kTimeout), E_POINTER);
  EXPECT_EQ(refused, nullptr);
  std::string rest;
  // Getting the whole list back proves that none of the three refusals consumed any of it.
  EXPECT_EQ(node->ReadString(&rest, kTimeout), S_OK);
  EXPECT_EQ(rest, "1.5,2.5,-3");
}

TEST_F(NodeSessionOnEmulator, BlockReadIntoAVariantCarriesTheArrayElementType) {
  const int16_t samples[] = {1, -2, 300};
  // A round trip: the block is written under the header and then queried back. If the two
  // directions disagreed on byte order, 300 would return as 11265 and -2 as -257.
  ASSERT_EQ(node->WriteBinaryBlock("TEST:BLOC ", samples, 3, true, kTimeout), S_OK);
  ASSERT_EQ(node->WriteString("TEST:BLOC?", kTimeout), S_OK);
  VARIANT block;
  VariantInit(&block);
  ASSERT_EQ(node->ReadBinaryBlock(VT_I2, true, true, &block, kTimeout), S_OK);
  ASSERT_EQ(block.vt, VT_ARRAY | VT_I2);
  std::vector<int16_t> values(3);
  for (LONG i = 0; i < 3; ++i) SafeArrayGetElement(block.parray, &i, &values[i]);
  EXPECT_EQ(values, (std::vector<int16_t>{1, -2, 300}));
  VariantClear(&block);
}

TEST_F(NodeSessionOnEmulator, VariantWritesAndReads) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 7;
  // The false leaves the message open, so the variant that follows completes it as "TEST:VAL 7".
  ASSERT_EQ(node->WriteString("TEST:VAL ", false, kTimeout), S_OK);
  EXPECT_EQ(node->WriteVariant(number, 0, true, kTimeout), S_OK);
  EXPECT_EQ(Reply("TEST:VAL?"), "7");

  // Only the type changes. The same variant later stands for a value that is no array, which the
  // list and block writes must refuse.
  number.vt = VT_BOOL;
  EXPECT_EQ(node->WriteVariant(number, 0, true, kTimeout), E_INVALIDARG);

  // The list forms take a SAFEARRAY held directly or by reference.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    const LONG value = (i + 1) * 10;
    SafeArrayPutElement(array, &i, &value);
  }
  VARIANT direct;
  VariantInit(&direct);
  direct.vt = VT_ARRAY | VT_I4;
  direct.parray = array;
  VARIANT byReference;
  VariantInit(&byReference);
  byReference.vt = VT_BYREF | VT_ARRAY | VT_I4;
  // Points at the local variable, so both variants share one array. It is destroyed once, after
  // its last use, and neither variant is cleared.
  byReference.pparray = &array;
  ASSERT_EQ(node->WriteString("TEST:LIST ", false, kTimeout), S_OK);
  EXPECT_EQ(node->WriteList(direct, ",", true, kTimeout), S_OK);
  EXPECT_EQ(Reply("TEST:LIST?"), "10,20,30");
  ASSERT_EQ(node->WriteString("TEST:LIST ", false, kTimeout), S_OK);
  EXPECT_EQ(node->WriteList(byReference, ";", true, kTimeout), S_OK);
  Reply("TEST:LIST?");  // the emulator has taken the list before it answers
  const std::vector<std::string> commands = emulator.commands();
  ASSERT_GE(commands.size(), 2u);
  // The last command is the query, so the list is the one before it. The raw text is compared here
  // to show that the given separator was sent.
  EXPECT_EQ(commands[commands.size() - 2], "TEST:LIST 10;20;30");
  EXPECT_EQ(node->WriteList(number, ",", true, kTimeout), E_INVALIDARG);
  EXPECT_EQ(node->WriteBinaryBlock("TEST:BLOC ", number, true, kTimeout), E_INVALIDARG);
  SafeArrayDestroy(array);

  // ReadVariant answers VT_R8 whatever its first argument says.
  emulator->set_setting("TEST:VAL", 0, "3");
  ASSERT_EQ(node->WriteString("TEST:VAL?", kTimeout), S_OK);
  VARIANT read;
  VariantInit(&read);
  EXPECT_EQ(node->ReadVariant(VT_I4, &read, true, kTimeout), S_OK);
  EXPECT_EQ(read.vt, VT_R8);
  EXPECT_EQ(read.dblVal, 3.0);
}

TEST_F(NodeSessionOnEmulator, DeviceOperationsReachTheSession) {
  // A socket resource reads the status byte only under the IEEE 488.2
  // strings protocol, which the driver's session does not choose: the
  // session's failure comes back and the target stays as it was.
  int32_t statusByte = -1;
  EXPECT_TRUE(FAILED(node->ReadStatusByte(&statusByte)));
  EXPECT_EQ(statusByte, -1);
  // Null is refused with E_POINTER, so this result differs from the session's own failure above.
  EXPECT_EQ(node->ReadStatusByte(nullptr), E_POINTER);

  int32_t timeout = 0;
  EXPECT_EQ(node->SetTimeout(1234), S_OK);
  EXPECT_EQ(node->GetTimeout(&timeout), S_OK);
  EXPECT_EQ(timeout, 1234);
  EXPECT_EQ(node->Clear(), S_OK);
}

TEST_F(NodeSessionOnEmulator, ClosedSessionAnswersThroughTheDriversErrorReporter) {
  root->GetVisaComSession()->Close();
  // The emulator is still running; only the session is closed. Each call that needs the session
  // must give this one code, whatever type of operation it is.
  const HRESULT notConnected = VATOLBO_HR(0x8004701Du);  // message 12
  int32_t timeout = 0;
  std::string reply;
  EXPECT_EQ(node->Clear(), notConnected);
  EXPECT_EQ(node->WriteString("TEST:VAL 1", kTimeout), notConnected);
  EXPECT_EQ(node->ReadString(&reply, kTimeout), notConnected);
  EXPECT_EQ(node->GetTimeout(&timeout), notConnected);
  // The mask is valid, so the call gets as far as the closed session. The refused mask below gives
  // a different code on the same session.
  EXPECT_EQ(node->SetBufferSize(kVisaReadBufferMask, 100), notConnected);
  // A refused mask is refused before the session is asked.
  EXPECT_EQ(node->SetBufferSize(1, 100), E_INVALIDARG);
}

}  // namespace
