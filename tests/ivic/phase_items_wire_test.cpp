// A repeated-capability attribute on the driver's own output phases against
// the instrument: what a selector sends, in what order, and where a write
// stops. The driver here has one more interface, a phase collection whose
// item lookup is the driver's own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "ivic/attribute_builders.h"
#include "ivic/attribute_table.h"
#include "model/repcap_collection.h"
#include "platform/class_factory.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

// clang-format off
#define ITestPhases_MEMBERS(X, I) \
  X(I, CALL, get_Item, ((BSTR, Name), (IVarndelTolboOutputPhase**, Item)), Own())
// clang-format on
VATOLBO_INTERFACE(ITestPhases, IUnknown, "{5B0F6A51-29C4-4A53-9E0B-2F1C4D9A7E10}");

namespace {

using vatolbo::emulator::EmulatorOptions;
using vatolbo::test::RunningEmulator;

// Its get_Item stands beside the root's collections' own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
class DriverWithPhases : public VarndelTolbo, public ITestPhases {
 public:
  using Interfaces = InterfaceList<VarndelTolbo::Interfaces, ITestPhases>;

  HRESULT get_Item(BSTR name, IVarndelTolboOutputPhase** item) override {
    const std::lock_guard lock(DriverLock());
    return GetRepCapItem<VarndelTolboOutputPhase, IVarndelTolboOutputPhase>(
        *this, SysAllocStringLen(name, SysStringLen(name)), item);
  }
};
#pragma GCC diagnostic pop

using PhaseItems = ItemResolver<RepCap::OutputPhase, &ITestPhases::get_Item>;
constexpr AttributeRow kVoltageLevel =
    ItemAttribute<PhaseItems, IVarndelTolboOutputPhase, ComValue::R8,
                  VATOLBO_ATTR_ACCESS_RW(IVarndelTolboOutputPhase, VoltageLevel)>(VATOLBO_ATTR_VOLTAGE_LEVEL2, "", "");

using Commands = std::vector<std::string>;

class PhaseItemsOnEmulator : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    ComPtr<IUnknown> factory;
    ASSERT_EQ(CreateComInstance<ClassFactory<DriverWithPhases>>(nullptr, IID_IUnknown,
                                                               factory.ReleaseAndGetVoidAddressOf()),
              S_OK);
    driverClass_ = std::make_unique<ClassOverride>(VarndelTolbo::kClsid, factory.Get());
  }
  void TearDown() override {
    if (vi_ != VI_NULL) {
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    }
    driverClass_.reset();
    IvicTest::TearDown();
  }

  // The instrument reports an error (event status bit 0x20) once the
  // second phase's voltage arrives.
  static EmulatorOptions FailingOnPhase2(std::atomic<vatolbo::emulator::Emulator*>* target) {
    EmulatorOptions options;
    options.on_message = [target](int, std::string_view message) {
      if (message.starts_with("VOLT 5, (@2)")) target->load()->set_event_status(0x20);
    };
    return options;
  }

  void Open(RunningEmulator& emulator, const std::string& options) {
    vi_ = OpenSession(emulator.resource(), options);
    emulator->clear_received();
  }

  // What reached the instrument since the last look: a query of the
  // driver's own goes after it on the same connection and is left out.
  Commands Sent(RunningEmulator& emulator) {
    ViReal64 riseTime = 0;
    EXPECT_EQ(vatolbo_GetRiseTime(vi_, &riseTime), VI_SUCCESS);
    Commands commands = emulator.commands();
    EXPECT_EQ(commands.back(), "OUTP:SST:TIME?");
    commands.pop_back();
    emulator->clear_received();
    return commands;
  }

  ViStatus SetLevel(const char* selector, ViReal64 value) {
    return SetAttributeOfRow<AttributeType::Real64>(&kVoltageLevel, vi_, selector, value);
  }

  std::unique_ptr<ClassOverride> driverClass_;
  ViSession vi_ = VI_NULL;
};

TEST_F(PhaseItemsOnEmulator, ASetterSendsOneCommandPerSelectedPhaseInOrder) {
  RunningEmulator emulator;
  Open(emulator, "");
  const struct {
    const char* selector;
    ViStatus status;
    Commands sent;
  } cases[] = {
      {"OutputPhase1-OutputPhase3", VI_SUCCESS, {"VOLT 5, (@1)", "VOLT 5, (@2)", "VOLT 5, (@3)"}},
      {"OutputPhase3,OutputPhase1", VI_SUCCESS, {"VOLT 5, (@3)", "VOLT 5, (@1)"}},
      {"outputphase2", VI_SUCCESS, {"VOLT 5, (@2)"}},
      {"OutputPhase1,OutputPhase4", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
      {"OutputPhase1-OutputPhase4", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
      {"", VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    emulator->clear_received();
    EXPECT_EQ(Hex(SetLevel(c.selector, 5)), Hex(c.status));
    TakeError(vi_);
    EXPECT_EQ(Sent(emulator), c.sent);
  }
}

TEST_F(PhaseItemsOnEmulator, AGetterAsksTheFirstSelectedPhaseOnly) {
  RunningEmulator emulator;
  Open(emulator, "");
  emulator->set_setting("VOLT", 2, "101.5");
  ViReal64 value = 0;
  EXPECT_EQ(GetAttributeOfRow<AttributeType::Real64>(&kVoltageLevel, vi_, "OutputPhase2,OutputPhase1", &value),
            VI_SUCCESS);
  EXPECT_EQ(value, 101.5);
  EXPECT_EQ(emulator.commands(), (Commands{"VOLT? (@2)"}));
}

TEST_F(PhaseItemsOnEmulator, AFailingSecondPhaseLeavesTheFirstWrittenAndTheThirdUnsent) {
  std::atomic<vatolbo::emulator::Emulator*> target{nullptr};
  RunningEmulator emulator(FailingOnPhase2(&target));
  target = &emulator.control();
  Open(emulator, "QueryInstrStatus=true");
  EXPECT_EQ(Hex(SetLevel("OutputPhase1-OutputPhase3", 5)), Hex(VATOLBO_ERROR_INSTRUMENT_STATUS));
  EXPECT_EQ(emulator.commands(), (Commands{"VOLT 5, (@1)", "*ESR?", "VOLT 5, (@2)", "*ESR?"}));
  EXPECT_EQ(emulator->setting("VOLT", 1), "5");
  EXPECT_NE(emulator->setting("VOLT", 3), "5");
  EXPECT_EQ(TakeError(vi_).status, VATOLBO_ERROR_INSTRUMENT_STATUS);
}

}  // namespace
