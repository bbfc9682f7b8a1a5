// Simulated driver attributes set and read back through the C API of
// libvatolbo.so.1, in turns with the same puts and gets called on the COM
// members of a simulated driver: the phase voltage on "OutputPhase1", the
// same voltage set on the range "OutputPhase1-OutputPhase3" (three puts; a
// range cannot be read), the impedance state of a step on "Step7", and the
// soft-start rise time on the root with a VI_NULL selector. Beside each
// fixed selector, one that changes every call over more texts than a
// session keeps answers for: the three phases written four ways, the three
// phases listed in fourteen ways, "Step0" to "Step599".
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "bench/c_session.h"
#include "bench/initialized_driver.h"
#include "bench/interleave.h"
#include "bench/table_row.h"
#include "include/vatolbo.h"
#include "outputphase/interfaces.h"
#include "sequence/interfaces.h"

namespace {

constexpr int kBatch = 1000;
constexpr char kResource[] = "GPIB0::1::INSTR";
constexpr char kOptions[] = "Simulate=true";
constexpr int kSteps = 600;

// Two values in every range, in turns.
double Volts(int i) { return i % 2 ? 120.0 : 121.0; }
ViBoolean COn(int i) { return i % 2 ? VI_TRUE : VI_FALSE; }
VARIANT_BOOL MemberOn(int i) { return i % 2 ? VARIANT_TRUE : VARIANT_FALSE; }

// The selectors of a side, one per call in turns, and the items each names
// (by their place in the anchor's list of items).
struct Walk {
  std::vector<std::string> texts;  // empty: VI_NULL
  std::vector<std::vector<size_t>> items;
  size_t next = 0;

  size_t Take() {
    const size_t at = next;
    next = (next + 1) % items.size();
    return at;
  }
  const char* Text(size_t at) const { return texts.empty() ? VI_NULL : texts[at].c_str(); }
};

Walk Fixed(const char* text, std::vector<size_t> items) {
  Walk walk{{}, {std::move(items)}};
  if (text != VI_NULL) walk.texts.emplace_back(text);
  return walk;
}

// The three phases, each written four ways: item k % 3.
Walk PhaseSpellings() {
  Walk walk;
  const std::pair<const char*, const char*> spellings[] = {{"", ""}, {" ", ""}, {"", "\t"}, {" ", " "}};
  for (const auto& [before, after] : spellings)
    for (size_t phase = 0; phase < 3; ++phase) {
      walk.texts.push_back(before + ("OutputPhase" + std::to_string(phase + 1)) + after);
      walk.items.push_back({phase});
    }
  return walk;
}

// The three phases together, as ranges and as lists in every order.
Walk PhaseLists() {
  Walk walk{{"OutputPhase1-OutputPhase3", " OutputPhase1 - OutputPhase3 "}, {}};
  const char* names[] = {"OutputPhase1", "OutputPhase2", "OutputPhase3"};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const char* comma : {",", ", "})
    for (const auto& order : orders)
      walk.texts.push_back(std::string(names[order[0]]) + comma + names[order[1]] + comma + names[order[2]]);
  walk.items.assign(walk.texts.size(), {0, 1, 2});
  return walk;
}

Walk StepNames() {
  Walk walk;
  for (size_t step = 0; step < kSteps; ++step) {
    walk.texts.push_back("Step" + std::to_string(step));
    walk.items.push_back({step});
  }
  return walk;
}

// A C call pair per operation on the walk's next selector: Set, and Get
// (unless null) checked against the value set.
template <auto Set, auto Get, class Value>
bench::Batch CPairs(ViSession vi, Walk walk, ViAttr attribute, Value (*value)(int)) {
  return bench::Timed([=](int count) mutable {
    for (int i = 0; i < count; ++i) {
      const char* selector = walk.Text(walk.Take());
      if (Set(vi, selector, attribute, value(i)) != VI_SUCCESS) return false;
      if constexpr (!std::is_null_pointer_v<decltype(Get)>) {
        Value read{};
        if (Get(vi, selector, attribute, &read) != VI_SUCCESS || read != value(i)) return false;
      }
    }
    return true;
  });
}

// The same pair on the members: Put on every item the selector names, Get
// (unless null) on the first.
template <class Item, class T, class Get>
bench::Batch MemberPairs(const std::vector<ComPtr<Item>>& items, Walk walk, HRESULT (Item::*put)(T), Get get,
                         T (*value)(int)) {
  return bench::Timed([=, &items](int count) mutable {
    for (int i = 0; i < count; ++i) {
      const std::vector<size_t>& named = walk.items[walk.Take()];
      for (const size_t item : named)
        if (FAILED((items[item].Get()->*put)(value(i)))) return false;
      if constexpr (!std::is_null_pointer_v<Get>) {
        T read{};
        if (FAILED((items[named.front()].Get()->*get)(&read)) || read != value(i)) return false;
      }
    }
    return true;
  });
}

// The sides in the order AttributeRows adds them.
enum SideIndex : size_t {
  kCPhase,
  kMemberPhase,
  kCPhases,
  kMemberPhases,
  kCStep,
  kMemberStep,
  kCSteps,
  kMemberSteps,
  kCRange,
  kCRanges,
  kMemberRange,
  kCRoot,
  kMemberRoot
};

// One row of the table: ours/anchor of two sides.
struct Row {
  const char* path;
  const char* anchor;
  const char* target;
  SideIndex ours, against;
};

