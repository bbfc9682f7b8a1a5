// Numbers and lists written as text through the session to the emulator:
// the exact messages, the polls, and the refusals of bad arrays.
#include <functional>

#include "session_fixture.h"
#include "typed_test_arrays.h"

namespace {

using TypedWrites = EmulatorSession;
using Write = std::function<HRESULT(CVisaComSession&)>;

// Builds the expected text of a list of doubles independently of the session, with "%f" and a
// comma before every element but the first. The length appended is the one snprintf returns, so
// each value has to print in fewer than 64 characters; the largest used here is 2491.75.
std::string JoinedDoubles(const std::vector<double>& values) {
  std::string text;
  char piece[64];
  for (size_t i = 0; i < values.size(); ++i)
    text.append(piece, static_cast<size_t>(std::snprintf(piece, sizeof piece, "%s%f", i ? "," : "", values[i])));
  return text;
}

TEST_F(TypedWrites, NumbersAndListsTravelAsTheirTextInOneMessage) {
  const std::vector<int32_t> ints{1, 2, 3};
  std::vector<double> many(2000);
  // 2000 values from -7 in steps of 1.25 make more than 20,000 characters. The steps are exact in
  // binary, so six decimals show them without rounding.
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i) * 1.25 - 7;
  // The rows capture these arrays by reference and pass the raw pointer on, so the owners must
  // live until the loop has ended.
  const OwnedArray shorts = MakeArray<int16_t>(VT_I2, {-5, 0, 7});
  const OwnedArray bytes = MakeArray<uint8_t>(VT_UI1, {0, 255});
  struct Case {
    const char* name;
    Write write;
    std::string wire;
  };
  // Doubles and singles are written in fixed notation with six decimals: 1e-7 becomes 0.000000,
  // and 1e20 keeps all its digits instead of an exponent. The lowest long is spelled -2147483647 -
  // 1 because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {"byte", [](auto& s) { return s.WriteNumber(uint8_t{200}, true, -2); }, "200\n"},
      {"negative short", [](auto& s) { return s.WriteNumber(int16_t{-1}, true, -2); }, "-1\n"},
      {"long", [](auto& s) { return s.WriteNumber(int32_t{-2147483647 - 1}, true, -2); }, "-2147483648\n"},
      {"double in fixed notation", [](auto& s) { return s.WriteNumber(1e-7, true, -2); }, "0.000000\n"},
      {"single widened", [](auto& s) { return s.WriteNumber(0.1f, true, -2); }, "0.100000\n"},
      {"large double", [](auto& s) { return s.WriteNumber(1e20, true, -2); }, "100000000000000000000.000000\n"},
      {"command with its blank", [](auto& s) { return s.WriteNumber("VOLT ", 100.0, true, -2); }, "VOLT 100.000000\n"},
      {"nothing inserted after the command", [](auto& s) { return s.WriteNumber("VOLT", 100.0, true, -2); },
       "VOLT100.000000\n"},
      {"unflushed number joins the next write",
       [](auto& s) {
         // Without a flush this text only waits in the session. The flushed write that follows
         // ends the message, so both parts arrive together with a single line feed.
         const HRESULT hr = s.WriteNumber("CURR ", int16_t{4}, false, -2);
         return FAILED(hr) ? hr : s.WriteString(";*OPC", true, -2);
       },
       "CURR 4;*OPC\n"},
      {"list with a long separator", [&](auto& s) { return s.WriteList(ints.data(), 3, ", ", true, -2); },
       "1, 2, 3\n"},
      {"list with no separator", [&](auto& s) { return s.WriteList(ints.data(), 3, "", true, -2); }, "123\n"},
      {"command and list", [&](auto& s) { return s.WriteList("LIST:VOLT ", ints.data(), 3, ",", true, -2); },
       "LIST:VOLT 1,2,3\n"},
      {"list longer than the write buffer",
       [&](auto& s) { return s.WriteList(many.data(), static_cast<int32_t>(many.size()), ",", true, -2); },
       JoinedDoubles(many) + "\n"},
      {"SAFEARRAY of shorts", [&](auto& s) { return s.WriteList(shorts.get(), ";", true, -2); }, "-5;0;7\n"},
      {"command and SAFEARRAY of bytes", [&](auto& s) { return s.WriteList("DATA ", bytes.get(), ",", true, -2); },
       "DATA 0,255\n"},
      {"wide text converted whole",
       [](auto& s) { return s.WriteString(BStr(u"R=5 \u03A9 \u00B5s").Get(), true, -2); },
       "R=5 \xCE\xA9 \xC2\xB5s\n"},
      {"empty list after a command", [&](auto& s) { return s.WriteList("LIST ", ints.data(), 0, ",", true, -2); },
       "LIST \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The emulator collects messages across rows, so they are cleared first and the comparison
    // below sees one row's message only.
    emulator->clear_received();
    EXPECT_EQ(c.write(session), S_OK) << TakeErrorDescription();
    // The write can return before the emulator has received the text, so the test waits for the
    // message before it compares.
    WaitForMessages(1);
    EXPECT_EQ(Wire(), std::vector<std::string>{c.wire});
  }
}

