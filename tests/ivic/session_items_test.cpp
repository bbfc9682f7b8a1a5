// The items a session keeps for the selectors it resolved: a selector named
// again must reach the items its driver would answer now, in that session
// only; what changes the answer (Close, Initialize with other virtual
// names) or leaves a trace of the look-up must not be served from before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ivi_interfaces.h"
#include "include/vatolbo.h"
#include "ivic/driver_link.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "tests/ivic/ivic_fixture.h"

namespace {

constexpr ViAttr kLevel = VATOLBO_ATTR_VOLTAGE_LEVEL;

ViReal64 Level(ViSession vi, const char* selector) {
  ViReal64 level = -1;
  EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, selector, kLevel, &level)), Hex(VI_SUCCESS))
      << selector << ": " << TakeError(vi).text;
  return level;
}

// The session's driver object through COM, as a caller that fetched it
// would use it.
ComPtr<IIviDriver> DriverOf(ViSession vi) {
  ComPtr<IUnknown> object;
  EXPECT_EQ(GetDriverFromSession(vi, object.ReleaseAndGetAddressOf()), VI_SUCCESS);
  ComPtr<IIviDriver> driver;
  EXPECT_TRUE(object && SUCCEEDED(object.As(&driver)));
  return driver;
}

HRESULT Initialize(IIviDriver& driver, const char* resource, const char* options) {
  const BStr name = BStr::FromUtf8(resource);
  const BStr text = BStr::FromUtf8(options);
  return driver.Initialize(name, VARIANT_FALSE, VARIANT_FALSE, text);
}

class SessionItems : public IvicTest {};

TEST_F(SessionItems, EachSessionReachesItsOwnItems) {
  const ViSession first = OpenSimulated();
  const ViSession second = OpenSimulated();
  for (const char* selector : {"OutputPhase1", "OutputPhase1-OutputPhase3"}) {
    SCOPED_TRACE(selector);
    ASSERT_EQ(vatolbo_SetAttributeViReal64(first, selector, kLevel, 11), VI_SUCCESS);
    ASSERT_EQ(vatolbo_SetAttributeViReal64(second, selector, kLevel, 22), VI_SUCCESS);
    EXPECT_EQ(Level(first, "OutputPhase1"), 11);
    EXPECT_EQ(Level(second, "OutputPhase1"), 22);
    EXPECT_EQ(Level(first, "OutputPhase3"), std::string(selector) == "OutputPhase1" ? 0 : 11);
  }

  // A closed session answers for its handle, whatever it kept.
  ASSERT_EQ(vatolbo_close(first), VI_SUCCESS);
  ViReal64 level = -1;
  EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(first, "OutputPhase1", kLevel, &level)),
            Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  EXPECT_EQ(Hex(vatolbo_SetAttributeViReal64(first, "OutputPhase1-OutputPhase3", kLevel, 1)),
            Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
  EXPECT_EQ(Level(second, "OutputPhase1"), 22);
  EXPECT_EQ(vatolbo_close(second), VI_SUCCESS);
}

TEST_F(SessionItems, ARangeAWriteResolvedIsStillRefusedToARead) {
  const ViSession vi = OpenSimulated();
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "OutputPhase1-OutputPhase3", kLevel, 5), VI_SUCCESS);
  ViReal64 level = -1;
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, "OutputPhase1-OutputPhase3", kLevel, &level)),
              Hex(VATOLBO_ERROR_BADLY_FORMED_SELECTOR));
    const RecordedError recorded = TakeError(vi);
    EXPECT_EQ(recorded.text, "The repeated capability selector is badly-formed.");
    EXPECT_EQ(level, -1);
  }
  // A name a read resolved serves a write, and the other way round.
  EXPECT_EQ(Level(vi, "OutputPhase2"), 5);
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "OutputPhase2", kLevel, 6), VI_SUCCESS);
  EXPECT_EQ(Level(vi, "OutputPhase2"), 6);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// The driver closed and initialised again through COM behind the session:
// the items of before are gone, and the new ones start unset.
TEST_F(SessionItems, ItemsOfAClosedDriverAreNotServed) {
  const ViSession vi = OpenSimulated();
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "OutputPhase1", kLevel, 7), VI_SUCCESS);
  EXPECT_EQ(Level(vi, "OutputPhase1"), 7);
  ComPtr<IIviDriver> driver = DriverOf(vi);
  ASSERT_EQ(driver->Close(), S_OK);

  ViReal64 level = -1;
  for (const char* selector : {"OutputPhase1", "OutputPhase1-OutputPhase2"}) {
    SCOPED_TRACE(selector);
    EXPECT_EQ(Hex(vatolbo_SetAttributeViReal64(vi, selector, kLevel, 8)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
    EXPECT_EQ(TakeError(vi).text, "VarndelTolbo: A connection to the instrument has not been established.");
  }
  EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, "OutputPhase1", kLevel, &level)),
            Hex(VATOLBO_ERROR_NOT_INITIALIZED));

  ASSERT_EQ(Initialize(*driver, "GPIB0::1::INSTR", "Simulate=true"), S_OK);
  EXPECT_EQ(Level(vi, "OutputPhase1"), 0);
  driver.Reset();
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// What a set on a selector answers and leaves on the three phases (each 1
// before), and what a get on it reads once phase N holds N.
struct Answer {
  ViStatus setStatus = 0;
  RecordedError setError;
  ViReal64 levels[3] = {};
  ViStatus getStatus = 0;
  ViReal64 got = -1;
};

