// The one harness of the comparison rows: the sides of a comparison (the
// path users call and its anchor) run batch by batch in turns, the order
// rotating from round to round, so that a load on the shared machine meets
// every side alike. Each round keeps the wall and CPU seconds per
// operation of every side, and the page faults per operation where the
// side counts them; a ratio is the median over the rounds of the ratio
// within each round.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// CPU seconds (user and system) of the calling thread.
inline double ThreadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Page faults (minor and major) of the calling thread so far.
inline double ThreadPageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Seconds a batch took and the page faults it took; cpu and faults < 0
// where they were not measured.
struct BatchTimes {
  double wall = 0, cpu = -1, faults = -1;
};

// Runs `count` operations and tells their times; false on a failure.
using Batch = std::function<bool(int count, BatchTimes& times)>;

// A batch that the calling thread runs, timed with its own clocks, its
// page faults counted.
inline Batch Timed(std::function<bool(int count)> body) {
  return [body = std::move(body)](int count, BatchTimes& times) {
    const double faults = ThreadPageFaults(), wall = WallSeconds(), cpu = ThreadCpuSeconds();
    const bool ok = body(count);
    times.wall = WallSeconds() - wall;
    times.cpu = ThreadCpuSeconds() - cpu;
    times.faults = ThreadPageFaults() - faults;
    return ok;
  };
}

struct Side {
  std::string name;
  Batch batch;
};

class Interleaving {
 public:
  Interleaving(std::vector<Side> sides, int batch)
      : sides_(std::move(sides)), batch_(batch), wall_(sides_.size()), cpu_(sides_.size()), faults_(sides_.size()) {}

  // One batch of every side; false, with failed() naming the side, when
  // one fails.
  bool Round() {
    std::vector<BatchTimes> times(sides_.size());
    for (size_t k = 0; k < sides_.size(); ++k) {
      const size_t i = (k + rounds_) % sides_.size();
      if (!sides_[i].batch(batch_, times[i])) {
        failed_ = sides_[i].name;
        return false;
      }
    }
    for (size_t i = 0; i < sides_.size(); ++i) {
      wall_[i].push_back(times[i].wall / batch_);
      cpu_[i].push_back(times[i].cpu / batch_);
      faults_[i].push_back(times[i].faults / batch_);
    }
    ++rounds_;
    return true;
  }

  size_t size() const { return sides_.size(); }
  const std::string& name(size_t i) const { return sides_[i].name; }
  // Rounds whose figures are not kept: caches, allocators and the
  // connections' receive windows settle first.
  bool Warm(int rounds) {
    for (int r = 0; r < rounds; ++r) {
      for (Side& side : sides_) {
        BatchTimes ignored;
        if (!side.batch(batch_, ignored)) {
          failed_ = side.name;
          return false;
        }
      }
    }
    return true;
  }

  const std::string& failed() const { return failed_; }
  size_t rounds() const { return rounds_; }

  // Median seconds per operation of side i.
  double Wall(size_t i) const { return Median(wall_[i]); }
  double Cpu(size_t i) const { return Median(cpu_[i]); }
  // Median page faults per operation of side i; negative where not counted.
  double Faults(size_t i) const { return Median(faults_[i]); }
  // Median over the rounds of side ours / side anchor.
  double WallRatio(size_t ours, size_t anchor) const { return MedianRatio(wall_[ours], wall_[anchor]); }
  // Negative when either side has no CPU figure.
  double CpuRatio(size_t ours, size_t anchor) const { return MedianRatio(cpu_[ours], cpu_[anchor]); }

 private:
  static double MedianRatio(const std::vector<double>& ours, const std::vector<double>& anchor) {
    std::vector<double> ratios;
    for (size_t r = 0; r < ours.size(); ++r) {
      if (ours[r] < 0 || anchor[r] <= 0) return -1;
      ratios.push_back(ours[r] / anchor[r]);
    }
    return ratios.empty() ? -1 : Median(ratios);
  }

  std::vector<Side> sides_;
  int batch_;
  size_t rounds_ = 0;
  std::string failed_;
  std::vector<std::vector<double>> wall_, cpu_, faults_;
};

// `warm` rounds first, then one round per iteration of the benchmark; then
// the median microseconds (and page faults, where counted) per operation
// of every side as counters. False, with the state told which side failed,
// on a failure.
inline bool RunRounds(benchmark::State& state, Interleaving& sides, int warm = 1) {
  if (!sides.Warm(warm)) {
    state.SkipWithError((sides.failed() + " failed").c_str());
    return false;
  }
  for (auto _ : state) {
    if (!sides.Round()) {
      state.SkipWithError((sides.failed() + " failed").c_str());
      return false;
    }
  }
  for (size_t i = 0; i < sides.size(); ++i) {
    state.counters[sides.name(i) + "_us"] = sides.Wall(i) * 1e6;
    if (sides.Cpu(i) >= 0) state.counters[sides.name(i) + "_cpu_us"] = sides.Cpu(i) * 1e6;
    if (sides.Faults(i) >= 0) state.counters[sides.name(i) + "_faults"] = sides.Faults(i);
  }
  return true;
}

}  // namespace bench
