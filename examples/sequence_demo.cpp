// A client of the sequence interfaces: programs three steps, loads a user
// waveform into a waveform bank, reads it back and points a step at it, sets
// the first and last step and the repetitions, runs the sequence and follows
// it; then sets up a line abnormality simulation and follows its run to the
// stop.
//
//   vatolbo-sequence-example [resource]
//
// Without a resource the driver simulates: the range and repetitions are
// remembered by the driver, the execution state and a step's jump answer
// fixed values, and editing steps or running needs an instrument; the same
// holds for the simulation's settings, its execution state and its start;
// a bank takes any waveform and answers a single zero point.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/ivi_interfaces.h"
#include "core/message_ids.h"
#include "driver/varndeltolbo.h"
#include "examples/example_support.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "sequence/interfaces.h"
#include "sequence/simulation_interfaces.h"
#include "sequence/waveform_bank_interfaces.h"

namespace {

const char* StateName(VarndelTolboProgramStateEnum state) {
  switch (state) {
    case VarndelTolboProgramStateStop: return "stopped";
    case VarndelTolboProgramStateRun: return "running";
    case VarndelTolboProgramStatePause: return "paused";
    case VarndelTolboProgramStateContinue: break;
  }
  return "continuing";
}

// Prints the execution state; false when it cannot be read or the program
// has stopped.
bool ShowState(IVarndelTolboProgram* program) {
  VarndelTolboProgramStateEnum state = VarndelTolboProgramStateStop;
  double elapsed = 0;
  LONG repetition = 0, step = 0;
  if (!Check("QueryExecutionState", program->QueryExecutionState(&state, &elapsed, &repetition, &step)))
    return false;
  std::printf("  %-10s repetition %ld, step %ld, %g s in the step\n", StateName(state),
              static_cast<long>(repetition), static_cast<long>(step), elapsed);
  return state != VarndelTolboProgramStateStop;
}

// A call that needs an instrument: told so when the driver simulates.
bool NeedsInstrument(const char* what, HRESULT hr, bool simulate) {
  if (simulate && hr == LookUpMessageId(msg::kNotInitialized).hr) {
    std::printf("  %-20s needs an instrument\n", what);
    return true;
  }
  return Check(what, hr);
}

// Sets up a line abnormality simulation (a dip to 50 V for 20 ms, three
// times), reads the settings back, and follows the run to its stop.
bool RunLineSimulation(IIviDriver* driver, bool simulate) {
  ComPtr<IVarndelTolboSimulation> simulation;
  ComPtr<IVarndelTolboTrigger> trigger;
  if (!Check("QueryInterface", driver->QueryInterface(IidOf<IVarndelTolboSimulation>,
                                                      simulation.ReleaseAndGetVoidAddressOf())) ||
      !Check("QueryInterface",
             driver->QueryInterface(IidOf<IVarndelTolboTrigger>, trigger.ReleaseAndGetVoidAddressOf())))
    return false;
  std::printf("Line abnormality simulation\n");
  bool ok = Check("put_Polarity", simulation->put_Polarity(VarndelTolboPolarityNormal));
  ok = Check("put_T1Time", simulation->put_T1Time(0.01)) && ok;
  ok = Check("put_T2Time", simulation->put_T2Time(0.001)) && ok;
  ok = Check("put_T3Time", simulation->put_T3Time(0.02)) && ok;
  ok = Check("put_T3Voltage", simulation->put_T3Voltage(50)) && ok;
  ok = Check("put_T4Time", simulation->put_T4Time(0.001)) && ok;
  ok = Check("put_T5Time", simulation->put_T5Time(0.1)) && ok;
  ok = Check("put_RepeatCount", simulation->put_RepeatCount(3)) && ok;
  VARIANT_BOOL byPhase = 0, byCycles = 0;
  double t3 = 0, volt = 0;
  LONGLONG repeats = 0;
  if (Check("get_T1PhaseState", simulation->get_T1PhaseState(&byPhase)) &&
      Check("get_T5CycleState", simulation->get_T5CycleState(&byCycles)) &&
      Check("get_T3Time", simulation->get_T3Time(&t3)) &&
      Check("get_T3Voltage", simulation->get_T3Voltage(&volt)) &&
      Check("get_RepeatCount", simulation->get_RepeatCount(&repeats)))
    std::printf("  start by %s, return by %s, %g V for %g s, %lld repetitions%s\n",
                byPhase ? "phase" : "time", byCycles ? "cycles" : "time", volt, t3,
                static_cast<long long>(repeats), simulate ? " (kept by the driver)" : "");
  else
    ok = false;

  const HRESULT started = simulation->Initiate();
  ok = NeedsInstrument("Initiate", started, simulate) && ok;
  // Each query of the emulated instrument finishes one repetition; while
  // simulating the driver answers a stopped run.
  for (int polls = 0; polls < 100; ++polls) {
    VarndelTolboSimulationStateEnum state = VarndelTolboSimulationStateStop;
    LONG loop = 0;
    if (!Check("QueryExecutionState", simulation->QueryExecutionState(&state, &loop))) return false;
    const bool running = state == VarndelTolboSimulationStateRun;
    std::printf("  %-10s repetition %ld%s\n", running ? "running" : "stopped", static_cast<long>(loop),
                simulate ? " (fixed answer)" : "");
    if (!running || FAILED(started)) break;
  }
  ok = NeedsInstrument("Abort", trigger->Abort(), simulate) && ok;
  return ok;
}

// A 256-point waveform (a sine with its third harmonic) into Bank4, read
// back, and step 1 pointed at the bank (bank number 5) on phase U.
bool ShowWaveformBank(IIviDriver* driver, IVarndelTolboSteps* steps, bool simulate) {
  if (steps == nullptr) return false;
  ComPtr<IVarndelTolboWaveformBanks> banks;
  driver->QueryInterface(IidOf<IVarndelTolboWaveformBanks>, banks.ReleaseAndGetVoidAddressOf());
  ComPtr<IVarndelTolboWaveformBank> bank;
  if (!banks || !Check("get_Item", banks->get_Item(BStr::FromUtf8("Bank4"), bank.ReleaseAndGetAddressOf())))
    return false;
  constexpr ULONG kPoints = 256;
  SafeArray wave(SafeArrayCreateVector(VT_I2, 0, kPoints));
  void* data = nullptr;
  if (!wave || !Check("SafeArrayAccessData", SafeArrayAccessData(wave, &data))) return false;
  for (ULONG i = 0; i < kPoints; ++i) {
    const double angle = 2 * std::numbers::pi * i / kPoints;
    static_cast<SHORT*>(data)[i] =
        static_cast<SHORT>(std::lround(24000 * std::sin(angle) + 6000 * std::sin(3 * angle)));
  }
  SafeArrayUnaccessData(wave);
  std::printf("Bank4: %lu user waveform points\n", static_cast<unsigned long>(kPoints));
  SAFEARRAY* block = wave.Get();
  bool ok = Check("ConfigureUserData", bank->ConfigureUserData(&block));
  SafeArray back;
  if (Check("QueryUserData", bank->QueryUserData(back.Receive()))) {
    LONG upper = -1;
    SafeArrayGetUBound(back, 1, &upper);
    std::printf("  read back %ld points:", static_cast<long>(upper + 1));
    void* points = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(back, &points))) {
      for (LONG i = 0; i <= upper && i < 8; ++i) std::printf(" %d", static_cast<SHORT*>(points)[i]);
      SafeArrayUnaccessData(back);
    }
    std::printf("%s\n", upper >= 8 ? " ..." : "");
  } else {
    ok = false;
  }
  ComPtr<IVarndelTolboStep> step;
  if (!Check("get_Item", steps->get_Item(BStr::FromUtf8("Step1"), step.ReleaseAndGetAddressOf())))
    return false;
  std::printf("Step1: waveform bank 5 on phase U\n");
  ok = NeedsInstrument("EditFuncBank", step->EditFuncBank(5, VarndelTolboPhaseU), simulate) && ok;
  SHORT bankNumber = 0;
  const HRESULT asked = step->QueryEditFuncBank(VarndelTolboPhaseU, &bankNumber);
  ok = NeedsInstrument("QueryEditFuncBank", asked, simulate) && ok;
  if (SUCCEEDED(asked)) std::printf("  %-20s %d\n", "bank", bankNumber);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc > 1 ? argv[1] : "";
  const bool simulate = resource.empty();

  ComPtr<ComObject<VarndelTolbo>> root;
  if (!Check("creating the driver", CreateComObject<VarndelTolbo>(&root))) return 1;
  IIviDriver* driver = &root->AsIviDriver();
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr options = BStr::FromUtf8(simulate ? "Simulate=true" : "");
  if (!Check("Initialize", driver->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, options))) return 1;

  ComPtr<IVarndelTolboProgram> program;
  driver->QueryInterface(IidOf<IVarndelTolboProgram>, program.ReleaseAndGetVoidAddressOf());
  ComPtr<IVarndelTolboSteps> steps;
  bool ok = Check("get_Steps", program->get_Steps(steps.ReleaseAndGetAddressOf()));
  LONG count = 0;
  ok = ok && Check("get_Count", steps->get_Count(&count));
  std::printf("Sequence of %ld steps\n", static_cast<long>(count));

  // Three steps, a voltage each on phase U, and their jump settings read back.
  for (int i = 0; ok && i < 3; ++i) {
    const BStr stepName = BStr::FromUtf8("Step" + std::to_string(i));
    ComPtr<IVarndelTolboStep> step;
    if (!Check("get_Item", steps->get_Item(stepName, step.ReleaseAndGetAddressOf()))) return 1;
    const double volt = 100.0 + 10.0 * i;
    std::printf("%s: %g V on phase U\n", stepName.ToUtf8().c_str(), volt);
    ok = NeedsInstrument("EditVolt", step->EditVolt(volt, VarndelTolboPhaseU), simulate) && ok;
    VARIANT_BOOL enable = 0;
    LONGLONG jumpStep = 0, repeats = 0;
    if (Check("QueryEditJump", step->QueryEditJump(&enable, &jumpStep, &repeats)))
      std::printf("  %-20s %s to step %lld, %lld times\n", "jump", enable ? "on" : "off",
                  static_cast<long long>(jumpStep), static_cast<long long>(repeats));
    else
      ok = false;
  }

  ok = ShowWaveformBank(driver, steps.Get(), simulate) && ok;

  ok = Check("put_StartPosition", program->put_StartPosition(0)) && ok;
  ok = Check("put_EndPosition", program->put_EndPosition(2)) && ok;
  ok = Check("put_Loop", program->put_Loop(2)) && ok;
  LONGLONG first = 0, last = 0, loops = 0;
  if (Check("get_StartPosition", program->get_StartPosition(&first)) &&
      Check("get_EndPosition", program->get_EndPosition(&last)) && Check("get_Loop", program->get_Loop(&loops)))
    std::printf("Steps %lld to %lld, %lld repetitions\n", static_cast<long long>(first),
                static_cast<long long>(last), static_cast<long long>(loops));
  else
    ok = false;

  std::printf("Run\n");
  const HRESULT started = program->InitiateProgram();
  ok = NeedsInstrument("InitiateProgram", started, simulate) && ok;
  if (simulate || FAILED(started)) {
    ShowState(program.Get());
  } else {
    // Each query of the emulated instrument moves the run on by one step.
    for (int polls = 0; polls < 100 && ShowState(program.Get()); ++polls) {
    }
  }
  ok = NeedsInstrument("Clear", program->Clear(), simulate) && ok;
  ok = RunLineSimulation(driver, simulate) && ok;
  ok = Check("Close", driver->Close()) && ok;
  return ok ? 0 : 1;
}
