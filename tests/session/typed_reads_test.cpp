// Numbers, lists and strings read out of the emulator's replies through a
// real socket: values, counts, what is left of the reply, range errors.
#include <cmath>
#include <functional>

#include "format/read_bounds.h"
#include "typed_test_arrays.h"
#include "typed_test_replies.h"

namespace {

using TypedReads = TypedReplies;

// Each row converts one number from the start of a reply and then runs NextQuery, which must
// return its own "next", so text left behind by the read may not reach the following query. A
// fraction is cut towards zero in a 32-bit target: "-12.7" stores -12, not -13, and "1E-3" stores
// 0.
TEST_F(TypedReads, NumbersTruncateConvertAndLeaveTheRestUnlessFlushed) {
  struct Case {
    const char* reply;
    bool flush;
    double expected;  // as stored, through the 32-bit and double reads
    const char* rest;
  };
  const Case cases[] = {
      {"12.7\n", false, 12, ""},       {"-12.7\n", false, -12, ""},   {"  +5e2\n", false, 500, ""},
      {"5,6\n", false, 5, ",6"},       {"5,6\n", true, 5, ""},        {"1E-3;VOLT\n", false, 0, ";VOLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Reply(c.reply);
    // -99 is no row's expected value, so a read that returns S_OK without storing anything is
    // noticed.
    int32_t value = -99;
    EXPECT_EQ(session.ReadNumberNoPoll(&value, c.flush, -2), S_OK) << TakeErrorDescription();
    EXPECT_EQ(value, static_cast<int32_t>(c.expected));
    // Rest() is called only where text should remain. In "5,6" without a flush the number ends at
    // the comma, so ",6" is still there to read; with a flush the same reply has nothing to check
    // here.
    if (*c.rest) {
      EXPECT_EQ(Rest(), c.rest);
    }
    EXPECT_EQ(NextQuery(), "next");
  }
  Reply("0.1\n");
  float single = 0;
  EXPECT_EQ(session.ReadNumberNoPoll(&single, true, -2), S_OK);
  EXPECT_EQ(single, 0.1f);
  // Letters in front of the number are not skipped. The conversion fails at "V" and the target
  // keeps its 7.
  Reply("VOLT 1,2\n");
  double real = 7;
  EXPECT_EQ(session.ReadNumberNoPoll(&real, true, -2), E_UNEXPECTED);
  EXPECT_EQ(real, 7);
}

// A value outside the target's range is reported and never stored, in a
// single read and in a list, where the list stops and its count stays.
TEST_F(TypedReads, RangeErrorsOnNarrowTargets) {
  struct Case {
    const char* value;
    // The flag runs each row twice, once as a single number and once as the second element of a
    // list.
    std::function<HRESULT(CVisaComSession&, bool list)> read;
    const char* detail;
  };
  // The type of the sentinel picks the overload under test, and its value fills the targets so
  // that a wrong store shows. as(uint8_t{9}), for example, reads into bytes that all start as 9.
  auto as = [](auto sentinel) {
    return [sentinel](CVisaComSession& s, bool list) {
      auto target = sentinel;
      decltype(sentinel) values[3] = {sentinel, sentinel, sentinel};
      int32_t count = -1;
      const HRESULT hr = list ? s.ReadListNoPoll(values, 3, &count, ",", -2) : s.ReadNumberNoPoll(&target, true, -2);
      // This check matters for the single read; the list read is given the values array and does
      // not touch target.
      EXPECT_EQ(target, sentinel);
      if (list) {
        EXPECT_EQ(count, -1);
        EXPECT_EQ(values[0], 1);  // stored before the failure
        EXPECT_EQ(values[1], sentinel);
      }
      return hr;
    };
  };
  // The range is checked before the fraction is cut: "255.5" is refused for a byte although its
  // whole part, 255, would fit. For a single, a value that is too small counts as well: 1e-40 lies
  // below the smallest normal float and is refused instead of being rounded to zero.
  const Case cases[] = {
      {"256", as(uint8_t{9}), "Overflow or underflow reading value of '2.560000e+02' into a BYTE."},
      {"-1", as(uint8_t{9}), "Overflow or underflow reading value of '-1.000000e+00' into a BYTE."},
      {"255.5", as(uint8_t{9}), "into a BYTE."},
      {"32768", as(int16_t{9}), "Overflow or underflow reading value of '3.276800e+04' into a short."},
      {"-32769", as(int16_t{9}), "into a short."},
      {"2147483648", as(int32_t{9}), "Overflow or underflow reading value of '2.147484e+09' into a long."},
      {"-2147483649", as(int32_t{9}), "into a long."},
      {"1e39", as(9.0f), "Overflow or underflow reading value of '1.000000e+39' into a single-precision float."},
      {"1e-40", as(9.0f), "into a single-precision float."},
  };
  for (const Case& c : cases) {
    for (const bool list : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.value << (list ? " in a list" : ""));
      // For "256" the single read gets "256,2" and the list read gets "1,256,2", so the bad value
      // has text after it in both, and in the list a good element before it.
      Reply((list ? std::string("1,") : std::string()) + c.value + ",2\n");
      EXPECT_EQ(c.read(session, list), kIoError);
      EXPECT_NE(TakeErrorDescription().find(c.detail), std::string::npos);
      // A failed list read leaves the rest of its reply unread. Without this flush the next row
      // could read ",2" from the old reply instead of its own text.
      session.FlushRead(-2);
    }
  }
  // The edges themselves fit.
  Reply("255,-32768,2147483647,0,1e-310,-3.4028234663852886e38\n");
  uint8_t byte = 0;
  int16_t shortValue = 0;
  int32_t longValue = 0;
  float singles[3] = {1, 1, 1};
  int32_t count = 0;
  EXPECT_EQ(session.ReadNumberNoPoll(&byte, false, -2), S_OK);  // also while the reply goes on
  // An unflushed number read stops in front of the comma, and a comma cannot begin a number. One
  // byte is therefore taken by hand before each further number from the same reply.
  char comma = 0;
  session.ReadBytesNoPoll(&comma, -2);
  EXPECT_EQ(session.ReadNumberNoPoll(&shortValue, false, -2), S_OK);
  session.ReadBytesNoPoll(&comma, -2);
  EXPECT_EQ(session.ReadNumberNoPoll(&longValue, false, -2), S_OK);
  session.ReadBytesNoPoll(&comma, -2);
  EXPECT_EQ(session.ReadListNoPoll(singles, 3, &count, ",", -2), S_OK);
  EXPECT_EQ(byte, 255);
  EXPECT_EQ(shortValue, -32768);
  EXPECT_EQ(longValue, 2147483647);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(singles[0], 0.0f);
  // 1e-310 is below the normal range of a double and is read as zero without an error, unlike the
  // 1e-40 refused above.
  EXPECT_EQ(singles[1], 0.0f);
  // This is the lowest finite float, so it must be stored unchanged and not be reported as an
  // overflow.
  EXPECT_EQ(singles[2], -3.4028234663852886e38f);
}

TEST_F(TypedReads, ListsIntoTypedBuffers) {
  struct Case {
    const char* reply;
    const char* separators;
    // This is the capacity passed to the read, not the number of elements expected; that number is
    // the size of values.
    int32_t count;
    std::vector<int32_t> values;
    HRESULT result;
  };
  const Case cases[] = {
      {"1,2,3\n", ",", 5, {1, 2, 3}, S_OK},
      {"1,2,3\n", ",", 2, {1, 2}, S_OK},          // the rest is discarded
      {"1 , 2 ,3\n", ",", 5, {1, 2, 3}, S_OK},    // blanks around separators
      {"1 2 3\n", " ", 5, {1, 2, 3}, S_OK},
      {"1;2\n", ",", 5, {1}, S_OK},               // a foreign character ends the list
      {"1;2,3\n", ",;", 5, {1, 2, 3}, S_OK},      // every character of the set separates
      {"4,5\n", "", 5, {4}, S_OK},                // no separator: one value
      {"7,\n", ",", 5, {7}, S_OK},
      {"\n", ",", 5, {}, S_OK},                    // an empty reply is an empty list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reply << " count " << c.count);
    Reply(c.reply);
    std::vector<int32_t> values(5, -1);
    int32_t count = -1;
    EXPECT_EQ(session.ReadListNoPoll(values.data(), c.count, &count, c.separators, -2), c.result);
    EXPECT_EQ(count, static_cast<int32_t>(c.values.size()));
    // The buffer is cut to the expected length before the comparison, so elements past the
    // reported count are not compared.
    values.resize(c.values.size());
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(NextQuery(), "next");  // the list's reply was discarded to its end
  }
  // After a separator the list needs a number, unless the reply ends there as in "7,". Here the
  // second comma stands where the number should be: the 1 is already stored, the count is not
  // written, and reading resumes at that comma.
  Reply("1,,2\n");
  int32_t values[3] = {};
  int32_t count = -1;
  EXPECT_EQ(session.ReadListNoPoll(values, 3, &count, ",", -2), E_UNEXPECTED);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(Rest(), ",2");  // not discarded after a failure
}

TEST_F(TypedReads, ListsOfEveryElementTypeIntoTypedBuffersAndSafeArrays) {
  Reply("1,2.5,-3\n");
  double doubles[4] = {};
  int32_t count = 0;
  EXPECT_EQ(session.ReadListNoPoll(doubles, 4, &count, ",", -2), S_OK);
  EXPECT_EQ(std::vector<double>(doubles, doubles + count), (std::vector<double>{1, 2.5, -3}));

  Reply("200,0,17\n");
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(session.ReadListNoPoll(&array, IoElementByte, ",", -2), S_OK);
  EXPECT_EQ(ArrayValues<uint8_t>(array), (std::vector<uint8_t>{200, 0, 17}));
  VARTYPE vt = VT_EMPTY;
  // ArrayValues copies raw memory and would not notice another type with elements of the same
  // size, so the type of the array is checked by itself.
  SafeArrayGetVartype(array, &vt);
  EXPECT_EQ(vt, VT_UI1);

  Reply("-1.5;2.25\n");  // the held array is replaced
  ASSERT_EQ(session.ReadListNoPoll(&array, IoElementReal32, ";", -2), S_OK);
  EXPECT_EQ(ArrayValues<float>(array), (std::vector<float>{-1.5f, 2.25f}));
  SafeArrayDestroy(array);
  // The list read replaces the array it is handed, so the pointer to the destroyed one must not go
  // into the next call. Null also lets the last check show that a refused call hands out nothing.
  array = nullptr;

  // No reply is waiting for these two calls; the bad element type and the null pointer have to be
  // refused before anything is read.
  EXPECT_EQ(session.ReadListNoPoll(&array, static_cast<IoElementType>(3), ",", -2), kInvalidValue);
  EXPECT_EQ(session.ReadListNoPoll(static_cast<SAFEARRAY**>(nullptr), IoElementInt32, ",", -2), kNullPointer);
  EXPECT_EQ(array, nullptr);
}

// Growth of a SAFEARRAY list by chunks: a reply that ends exactly at a
// chunk's end must not make the read wait for another reply.
TEST_F(TypedReads, SafeArrayListsOfAnyLengthEndWithTheirReply) {
  // The lengths lie just below, at and just above 512, and at twice that. With n = 0 the reply is
  // a bare line feed and the array must have no elements.
  for (const int32_t n : {0, 1, 511, 512, 513, 1024, 3000}) {
    SCOPED_TRACE(n);
    std::string reply;
    // The elements run -1000, -997, -994 and so on, all different, so one lost or repeated where
    // two chunks meet shifts every later value and fails the comparison.
    for (int32_t i = 0; i < n; ++i) reply += (i ? "," : "") + std::to_string(i * 3 - 1000);
    Reply(reply + "\n");
    SAFEARRAY* array = nullptr;
    // The explicit timeout of 500 makes a read that waits past the end of its reply fail instead
    // of hanging for long.
    ASSERT_EQ(session.ReadListNoPoll(&array, IoElementReal64, ",", 500), S_OK) << TakeErrorDescription();
    const std::vector<double> values = ArrayValues<double>(array);
    ASSERT_EQ(values.size(), static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i * 3 - 1000);
    SafeArrayDestroy(array);
    EXPECT_EQ(NextQuery(), "next");
  }
  // The same boundary again with two-byte elements: 2048 is four times 512.
  std::string shorts;
  for (int i = 0; i < 2048; ++i) shorts += (i ? "," : "") + std::to_string(i);
  Reply(shorts + "\n");
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(session.ReadListNoPoll(&array, IoElementInt16, ",", 500), S_OK) << TakeErrorDescription();
  EXPECT_EQ(SafeArrayElementCount(array), 2048u);
  SafeArrayDestroy(array);
}

TEST_F(TypedReads, StringLists) {
  struct Case {
    const char* reply;
    const char* separators;
    int32_t count;
    std::vector<std::string> values;
  };
  // Only separators are dropped from the text. With "," the blank in "A, B" belongs to the second
  // string, which becomes " B", while a separator at the very start, as in ",A", does not produce
  // an empty first string.
  const Case cases[] = {
      {"A,B,C\n", ",", 2, {"A", "B"}},
      {",A\n", ",", 5, {"A"}},
      {"A, B\n", ",", 5, {"A", " B"}},
      {"A  B \tC\n", " \t", 5, {"A", "B", "C"}},  // a run of white-space separators is one
      {"ONE\n", ",", 5, {"ONE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Reply(c.reply);
    // Slots the read does not fill stay null, and SysFreeString accepts null, so the loop below
    // can free all five whatever the count was.
    std::vector<BSTR> values(5, nullptr);
    values[0] = SysAllocStringUtf8("old");  // released when overwritten
    int32_t count = -1;
    EXPECT_EQ(session.ReadListNoPoll(values.data(), c.count, &count, c.separators, -2), S_OK);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) texts.push_back(BstrToUtf8(values[static_cast<size_t>(i)]));
    EXPECT_EQ(texts, c.values);
    for (BSTR value : values) SysFreeString(value);
    EXPECT_EQ(NextQuery(), "next");
  }
  std::string many;
  for (int i = 0; i < 700; ++i) many += (i ? ";" : "") + std::string("CH") + std::to_string(i);
  Reply(many + "\n");
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(session.ReadListNoPoll(&array, IoElementString, ";", 500), S_OK) << TakeErrorDescription();
  const std::vector<std::string> texts = ArrayStrings(array);
  // This has to be an ASSERT, because the next lines index elements 0 and 699 directly.
  ASSERT_EQ(texts.size(), 700u);
  EXPECT_EQ(texts[0], "CH0");
  EXPECT_EQ(texts[699], "CH699");
  SafeArrayDestroy(array);
}

// A SAFEARRAY list stops at the element limit and a string element at the
// text limit (both narrowed here): a longer one is refused with message 23
// naming the limit, and nothing is handed out.
TEST_F(TypedReads, ListsAndTheirStringsStopAtTheirLimits) {
  const read_bounds::CNarrowedLimits narrowed({.textBytes = 8, .listElements = 600});
  std::string fits;
  for (int i = 0; i < 600; ++i) fits += (i ? "," : "") + std::to_string(i);
  // Each limit is tried at its exact value and one past it: 600 elements pass and 601 do not,
  // "ABCDEFGH" passes and "ABCDEFGHI" does not. The first reply is far longer than 8 bytes and is
  // still read whole, so the text limit applies to one string element and not to the reply.
  const struct {
    std::string reply;
    IoElementType type;
    const char* refusal;  // null: read whole
  } cases[] = {
      {fits, IoElementInt32, nullptr},
      {fits + ",600", IoElementInt32, "list longer than the limit of 600 elements"},
      {fits + ",600", IoElementString, "list longer than the limit of 600 elements"},
      {"ABCDEFGH,I", IoElementString, nullptr},
      {"ABCDEFGHI,J", IoElementString, "text longer than the limit of 8 bytes"},
  };
  for (const auto& c : cases) {
    // The long replies differ only at their tail, so the trace shows the last 12 characters.
    SCOPED_TRACE(c.reply.size() > 12 ? c.reply.substr(c.reply.size() - 12) : c.reply);
    Reply(c.reply + "\n");
    SAFEARRAY* array = nullptr;
    const HRESULT hr = session.ReadListNoPoll(&array, c.type, ",", 2000);
    if (c.refusal == nullptr) {
      EXPECT_EQ(hr, S_OK) << TakeErrorDescription();
      EXPECT_NE(array, nullptr);
    } else {
      EXPECT_EQ(hr, kUnexpectedResponse);
      EXPECT_NE(TakeErrorDescription().find(c.refusal), std::string::npos);
      EXPECT_EQ(array, nullptr);
    }
    // After a refusal the pointer is null, which SafeArrayDestroy accepts.
    SafeArrayDestroy(array);
    EXPECT_EQ(NextQuery(), "next");
  }
  Reply("ABCDEFGHI,J\n");
  BSTR values[2] = {};
  // The text limit also holds for a caller's BSTR buffer. The null count pointer is allowed and is
  // not what makes this call fail.
  EXPECT_EQ(session.ReadListNoPoll(values, 2, nullptr, ",", 2000), kUnexpectedResponse);
  EXPECT_NE(TakeErrorDescription().find("text longer than the limit of 8 bytes"), std::string::npos);
  EXPECT_EQ(values[0], nullptr);
  for (BSTR value : values) SysFreeString(value);
  EXPECT_EQ(NextQuery(), "next");
}

TEST_F(TypedReads, WholeStringsKeepEveryByte) {
  std::string text(10000, 'x');
  // The repeating alphabet reveals pieces that are lost or out of order, which a run of one letter
  // would hide. The two zero bytes set next must not end the string early.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
  text[100] = '\0';
  text[5000] = '\0';
  Reply(text + "\n");
  std::string reply;
  EXPECT_EQ(session.ReadStringNoPoll(&reply, -2), S_OK);
  EXPECT_EQ(reply, text);
  EXPECT_EQ(NextQuery(), "next");
}

TEST_F(TypedReads, PollsFollowTheFlushRulesOfEachFamily) {
  struct Case {
    const char* name;
    std::function<HRESULT(CVisaComSession&)> read;
    int polls;
  };
  const Case cases[] = {
      {"number, no flush", [](auto& s) { double v; return s.ReadNumber(&v, false, -2); }, 0},
      {"number, flush", [](auto& s) { double v; return s.ReadNumber(&v, true, -2); }, 1},
      {"list polls always", [](auto& s) { int16_t v[1]; return s.ReadList(v, 1, nullptr, ",", -2); }, 1},
      {"failed list does not poll", [](auto& s) { uint8_t v[1]; return s.ReadList(v, 1, nullptr, ",", -2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name selects the reply: a name that starts with "failed" gets 300, which does not
    // fit that row's byte target. Renaming the row would make its read succeed and poll.
    Reply(std::string(c.name).find("failed") == 0 ? "300\n" : "3\n");
    poller.polls = 0;
    // The result is ignored because only the number of polls is checked; one row fails on purpose.
    c.read(session);
    EXPECT_EQ(poller.polls, c.polls);
    session.FlushRead(-2);
  }
}

TEST_F(TypedReads, AClosedSessionRefusesEveryFamily) {
  session.Close();
  double value = 0;
  int32_t count = 0;
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(session.ReadNumber(&value, true, -2), kNotConnected);
  EXPECT_EQ(session.ReadList(&value, 1, &count, ",", -2), kNotConnected);
  EXPECT_EQ(session.ReadList(&array, IoElementReal64, ",", -2), kNotConnected);
  EXPECT_EQ(session.ReadBinaryBlock(&value, 1, &count, false, true, -2), kNotConnected);
  EXPECT_EQ(session.QueryNumber("X?", &value, true, -2), kNotConnected);
  // The calls above are the polling variants and ask for a flush where they can, yet a refused
  // call must not reach the poller.
  EXPECT_EQ(poller.polls, 0);
}

}  // namespace
