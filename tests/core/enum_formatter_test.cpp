// The root's enum formatter: tokens of the running member's rows, and the
// reports for unknown types, values and tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

class EnumFormatterTest : public ::testing::Test {
 protected:
  // An error object left on the thread by an earlier test would upset the checks that none is
  // present, so it is dropped first.
  void SetUp() override { SetErrorInfo(0, nullptr); }
  ComPtr<ComObject<TestRoot>> root = MakeRoot();
  // Declared after root, because members are initialized in order and this reference is taken from
  // the object root points to.
  IEnumFormatter& formatter = *root;
};

TEST_F(EnumFormatterTest, TokensFollowTheRunningMembersRows) {
  struct Case {
    const char* interfaceName;
    const char* memberName;
    const char* typeName;
    int32_t value;
    const char* token;
  };
  // For VARIANT_BOOL both -1 and 1 give "1", and the type name matches in either case.
  // put_Inverted turns the same -1 into "0", so the token depends on the member as well as on the
  // type.
  const Case cases[] = {
      {"ITest", "put_Power", "VARIANT_BOOL", -1, "1"},
      {"ITest", "put_Power", "VARIANT_BOOL", 1, "1"},
      {"ITest", "put_Power", "variant_bool", 0, "0"},
      {"ITest", "put_Inverted", "VARIANT_BOOL", -1, "0"},
      {"ITest", "put_Mode", "TestMode", 1, "FAST"},
  };
  for (const Case& c : cases) {
    const OwnedCallContext member(GUID_NULL, c.interfaceName, c.memberName);
    // Both conversions look up the rows of the running member, so the scope must stay open until
    // the parse is done. The context is declared before it and so outlives it.
    CCallContextScope running(root.Get(), member);
    std::string token;
    EXPECT_EQ(formatter.FormatEnumValue(c.typeName, c.value, &token), S_OK);
    EXPECT_EQ(token, c.token);
    int32_t value = 99;
    // The blank in front and the line end behind, as a reply may carry them, must not keep the
    // token from matching.
    EXPECT_EQ(formatter.ParseEnumValue(c.typeName, std::string(" ") + c.token + "\r\n", &value),
              S_OK);
    // The way back is not symmetric: a VARIANT_BOOL of 1 is written as "1" and read as -1, while
    // TestMode's 1 goes through "FAST" and stays 1.
    EXPECT_EQ(value, c.value == 1 && std::string(c.typeName) != "TestMode" ? -1 : c.value);
  }
  EXPECT_FALSE(TakeErrorObject().present);
}

TEST_F(EnumFormatterTest, FailuresAreReportedWithTheirMessages) {
  const OwnedCallContext member(GUID_NULL, "ITest", "put_SyncMode");
  CCallContextScope running(root.Get(), member);
  std::string token = "kept";
  int32_t value = 99;

  // TestMode converts under put_Mode in the test above; here the running member has no rows for
  // it, so the type counts as unknown.
  EXPECT_EQ(formatter.FormatEnumValue("TestMode", 1, &token), VATOLBO_HR(0x80047000u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Unrecoverable failure.\r\nUnrecognized enum name 'TestMode'.");
  EXPECT_EQ(formatter.ParseEnumValue("NoSuchEnum", "1", &value), VATOLBO_HR(0x80047000u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Unrecoverable failure.\r\nUnrecognized enum name 'NoSuchEnum'.");

  // The type is known but 5 has no row, so the value is reported, under the running member's name.
  EXPECT_EQ(formatter.FormatEnumValue("VARIANT_BOOL", 5, &token), VATOLBO_HR(0x80047010u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Invalid value '5' for method 'put_SyncMode', parameter 'nVal'.");
  EXPECT_EQ(token, "kept");

  // A token without a row is reported as a bad response, not as a bad argument, and the output
  // keeps its 99.
  EXPECT_EQ(formatter.ParseEnumValue("VARIANT_BOOL", "on", &value), VATOLBO_HR(0x80047059u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Unexpected value 'on' for enum 'VARIANT_BOOL'.");
  EXPECT_EQ(value, 99);

  EXPECT_EQ(formatter.FormatEnumValue("VARIANT_BOOL", 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(formatter.ParseEnumValue("VARIANT_BOOL", "1", nullptr), E_INVALIDARG);
}

TEST_F(EnumFormatterTest, LongestTokenIsAnsweredWithoutReports) {
  const OwnedCallContext member(GUID_NULL, "ITest", "get_Mode");
  CCallContextScope running(root.Get(), member);
  // "FAST" has 4 characters, and the tokens "1" and "0" have 1. An unknown type gives 0 and,
  // unlike a conversion, no report.
  EXPECT_EQ(formatter.GetMaxEnumCommandLength("TestMode"), 4);
  EXPECT_EQ(formatter.GetMaxEnumCommandLength("VARIANT_BOOL"), 1);
  EXPECT_EQ(formatter.GetMaxEnumCommandLength("NoSuchEnum"), 0);
  EXPECT_FALSE(TakeErrorObject().present);
}

TEST_F(EnumFormatterTest, WithoutARunningMemberNothingIsConverted) {
  std::string token;
  int32_t value = 0;
  EXPECT_EQ(formatter.FormatEnumValue("VARIANT_BOOL", 1, &token), E_FAIL);
  EXPECT_EQ(formatter.ParseEnumValue("VARIANT_BOOL", "1", &value), E_FAIL);
  EXPECT_EQ(formatter.GetMaxEnumCommandLength("VARIANT_BOOL"), 0);
  EXPECT_FALSE(TakeErrorObject().present);
}

// Members of two items run on two threads; each member scope holds the
// driver's lock for the whole run, so each converts under its own member key.
TEST_F(EnumFormatterTest, MembersOfTwoItemsOnTwoThreadsKeepTheirOwnRows) {
  const std::vector<TestItem*> items = BuildTree(*root);
  const OwnedCallContext plainMember(GUID_NULL, "ITest", "put_Power");
  const OwnedCallContext invertedMember(GUID_NULL, "ITest", "put_Inverted");
  std::atomic<int> mismatches{0};
  const auto run = [&](CNode* item, const CallContext& member, const char* expected) {
    for (int i = 0; i < 2000; ++i) {
      CMemberScope running(*item, member);
      std::this_thread::yield();
      std::string token;
      // The token is compared only after a successful call; either kind of miss adds one to the
      // count.
      if (FAILED(item->GetDriver()->FormatEnumValue("VARIANT_BOOL", -1, &token)) ||
          token != expected)
        ++mismatches;
    }
  };
  // std::thread copies its arguments, so std::cref hands over the contexts themselves. They and
  // the counter live in this function and must outlast both threads.
  std::thread first(run, items[0], std::cref(plainMember), "1");
  std::thread second(run, items[1], std::cref(invertedMember), "0");
  // Both threads must be finished before the count is read and the tree released.
  first.join();
  second.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(root->GetCallContext(), nullptr);
  ReleaseTree(*root);
}

}  // namespace
