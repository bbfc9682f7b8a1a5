// The node's model queries, command stacks, default writes and queries, the
// boolean reply reader, report shortcuts and the instrument status poll.
#include <gtest/gtest.h>

#include <functional>

#include "core_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

// Each test gets a root of its own, and the tests steer that root's session: they queue replies in
// it, set its write result and read back what was written and scanned.
class NodeTest : public ::testing::Test {
 protected:
  // Runs after the members below are built, so an error object left on the thread by an earlier
  // test or by making the root cannot satisfy or spoil a check on TakeErrorObject.
  void SetUp() override { SetErrorInfo(0, nullptr); }
  ComPtr<ComObject<TestRoot>> root = MakeRoot();
  // Refers into root, so it must stay declared after it; members are initialized in declaration
  // order.
  RecordingSession& session = root->session;
};

TEST_F(NodeTest, ModelQueriesWaitForInitializeExceptFamilyMembership) {
  EXPECT_FALSE(root->IsModelSupported());
  EXPECT_FALSE(root->IsCurrentModelSupported());
  EXPECT_FALSE(root->IsFeatureSupported("TOLBO"));
  EXPECT_FALSE(root->IsModel("TOL1000BO"));
  // Before initialization the empty name does not match either, so an unset model is not mistaken
  // for a model with empty text.
  EXPECT_FALSE(root->IsModel(""));
  // Both names are arguments here, so the answer does not depend on the root's state.
  EXPECT_TRUE(root->IsModelInFamily("TOL1000BO", "TOLBO"));
  EXPECT_FALSE(root->IsModelInFamily("TOL1000BO", "VUVIDA"));

  root->SetInitialized(true, "TOL1000BO");
  EXPECT_TRUE(root->IsModelSupported());
  EXPECT_TRUE(root->IsCurrentFeatureSupported("TOLBO"));
  EXPECT_FALSE(root->IsFeatureSupported("VUVIDA"));
  EXPECT_TRUE(root->IsCurrentModel("TOL1000BO"));
  // Model names are compared with case.
  EXPECT_FALSE(root->IsModel("tol1000bo"));
  // Being initialized is not enough: TOL9999 is accepted as the current model but is not a
  // supported one.
  root->SetInitialized(true, "TOL9999");
  EXPECT_FALSE(root->IsModelSupported());
}

TEST_F(NodeTest, StacksReadEmptyAsEmptyTextAndRefuseAnExtraPop) {
  EXPECT_EQ(root->TopCommand(), "");
  // An empty stack is no error for a write: one empty string goes out and the result is S_OK.
  EXPECT_EQ(root->WriteCommand(), S_OK);
  EXPECT_EQ(session.written, std::vector<std::string>{""});
  {
    // CPushedCommand pushes the text and its response format together and pops both when its scope
    // ends, so the inner pair hides the outer one only inside the inner block.
    CPushedCommand outer(*root, "OUTP 1");
    {
      CPushedCommand inner(*root, "VOLT?", "%lf");
      EXPECT_EQ(root->TopCommand(), "VOLT?");
      EXPECT_EQ(root->TopResponseFormat(), "%lf");
    }
    EXPECT_EQ(root->TopCommand(), "OUTP 1");
    // The outer command was pushed without a format. Its own empty format shows again here, and
    // "%lf" does not linger from the inner one.
    EXPECT_EQ(root->TopResponseFormat(), "");
  }
  // Both scopes have popped what they pushed, so this pop finds nothing and throws instead of
  // returning a result code.
  EXPECT_THROW(root->PopCommand(), CHResultException);
}

TEST_F(NodeTest, CommandTextIsWrittenAsItStandsAndConsumesNoTarget) {
  // The text holds a %d of its own. If it were used as a print format, it would take an argument
  // and the written text would change.
  CPushedCommand pushed(*root, "SYST:NAME \"100%d\"", "%d");
  // Two replies are ready but one scan is made: "42" goes to the first target, while the second
  // target keeps its -1.
  session.replies = {"42", "7"};
  int first = -1;
  int untouched = -1;
  EXPECT_EQ(root->DefaultQueryPair(&first, &untouched), S_OK);
  EXPECT_EQ(session.written, std::vector<std::string>{"SYST:NAME \"100%d\""});
  EXPECT_EQ(session.scanFormats, std::vector<std::string>{"%d"});
  EXPECT_EQ(first, 42);
  EXPECT_EQ(untouched, -1);

  session.written.clear();
  // An argument is passed here and none in the next call, yet both write the same text, so the
  // arguments play no part in the output.
  EXPECT_EQ(root->PrintfCommand(0, &first), S_OK);
  EXPECT_EQ(root->PrintfCommandNoFlush(0), S_OK);
  // The inner parentheses keep the comma of the initializer list from splitting the macro's
  // arguments.
  EXPECT_EQ(session.written,
            (std::vector<std::string>{"SYST:NAME \"100%d\"", "SYST:NAME \"100%d\""}));
}

