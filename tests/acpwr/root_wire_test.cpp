// The class-compliant members of the driver root against the emulator
// through a real socket: the exact message each sends, the value it reads,
// what the instrument holds afterwards, and the members that answer without
// the instrument.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "tests/acpwr/phase_wire_cases.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/member_coverage.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::Text;

using Phases = IIviACPwrOutputPhases;
using Sync = IIviACPwrExternalSync;
using Root = IIviACPwr;

// "message N" for a driver message, "E_NOTIMPL", or the HRESULT in hex.
std::string Failure(HRESULT hr) {
  for (MessageId id : {msg::kInvalidValue, msg::kNullPointer, msg::kUnexpectedResponse, msg::kNotInitialized})
    if (hr == LookUpMessageId(id).hr) return "message " + std::to_string(id);
  return hr == E_NOTIMPL ? "E_NOTIMPL" : phase_test::FailureText(hr);
}

// A failure with its message (and a getter's value left).
struct RootTexts {
  static std::string Read(HRESULT hr, const std::string& value) {
    return hr == S_OK ? value : Failure(hr) + " " + value;
  }
  static std::string Done(HRESULT hr) { return hr == S_OK ? std::string("ok") : Failure(hr); }
};

using phase_wire::Get;
using phase_wire::Method;
using phase_wire::Put;
using phase_wire::WireCase;

WireCase RangeCapabilities(LONG range) {
  return {IidOf<Phases>, "QueryFrequencyRangeCapabilities",
          [=](Driver& driver, int) {
            double low = -1, high = -1;
            const HRESULT hr = driver.Get<Phases>(0)->QueryFrequencyRangeCapabilities(range, &low, &high);
            return hr == S_OK ? Text(low) + ".." + Text(high) : Failure(hr);
          },
          "", "1..5000"};
}

const auto kGroup = [](int32_t value) { return IviACPwrMeasurementGroupEnum{value}; };
constexpr VARIANT_BOOL kTrue = VARIANT_TRUE;
constexpr VARIANT_BOOL kFalse = VARIANT_FALSE;

