// The class-compliant phase collection of the driver root: the count, the
// names and the items by name, in both modes, and the root's interface
// getters before Initialize.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "acpwr/interfaces.h"
#include "core/message_ids.h"
#include "platform/bstr.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using phase_test::Driver;

HRESULT Hr(MessageId id) { return LookUpMessageId(id).hr; }

// The collection's answers that hold whether the driver simulates or not.
void ExpectCollection(Driver& driver) {
  ComPtr<IIviACPwrOutputPhases> phases = driver.Get<IIviACPwrOutputPhases>(0);
  LONG count = -1;
  EXPECT_EQ(phases->get_Count(&count), S_OK);
  EXPECT_EQ(count, 3);
  count = -1;
  EXPECT_EQ(phases->get_NumPhases(&count), S_OK);
  EXPECT_EQ(count, 3);
  count = -1;
  EXPECT_EQ(phases->get_NumFrequencyRanges(&count), S_OK);
  EXPECT_EQ(count, 1);

  for (int index = 1; index <= 3; ++index) {
    BStr name;
    EXPECT_EQ(phases->get_Name(index, name.Receive()), S_OK);
    EXPECT_EQ(name.ToUtf8(), "OutputPhase" + std::to_string(index));
  }
  for (LONG index : {0, 4, -1}) {
    BStr name;
    EXPECT_EQ(phases->get_Name(index, name.Receive()), Hr(msg::kInvalidValue)) << index;
    EXPECT_EQ(name.Get(), nullptr);
    const std::string description = phase_test::TakeErrorDescription();
    EXPECT_NE(description.find("'" + std::to_string(index) + "'"), std::string::npos) << description;
    EXPECT_NE(description.find("get_Name"), std::string::npos) << description;
    EXPECT_NE(description.find("Index"), std::string::npos) << description;
  }

  // Names are trimmed and compared without regard to case; the item is the
  // phase object itself.
  struct Lookup {
    std::string_view name;
    int number;  // 0: message 36
  };
  for (const Lookup& c : {Lookup{" outputphase2 ", 2}, Lookup{"OUTPUTPHASE3", 3}, Lookup{"OutputPhase1", 1},
                          Lookup{"", 0}, Lookup{"OutputPhase4", 0}, Lookup{"OutputPhase", 0}}) {
    SCOPED_TRACE(std::string(c.name));
    const BStr name = BStr::FromUtf8(c.name);
    ComPtr<IIviACPwrOutputPhase> item;
    const HRESULT hr = phases->get_Item(name, item.ReleaseAndGetAddressOf());
    if (c.number == 0) {
      EXPECT_EQ(hr, Hr(msg::kUnknownPhysicalSelector));
      EXPECT_EQ(item.Get(), nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(item.Get(), driver.Get<IIviACPwrOutputPhase>(c.number).Get());
  }
  // A null name is the empty name: three phases, none chosen.
  ComPtr<IIviACPwrOutputPhase> item;
  EXPECT_EQ(phases->get_Item(nullptr, item.ReleaseAndGetAddressOf()), Hr(msg::kUnknownPhysicalSelector));
  EXPECT_EQ(phases->get_Item(BStr::FromUtf8("OutputPhase2"), nullptr), Hr(msg::kNullPointer));
}

TEST(ClassCompliantCollection, AnswersTheSameSimulatingAndOnTheInstrument) {
  {
    Driver driver;
    ASSERT_EQ(driver.InitializeSimulated(), S_OK);
    ExpectCollection(driver);
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  emulator->clear_received();
  ExpectCollection(driver);
  EXPECT_TRUE(emulator.commands().empty());
}

// The interface getters answer before Initialize and after Close, and hand
// out the root itself; the collection's members refuse the call.
TEST(ClassCompliantCollection, TheRootsInterfacesAnswerAtAnyTime) {
  Driver driver;
  auto expectGetters = [&driver] {
    ComPtr<IIviACPwr> root = driver.Get<IIviACPwr>(0);
    ASSERT_TRUE(root);
    ComPtr<IIviACPwrOutputPhases> phases;
    ASSERT_EQ(root->get_OutputPhases(phases.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IIviACPwr> again;
    ASSERT_EQ(phases->QueryInterface(IidOf<IIviACPwr>, again.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(again.Get(), root.Get());
    ComPtr<IIviACPwrArbWaveform> arb;
    EXPECT_EQ(root->get_ArbWaveform(arb.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(arb.Get(), driver.Get<IIviACPwrArbWaveform>(0).Get());
    ComPtr<IIviACPwrExternalSync> sync;
    EXPECT_EQ(phases->get_ExternalSync(sync.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(sync.Get(), driver.Get<IIviACPwrExternalSync>(0).Get());

    LONG count = -1;
    EXPECT_EQ(phases->get_Count(&count), Hr(msg::kNotInitialized));
    EXPECT_EQ(phases->get_NumPhases(&count), Hr(msg::kNotInitialized));
    ComPtr<IIviACPwrOutputPhase> item;
    EXPECT_EQ(phases->get_Item(BStr::FromUtf8("OutputPhase1"), item.ReleaseAndGetAddressOf()),
              Hr(msg::kNotInitialized));
  };
  expectGetters();
  ASSERT_EQ(driver.InitializeSimulated(), S_OK);
  ASSERT_EQ(driver.Close(), S_OK);
  expectGetters();
}

}  // namespace