TEST_F(NodeTest, DefaultsQueryAfterTheirInputAndReturnFixedResults) {
  CPushedCommand pushed(*root, "MEAS? 3", "%d");
  session.replies = {"5"};
  int out = 0;
  // The input 3 is not added to the command. The pushed text is sent as it stands, then the reply
  // "5" is scanned with "%d" into out.
  EXPECT_EQ(root->DefaultQueryAfterInput(3, &out), S_OK);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(root->DefaultWrite(1.5, 2), S_OK);
  EXPECT_EQ(session.written.back(), "MEAS? 3");
  EXPECT_EQ(CNode::ReturnNotImplemented(1, 2), E_NOTIMPL);
  EXPECT_EQ(CNode::ReturnOk(), S_OK);
  // E_NOTIMPL comes back as a bare result, without an error object to explain it.
  EXPECT_FALSE(TakeErrorObject().present);
}

TEST_F(NodeTest, AFailedWriteEndsTheQueryWithItsOwnResult) {
  CPushedCommand pushed(*root, "VOLT?", "%d");
  // The write comes first and fails, so nothing is scanned: the queued "1" does not reach out, and
  // the caller gets the write's result unchanged.
  session.writeResult = kNotConnected;
  session.replies = {"1"};
  int out = -1;
  EXPECT_EQ(root->DefaultQuery(&out), kNotConnected);
  EXPECT_EQ(out, -1);
  EXPECT_TRUE(session.scanFormats.empty());
}

