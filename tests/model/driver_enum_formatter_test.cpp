// The driver root's enum formatter over the real vocabulary: the running
// member's key chooses the rows.
#include <gtest/gtest.h>

#include <string>

#include "tests/model/repcap_fixture.h"
#include "tests/support/owned_call_context.h"

namespace {

constexpr HRESULT kInvalidValue = VATOLBO_HR(0x80047010u);

// The root is built as a member before SetUp runs, so each test starts with its own root already
// marked initialized for model TOL2000BO.
class DriverEnumFormatter : public testing::Test {
 protected:
  void SetUp() override { root->SetInitialized(true, "TOL2000BO"); }
  RootPtr root = MakeRepCapRoot();
};

// The type name alone does not decide the token. VARIANT_BOOL -1 is sent as "0" while
// put_OnEnabled runs and as "1" while put_OffEnabled runs, so every case needs its own call
// context in scope before formatting.
TEST_F(DriverEnumFormatter, RunningMemberChoosesItsRows) {
  struct Case {
    const char* interfaceName;
    const char* member;
    const char* typeName;
    int32_t value;
    const char* token;
  };
  const Case cases[] = {
      {"IVarndelTolboOutputPhasesPhaseControl", "put_OnEnabled", "VARIANT_BOOL", -1, "0"},
      {"IVarndelTolboOutputPhasesPhaseControl", "put_OffEnabled", "VARIANT_BOOL", -1, "1"},
      {"IIviACPwrExternalSync", "get_Locked", "VARIANT_BOOL", 0, "LINE"},
      {"IVarndelTolboOutputPhases", "put_CurrentLimitBehavior", "VarndelTolboCurrentLimitBehaviorEnum", 1, "0"},
      {"IVarndelTolboStep", "EditFuncBank", "VarndelTolboPhaseEnum", 2, "(@3)"},
      {"IVarndelTolboStep", "QueryEditImpReal", "PhaseEnum", 1, ",(@2)"},
      {"IVarndelTolboOutputPhase", "Measure", "MeasItem", 27, "VOLT:HARM:THD"},
      {"IVarndelTolboTrigger", "Initiate", "varndeltolbotriggersequencegourpenum", 3, "ACQ"},
  };
  for (const Case& c : cases) {
    const OwnedCallContext context(GUID_NULL, c.interfaceName, c.member);
    CCallContextScope scope(root.Get(), context);
    std::string token;
    EXPECT_EQ(root->FormatEnumValue(c.typeName, c.value, &token), S_OK) << c.member;
    EXPECT_EQ(token, c.token) << c.member;
    // 12345 is the value of no case, so a parse that reports S_OK without storing a result still
    // fails the comparison below.
    int32_t value = 12345;
    // The blank and the newline around the token check that parsing trims the text before it looks
    // the token up.
    EXPECT_EQ(root->ParseEnumValue(c.typeName, std::string(" ") + c.token + "\n", &value), S_OK) << c.member;
    EXPECT_EQ(value, c.typeName == std::string("VARIANT_BOOL") && c.value == 1 ? -1 : c.value) << c.member;
    // This is a lower bound only, because another row of the same enum may have a longer token.
    EXPECT_GE(root->GetMaxEnumCommandLength(c.typeName), static_cast<int32_t>(std::string(c.token).size()));
  }
}

TEST_F(DriverEnumFormatter, FailuresAreReportedWithTheirMessages) {
  const OwnedCallContext state(GUID_NULL, "IVarndelTolboSimulation", "put_ExecuteState");
  CCallContextScope scope(root.Get(), state);
  std::string token = "kept";
  // The program-state rows belong to another member.
  EXPECT_TRUE(FAILED(root->FormatEnumValue("VarndelTolboProgramStateEnum", 1, &token)));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unrecoverable failure.\r\nUnrecognized enum name 'VarndelTolboProgramStateEnum'.");
  // An enum with no rows for the running member has length 0 here, while the enum that does belong
  // to put_ExecuteState has 4.
  EXPECT_EQ(root->GetMaxEnumCommandLength("VarndelTolboProgramStateEnum"), 0);
  EXPECT_EQ(root->GetMaxEnumCommandLength("VarndelTolboSimulationStateEnum"), 4);

  // Here the enum is known but the value 2 is not. That gives a different result code, and the
  // message takes its method name from the context in scope.
  EXPECT_EQ(root->FormatEnumValue("VarndelTolboSimulationStateEnum", 2, &token), kInvalidValue);
  EXPECT_EQ(token, "kept");
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Invalid value '2' for method 'put_ExecuteState', parameter 'nVal'.");

  int32_t value = 7;
  EXPECT_TRUE(FAILED(root->ParseEnumValue("VarndelTolboSimulationStateEnum", "run", &value)));
  // The starting value 7 must survive the failed parse, as "kept" survived the failed formats.
  EXPECT_EQ(value, 7);
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unexpected response from the instrument.\r\n"
            "Unexpected value 'run' for enum 'VarndelTolboSimulationStateEnum'.");
}

}  // namespace
