// The class-compliant members of the driver root against the emulator
// through a real socket: the exact message each sends, the value it reads,
// what the instrument holds afterwards, and the members that answer without
// the instrument.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "tests/outputphase/phase_fixture.h"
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

struct Held {
  std::string_view header;
  std::string_view value;
};

using RootCall = std::function<std::string(Driver&)>;

struct WireCase {
  IID iid;
  std::string_view member;
  RootCall call;
  std::string_view wire;  // the one message sent; empty: nothing sent
  std::string result;
  Held before{};
  Held after{};
};

template <class I, class V>
WireCase Get(std::string_view member, HRESULT (I::*get)(V*), std::string_view wire, Held before,
             std::string_view result) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            V value{};
            const HRESULT hr = (driver.Get<I>(0).Get()->*get)(&value);
            return hr == S_OK ? Text(value) : Failure(hr) + " " + Text(value);
          },
          wire, std::string(result), before};
}

template <class I, class... P>
WireCase Call(std::string_view member, HRESULT (I::*method)(P...), std::tuple<P...> args, std::string_view wire,
              std::string_view result = "ok", Held after = {}) {
  return {IidOf<I>, member,
          [=](Driver& driver) {
            I* itf = driver.Get<I>(0).Get();
            const HRESULT hr = std::apply([&](P... a) { return (itf->*method)(a...); }, args);
            return hr == S_OK ? std::string("ok") : Failure(hr);
          },
          wire, std::string(result), {}, after};
}

template <class I, class V>
WireCase Put(std::string_view member, HRESULT (I::*put)(V), V value, std::string_view wire, Held after = {}) {
  return Call(member, put, std::tuple<V>{value}, wire, "ok", after);
}

WireCase RangeCapabilities(LONG range) {
  return {IidOf<Phases>, "QueryFrequencyRangeCapabilities",
          [=](Driver& driver) {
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
      Call("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(0)}, "INIT:ACQ"),
      Call("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(1)}, "INIT:ACQ"),
      Call("InitiateMeasurement", &Phases::InitiateMeasurement, std::tuple{kGroup(-1)}, "INIT:ACQ"),
      Call("RampFrequency", &Phases::RampFrequency, std::tuple{50.0, 60.0, 1.0}, "", "E_NOTIMPL"),
      Call("AbortFrequencyRamp", &Phases::AbortFrequencyRamp, std::tuple{}, "", "E_NOTIMPL"),
      Get("get_NumFrequencyRanges", &Phases::get_NumFrequencyRanges, "", {}, "1"),
      Get("get_FrequencyRange", &Phases::get_FrequencyRange, "", {}, "5000"),
      Put("put_FrequencyRange", &Phases::put_FrequencyRange, 400.0, ""),
      Get("get_FrequencyRange", &Phases::get_FrequencyRange, "", {}, "5000"),
      Get("get_Frequency", &Phases::get_Frequency, "FREQ?", {"FREQ", "60.5"}, "60.5"),
      Put("put_Frequency", &Phases::put_Frequency, 50.0, "FREQ 50", {"FREQ", "50"}),
      Put("put_Frequency", &Phases::put_Frequency, 0.1, "FREQ 0.1", {"FREQ", "0.1"}),
      Get("get_FrequencyRampBusy", &Phases::get_FrequencyRampBusy, "", {}, "E_NOTIMPL 0"),
      // External synchronisation: Configure writes the offset with five
      // significant digits, the property with fifteen.
      Call("Configure", &Sync::Configure, std::tuple{kTrue, 12.3456789}, "FREQ:SYNC 1;SYNC:PHAS:DEL 12.346", "ok",
           {"FREQ:SYNC:PHAS:DEL", "12.346"}),
      Call("Configure", &Sync::Configure, std::tuple{kFalse, 123456.0}, "FREQ:SYNC 0;SYNC:PHAS:DEL 1.2346e+05", "ok",
           {"FREQ:SYNC", "0"}),
      Get("get_Enabled", &Sync::get_Enabled, "FREQ:SYNC?", {"FREQ:SYNC", "1"}, "-1"),
      Get("get_Enabled", &Sync::get_Enabled, "FREQ:SYNC?", {"FREQ:SYNC", "0"}, "0"),
      Put("put_Enabled", &Sync::put_Enabled, kTrue, "FREQ:SYNC 1", {"FREQ:SYNC", "1"}),
      Get("get_PhaseOffset", &Sync::get_PhaseOffset, "FREQ:SYNC:PHAS:DEL?", {"FREQ:SYNC:PHAS:DEL", "120"}, "120"),
      Put("put_PhaseOffset", &Sync::put_PhaseOffset, 12.3456789, "FREQ:SYNC:PHAS:DEL 12.3456789",
          {"FREQ:SYNC:PHAS:DEL", "12.3456789"}),
      // Locked: true exactly when the external signal is the source; the
      // token is trimmed and compared with its case.
      Get("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "EXT"}, "-1"),
      Get("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", " EXT "}, "-1"),
      Get("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "LINE"}, "0"),
      Get("get_Locked", &Sync::get_Locked, "FREQ:SYNC:MODE?", {"FREQ:SYNC:MODE", "ext"}, "message 23 0"),
  };
}

TEST(ClassCompliantRootOnEmulator, EveryMemberSendsItsCommand) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  // A query whose message marks the end of what a silent member sent.
  auto marker = [&driver] {
    double value = 0;
    return driver.Get<Phases>(0)->get_Frequency(&value);
  };
  for (const WireCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.member) + " -> " + std::string(c.wire));
    if (!c.before.header.empty()) emulator->set_setting(c.before.header, 0, std::string(c.before.value));
    emulator->clear_received();
    EXPECT_EQ(c.call(driver), c.result);
    if (c.wire.empty()) {
      ASSERT_EQ(marker(), S_OK);
      EXPECT_EQ(emulator.commands(), std::vector<std::string>{"FREQ?"});
      continue;
    }
    emulator->wait_for_received(1, std::chrono::seconds(2));
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{std::string(c.wire)});
    if (!c.after.header.empty()) {
      ASSERT_EQ(marker(), S_OK);  // the instrument has run the write
      EXPECT_EQ(emulator->setting(c.after.header, 0), std::string(c.after.value));
    }
  }
}

// The table misses no member of the two interfaces that talk to the
// instrument (the class root's own members only hand out interfaces).
TEST(ClassCompliantRootOnEmulator, TheTableCoversEveryMemberThatSends) {
  const std::vector<WireCase> cases = Cases();
  auto covered = [&](const MemberRow& row) {
    for (const WireCase& c : cases)
      if (c.iid == row.iid && c.member == row.memberName) return true;
    return false;
  };
  for (const auto& rows : {std::span<const MemberRow* const>(MemberRows<Phases>::kAll),
                           std::span<const MemberRow* const>(MemberRows<Sync>::kAll),
                           std::span<const MemberRow* const>(MemberRows<Root>::kAll)})
    for (const MemberRow* row : rows) {
      if (row->command == nullptr) continue;
      EXPECT_TRUE(covered(*row)) << row->interfaceName << "::" << row->memberName;
    }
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
