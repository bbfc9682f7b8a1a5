// The benchmarks of this folder share one main (bench_main.cpp), which runs
// them (five repetitions unless the command line says otherwise) and then
// calls every registered printer with the median CPU time per iteration of
// each benchmark, by name, so that each file prints its own
// engine-to-baseline ratios.
#pragma once

#include <functional>
#include <map>
#include <string>

using BenchTimes = std::map<std::string, double>;
using RatioPrinter = std::function<void(const BenchTimes&)>;

// Returns a value so that a file can register from a static initializer:
//   const bool registered = RegisterRatioPrinter([](const BenchTimes& t) {...});
bool RegisterRatioPrinter(RatioPrinter printer);

// Prints "engine / baseline  ratio" when both runs are there.
void PrintRatio(const BenchTimes& times, const std::string& engine, const std::string& baseline);
