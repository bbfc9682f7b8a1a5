// A client of the output-phase interfaces: sets frequency and output of all
// phases, takes each phase from the collection, sets voltage and current
// limit on it, reads them back and measures it; then reads the voltage
// range, starts a measurement of all phases and fetches the total power.
//
//   vatolbo-phases-example [resource]
//
// Without a resource the driver simulates: settings are remembered by the
// driver and the measurements, which need an instrument, are refused.
#include <cstdio>
#include <string>

#include "core/ivi_interfaces.h"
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
  // Starting at -1 makes the loop below run zero times if the bound cannot be read; an empty
  // zero-based array gives the same -1, and the text stays empty.
  LONG upper = -1;
  SafeArrayGetUBound(values, 1, &upper);
  double* data = nullptr;
  std::string text;
  if (SUCCEEDED(SafeArrayAccessData(values, reinterpret_cast<void**>(&data)))) {
    // The upper bound is inclusive and the lower one is taken as 0: upper = 2 means three values,
    // joined as "1, 2.5, 3".
    for (LONG i = 0; i <= upper; ++i) {
      char number[32];
      // %g prints at most 13 characters for a double, such as -1.23457e+308, so with the separator
      // it fits the 32 bytes.
      std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", data[i]);
      text += number;
    }
    SafeArrayUnaccessData(values);
  }
  // Destroying comes after the unaccess, since SafeArrayDestroy refuses an array that is still
  // locked.
  SafeArrayDestroy(values);
  return text;
}

// Prints one measurement of a phase. Values takes over the array and destroys it, so nothing is
// freed here. A refused measurement is printed by Check but does not reach the exit status.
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
  // This pointer holds no reference of its own; root keeps the object alive and must outlive its
  // use.
  IIviDriver* driver = &root->AsIviDriver();
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr options = BStr::FromUtf8(simulate ? "Simulate=true" : "");
  if (!Check("Initialize", driver->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, options))) return 1;

  bool ok = true;
  ComPtr<IVarndelTolboOutputPhases> phases;
  driver->QueryInterface(IidOf<IVarndelTolboOutputPhases>, phases.ReleaseAndGetVoidAddressOf());
  // Each call is made before ok is consulted, so one refused setting does not keep the later ones
  // from being tried.
  ok = Check("put_Frequency", phases->put_Frequency(60.0)) && ok;
  ok = Check("put_Enabled", phases->put_Enabled(VARIANT_TRUE)) && ok;
  double frequency = 0;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  if (Check("get_Frequency", phases->get_Frequency(&frequency)) && Check("get_Enabled", phases->get_Enabled(&enabled)))
    std::printf("All phases             %g Hz, output %s\n", frequency, enabled ? "on" : "off");
  else
    ok = false;

  LONG count = 0;
  // If the count cannot be read it stays 0 and the phase loop is skipped.
  ok = Check("get_Count", phases->get_Count(&count)) && ok;
  // Phase indexes start at 1 and serve only to get the name; the phase itself is then looked up by
  // that name.
  for (LONG i = 1; i <= count; ++i) {
    BStr phaseName;
    ComPtr<IVarndelTolboOutputPhase> phase;
    if (!Check("get_Name", phases->get_Name(i, phaseName.Receive())) ||
        !Check("get_Item", phases->get_Item(phaseName, phase.ReleaseAndGetAddressOf()))) {
      ok = false;
      // A phase that cannot be obtained marks the run as failed, but the remaining ones are still
      // handled.
      continue;
    }
    std::printf("%s\n", phaseName.ToUtf8().c_str());
    // Each phase gets its own level so the read-back tells them apart: 100 V for i = 1, 110 V for
    // i = 2, 120 V for i = 3.
    ok = Check("put_VoltageLevel", phase->put_VoltageLevel(100.0 + 10.0 * static_cast<double>(i - 1))) && ok;
    ok = Check("put_CurrentLimit", phase->put_CurrentLimit(5.5)) && ok;
    double level = 0, limit = 0;
    if (Check("get_VoltageLevel", phase->get_VoltageLevel(&level)) &&
        Check("get_CurrentLimit", phase->get_CurrentLimit(&limit)))
      std::printf("  %-20s %g V, current limit %g A\n", "settings", level, limit);
    else
      ok = false;
    // Skipping the measurements while simulating leaves ok untouched, so a simulated run can still
    // exit with 0.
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

  if (!simulate) {
    double min = 0, max = 0, total = 0;
    if (Check("QueryVoltageLevelMinMax", phases->QueryVoltageLevelMinMax(&min, &max)))
      std::printf("Voltage range          %g V to %g V\n", min, max);
    else
      ok = false;
    // The measurement has to be started before the total is fetched. A failed start is recorded in
    // ok, yet the fetch is still attempted and reports its own error.
    ok = Check("InitiateMeasurement", phases->InitiateMeasurement()) && ok;
    if (Check("FetchTotal", phases->FetchTotal(VarndelTolboMeasItemTotalPowerACReal, &total)))
      std::printf("Total AC power         %g W\n", total);
    else
      ok = false;
  }

  ComPtr<IVarndelTolboOutputPhasesSoftStart> softStart;
  phases->get_SoftStart(softStart.ReleaseAndGetAddressOf());
  double riseTime = 0;
  ok = Check("put_RiseTime", softStart->put_RiseTime(0.5)) && ok;
  if (Check("get_RiseTime", softStart->get_RiseTime(&riseTime)))
    std::printf("Soft start rise time   %g s\n", riseTime);
  // Close is called explicitly while the interface pointers are still held; they are released
  // afterwards, when main returns.
  ok = Check("Close", driver->Close()) && ok;
  return ok ? 0 : 1;
}
