// Lists of numbers, strings and enum values, into the caller's array or a
// new SAFEARRAY.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "format/formatted_io.h"
#include "format/list_room.h"
#include "format/read_bounds.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/support/scripted_io_buffer.h"
#include "tests/support/table_enum_formatter.h"

namespace {

constexpr HRESULT kMore = IO_S_MORE_DATA;
constexpr HRESULT kEnd = IO_S_END_OF_REPLY;

template <class T>
std::vector<T> Elements(SAFEARRAY* psa, VARTYPE expected) {
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
  EXPECT_EQ(vt, expected);
  LONG lower = -1;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lower), S_OK);
  EXPECT_EQ(lower, 0);
  const auto* data = static_cast<const T*>(psa->pvData);
  return std::vector<T>(data, data + SafeArrayElementCount(psa));
}

std::vector<std::string> Texts(SAFEARRAY* psa) {
  std::vector<std::string> out;
  for (BSTR b : Elements<BSTR>(psa, VT_BSTR)) out.push_back(BstrToUtf8(b));
  return out;
}

TEST(ReadNumberArrays, NewArrayReplacesTheCallersArray) {
  ScriptedIoBuffer buffer("1.5,2,3e2");
  SAFEARRAY* values = SafeArrayCreateVector(VT_R8, 0, 7);  // destroyed by the read (ASan checks)
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%,$Slf", &values), kEnd);
  EXPECT_EQ(Elements<double>(values, VT_R8), (std::vector<double>{1.5, 2, 300}));
  SafeArrayDestroy(values);
}

// The room a long list grew is kept for the next read: each array handed
// over holds its own elements only, at its own length.
TEST(ReadNumberArrays, EachNewArrayHoldsItsOwnListAfterALongerOne) {
  std::string longList;
  for (int i = 0; i < 5000; ++i) longList += (i ? "," : "") + std::to_string(i) + ".5";
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::vector<double>>>{
           {"7,8", {7, 8}}, {longList, {}}, {"1.25", {1.25}}, {"9,10,11", {9, 10, 11}}}) {
    ScriptedIoBuffer buffer(text);
    SAFEARRAY* values = nullptr;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%,$Slf", &values), kEnd);
    const std::vector<double> got = Elements<double>(values, VT_R8);
    if (expected.empty()) {
      ASSERT_EQ(got.size(), 5000u);
      for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<double>(i) + 0.5) << i;
    } else {
      EXPECT_EQ(got, expected) << text;
    }
    SafeArrayDestroy(values);
  }
}

TEST(ReadNumberArrays, IntoTheCallersArrayWithACount) {
  ScriptedIoBuffer buffer("1, 2 ,3,4");
  int32_t values[3] = {};
  int32_t next = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%,3d%d", static_cast<int32_t*>(values), &next), kEnd);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
  EXPECT_EQ(next, 4);
}

TEST(ReadNumberArrays, CountAndSeparatorRules) {
  int32_t values[3] = {9, 9, 9};
  ScriptedIoBuffer noCount("1,2");
  EXPECT_EQ(CFormattedIo::Read(&noCount, nullptr, "%,d", static_cast<int32_t*>(values)), E_UNEXPECTED);
  EXPECT_EQ(noCount.Consumed(), 0u);

  ScriptedIoBuffer blanks("1 2 3");
  EXPECT_EQ(CFormattedIo::Read(&blanks, nullptr, "%(s)3d", static_cast<int32_t*>(values)), kMore);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 9);  // "2" is no separator: consumed, the list ends
  EXPECT_EQ(blanks.RestOfReply(), " 3");

  // '#' gives the count and receives the number read.
  ScriptedIoBuffer mixed("5;6:7 8");
  int16_t shorts[4] = {};
  int32_t count = 4;
  EXPECT_EQ(CFormattedIo::Read(&mixed, nullptr, "%(;:,)#hd", &count, static_cast<int16_t*>(shorts)), kEnd);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(shorts[2], 7);
}