TEST_F(NodeTest, BooleanRepliesFollowTheRunningMembersRows) {
  struct Case {
    const char* key;
    const char* reply;
    HRESULT hr;
    VARIANT_BOOL value;
  };
  // The same reply can mean opposite values: "1" gives -1, which is VARIANT_TRUE, for ITest.Power
  // and 0 for the inverted key. Blanks and the line end around a digit are ignored. "ON" matches
  // no row, so the result is an error and the value becomes 0.
  const Case cases[] = {
      {"ITest.Power", "1", S_OK, -1},
      {"ITest.Power", "0", S_OK, 0},
      {"ITest.Power", " 1\n", S_OK, -1},
      {kInvertedBoolKey, "1", S_OK, 0},
      {kInvertedBoolKey, "0", S_OK, -1},
      {"ITest.Power", "ON", VATOLBO_HR(0x80047059u), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Adding 6 skips "ITest." and leaves the member name, so each key must begin with exactly that
    // prefix.
    const OwnedCallContext member(GUID_NULL, "ITest", c.key + 6);
    CCallContextScope running(root.Get(), member);
    CPushedCommand pushed(*root, "OUTP?");
    session.replies = {c.reply};
    // 7 is no expected value, so the checks show that the reader sets the output even when it
    // fails.
    VARIANT_BOOL value = 7;
    EXPECT_EQ(root->ReadEnumResponse(&value, kKeepTimeout), c.hr);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(session.written.back(), "OUTP?");
  }
  // This object was left by the last row, "ON". Its second line is put together from the running
  // member's names and the reply.
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Method ITest.Power received unrecognized string 'ON'.");
  // The previous check took the pending object, so finding none afterwards means that a null
  // output is refused without a report.
  EXPECT_EQ(root->ReadEnumResponse(nullptr, kKeepTimeout), E_POINTER);
  EXPECT_FALSE(TakeErrorObject().present);
}

// A node class that answers boolean replies its own way.
class FixedBooleanRoot : public TestRoot {
 public:
  HRESULT ReadEnumResponse(VARIANT_BOOL* result, int32_t timeout) override {
    lastTimeout = timeout;
    *result = VARIANT_TRUE;
    return S_FALSE;
  }
  int32_t lastTimeout = 0;
};

TEST(NodeOverrides, ABooleanReaderOfANodeClassReplacesTheNodesOwn) {
  ComPtr<ComObject<FixedBooleanRoot>> root;
  ASSERT_EQ(CreateComObject<FixedBooleanRoot>(&root), S_OK);
  // The call goes through the base class, so only virtual dispatch can reach the override. Its
  // S_FALSE and the stored timeout tell it from the node's own reader.
  CNode& node = *root.Get();
  VARIANT_BOOL value = 0;
  EXPECT_EQ(node.ReadEnumResponse(&value, 1234), S_FALSE);
  EXPECT_EQ(value, VARIANT_TRUE);
  EXPECT_EQ(root->lastTimeout, 1234);
  EXPECT_TRUE(root->session.written.empty()) << "the node's own reader wrote nothing";
}

TEST_F(NodeTest, ReportShortcutsPrintTheirValues) {
  TestRoot& r = *root;
  // The reports are wrapped in functions so that each one runs just before its error object is
  // taken; run together, they would replace each other's object. The lowest 32-bit value is
  // written as a subtraction because 2147483648 does not fit an int. A null string prints as
  // nothing between the quotes.
  const std::pair<std::function<HRESULT()>, const char*> cases[] = {
      {[&] { return r.ReportInvalidByte("m", "p", 200); }, "200"},
      {[&] { return r.ReportInvalidInt16("m", "p", -1); }, "-1"},
      {[&] { return r.ReportInvalidInt32("m", "p", -2147483647 - 1); }, "-2147483648"},
      {[&] { return r.ReportInvalidReal32("m", "p", 0.5f); }, "0.5"},
      {[&] { return r.ReportInvalidReal64("m", "p", 0.1); }, "0.1"},
      {[&] { return r.ReportInvalidReal64("m", "p", 1e-20); }, "1e-20"},
      {[&] { return r.ReportInvalidString("m", "p", "abc"); }, "abc"},
      {[&] { return r.ReportInvalidBstr("m", "p", nullptr); }, ""},
  };
  for (const auto& [report, value] : cases) {
    EXPECT_EQ(report(), VATOLBO_HR(0x80047010u));
    EXPECT_EQ(TakeErrorObject().description,
              std::string("VarndelTolbo: Invalid value '") + value +
                  "' for method 'm', parameter 'p'.");
  }
  EXPECT_EQ(r.ReportError(msg::kNullPointer, {"get_Level", "val"}), VATOLBO_HR(0x80047058u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method 'get_Level', parameter 'val'.");
}

TEST_F(NodeTest, IoErrorsMoveThePendingDescriptionIntoTheDetail) {
  const OwnedCallContext member(GUID_NULL, "ITest", "Read");
  CCallContextScope running(root.Get(), member);
  // Leaves a two-line description pending on the thread. The I/O report below puts its own line
  // first and appends both lines, so the earlier cause is not lost.
  root->ReportErrorDetail(msg::kUnknownChannelName, "pending text");
  EXPECT_EQ(root->ReportIoError(), VATOLBO_HR(0x80044214u));
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: I/O error: .\r\nVarndelTolbo: Unknown channel name.\r\npending text");
  // The check above has taken the pending object, so the timeout has no detail to append and ends
  // after its first line.
  EXPECT_EQ(root->ReportIoTimeout(), VATOLBO_HR(0x80044215u));
  EXPECT_EQ(TakeErrorObject().description, "VarndelTolbo: I/O timeout error: .");
}

TEST_F(NodeTest, StatusPollReportsErrorBitsAndClearsAfterFailedIo) {
  struct Case {
    bool queryStatus;
    const char* reply;  // null: the read fails
    HRESULT writeResult;
    HRESULT hr;
    int clears;
  };
  const HRESULT instrumentError = VATOLBO_HR(0x80047001u);
  // 4 and 32 each set an error bit, while 193 is 128 + 64 + 1 and sets none. A number too large
  // for an integer counts as an error, and text that does not start with a number does not. In the
  // last row the write fails, but the poll returns the instrument error and not the write's own
  // result.
  const Case cases[] = {
      {false, "32", S_OK, S_OK, 0},
      {true, "0", S_OK, S_OK, 0},
      {true, "+193\n", S_OK, S_OK, 0},  // operation complete, user request, power on
      {true, "4", S_OK, instrumentError, 0},
      {true, " 32", S_OK, instrumentError, 0},
      {true, "99999999999999999999", S_OK, instrumentError, 0},
      {true, "x32", S_OK, S_OK, 0},
      {true, nullptr, S_OK, instrumentError, 1},
      {true, "0", kNotConnected, instrumentError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "(read fails)");
    root->Flags().queryInstrumentStatus = c.queryStatus;
    session.written.clear();
    session.replies.clear();
    if (c.reply) session.replies.push_back(c.reply);
    session.writeResult = c.writeResult;
    session.clears = 0;
    EXPECT_EQ(root->PollInstrumentErrors(), c.hr);
    // With the flag off nothing is sent, so even the waiting "32" is not looked at. With it on,
    // one write is recorded, also when that write fails.
    EXPECT_EQ(session.written.size(), c.queryStatus ? 1u : 0u);
    // Only a failed write or read clears the session; error bits in a good reply do not.
    EXPECT_EQ(session.clears, c.clears);
  }
}

TEST(NeverOpenSession, EveryOperationIsRefusedThroughTheDriversReporter) {
  ComPtr<IUnknown> driver;
  ASSERT_EQ(CreateComInstance<CoreRoot>(nullptr, IID_IUnknown,
                                            driver.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(QueryInterfaceAs(driver.Get(), &support), S_OK);
  // The cast goes from the interface back to the class that implements it, which is valid only
  // because the object was created as a CoreRoot.
  auto& root = static_cast<CoreRoot&>(*support);
  // The driver pointer still holds a reference, so root stays valid to the end of the test.
  support->Release();
  SetErrorInfo(0, nullptr);
  CPushedCommand pushed(root, "*IDN?", "%d");
  int out = 0;
  EXPECT_EQ(root.WriteCommand(), kNotConnected);
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: A connection to the instrument has not been established.");
  EXPECT_EQ(root.DefaultQuery(&out), kNotConnected);
  EXPECT_TRUE(TakeErrorObject().present);
}

}  // namespace
