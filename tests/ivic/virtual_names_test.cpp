// Virtual names of the configuration store in C selectors: a name, each
// name of a range and each name of a list map to their physical names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "include/vatolbo.h"
#include "tests/ivic/ivic_fixture.h"

namespace {

// The fixture writes this store to a temporary file, points IVI_CONFIG_STORE at it and opens the
// logical name PS1, whose session carries the virtual names. The range gives PH1 to PH3 for
// OutputPhase1 to OutputPhase3, and main is a second name for OutputPhase2. The test sets levels
// through virtual names and reads them back through physical ones, or the other way round, so a
// wrong mapping shows up as a wrong level.
constexpr const char* kStore = R"(<?xml version="1.0"?>
<IviConfigurationStore>
  <SoftwareModules>
    <SoftwareModule name="vatolbo"/>
  </SoftwareModules>
  <DriverSessions>
    <DriverSession name="PS1Session" softwareModule="vatolbo" simulate="true">
      <VirtualNames>
        <VirtualName name="PH" mapTo="OutputPhase">
          <VirtualRange min="1" max="3" startingPhysicalIndex="1"/>
        </VirtualName>
        <VirtualName name="main" mapTo="OutputPhase2"/>
      </VirtualNames>
    </DriverSession>
  </DriverSessions>
  <LogicalNames>
    <LogicalName name="PS1" session="PS1Session"/>
  </LogicalNames>
</IviConfigurationStore>
)";

class VirtualNames : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    std::ofstream(path_) << kStore;
    // The variable must be set before the open, which finds PS1 through it. The temporary stream
    // above has already closed, so the file is complete.
    setenv("IVI_CONFIG_STORE", path_.c_str(), 1);
    ASSERT_EQ(vatolbo_InitWithOptions("PS1", VI_FALSE, VI_FALSE, "Simulate=true", &vi_), VI_SUCCESS)
        << TakeError(VI_NULL).text;
  }
  void TearDown() override {
    // TearDown also runs when the open in SetUp failed, and then there is no session to close.
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    unsetenv("IVI_CONFIG_STORE");
    std::filesystem::remove(path_);
    IvicTest::TearDown();
  }

  ViReal64 Level(const char* phase) {
    // Stays -1 if the read fails, which matches no level set here.
    ViReal64 level = -1;
    EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, phase, VATOLBO_ATTR_VOLTAGE_LEVEL, &level), VI_SUCCESS) << phase;
    return level;
  }

  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("vnames-" + std::to_string(::getpid()) + ".xml"))
                          .string();
  ViSession vi_ = VI_NULL;
};

TEST_F(VirtualNames, ANameARangeAndAListReachTheirPhysicalNames) {
  ASSERT_EQ(vatolbo_ConfigureVoltageLevel(vi_, "PH1-PH3", 230.0), VI_SUCCESS) << TakeError(vi_).text;
  for (const char* phase : {"OutputPhase1", "OutputPhase2", "OutputPhase3"}) EXPECT_EQ(Level(phase), 230.0);

  ASSERT_EQ(vatolbo_ConfigureVoltageLevel(vi_, "main", 115.0), VI_SUCCESS) << TakeError(vi_).text;
  EXPECT_EQ(Level("OutputPhase2"), 115.0);
  EXPECT_EQ(Level("OutputPhase1"), 230.0);
  EXPECT_EQ(Level("MAIN"), 115.0) << "virtual names are compared without regard to case";

  // PH3 is OutputPhase3 and main is OutputPhase2, so PH2 reads 100 below as well.
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi_, "ph3, main", VATOLBO_ATTR_VOLTAGE_LEVEL, 100.0), VI_SUCCESS);
  EXPECT_EQ(Level("OutputPhase3"), 100.0);
  EXPECT_EQ(Level("PH2"), 100.0);

  // A name that maps to nothing is looked up as it stands.
  EXPECT_EQ(vatolbo_ConfigureVoltageLevel(vi_, "PH4", 1.0), VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER);
  TakeError(vi_);
  // Still the level of the first call: the refused one changed nothing.
  EXPECT_EQ(Level("PH1"), 230.0);
}

}  // namespace
