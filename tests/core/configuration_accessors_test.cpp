// The driver-wide configuration questions every node may ask: options,
// initial settings and repeated-capability names.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace {

// GoogleTest builds a new fixture for each test, so changes to one root do not reach the next.
// Configure fills the lookup maps directly, which lets these tests run without Initialize.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { root->Configure(); }
  ComPtr<ComObject<TestRoot>> root = MakeRoot();
};

// The entries are filed as "bogus" and "numphases", so the hits depend on ignoring case. "Model"
// exists among the initial settings but not among the setup options, and a missing option reads as
// an empty string.
TEST_F(ConfigurationTest, OptionsAreFoundWhateverTheLetterCase) {
  EXPECT_EQ(root->GetInitOption("BOGUS"), "1");
  EXPECT_EQ(root->GetDriverSetupOption("NumPhases"), "3");
  EXPECT_EQ(root->GetDriverSetupOption("Model"), "");
}

TEST_F(ConfigurationTest, InitialSettingsConvertOrLeaveTheOutputAlone) {
  std::string text = "kept";
  EXPECT_TRUE(root->GetInitialSettingString("model", &text));
  EXPECT_EQ(text, "TOL2000BO");
  text = "kept";
  // Enabled is stored as the integer 1, so asking for it as a string fails.
  EXPECT_FALSE(root->GetInitialSettingString("Enabled", &text));  // strings are not converted to
  EXPECT_EQ(text, "kept");
  int32_t count = 0;
  // Count is stored as the text "12"; conversion from text to integer is allowed.
  EXPECT_TRUE(root->GetInitialSettingInteger("Count", &count));
  EXPECT_EQ(count, 12);
  bool enabled = false;
  EXPECT_TRUE(root->GetInitialSettingBoolean("enabled", &enabled));
  EXPECT_TRUE(enabled);
  double level = 0;
  EXPECT_TRUE(root->GetInitialSettingReal("LEVEL", &level));
  EXPECT_EQ(level, 2.5);
  int32_t untouched = 7;
  // "TOL2000BO" is no number and "missing" has no entry. Both failures must keep the 7, so callers
  // can preset a default.
  EXPECT_FALSE(root->GetInitialSettingInteger("Model", &untouched));
  EXPECT_FALSE(root->GetInitialSettingInteger("missing", &untouched));
  EXPECT_EQ(untouched, 7);
  Variant copy;
  // This getter converts nothing: the copy has the stored type, here a double.
  EXPECT_TRUE(root->GetInitialSetting("level", &copy));
  EXPECT_EQ(copy.vt, VT_R8);
  EXPECT_FALSE(root->GetInitialSetting(" level", &copy));  // asked names are not trimmed
}

TEST_F(ConfigurationTest, RepeatedCapabilityNamesResolveBothWays) {
  EXPECT_EQ(root->ResolveVirtualName("phasea"), "OutputPhase1");
  // PhaseB is filed as "OutputPhase!!OutputPhase2", yet the answer drops the qualifier, as it does
  // for the qualified name asked next. A name without an entry, such as Step5, comes back
  // unchanged.
  EXPECT_EQ(root->ResolveVirtualName("PhaseB"), "OutputPhase2");
  EXPECT_EQ(root->ResolveVirtualName("OutputPhase!!OutputPhase3"), "OutputPhase3");
  EXPECT_EQ(root->ResolveVirtualName("Step5"), "Step5");
  EXPECT_EQ(root->GetVirtualName("outputphase1"), "PhaseA");
  // OutputPhase2 has no entry in the physical-to-virtual map, although PhaseB resolves to it, so
  // it answers its own name.
  EXPECT_EQ(root->GetVirtualName("OutputPhase2"), "OutputPhase2");
  EXPECT_EQ(root->GetQualifiedVirtualName("OutputPhase", "OutputPhase1"), "OutputPhase!!OutputPhase1");
  EXPECT_EQ(root->GetQualifiedVirtualName("OutputPhase", "OutputPhase2"), "OutputPhase2");
}

}  // namespace