Answer SetAndGet(ViSession vi, const char* selector, ViReal64 value) {
  const char* const phases[] = {"OutputPhase1", "OutputPhase2", "OutputPhase3"};
  for (const char* phase : phases) EXPECT_EQ(vatolbo_SetAttributeViReal64(vi, phase, kLevel, 1), VI_SUCCESS);
  Answer answer;
  answer.setStatus = vatolbo_SetAttributeViReal64(vi, selector, kLevel, value);
  answer.setError = TakeError(vi);
  for (int i = 0; i < 3; ++i) answer.levels[i] = Level(vi, phases[i]);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(vatolbo_SetAttributeViReal64(vi, phases[i], kLevel, i + 1), VI_SUCCESS);
  answer.getStatus = vatolbo_GetAttributeViReal64(vi, selector, kLevel, &answer.got);
  TakeError(vi);
  return answer;
}

// A selector named again is served from the items kept for it: every item
// written, the first one read, the statuses and records as when the
// selector was first resolved.
TEST_F(SessionItems, KeptItemsAnswerAsTheFirstResolution) {
  const struct {
    const char* selector;
    ViReal64 value;
    ViReal64 levels[3];
    ViReal64 got;  // the number of the first phase named; a range is not read
  } cases[] = {
      {"OutputPhase2", 31, {1, 31, 1}, 2},
      {"OutputPhase3,OutputPhase1", 32, {32, 1, 32}, 3},
      {"OutputPhase1-OutputPhase3", 33, {33, 33, 33}, -1},
      {"OutputPhase3,OutputPhase2,OutputPhase1", 34, {34, 34, 34}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    const ViSession vi = OpenSimulated();
    const Answer first = SetAndGet(vi, c.selector, c.value);
    const Answer again = SetAndGet(vi, c.selector, c.value);
    EXPECT_EQ(Hex(first.setStatus), Hex(VI_SUCCESS));
    EXPECT_EQ(Hex(again.setStatus), Hex(first.setStatus));
    EXPECT_EQ(again.setError.status, first.setError.status);
    EXPECT_EQ(again.setError.text, first.setError.text);
    EXPECT_EQ(Hex(again.getStatus), Hex(first.getStatus));
    for (const Answer* answer : {&first, &again}) {
      EXPECT_EQ(answer->got, c.got);
      for (int phase = 0; phase < 3; ++phase) EXPECT_EQ(answer->levels[phase], c.levels[phase]) << phase + 1;
    }
    EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
  }
}

// Virtual names come from the configuration store at Initialize; a name
// kept for one mapping must follow the mapping of the next Initialize.
class SessionItemsWithStore : public SessionItems {
 protected:
  void TearDown() override {
    unsetenv("IVI_CONFIG_STORE");
    std::filesystem::remove(path_);
    SessionItems::TearDown();
  }
  void WriteStore(const char* mainPhase) {
    std::ofstream(path_) << R"(<?xml version="1.0"?>
<IviConfigurationStore>
  <SoftwareModules><SoftwareModule name="vatolbo"/></SoftwareModules>
  <DriverSessions>
    <DriverSession name="Bench" softwareModule="vatolbo" simulate="true">
      <VirtualNames><VirtualName name="main" mapTo=")"
                         << mainPhase << R"("/></VirtualNames>
    </DriverSession>
  </DriverSessions>
  <LogicalNames><LogicalName name="PS" session="Bench"/></LogicalNames>
</IviConfigurationStore>
)";
    setenv("IVI_CONFIG_STORE", path_.c_str(), 1);
  }

  std::string path_ =
      (std::filesystem::temp_directory_path() / ("items-store-" + std::to_string(::getpid()) + ".xml"))
          .string();
};

TEST_F(SessionItemsWithStore, AVirtualNameFollowsTheMappingOfEachInitialize) {
  WriteStore("OutputPhase2");
  const ViSession vi = OpenSession("PS", "");
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "main", kLevel, 2), VI_SUCCESS);
  EXPECT_EQ(Level(vi, "main"), 2);
  EXPECT_EQ(Level(vi, "OutputPhase2"), 2);

  WriteStore("OutputPhase3");
  ComPtr<IIviDriver> driver = DriverOf(vi);
  ASSERT_EQ(driver->Close(), S_OK);
  ASSERT_EQ(Initialize(*driver, "PS", ""), S_OK);
  driver.Reset();
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "main", kLevel, 3), VI_SUCCESS);
  EXPECT_EQ(Level(vi, "OutputPhase3"), 3);
  EXPECT_EQ(Level(vi, "OutputPhase2"), 0);
  EXPECT_EQ(Level(vi, "main"), 3);
  EXPECT_EQ(vatolbo_close(vi), VI_SUCCESS);
}

// A traced driver records every look-up of a name, also of one named
// before.
TEST_F(SessionItems, ATracedDriverIsAskedForEveryName) {
  const std::string name = ::testing::TempDir() + "session-items-trace";
  std::remove((name + ".xml").c_str());
  const ViSession vi = OpenSimulated("Simulate=true, DriverSetup=Trace=true, TraceName=" + name);
  for (int call = 0; call < 3; ++call)
    ASSERT_EQ(vatolbo_SetAttributeViReal64(vi, "OutputPhase2", kLevel, call), VI_SUCCESS);
  EXPECT_EQ(Level(vi, "OutputPhase2"), 2);
  ASSERT_EQ(vatolbo_close(vi), VI_SUCCESS);

  std::stringstream text;
  text << std::ifstream(name + ".xml").rdbuf();
  const std::string trace = text.str();
  size_t lookups = 0;
  for (size_t at = trace.find("<Method Name=\"get_Item\""); at != std::string::npos;
       at = trace.find("<Method Name=\"get_Item\"", at + 1))
    ++lookups;
  EXPECT_EQ(lookups, 4u) << trace;
}

}  // namespace