TEST_F(TypedWrites, EmptyFlushedWritesSendNothing) {
  const int32_t none = 0;
  // With no command in front, an empty list does not even send the line feed. The empty list after
  // "LIST " in the test above does send one, because there the message has text.
  EXPECT_EQ(session.WriteList(&none, 0, ",", true, -2), S_OK);
  EXPECT_EQ(session.WriteString("", true, -2), S_OK);
  EXPECT_EQ(session.WriteNumber(int32_t{9}, true, -2), S_OK);  // a marker that does arrive
  WaitForMessages(1);
  // Had either empty write sent a terminator, a bare "\n" would stand before this message.
  EXPECT_EQ(Wire(), std::vector<std::string>{"9\n"});
}

TEST_F(TypedWrites, PollOnlyAfterAFlushedSuccess) {
  const double values[] = {1, 2};
  // A valid one-dimensional array whose element type the list writer refuses, which gives a
  // flushed write that fails.
  const OwnedArray texts = MakeArray<BSTR>(VT_BSTR, {nullptr});
  struct Case {
    const char* name;
    Write write;
    int polls;
  };
  const Case cases[] = {
      {"number, no flush", [](auto& s) { return s.WriteNumber(1.0, false, -2); }, 0},
      {"number, flush", [](auto& s) { return s.WriteNumber(1.0, true, -2); }, 1},
      {"command and number, flush", [](auto& s) { return s.WriteNumber("X ", 1.0, true, -2); }, 1},
      {"list, no flush", [&](auto& s) { return s.WriteList(values, 2, ",", false, -2); }, 0},
      {"list, flush", [&](auto& s) { return s.WriteList("L ", values, 2, ",", true, -2); }, 1},
      {"refused array, flush", [&](auto& s) { return s.WriteList(texts.get(), ",", true, -2); }, 0},
      {"no-poll twin, flush", [](auto& s) { return s.WriteNumberNoPoll(1.0, true, -2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    poller.polls = 0;
    // The result is not checked, since the refused array is meant to fail; only the polls count.
    c.write(session);
    EXPECT_EQ(poller.polls, c.polls);
    // Sends what an unflushed row left in the write buffer, so that it does not run into the next
    // row's message. A poll caused here would not matter, because the counter is reset at the top
    // of the loop.
    session.FlushWrite(true, -2);
  }
}

// The list and block writers refuse the same arrays before writing a byte.
TEST_F(TypedWrites, BadArraysAreRefusedAndNothingIsSent) {
  // Two dimensions of two elements each, both zero-based, so only the number of dimensions can be
  // the reason for the refusal.
  SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
  const OwnedArray twoDimensional(SafeArrayCreate(VT_R8, 2, square));
  // One-dimensional and of a supported type, but its first index is 1.
  const OwnedArray oneBased = MakeArray<double>(VT_R8, {1, 2}, 1);
  const OwnedArray strings = MakeArray<BSTR>(VT_BSTR, {nullptr});
  const OwnedArray variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
  struct Case {
    SAFEARRAY* array;
    HRESULT result;
    const char* description;
  };
  // Each array breaks one rule, so its description shows which check refused it. Only the null
  // array gives kNullPointer; the other rows give kInvalidValue.
  const Case cases[] = {
      {nullptr, kNullPointer, "SAFEARRAY is NULL."},
      {twoDimensional.get(), kInvalidValue, "SAFEARRAY is not one-dimensional."},
      {oneBased.get(), kInvalidValue, "SAFEARRAY is not zero-based."},
      {strings.get(), kInvalidValue, "<Unknown Array Type>"},
      {variants.get(), kInvalidValue, "<Unknown Array Type>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // "LIST " is passed along with the bad array. If it were kept in the buffer, the later "*CLS"
    // would arrive as "LIST *CLS".
    EXPECT_EQ(session.WriteList("LIST ", c.array, ",", true, -2), c.result);
    EXPECT_NE(TakeErrorDescription().find(c.description), std::string::npos);
    EXPECT_EQ(session.WriteBinaryBlock(c.array, true, -2), c.result);
    EXPECT_NE(TakeErrorDescription().find(c.description), std::string::npos);
  }
  EXPECT_EQ(session.WriteString("*CLS", true, -2), S_OK);
  WaitForMessages(1);
  EXPECT_EQ(Wire(), std::vector<std::string>{"*CLS\n"});  // the refused command text was dropped
}

TEST_F(TypedWrites, AClosedSessionRefusesEveryFamily) {
  session.Close();
  // The value, count and flush are all acceptable, so the closed session is the only ground for
  // refusing these calls.
  const double value = 1;
  EXPECT_EQ(session.WriteNumber(value, true, -2), kNotConnected);
  EXPECT_EQ(session.WriteList(&value, 1, ",", true, -2), kNotConnected);
  EXPECT_EQ(session.WriteBinaryBlock(&value, 1, true, -2), kNotConnected);
  EXPECT_EQ(poller.polls, 0);
}

}  // namespace
