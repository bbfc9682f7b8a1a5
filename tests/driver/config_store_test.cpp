// Initialize through an IVI Configuration Store file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/message_ids.h"
#include "tests/driver/driver_fixture.h"

namespace {

// Each session backs a different group of tests. PS1Session is reached through the logical name
// PS1 and ties a module, an asset and virtual names together. Modelled has no asset and sets the
// model twice, once in driverSetup and once in a setting whose name ends in a space. Broken holds
// an Integer that does not fit in 32 bits.
constexpr const char* kStore = R"(<?xml version="1.0"?>
<IviConfigurationStore>
  <SoftwareModules>
    <SoftwareModule name="vatolbo">
      <PhysicalNames>
        <PhysicalName name="OutputPhase!!OutputPhase1" rcName="OutputPhase"/>
      </PhysicalNames>
      <ConfigurableInitialSettings>
        <Setting name="Limit" type="Integer" value="12"/>
      </ConfigurableInitialSettings>
    </SoftwareModule>
  </SoftwareModules>
  <HardwareAssets>
    <HardwareAsset name="Bench" ioResourceDescriptor="TCPIP0::10.0.0.5::5025::SOCKET"/>
  </HardwareAssets>
  <DriverSessions>
    <DriverSession name="PS1Session" softwareModule="vatolbo" hardwareAsset="Bench"
                   cache="false" simulate="true" driverSetup="Model=TOL3000BOA2">
      <VirtualNames>
        <VirtualName name="PH" mapTo="OutputPhase">
          <VirtualRange min="1" max="3" startingPhysicalIndex="1"/>
        </VirtualName>
        <VirtualName name="main" mapTo="OutputPhase2"/>
      </VirtualNames>
    </DriverSession>
    <DriverSession name="Modelled" simulate="true" driverSetup="Model=TOL3000BOA2">
      <ConfigurableInitialSettings>
        <Setting name="Model " type="String" value="TOL6000BOA2"/>
        <Setting name="Enabled" type="Boolean" value="true"/>
        <Setting name="Level" type="Real" value="2.5"/>
        <Setting name="Nested" type="Structure" value=""/>
      </ConfigurableInitialSettings>
    </DriverSession>
    <DriverSession name="Broken" simulate="true">
      <ConfigurableInitialSettings>
        <Setting name="Huge" type="Integer" value="99999999999"/>
      </ConfigurableInitialSettings>
    </DriverSession>
  </DriverSessions>
  <LogicalNames>
    <LogicalName name="PS1" session="PS1Session"/>
  </LogicalNames>
</IviConfigurationStore>
)";

// IVI_CONFIG_STORE is process-wide, so TearDown unsets it; otherwise a later test in the same
// process would still point at the removed file.
class ConfigStore : public ::testing::Test {
 protected:
  void SetUp() override { Write(kStore); }
  void TearDown() override {
    unsetenv("IVI_CONFIG_STORE");
    std::filesystem::remove(path_);
  }
  // The temporary stream is destroyed at the end of its statement, so the text is on disk before
  // Initialize can read it. Opening truncates, which lets a test call Write again to replace the
  // store from SetUp.
  void Write(const char* text) {
    std::ofstream(path_) << text;
    setenv("IVI_CONFIG_STORE", path_.c_str(), 1);
  }

  // The process id keeps test processes that run side by side from overwriting each other's store.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("store-" + std::to_string(::getpid()) + ".xml"))
                          .string();
  // The driver object is built before SetUp writes the file, so these tests depend on the store
  // being read no earlier than Initialize.
  TestDriver d;
};

TEST_F(ConfigStore, ALogicalNameSuppliesDescriptorFlagsSetupAndNames) {
  ASSERT_EQ(d.Initialize("PS1", ""), S_OK) << TakeErrorDescription();
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_LogicalName), "PS1");
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_IoResourceDescriptor), "TCPIP0::10.0.0.5::5025::SOCKET");
  EXPECT_FALSE(d.Flag(&IIviDriverOperation::get_Cache));
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_Simulate));
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL3000BOA2");
  // PH maps indexes 1 to 3 from physical index 1, so PH2 becomes OutputPhase plus 1 + (2 - 1),
  // which is OutputPhase2. Matching ignores case. PH without an index is no member of the range
  // and comes back unchanged, and X!!Y loses its qualifier.
  const struct {
    const char* name;
    const char* physical;
  } resolved[] = {{"PH2", "OutputPhase2"}, {"ph3", "OutputPhase3"}, {"PH", "PH"},
                  {"MAIN", "OutputPhase2"}, {"OutputPhase2", "OutputPhase2"}, {"X!!Y", "Y"}};
  for (const auto& r : resolved) EXPECT_EQ(d.root().ResolveVirtualName(r.name), r.physical) << r.name;
  // The reverse lookup undoes the range: physical index 1 is virtual index 1 of PH.
  EXPECT_EQ(d.root().GetVirtualName("outputphase1"), "PH1");
  // OutputPhase1 comes back qualified because the module lists it as OutputPhase!!OutputPhase1;
  // OutputPhase2 has no such entry and stays plain.
  EXPECT_EQ(d.root().GetQualifiedVirtualName("OutputPhase", "OutputPhase2"), "OutputPhase2");
  EXPECT_EQ(d.root().GetQualifiedVirtualName("OutputPhase", "OutputPhase1"), "OutputPhase!!OutputPhase1");
}

