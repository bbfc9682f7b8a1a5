// The driver root as one COM object: it answers every interface it
// implements with the same identity, and its entry interface IVarndelTolbo
// runs the root's own IIviDriver members.
#include <gtest/gtest.h>

#include <vector>

#include "acpwr/interfaces.h"
#include "core/ivi_interfaces.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "platform/dispatch.h"
#include "sequence/interfaces.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/waveform_bank_interfaces.h"
#include "status/entry_interface.h"
#include "tests/status/status_fixture.h"

namespace {

using status_test::Driver;
using status_test::IdentityOf;

// Expands to one id per interface, in the order of the template arguments, so a test can loop over
// interface types at run time.
template <class... I>
std::vector<GUID> Iids() {
  return {IidOf<I>...};
}

// Asks for each interface in turn and compares both the identity and the reference count, so an
// interface served by a separate helper object would be noticed.
TEST(EntryInterface, TheRootAnswersEachOfItsInterfacesWithOneIdentityAndOneReference) {
  Driver driver;
  const std::vector<GUID> iids =
      Iids<IIviDriver, IIviDriverOperation, IIviDriverIdentity, IIviDriverUtility, IIviACPwr,
           IIviACPwrOutputPhases, IIviACPwrArbWaveform, IIviACPwrExternalSync, IVarndelTolbo,
           IVarndelTolboOutputPhases, IVarndelTolboOutputPhasesImpedance, IVarndelTolboOutputPhasesPhaseControl,
           IVarndelTolboOutputPhasesSoftStart, IVarndelTolboProgram, IVarndelTolboSteps, IVarndelTolboSimulation,
           IVarndelTolboTrigger, IVarndelTolboStatus, IVarndelTolboStatusStatusByte,
           IVarndelTolboStatusStandardEvent, IVarndelTolboStatusQuestionable,
           IVarndelTolboStatusQuestionableInstrument, IVarndelTolboStatusOperation,
           IVarndelTolboStatusOperationInstrument, IVarndelTolboSystem, IVarndelTolboSystemConfiguration,
           IVarndelTolboWaveformBanks>();
  // The baseline that each round must return to. Comparing with it avoids assuming how many
  // references a new root has.
  const uint32_t before = driver.References();
  for (const GUID& iid : iids) {
    IUnknown* itf = nullptr;
    // Stops the test on failure, because itf is used as an object in the lines that follow.
    ASSERT_EQ(driver.Root()->QueryInterface(iid, reinterpret_cast<void**>(&itf)), S_OK);
    EXPECT_EQ(IdentityOf(itf), IdentityOf(driver.Root()));
    EXPECT_EQ(driver.References(), before + 1);
    // Gives back the reference from QueryInterface. Without it the next round would count before +
    // 2 and the last check would fail too.
    itf->Release();
  }
  EXPECT_EQ(driver.References(), before);
}

TEST(EntryInterface, TheIdentityIsTheErrorInfoSupportAndNoClassInfoIsOffered) {
  Driver driver;
  ComPtr<ISupportErrorInfo> support;
  // COM lets each interface have its own pointer value and fixes only the one returned for
  // IID_IUnknown. This test also pins which base supplies it: the ISupportErrorInfo one.
  ASSERT_EQ(driver.Root()->QueryInterface(IID_ISupportErrorInfo, support.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(IdentityOf(driver.Root()), static_cast<IUnknown*>(support.Get()));
  // The same identity from interfaces on different bases of the object.
  for (const GUID& iid : Iids<IIviDriver, IVarndelTolbo, IIviACPwr, IVarndelTolboSystem>()) {
    ComPtr<IUnknown> itf;
    ASSERT_EQ(driver.Root()->QueryInterface(iid, itf.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(IdentityOf(itf.Get()), static_cast<IUnknown*>(support.Get()));
  }
  for (const GUID& iid : Iids<IProvideClassInfo, IProvideClassInfo2>()) {
    // Starts non-null on purpose: a refused QueryInterface must clear the output, and a null start
    // could not show that.
    void* info = &driver;
    EXPECT_EQ(driver.Root()->QueryInterface(iid, &info), E_NOINTERFACE);
    EXPECT_EQ(info, nullptr);
  }
}

// Initialize and Close are called through the entry interface and their effect is read through
// IIviDriver, so both must act on the same state.
TEST(EntryInterface, RunsTheRootsInitializeAndClose) {
  Driver driver;
  ComPtr<IVarndelTolbo> entry = driver.Get<IVarndelTolbo>();
  ASSERT_TRUE(entry);
  VARIANT_BOOL initialized = VARIANT_TRUE;
  ASSERT_EQ(entry->get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, VARIANT_FALSE);

  // With Simulate=true this resource is not connected to, so the name does not have to exist.
  const BStr resource = BStr::FromUtf8("TCPIP0::nowhere::1::SOCKET");
  const BStr options = BStr::FromUtf8("Simulate=true");
  ASSERT_EQ(entry->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options), S_OK);
  ASSERT_EQ(driver.Get<IIviDriver>()->get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, VARIANT_TRUE);

  // The getters hand out the initialized root: a kept setting is there.
  ComPtr<IVarndelTolboSimulation> simulation;
  ASSERT_EQ(entry->get_Simulation(simulation.ReleaseAndGetAddressOf()), S_OK);
  // Written through the interface handed out by the entry and read back through one queried from
  // the root. 42.5 has an exact binary form, so plain equality is enough.
  ASSERT_EQ(simulation->put_T3Voltage(42.5), S_OK);
  double voltage = 0;
  ASSERT_EQ(driver.Get<IVarndelTolboSimulation>()->get_T3Voltage(&voltage), S_OK);
  EXPECT_EQ(voltage, 42.5);

  // The simulation pointer is still held here, so Close has to end the session without waiting for
  // outstanding interface references to go.
  ASSERT_EQ(entry->Close(), S_OK);
  ASSERT_EQ(driver.Get<IIviDriver>()->get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, VARIANT_FALSE);
}

}  // namespace