TEST(ReadNumberArrays, EndsAndFailuresLeaveTheCallersArray) {
  ScriptedIoBuffer trailing("1,2,");
  SAFEARRAY* values = nullptr;
  int32_t count = 10;
  EXPECT_EQ(CFormattedIo::Read(&trailing, nullptr, "%,#$Sd", &count, &values), kEnd);
  EXPECT_EQ(Elements<int32_t>(values, VT_I4), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(count, 2);

  SAFEARRAY* const kept = values;
  ScriptedIoBuffer zero("1,2");
  int32_t none = 0;
  EXPECT_EQ(CFormattedIo::Read(&zero, nullptr, "%,#$Sd", &none, &values), kMore);
  EXPECT_EQ(values, kept);

  ScriptedIoBuffer bad("x,2");
  count = 55;
  EXPECT_EQ(CFormattedIo::Read(&bad, nullptr, "%,#$Sd", &count, &values), E_UNEXPECTED);
  EXPECT_EQ(values, kept);
  EXPECT_EQ(count, 55);

  ScriptedIoBuffer failing("1,2,3");
  failing.FailReadAt(3, E_ABORT);
  EXPECT_EQ(CFormattedIo::Read(&failing, nullptr, "%,#$Sd", &count, &values), E_ABORT);
  EXPECT_EQ(values, kept);
  SafeArrayDestroy(values);
}

// A list ends where an element stops reading as a number: the elements
// before it and the number the garbled one starts with are the list; the
// character that is no separator ends it, and the rest of the reply is not
// read.
TEST(ReadNumberArrays, AListEndsWhereAnElementStopsReadingAsANumber) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held bytes" : "single reads");
    ScriptedIoBuffer buffer("1.5,2X5,3.5");
    buffer.OfferHeldBytes(held);
    SAFEARRAY* psa = nullptr;
    EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%,$Slf", &psa), kMore);
    EXPECT_EQ(Elements<double>(psa, VT_R8), (std::vector<double>{1.5, 2.0}));
    EXPECT_EQ(buffer.RestOfReply(), "5,3.5");
    SafeArrayDestroy(psa);
  }
}

TEST(ReadNumberArrays, ElementTypesFollowTheSizeLetters) {
  SAFEARRAY* psa = nullptr;
  ScriptedIoBuffer bytes("255,0");
  EXPECT_EQ(CFormattedIo::Read(&bytes, nullptr, "%,$Sbd", &psa), kEnd);
  EXPECT_EQ(Elements<uint8_t>(psa, VT_UI1), (std::vector<uint8_t>{255, 0}));
  ScriptedIoBuffer big("-9000000000");
  EXPECT_EQ(CFormattedIo::Read(&big, nullptr, "%,$SId", &psa), kEnd);
  EXPECT_EQ(Elements<int64_t>(psa, VT_I8), (std::vector<int64_t>{-9000000000LL}));
  ScriptedIoBuffer extremes("-9223372036854775808,9223372036854775807");
  EXPECT_EQ(CFormattedIo::Read(&extremes, nullptr, "%,$SId", &psa), kEnd);
  EXPECT_EQ(Elements<int64_t>(psa, VT_I8),
            (std::vector<int64_t>{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}));
  ScriptedIoBuffer floats("0.5,#H10");
  EXPECT_EQ(CFormattedIo::Read(&floats, nullptr, "%,$Sf", &psa), E_UNEXPECTED);
  ScriptedIoBuffer hex("#H10,#HFF");
  EXPECT_EQ(CFormattedIo::Read(&hex, nullptr, "%@H,$Sd", &psa), kEnd);
  EXPECT_EQ(Elements<int32_t>(psa, VT_I4), (std::vector<int32_t>{16, 255}));
  ScriptedIoBuffer outOfRange("1,256");
  EXPECT_EQ(CFormattedIo::Read(&outOfRange, nullptr, "%,$Sbd", &psa), E_UNEXPECTED);
  SafeArrayDestroy(psa);
}

TEST(ReadNumberArrays, SuppressedListTakesNoTargetAndNoCount) {
  ScriptedIoBuffer buffer("1,2,3;4");
  int32_t count = 77, last = 0;
  EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%*,#d%d", &count, &last), kEnd);
  EXPECT_EQ(count, 77);
  EXPECT_EQ(last, 4);
}

TEST(ReadStringArrays, SeparatorsWidthsAndMembers) {
  SAFEARRAY* psa = nullptr;
  ScriptedIoBuffer commas("AB, CD ,EF");
  EXPECT_EQ(CFormattedIo::Read(&commas, nullptr, "%,$S$Bs", &psa), kEnd);
  EXPECT_EQ(Texts(psa), (std::vector<std::string>{"AB", " CD ", "EF"}));

  ScriptedIoBuffer blanks("AB, CD ,EF");
  EXPECT_EQ(CFormattedIo::Read(&blanks, nullptr, "%(s,)$S$Bs", &psa), kEnd);
  EXPECT_EQ(Texts(psa), (std::vector<std::string>{"AB", "CD", "EF"}));

  ScriptedIoBuffer full("ABC,DE");
  EXPECT_EQ(CFormattedIo::Read(&full, nullptr, "%3,$S$Bs", &psa), kMore);
  EXPECT_EQ(Texts(psa), (std::vector<std::string>{"ABC"}));
  EXPECT_EQ(full.RestOfReply(), ",DE");

  ScriptedIoBuffer quoted("\"a\",b,'c'");
  EXPECT_EQ(CFormattedIo::Read(&quoted, nullptr, "%,$S$BQs", &psa), kEnd);
  EXPECT_EQ(Texts(psa), (std::vector<std::string>{"a", "", "c"}));
  SafeArrayDestroy(psa);

  ScriptedIoBuffer strings("x,yy");
  std::string texts[2];
  EXPECT_EQ(CFormattedIo::Read(&strings, nullptr, "%,2$Cs", static_cast<std::string*>(texts)), kEnd);
  EXPECT_EQ(texts[1], "yy");

  ScriptedIoBuffer plain("abcdef,g");
  char first[4] = "###", second[4] = "###";
  char* slots[] = {first, second};
  EXPECT_EQ(CFormattedIo::Read(&plain, nullptr, "%3,2s", static_cast<char**>(slots)), kMore);
  EXPECT_STREQ(first, "abc");  // the width ended the element and the list
  EXPECT_STREQ(second, "###");
}

TEST(ReadStringArrays, RefusedForms) {
  SAFEARRAY* psa = nullptr;
  char* slots[1] = {nullptr};
  ScriptedIoBuffer noWidth("a,b");
  EXPECT_EQ(CFormattedIo::Read(&noWidth, nullptr, "%,2s", static_cast<char**>(slots)), E_UNEXPECTED);
  ScriptedIoBuffer nullSlot("a,b");
  EXPECT_EQ(CFormattedIo::Read(&nullSlot, nullptr, "%3,1s", static_cast<char**>(slots)), E_INVALIDARG);
  ScriptedIoBuffer narrowArray("a,b");
  EXPECT_EQ(CFormattedIo::Read(&narrowArray, nullptr, "%,$S$Cs", &psa), E_UNEXPECTED);
  EXPECT_EQ(psa, nullptr);
  ScriptedIoBuffer nullArray("a,b");
  EXPECT_EQ(CFormattedIo::Read(&nullArray, nullptr, "%,$S$Bs", static_cast<SAFEARRAY**>(nullptr)),
            E_INVALIDARG);
}