TEST_F(ConfigStore, TheOptionStringWinsOverTheSession) {
  // The session says cache false and model TOL3000BOA2, so both expectations below fail if the
  // option string is applied before the session.
  ASSERT_EQ(d.Initialize("PS1", "Cache=true, DriverSetup=Model=TOL2000BO"), S_OK);
  EXPECT_TRUE(d.Flag(&IIviDriverOperation::get_Cache));
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL2000BO");
}

TEST_F(ConfigStore, InitialSettingsComeBetweenSessionSetupAndOptionString) {
  ASSERT_EQ(d.Initialize("Modelled", ""), S_OK) << TakeErrorDescription();
  // driverSetup asks for TOL3000BOA2 and the setting for TOL6000BOA2; the setting is applied later
  // and wins.
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL6000BOA2");
  bool enabled = false;
  double level = 0;
  int32_t asInteger = 0;
  std::string text;
  EXPECT_TRUE(d.root().GetInitialSettingBoolean("enabled", &enabled));
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(d.root().GetInitialSettingReal("Level", &level));
  // 2.5 has an exact binary form, so comparing without a tolerance is sound.
  EXPECT_EQ(level, 2.5);
  // A getter answers for its own type alone: Level is Real, so reading it as String returns false.
  // The Structure setting is not found under any case of its name, and a missing name also returns
  // false.
  EXPECT_FALSE(d.root().GetInitialSettingString("Level", &text));
  EXPECT_FALSE(d.root().GetInitialSetting("NESTED", nullptr));
  EXPECT_FALSE(d.root().GetInitialSettingInteger("Missing", &asInteger));
}

TEST_F(ConfigStore, AnIntegerOutsideItsRangeIsAMalformedStore) {
  // 99999999999 is above 2147483647, the largest 32-bit value. The whole Initialize fails, though
  // nothing has asked for the setting.
  EXPECT_EQ(d.Initialize("Broken", ""), MessageResult(msg::kInvalidFileFormat));
  EXPECT_NE(TakeErrorDescription().find("'Huge'"), std::string::npos);
  EXPECT_FALSE(d.root().GetInitialized());
}

TEST_F(ConfigStore, APlainDescriptorUsesTheDriversSoftwareModule) {
  ASSERT_EQ(d.Initialize("GPIB0::1::INSTR", "Simulate=true"), S_OK);
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_LogicalName), "");
  int32_t limit = 0;
  // No session is involved here, yet Limit is found: it belongs to the module vatolbo, not to a
  // session.
  EXPECT_TRUE(d.root().GetInitialSettingInteger("LIMIT", &limit));
  EXPECT_EQ(limit, 12);
}

TEST_F(ConfigStore, AMissingSoftwareModuleIsMessageTwo) {
  // This file is a readable store that lacks the module, which is an error even for a plain
  // descriptor in simulation. Text that is not XML is treated as no store at all.
  Write("<IviConfigurationStore><SoftwareModules/></IviConfigurationStore>");
  EXPECT_EQ(d.Initialize("GPIB0::1::INSTR", "Simulate=true"), MessageResult(msg::kUnrecoverableFailure));
  EXPECT_EQ(TakeErrorDescription(),
            "VarndelTolbo: Unrecoverable failure.\r\n"
            "Software module could not be loaded from the IVI Configuration Store.");
}

TEST_F(ConfigStore, AFileThatIsNoStoreIsIgnored) {
  Write("not xml at all");
  ASSERT_EQ(d.Initialize("GPIB0::1::INSTR", "Simulate=true"), S_OK);
  EXPECT_EQ(d.Text(&IIviDriverOperation::get_IoResourceDescriptor), "GPIB0::1::INSTR");
  // With neither a store nor a DriverSetup to name a model, simulation falls back to TOL1000BO.
  EXPECT_EQ(d.Text(&IIviDriverIdentity::get_InstrumentModel), "TOL1000BO");
}

}  // namespace