void AttributeRows(benchmark::State& state) {
  const bench::CSession c(kResource, kOptions);
  const ViSession vi = c.vi();
  if (vi == VI_NULL) return state.SkipWithError("no simulated session");
  bench::InitializedDriver driver(kResource, kOptions);
  std::vector<ComPtr<IVarndelTolboOutputPhase>> phases;
  for (int phase = 1; phase <= 3; ++phase) phases.push_back(driver.OutputPhase("OutputPhase" + std::to_string(phase)));
  std::vector<ComPtr<IVarndelTolboStep>> steps;
  for (int step = 0; step < kSteps; ++step) steps.push_back(driver.Step("Step" + std::to_string(step)));
  const std::vector<ComPtr<IVarndelTolboOutputPhasesSoftStart>> root{
      driver.Root<IVarndelTolboOutputPhasesSoftStart>()};
  bool found = root.front() != nullptr;
  for (const auto& phase : phases) found = found && phase;
  for (const auto& step : steps) found = found && step;
  if (!found) return state.SkipWithError("no simulated driver");

  using Phase = IVarndelTolboOutputPhase;
  using Step = IVarndelTolboStep;
  constexpr ViAttr kVolts = VATOLBO_ATTR_VOLTAGE_LEVEL, kImpState = VATOLBO_ATTR_EDIT_IMP_STATE;
  constexpr auto kSetReal = vatolbo_SetAttributeViReal64;
  constexpr auto kGetReal = vatolbo_GetAttributeViReal64;
  constexpr auto kSetBool = vatolbo_SetAttributeViBoolean;
  constexpr auto kGetBool = vatolbo_GetAttributeViBoolean;
  // The C pair and the member pair on the same walk, as c_<name> and member_<name>.
  std::vector<bench::Side> sides;
  const auto phasePairs = [&](const std::string& name, const Walk& walk) {
    sides.push_back({"c_" + name, CPairs<kSetReal, kGetReal>(vi, walk, kVolts, Volts)});
    sides.push_back({"member_" + name,
                     MemberPairs(phases, walk, &Phase::put_VoltageLevel, &Phase::get_VoltageLevel, Volts)});
  };
  const auto stepPairs = [&](const std::string& name, const Walk& walk) {
    sides.push_back({"c_" + name, CPairs<kSetBool, kGetBool>(vi, walk, kImpState, COn)});
    sides.push_back({"member_" + name,
                     MemberPairs(steps, walk, &Step::put_EditImpState, &Step::get_EditImpState, MemberOn)});
  };
  phasePairs("phase", Fixed("OutputPhase1", {0}));
  phasePairs("phases", PhaseSpellings());
  stepPairs("step", Fixed("Step7", {7}));
  stepPairs("steps", StepNames());
  const Walk range = Fixed("OutputPhase1-OutputPhase3", {0, 1, 2}), rootWalk = Fixed(VI_NULL, {0});
  sides.push_back({"c_range", CPairs<kSetReal, nullptr>(vi, range, kVolts, Volts)});
  sides.push_back({"c_ranges", CPairs<kSetReal, nullptr>(vi, PhaseLists(), kVolts, Volts)});
  sides.push_back({"member_range", MemberPairs(phases, range, &Phase::put_VoltageLevel, nullptr, Volts)});
  sides.push_back({"c_root", CPairs<kSetReal, kGetReal>(vi, rootWalk, VATOLBO_ATTR_RISE_TIME, Volts)});
  sides.push_back({"member_root", MemberPairs(root, rootWalk, &IVarndelTolboOutputPhasesSoftStart::put_RiseTime,
                                              &IVarndelTolboOutputPhasesSoftStart::get_RiseTime, Volts)});
  bench::Interleaving turns(std::move(sides), kBatch);
  if (!bench::RunRounds(state, turns)) return;

  const char* phasePair = "put_VoltageLevel+get_VoltageLevel on the item";
  const char* rangePuts = "put_VoltageLevel on each of the three items";
  const char* stepPair = "put_EditImpState+get_EditImpState on the item";
  const Row rows[] = {
      {"C set+get of a phase attribute (VOLTAGE_LEVEL on \"OutputPhase1\"), simulated", phasePair, "<= 2x", kCPhase,
       kMemberPhase},
      {"C set+get of a phase attribute, selector changing every call (3 phases x 4 spellings), simulated",
       phasePair, "<= 2x", kCPhases, kMemberPhases},
      {"C set of a phase attribute on \"OutputPhase1-OutputPhase3\", simulated", rangePuts, "<= 2x", kCRange,
       kMemberRange},
      {"C set of a phase attribute on all phases, selector changing every call (14 ranges and lists), simulated",
       rangePuts, "<= 2x", kCRanges, kMemberRange},
      {"C set+get of a step attribute (EDIT_IMP_STATE on \"Step7\"), simulated", stepPair, "<= 2x", kCStep,
       kMemberStep},
      {"C set+get of a step attribute, selector changing every call (\"Step0\" to \"Step599\"), simulated",
       stepPair, "<= 2x", kCSteps, kMemberSteps},
      {"C set+get of a root attribute (RISE_TIME, VI_NULL selector), simulated", "put_RiseTime+get_RiseTime",
       "<= 1.5x", kCRoot, kMemberRoot},
  };
  for (const Row& row : rows)
    bench_table::SetRatio(row.path, row.anchor, row.target, true,
                          bench_table::Times(turns.WallRatio(row.ours, row.against)));
}
BENCHMARK(AttributeRows)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }
