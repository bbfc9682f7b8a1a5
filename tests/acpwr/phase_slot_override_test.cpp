// The class-compliant members hand their calls on to the per-phase slots:
// a phase item whose per-phase slots are overridden answers through both
// interfaces, and whatever its fetch slot produces, FetchMeasurement takes
// one double or fails, freeing what the slot left.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "platform/com_object.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;
using phase_test::TakeErrorDescription;

// A phase item whose fetch slot answers from a script and whose current
// limit slot answers a fixed value, linked to a simulated driver as its
// second phase.
class ScriptedPhase : public VarndelTolboOutputPhase {
 public:
  std::function<HRESULT(SAFEARRAY**)> fetch;
  std::vector<std::string> fetchCommands;

  HRESULT IVarndelTolboOutputPhase_Fetch(VarndelTolboMeasItemEnum, SAFEARRAY** values) override {
    fetchCommands.push_back(TopCommand() + " | " + TopResponseFormat());
    return fetch(values);
  }
  HRESULT IVarndelTolboOutputPhase_get_CurrentLimit(double* val) override {
    *val = 42.5;
    return S_OK;
  }
};

SAFEARRAY* Vector(VARTYPE type, std::vector<double> values) {
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(values.size()));
  for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
    if (type == VT_R8) {
      SafeArrayPutElement(array, &i, &values[static_cast<size_t>(i)]);
    } else {
      const LONG whole = static_cast<LONG>(values[static_cast<size_t>(i)]);
      SafeArrayPutElement(array, &i, &whole);
    }
  }
  return array;
}

class OverriddenPhaseSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    ASSERT_EQ(CreateComObject<ScriptedPhase>(&phase), S_OK);
    auto* root = &VarndelTolbo::FromIviDriver(*static_cast<IIviDriver*>(driver.Object(0).Get()));
    phase->SetRoot(root);
    phase->SetParent(root);
    phase->SetRepCapIdentity("OutputPhase2", 1);
    emulator->clear_received();
  }
  IIviACPwrOutputPhase& Class() { return *phase.Get(); }
  HRESULT Fetch(double* value) { return Class().FetchMeasurement(static_cast<IviACPwrMeasurementTypeEnum>(12), value); }

  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ComPtr<ComObject<ScriptedPhase>> phase;  // released before the driver
};

TEST_F(OverriddenPhaseSlots, OneOverrideServesBothInterfaces) {
  double classLimit = 0, phaseLimit = 0;
  EXPECT_EQ(Class().get_CurrentLimit(&classLimit), S_OK);
  EXPECT_EQ(static_cast<IVarndelTolboOutputPhase&>(*phase.Get()).get_CurrentLimit(&phaseLimit), S_OK);
  EXPECT_EQ(classLimit, 42.5);
  EXPECT_EQ(phaseLimit, 42.5);

  phase->fetch = [](SAFEARRAY** values) {
    *values = Vector(VT_R8, {173.25, 1, 2});
    return S_OK;
  };
  double value = 0;
  EXPECT_EQ(Fetch(&value), S_OK);
  EXPECT_EQ(value, 173.25);  // the first value of a longer reply
  // The slot saw the per-phase command and reply format.
  EXPECT_EQ(phase->fetchCommands, std::vector<std::string>{"FETC:LTLV:AC? (@2) | %,$Slf"});
  EXPECT_TRUE(emulator.commands().empty());
}

// Whatever holds no double is an unexpected response, the measurement
// stays, and what the slot left is freed (the sanitizer build finds a leak).
TEST_F(OverriddenPhaseSlots, ASlotThatYieldsNoDoubleFailsAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<HRESULT(SAFEARRAY**)> fetch;
    HRESULT expected;
  };
  const HRESULT unexpected = LookUpMessageId(msg::kUnexpectedResponse).hr;
  const std::vector<Case> cases = {
      {"no array", [](SAFEARRAY**) { return S_OK; }, unexpected},
      {"no element", [](SAFEARRAY** v) { *v = Vector(VT_R8, {}); return S_OK; }, unexpected},
      {"integers", [](SAFEARRAY** v) { *v = Vector(VT_I4, {5}); return S_OK; }, unexpected},
      {"failed after reading", [](SAFEARRAY** v) { *v = Vector(VT_R8, {1.5}); return E_FAIL; }, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    phase->fetch = c.fetch;
    double value = 7;
    EXPECT_EQ(Fetch(&value), c.expected);
    EXPECT_EQ(value, 7);
    if (c.expected == unexpected) {
      EXPECT_EQ(TakeErrorDescription(),
                "VarndelTolbo: Unexpected response from the instrument.\r\nThe reply holds no measurement.");
    }
  }
}

}  // namespace