std::vector<WireCase> Cases() {
  return {
      // The phase collection: frequency for all phases, the measurement start
      // whatever the group, fixed ranges, ramps without a command.
      RangeCapabilities(0),
      RangeCapabilities(5),
      RangeCapabilities(-7),
      Method<RootTexts>("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(0)},
                        "INIT:ACQ"),
      Method<RootTexts>("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(1)},
                        "INIT:ACQ"),
      Method<RootTexts>("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(-1)},
                        "INIT:ACQ"),
      Method<RootTexts>("RampFrequency", &Phases::RampFrequency, std::tuple{50.0, 60.0, 1.0}, "",
                        "E_NOTIMPL"),
      Method<RootTexts>("AbortFrequencyRamp", &Phases::AbortFrequencyRamp, std::tuple{}, "", "E_NOTIMPL"),
      Get<RootTexts>("get_NumFrequencyRanges", &Phases::get_NumFrequencyRanges, "", {}, "1"),
      Get<RootTexts>("get_FrequencyRange", &Phases::get_FrequencyRange, "", {}, "5000"),
      Put<RootTexts>("put_FrequencyRange", &Phases::put_FrequencyRange, 400.0, ""),
      Get<RootTexts>("get_FrequencyRange", &Phases::get_FrequencyRange, "", {}, "5000"),
      Get<RootTexts>("get_Frequency", &Phases::get_Frequency, "FREQ?", {"FREQ", "60.5"}, "60.5"),
      Put<RootTexts>("put_Frequency", &Phases::put_Frequency, 50.0, "FREQ 50", {"FREQ", "50"}),
      Put<RootTexts>("put_Frequency", &Phases::put_Frequency, 0.1, "FREQ 0.1", {"FREQ", "0.1"}),
      Get<RootTexts>("get_FrequencyRampBusy", &Phases::get_FrequencyRampBusy, "", {}, "E_NOTIMPL 0"),
      // External synchronisation: Configure writes the offset with five
      // significant digits, the property with fifteen.
      Method<RootTexts>("Configure", &Sync::Configure, std::tuple{kTrue, 12.3456789},
                        "FREQ:SYNC 1;SYNC:PHAS:DEL 12.346", "ok", {"FREQ:SYNC:PHAS:DEL", "12.346"}),
      Method<RootTexts>("Configure", &Sync::Configure, std::tuple{kFalse, 123456.0},
                        "FREQ:SYNC 0;SYNC:PHAS:DEL 1.2346e+05", "ok", {"FREQ:SYNC", "0"}),
      Get<RootTexts>("get_Enabled", &Sync::get_Enabled, "FREQ:SYNC?", {"FREQ:SYNC", "1"}, "-1"),
      Get<RootTexts>("get_Enabled", &Sync::get_Enabled, "FREQ:SYNC?", {"FREQ:SYNC", "0"}, "0"),
      Put<RootTexts>("put_Enabled", &Sync::put_Enabled, kTrue, "FREQ:SYNC 1", {"FREQ:SYNC", "1"}),
      Get<RootTexts>("get_PhaseOffset", &Sync::get_PhaseOffset, "FREQ:SYNC:PHAS:DEL?",
                     {"FREQ:SYNC:PHAS:DEL", "120"}, "120"),
      Put<RootTexts>("put_PhaseOffset", &Sync::put_PhaseOffset, 12.3456789, "FREQ:SYNC:PHAS:DEL 12.3456789",
                     {"FREQ:SYNC:PHAS:DEL", "12.3456789"}),
      // Locked: true exactly when the external signal is the source; the
      // token is trimmed and compared with its case.
      Get<RootTexts>("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "EXT"}, "-1"),
      Get<RootTexts>("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", " EXT "}, "-1"),
      Get<RootTexts>("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "LINE"}, "0"),
      Get<RootTexts>("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "ext"},
                     "message 23 0"),
  };
}

TEST(ClassCompliantRootOnEmulator, EveryMemberSendsItsCommand) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  const phase_wire::Marker marker{[](Driver& d) {
                                    double value = 0;
                                    return d.Get<Phases>(0)->get_Frequency(&value);
                                  },
                                  "FREQ?"};
  phase_wire::RunWireCases(emulator, driver, Cases(), {0}, marker);
}

// The table misses no member of the two interfaces that talk to the
// instrument (the class root's own members only hand out interfaces).
TEST(ClassCompliantRootOnEmulator, TheTableCoversEveryMemberThatSends) {
  vatolbo::test::ExpectTableCovers<Phases, Sync, Root>(Cases(), vatolbo::test::MemberThatSends);
}

// The road of a class-compliant client: the collection from the class root,
// a phase by name, its level written and read back, the frequency, a
// measurement started on the root and fetched per phase.
TEST(ClassCompliantRootOnEmulator, TheClassRoadReachesThePhases) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  ComPtr<IIviACPwrOutputPhases> phases;
  ASSERT_EQ(driver.Get<Root>(0)->get_OutputPhases(phases.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IIviACPwrOutputPhase> phase;
  ASSERT_EQ(phases->get_Item(BStr::FromUtf8("OutputPhase2"), phase.ReleaseAndGetAddressOf()), S_OK);
  emulator->clear_received();
  ASSERT_EQ(phase->put_VoltageLevel(100.0), S_OK);
  double level = 0;
  ASSERT_EQ(phase->get_VoltageLevel(&level), S_OK);
  EXPECT_EQ(level, 100.0);
  ASSERT_EQ(phases->put_Frequency(50.0), S_OK);
  ASSERT_EQ(phases->InitiateMeasurement(IviACPwrMeasurementGroupEnum{0}), S_OK);
  double measured = 0;
  ASSERT_EQ(phase->FetchMeasurement(IviACPwrMeasurementTypeEnum{0}, &measured), S_OK);
  const std::vector<std::string> sent = emulator.commands();
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(sent[0], "VOLT 100, (@2)");
  EXPECT_EQ(sent[1], "VOLT? (@2)");
  EXPECT_EQ(sent[2], "FREQ 50");
  EXPECT_EQ(sent[3], "INIT:ACQ");
  EXPECT_EQ(sent[4], "FETC:VOLT:AC? (@2)");
}

}  // namespace
