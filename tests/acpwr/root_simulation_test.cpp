// The class-compliant root members while simulating and their refusals:
// kept values apart from the instrument-specific ones, the fixed answers,
// the members without a command, the arbitrary waveforms, and bad input
// that is refused before anything is sent.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/ivi_interfaces.h"
#include "core/message_ids.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::TakeErrorDescription;

using Phases = IIviACPwrOutputPhases;
using Sync = IIviACPwrExternalSync;
using Arb = IIviACPwrArbWaveform;

HRESULT Hr(MessageId id) { return LookUpMessageId(id).hr; }

class ClassRootSimulated : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(driver.InitializeSimulated(), S_OK); }
  Phases& phases() { return *driver.Get<Phases>(0).Get(); }
  Sync& sync() { return *driver.Get<Sync>(0).Get(); }
  Arb& arb() { return *driver.Get<Arb>(0).Get(); }

  Driver driver;
};

TEST_F(ClassRootSimulated, FrequenciesAreKeptApartFromTheInstrumentSpecificOnes) {
  IVarndelTolboOutputPhases& specific = *driver.Get<IVarndelTolboOutputPhases>(0).Get();
  double value = -1;
  EXPECT_EQ(phases().get_Frequency(&value), S_OK);
  EXPECT_EQ(value, 0.0);
  ASSERT_EQ(phases().put_Frequency(60.0), S_OK);
  ASSERT_EQ(specific.put_Frequency(45.0), S_OK);
  EXPECT_EQ(phases().get_Frequency(&value), S_OK);
  EXPECT_EQ(value, 60.0);
  EXPECT_EQ(specific.get_Frequency(&value), S_OK);
  EXPECT_EQ(value, 45.0);

  // The range answers 0.0 until put, then the value put; Reset drops it.
  EXPECT_EQ(phases().get_FrequencyRange(&value), S_OK);
  EXPECT_EQ(value, 0.0);
  ASSERT_EQ(phases().put_FrequencyRange(400.0), S_OK);
  EXPECT_EQ(phases().get_FrequencyRange(&value), S_OK);
  EXPECT_EQ(value, 400.0);
  ASSERT_EQ(driver.Reset(), S_OK);
  EXPECT_EQ(phases().get_FrequencyRange(&value), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(phases().get_Frequency(&value), S_OK);
  EXPECT_EQ(value, 0.0);
}

TEST_F(ClassRootSimulated, FixedAnswersAndMembersWithoutACommand) {
  for (LONG range : {0, 1, -7}) {
    double low = -1, high = -1;
    EXPECT_EQ(phases().QueryFrequencyRangeCapabilities(range, &low, &high), S_OK);
    EXPECT_EQ(low, 1.0);
    EXPECT_EQ(high, 5000.0);
  }
  VARIANT_BOOL busy = 0;
  EXPECT_EQ(phases().get_FrequencyRampBusy(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_TRUE);
  // The ramps have no command: E_NOTIMPL and no error object.
  EXPECT_EQ(phases().RampFrequency(50, 60, 1), E_NOTIMPL);
  EXPECT_EQ(TakeErrorDescription(), "");
  EXPECT_EQ(phases().AbortFrequencyRamp(), E_NOTIMPL);
  EXPECT_EQ(TakeErrorDescription(), "");
  // The measurement start has no simulation branch and no session.
  EXPECT_EQ(phases().InitiateMeasurement(IviACPwrMeasurementGroupEnum{0}), Hr(msg::kNotInitialized));
}

TEST_F(ClassRootSimulated, LockedIsTrueWhateverEnabledHolds) {
  VARIANT_BOOL value = 0;
  EXPECT_EQ(sync().get_Enabled(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
  ASSERT_EQ(sync().put_Enabled(VARIANT_FALSE), S_OK);
  EXPECT_EQ(sync().get_Enabled(&value), S_OK);
  EXPECT_EQ(value, VARIANT_FALSE);
  EXPECT_EQ(sync().get_Locked(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
  double offset = -1;
  ASSERT_EQ(sync().put_PhaseOffset(12.5), S_OK);
  EXPECT_EQ(sync().get_PhaseOffset(&offset), S_OK);
  EXPECT_EQ(offset, 12.5);
  // Configure has no simulation branch: the session was never opened, and
  // the kept values stay.
  EXPECT_EQ(sync().Configure(VARIANT_TRUE, 1.0), Hr(msg::kNotInitialized));
  EXPECT_EQ(sync().get_Enabled(&value), S_OK);
  EXPECT_EQ(value, VARIANT_FALSE);
}

// Every arbitrary-waveform member answers E_NOTIMPL but the counts while
// simulating, which answer 0.
TEST_F(ClassRootSimulated, ArbitraryWaveformsAnswerOnlyTheirCounts) {
  using Count = HRESULT (Arb::*)(LONG*);
  const Count counts[] = {&Arb::get_NumWaveformsMax, &Arb::get_NumOptimalDataPoints, &Arb::get_FixedWaveformCount,
                          &Arb::get_UserWaveformCount, &Arb::get_AvailableWaveformCount};
  for (Count count : counts) {
    LONG value = -1;
    EXPECT_EQ((arb().*count)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
  const BStr name = BStr::FromUtf8("W1");
  EXPECT_EQ(arb().Clear(name), E_NOTIMPL);
  BStr catalog;
  EXPECT_EQ(arb().QueryCatalog(IviACPwrWaveformCatalogEnum{0}, catalog.Receive()), E_NOTIMPL);
  EXPECT_EQ(catalog.Get(), nullptr);
  SAFEARRAY* data = SafeArrayCreateVector(VT_R8, 0, 4);
  EXPECT_EQ(arb().Write(name, &data), E_NOTIMPL);
  SafeArrayDestroy(data);
  SAFEARRAY* none = nullptr;
  EXPECT_EQ(arb().Write(name, &none), E_NOTIMPL);
  EXPECT_EQ(arb().Write(name, nullptr), E_NOTIMPL);
  EXPECT_EQ(TakeErrorDescription(), "");

  // Talking to an instrument, the counts answer E_NOTIMPL with 0.
  vatolbo::test::RunningEmulator emulator;
  Driver real;
  ASSERT_EQ(real.Initialize(emulator.resource()), S_OK);
  for (Count count : counts) {
    LONG value = -1;
    EXPECT_EQ((real.Get<Arb>(0).Get()->*count)(&value), E_NOTIMPL);
    EXPECT_EQ(value, 0);
  }
}

// Null outputs are refused with message 22 naming the first null one, also
// where the member would answer E_NOTIMPL.
TEST_F(ClassRootSimulated, NullOutputsAreRefusedInSignatureOrder) {
  double value = 0;
  struct Refusal {
    HRESULT hr;
    std::string_view member;
    std::string_view parameter;
  };
  const Refusal refusals[] = {
      {phases().QueryFrequencyRangeCapabilities(1, nullptr, nullptr), "QueryFrequencyRangeCapabilities",
       "MinFrequency"},
      {phases().QueryFrequencyRangeCapabilities(1, &value, nullptr), "QueryFrequencyRangeCapabilities",
       "MaxFrequency"},
      {arb().QueryCatalog(IviACPwrWaveformCatalogEnum{0}, nullptr), "QueryCatalog", "Catalog"},
      {arb().get_NumWaveformsMax(nullptr), "get_NumWaveformsMax", "val"},
      {sync().get_Locked(nullptr), "get_Locked", "val"},
      {phases().get_Count(nullptr), "get_Count", "val"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(std::string(r.member) + " " + std::string(r.parameter));
    EXPECT_EQ(r.hr, Hr(msg::kNullPointer));
  }
  // The descriptions are checked one call at a time (each call clears it).
  EXPECT_EQ(phases().QueryFrequencyRangeCapabilities(1, nullptr, nullptr), Hr(msg::kNullPointer));
  const std::string description = TakeErrorDescription();
  EXPECT_NE(description.find("'MinFrequency'"), std::string::npos) << description;
  EXPECT_EQ(arb().QueryCatalog(IviACPwrWaveformCatalogEnum{0}, nullptr), Hr(msg::kNullPointer));
  const std::string catalog = TakeErrorDescription();
  EXPECT_NE(catalog.find("'QueryCatalog'"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("'Catalog'"), std::string::npos) << catalog;
}

// Before Initialize every member but the interface getters answers
// message 12.
TEST(ClassRootBeforeInitialize, MembersRefuseTheCall) {
  Driver driver;
  EXPECT_EQ(driver.Get<Phases>(0)->RampFrequency(1, 2, 3), Hr(msg::kNotInitialized));
  BStr catalog;
  EXPECT_EQ(driver.Get<Arb>(0)->QueryCatalog(IviACPwrWaveformCatalogEnum{0}, catalog.Receive()),
            Hr(msg::kNotInitialized));
  VARIANT_BOOL locked = 0;
  EXPECT_EQ(driver.Get<Sync>(0)->get_Locked(&locked), Hr(msg::kNotInitialized));
  double low = 0, high = 0;
  EXPECT_EQ(driver.Get<Phases>(0)->QueryFrequencyRangeCapabilities(0, &low, &high), Hr(msg::kNotInitialized));
}

// A boolean without a token is refused before the command leaves: the
// instrument receives nothing.
TEST(ClassRootOnEmulator, ABooleanWithoutATokenSendsNothing) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->clear_received();
  EXPECT_EQ(driver.Get<Sync>(0)->Configure(VARIANT_BOOL{2}, 1.0), Hr(msg::kInvalidValue));
  EXPECT_EQ(driver.Get<Sync>(0)->put_Enabled(VARIANT_BOOL{2}), Hr(msg::kInvalidValue));
  double frequency = 0;
  ASSERT_EQ(driver.Get<Phases>(0)->get_Frequency(&frequency), S_OK);
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"FREQ?"});
}

}  // namespace
