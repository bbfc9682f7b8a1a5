// A client of the output-phase interfaces: sets voltage and current limit
// on the three phases, reads them back and measures each phase.
//
//   vatolbo-phases-example [resource]
//
// Without a resource the driver simulates: settings are remembered by the
// driver and the measurements, which need an instrument, are refused.
#include <cstdio>
#include <string>
#include <vector>

#include "core/ivi_interfaces.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "examples/example_support.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"

namespace {

// "a, b, c" of a measurement; the array is destroyed.
std::string Values(SAFEARRAY* values) {
  LONG upper = -1;
  SafeArrayGetUBound(values, 1, &upper);
  double* data = nullptr;
  std::string text;
  if (SUCCEEDED(SafeArrayAccessData(values, reinterpret_cast<void**>(&data)))) {
    for (LONG i = 0; i <= upper; ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", data[i]);
      text += number;
    }
    SafeArrayUnaccessData(values);
  }
  SafeArrayDestroy(values);
  return text;
}

void Measure(IVarndelTolboOutputPhase* phase, const char* what, VarndelTolboMeasItemEnum item) {
  SAFEARRAY* values = nullptr;
  if (Check(what, phase->Measure(item, &values))) std::printf("  %-20s %s\n", what, Values(values).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc > 1 ? argv[1] : "";
  const bool simulate = resource.empty();

  ComPtr<ComObject<VarndelTolbo>> root;
  if (!Check("creating the driver", CreateComObject<VarndelTolbo>(&root))) return 1;
  IIviDriver* driver = root.Get();
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr options = BStr::FromUtf8(simulate ? "Simulate=true" : "");
  if (!Check("Initialize", driver->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, options))) return 1;

  bool ok = true;
  std::vector<CNode*>* items = root->FindChildren(VarndelTolboOutputPhase::kClassName);
  for (size_t i = 0; items != nullptr && i < items->size(); ++i) {
    ComPtr<IVarndelTolboOutputPhase> phase;
    (*items)[i]->QueryInterface(IidOf<IVarndelTolboOutputPhase>, phase.ReleaseAndGetVoidAddressOf());
    std::printf("OutputPhase%zu\n", i + 1);
    ok = Check("put_VoltageLevel", phase->put_VoltageLevel(100.0 + 10.0 * static_cast<double>(i))) && ok;
    ok = Check("put_CurrentLimit", phase->put_CurrentLimit(5.5)) && ok;
    double level = 0, limit = 0;
    if (Check("get_VoltageLevel", phase->get_VoltageLevel(&level)) &&
        Check("get_CurrentLimit", phase->get_CurrentLimit(&limit)))
      std::printf("  %-20s %g V, current limit %g A\n", "settings", level, limit);
    else
      ok = false;
    if (simulate) {
      std::printf("  measurements need an instrument\n");
      continue;
    }
    Measure(phase.Get(), "AC voltage", VarndelTolboMeasItemVoltageAC);
    Measure(phase.Get(), "AC current", VarndelTolboMeasItemCurrentAC);
    Measure(phase.Get(), "frequency", VarndelTolboMeasItemFrequencey);
    SAFEARRAY* harmonics = nullptr;
    if (Check("voltage harmonics", phase->FetchArray(VarndelTolboHarmItemVoltageAmplitude, &harmonics)))
      std::printf("  %-20s %s\n", "voltage harmonics", Values(harmonics).c_str());
  }

  ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart;
  driver->QueryInterface(IidOf<IVarndelTolboOutputPhasesSoftStart>, softStart.ReleaseAndGetVoidAddressOf());
  double riseTime = 0;
  ok = Check("put_RiseTime", softStart->put_RiseTime(0.5)) && ok;
  if (Check("get_RiseTime", softStart->get_RiseTime(&riseTime)))
    std::printf("Soft start rise time  %g s\n", riseTime);
  ok = Check("Close", driver->Close()) && ok;
  return ok ? 0 : 1;
}
