// A client written against the class-compliant AC power interfaces only:
// from the class root it takes the phase collection, counts and names the
// phases, takes "OutputPhase2", sets its voltage level and reads it back,
// sets the frequency of all phases, starts a measurement and fetches the
// AC voltage of every phase.
//
//   vatolbo-class-example [resource]
//
// Without a resource the driver simulates: settings are remembered by the
// driver and the measurements, which need an instrument, are refused.
#include <cstdio>
#include <string>

#include "acpwr/interfaces.h"
#include "driver/varndeltolbo.h"
#include "examples/example_support.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"

namespace {

// The class's measurement type of the AC voltage and its measurement group.
constexpr IviACPwrMeasurementTypeEnum kVoltageAC{0};
constexpr IviACPwrMeasurementGroupEnum kAllMeasurements{0};

int Run(IIviACPwr* root, bool simulate) {
  ComPtr<IIviACPwrOutputPhases> phases;
  if (!Check("get_OutputPhases", root->get_OutputPhases(phases.ReleaseAndGetAddressOf()))) return 1;
  LONG count = 0;
  if (!Check("get_Count", phases->get_Count(&count))) return 1;
  std::printf("Output phases:        %d\n", static_cast<int>(count));
  for (LONG index = 1; index <= count; ++index) {
    BStr name;
    if (Check("get_Name", phases->get_Name(index, name.Receive())))
      std::printf("  %d                   %s\n", static_cast<int>(index), name.ToUtf8().c_str());
  }

  ComPtr<IIviACPwrOutputPhase> phase;
  const BStr second = BStr::FromUtf8("OutputPhase2");
  if (!Check("get_Item", phases->get_Item(second, phase.ReleaseAndGetAddressOf()))) return 1;
  double level = 0;
  if (Check("put_VoltageLevel", phase->put_VoltageLevel(100.0)) &&
      Check("get_VoltageLevel", phase->get_VoltageLevel(&level)))
    std::printf("OutputPhase2 level:   %g V\n", level);
  double frequency = 0;
  if (Check("put_Frequency", phases->put_Frequency(50.0)) && Check("get_Frequency", phases->get_Frequency(&frequency)))
    std::printf("Frequency:            %g Hz\n", frequency);

  if (simulate) {
    std::printf("Measurements need an instrument; the simulated driver does not start one.\n");
    return 0;
  }
  if (!Check("InitiateMeasurement", phases->InitiateMeasurement(kAllMeasurements))) return 1;
  for (LONG index = 1; index <= count; ++index) {
    BStr name;
    ComPtr<IIviACPwrOutputPhase> item;
    double voltage = 0;
    if (Check("get_Name", phases->get_Name(index, name.Receive())) &&
        Check("get_Item", phases->get_Item(name, item.ReleaseAndGetAddressOf())) &&
        Check("FetchMeasurement", item->FetchMeasurement(kVoltageAC, &voltage)))
      std::printf("  %-20s %g V AC\n", name.ToUtf8().c_str(), voltage);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc > 1 ? argv[1] : "";
  const bool simulate = resource.empty();

  ComPtr<IIviACPwr> root;
  if (!Check("creating the driver", CreateComInstance<VarndelTolbo>(nullptr, IidOf<IIviACPwr>,
                                                                    root.ReleaseAndGetVoidAddressOf())))
    return 1;
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr options = BStr::FromUtf8(simulate ? "Simulate=true" : "");
  if (!Check("Initialize", root->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, options))) return 1;
  std::printf("Class-compliant client (%s)\n", simulate ? "simulated" : resource.c_str());
  const int status = Run(root.Get(), simulate);
  Check("Close", root->Close());
  return status;
}