TEST(ReadEnumArrays, TokensAreTrimmedAndUnquoted) {
  TableEnumFormatter enums;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
  int32_t count = 10;
  ScriptedIoBuffer buffer("\"UP\", 'DOWN' ,HOLD");
  EXPECT_EQ(CFormattedIo::Read(&buffer, &enums, "%{Ramp},#$Ss", &count, &psa), kEnd);
  EXPECT_EQ(Elements<int32_t>(psa, VT_I4), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(count, 3);

  ScriptedIoBuffer bools("1,0");
  EXPECT_EQ(CFormattedIo::Read(&bools, &enums, "%{variant_bool},$Ss", &psa), kEnd);
  EXPECT_EQ(Elements<int16_t>(psa, VT_I2), (std::vector<int16_t>{-1, 0}));

  int32_t zero = 0;
  ScriptedIoBuffer none("UP");
  EXPECT_EQ(CFormattedIo::Read(&none, &enums, "%{Ramp},#$Ss", &zero, &psa), kMore);
  EXPECT_EQ(SafeArrayElementCount(psa), 0u);  // replaced by an empty array

  ScriptedIoBuffer bad("UP,SIDEWAYS");
  SAFEARRAY* const kept = psa;
  EXPECT_EQ(CFormattedIo::Read(&bad, &enums, "%{Ramp},$Ss", &psa), TableEnumFormatter::kUnknownToken);
  EXPECT_EQ(psa, kept);
  SafeArrayDestroy(psa);

  ScriptedIoBuffer suppressed("UP,DOWN");
  count = 10;
  EXPECT_EQ(CFormattedIo::Read(&suppressed, &enums, "%{Ramp}*,#s", &count), kEnd);
  EXPECT_EQ(count, 2);

  ScriptedIoBuffer noFormatter("UP");
  EXPECT_EQ(CFormattedIo::Read(&noFormatter, nullptr, "%{Ramp},$Ss", &psa), E_INVALIDARG);
}

// The room a caller tells for the array it passes bounds the list read into
// that array: the elements past it are read (a garbled one still fails the
// read) but not stored. Lists into other arrays, and reads after the scope,
// are not bound by it. Both the read in place and single reads.
TEST(ListRoom, AListIntoTheToldArrayStoresItsRoomOnly) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held bytes" : "single reads");
    SAFEARRAY* told = nullptr;
    SAFEARRAY* other = nullptr;
    {
      const CListRoomScope room(&told, 2);
      ScriptedIoBuffer buffer("1,2,3,4;5,6,7");
      buffer.OfferHeldBytes(held);
      // The ";" ends the first list.
      EXPECT_EQ(CFormattedIo::Read(&buffer, nullptr, "%,$Slf%,$Slf", &told, &other), kEnd);
      EXPECT_EQ(Elements<double>(told, VT_R8), (std::vector<double>{1, 2}));
      EXPECT_EQ(Elements<double>(other, VT_R8), (std::vector<double>{5, 6, 7}));

      ScriptedIoBuffer garbled("8,9,10,x");
      garbled.OfferHeldBytes(held);
      SAFEARRAY* const kept = told;
      EXPECT_EQ(CFormattedIo::Read(&garbled, nullptr, "%,$Slf", &told), E_UNEXPECTED);
      EXPECT_EQ(told, kept);

      const CListRoomScope none(&other, 0);
      ScriptedIoBuffer nothingKept("1,2");
      EXPECT_EQ(CFormattedIo::Read(&nothingKept, nullptr, "%,$Sd", &other), kEnd);
      EXPECT_EQ(SafeArrayElementCount(other), 0u);
    }
    EXPECT_EQ(CListRoomScope::RoomFor(&told), -1);
    ScriptedIoBuffer after("1,2,3");
    EXPECT_EQ(CFormattedIo::Read(&after, nullptr, "%,$Slf", &told), kEnd);
    EXPECT_EQ(SafeArrayElementCount(told), 3u);
    SafeArrayDestroy(told);
    SafeArrayDestroy(other);
  }
}

// Elements passed over (a suppressed list, elements past a caller's room)
// are counted no further than a list's count can go: beyond it the reply
// is refused, however long the peer keeps sending. The bound is narrowed
// here to 50.
TEST(ListRoom, ElementsPassedOverStopAtTheCountsRange) {
  const read_bounds::CNarrowedLimits narrowed({.countedElements = 50});
  std::string list = "1";
  for (int i = 2; i <= 60; ++i) list += "," + std::to_string(i);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held bytes" : "single reads");
    const auto read = [&](const char* format, auto... args) {
      ScriptedIoBuffer buffer(list);
      buffer.OfferHeldBytes(held);
      return CFormattedIo::Read(&buffer, nullptr, format, args...);
    };
    EXPECT_EQ(read("%*,lf"), IO_E_LIST_PAST_COUNT);
    EXPECT_EQ(read("%*,d"), IO_E_LIST_PAST_COUNT);
    EXPECT_EQ(read("%*,$Bs"), IO_E_LIST_PAST_COUNT);
    SAFEARRAY* told = nullptr;
    const CListRoomScope room(&told, 2);
    EXPECT_EQ(read("%,$Slf", &told), IO_E_LIST_PAST_COUNT);
    EXPECT_EQ(told, nullptr);
  }
  ScriptedIoBuffer shorter("1,2,3");
  EXPECT_EQ(CFormattedIo::Read(&shorter, nullptr, "%*,lf"), kEnd);
  EXPECT_EQ(read_bounds::OverLimitText(IO_E_LIST_PAST_COUNT),
            "The reply holds a list longer than the 50 elements a read counts.");
}

// Scopes nest: the innermost for a target wins, and each ending puts back
// what was told before it.
TEST(ListRoom, ScopesNestAndEndInOrder) {
  SAFEARRAY* a = nullptr;
  SAFEARRAY* b = nullptr;
  const CListRoomScope outer(&a, 5);
  {
    const CListRoomScope other(&b, 1);
    const CListRoomScope inner(&a, 2);
    EXPECT_EQ(CListRoomScope::RoomFor(&a), 2);
    EXPECT_EQ(CListRoomScope::RoomFor(&b), 1);
  }
  EXPECT_EQ(CListRoomScope::RoomFor(&a), 5);
  EXPECT_EQ(CListRoomScope::RoomFor(&b), -1);
}

// String and enum lists into a new array keep to the room as number lists
// do; an unknown enum token past it still fails the read.
TEST(ListRoom, StringAndEnumListsKeepToTheRoom) {
  TableEnumFormatter enums;
  SAFEARRAY* psa = nullptr;
  const CListRoomScope room(&psa, 2);
  ScriptedIoBuffer texts("a,b,c");
  EXPECT_EQ(CFormattedIo::Read(&texts, nullptr, "%,$S$Bs", &psa), kEnd);
  EXPECT_EQ(Texts(psa), (std::vector<std::string>{"a", "b"}));
  SafeArrayDestroy(psa);
  psa = nullptr;

  int32_t count = 10;
  ScriptedIoBuffer ramps("UP,DOWN,HOLD");
  EXPECT_EQ(CFormattedIo::Read(&ramps, &enums, "%{Ramp},#$Ss", &count, &psa), kEnd);
  EXPECT_EQ(Elements<int32_t>(psa, VT_I4), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(count, 2);
  ScriptedIoBuffer unknown("UP,DOWN,SIDEWAYS");
  EXPECT_EQ(CFormattedIo::Read(&unknown, &enums, "%{Ramp},$Ss", &psa), TableEnumFormatter::kUnknownToken);
  SafeArrayDestroy(psa);
}

// A list into a new array stores at most the element limit (narrowed here to
// 3) and is refused past it, leaving the caller's array; a room told above
// the limit does not lift it. A caller's array of a stated count is bounded
// by that count alone.
TEST(ListLimit, AListPastTheElementLimitIsRefused) {
  const read_bounds::CNarrowedLimits narrowed({.listElements = 3});
  TableEnumFormatter enums;
  const struct {
    const char* format;
    const char* fits;
    const char* past;
    IEnumFormatter* enums;
  } cases[] = {
      {"%,$Slf", "1,2,3", "1,2,3,4", nullptr},
      {"%,$Sd", "1,2,3", "1,2,3,4", nullptr},
      {"%,$S$Bs", "a,b,c", "a,b,c,d", nullptr},
      {"%{Ramp},$Ss", "UP,UP,UP", "UP,UP,UP,UP", &enums},
  };
  for (const auto& c : cases) {
    for (const char* reply : {c.fits, c.past}) {
      SCOPED_TRACE(std::string(c.format) + " on " + reply);
      const bool over = reply == c.past;
      ScriptedIoBuffer buffer(reply);
      SAFEARRAY* psa = nullptr;
      EXPECT_EQ(CFormattedIo::Read(&buffer, c.enums, c.format, &psa), over ? IO_E_LIST_OVER_LIMIT : kEnd);
      if (over) {
        EXPECT_EQ(psa, nullptr);
      } else {
        EXPECT_EQ(SafeArrayElementCount(psa), 3u);
      }
      SafeArrayDestroy(psa);
    }
  }

  SAFEARRAY* psa = nullptr;
  const CListRoomScope wide(&psa, 10);
  ScriptedIoBuffer past("1,2,3,4");
  EXPECT_EQ(CFormattedIo::Read(&past, nullptr, "%,$Slf", &psa), IO_E_LIST_OVER_LIMIT);
  EXPECT_EQ(psa, nullptr);
  SafeArrayDestroy(psa);

  ScriptedIoBuffer counted("1,2,3,4,5");
  double values[5] = {};
  EXPECT_EQ(CFormattedIo::Read(&counted, nullptr, "%,5lf", static_cast<double*>(values)), kEnd);
  EXPECT_EQ(values[4], 5);
}

}  // namespace

namespace {

// A list parsed in place from the bytes the buffer holds gives what single
// reads give: the same status, values and bytes consumed, also when the
// held bytes end inside a number or a failure waits in the reply.
TEST(ReadNumberArrays, HeldBytesAndSingleReadsAgree) {
  struct Case {
    const char* format;
    const char* reply;
    size_t failAt;
  } cases[] = {
      {"%,$Slf", "1.5, 2 ,3e2;rest", SIZE_MAX},
      {"%,$Slf", "1.5,2,", SIZE_MAX},
      {"%,$Slf", "1.5,x", SIZE_MAX},
      {"%,$Slf", "1.5,2.25,7", 6},
      {"%(s;)$Sd", "1 2;3 ;4 x", SIZE_MAX},
      {"%@H,$Sd", "#H1F,#Hff, #H7", SIZE_MAX},
      {"%3,$Sd", "12345,678", SIZE_MAX},
      {"%,$SId", "-9223372036854775807,1", SIZE_MAX},
      // Where a number is read in place only when the general reader agrees.
      {"%,$Slf", "+1.5,-2.5e1,.5,7.,1e2x", SIZE_MAX},
      {"%,$Slf", "1e,2E+,3e-1,4", SIZE_MAX},
      {"%,$Slf", "1.5,-inf,2", SIZE_MAX},
      {"%,$Slf", "1e400,2", SIZE_MAX},
      {"%,$Slf", "0.123456789012345678901234,1e-400,-0", SIZE_MAX},
      {"%,$Sf", "3e38,4e38", SIZE_MAX},
      {"%,$Slf", " 1 ,\t2 , 3 ", SIZE_MAX},
      {"%,$Slf", "1,2 3", SIZE_MAX},
      {"%,$Slf", "5.25,6.5,7.75", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " on " + c.reply);
    HRESULT results[2];
    size_t consumed[2];
    std::vector<int64_t> values[2];
    for (int held = 0; held < 2; ++held) {
      ScriptedIoBuffer buffer(c.reply);
      buffer.OfferHeldBytes(held == 1);
      buffer.FailReadAt(c.failAt, E_ABORT);
      SAFEARRAY* psa = nullptr;
      results[held] = CFormattedIo::Read(&buffer, nullptr, c.format, &psa);
      consumed[held] = buffer.Consumed();
      VARTYPE vt = VT_EMPTY;
      if (psa != nullptr && SUCCEEDED(SafeArrayGetVartype(psa, &vt))) {
        for (ULONGLONG i = 0; i < SafeArrayElementCount(psa); ++i) {
          if (vt == VT_R8)
            values[held].push_back(static_cast<int64_t>(static_cast<double*>(psa->pvData)[i] * 1000));
          if (vt == VT_I4) values[held].push_back(static_cast<int32_t*>(psa->pvData)[i]);
          if (vt == VT_I8) values[held].push_back(static_cast<int64_t*>(psa->pvData)[i]);
        }
      }
      SafeArrayDestroy(psa);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(consumed[0], consumed[1]);
    EXPECT_EQ(values[0], values[1]);
  }
}

}  // namespace
