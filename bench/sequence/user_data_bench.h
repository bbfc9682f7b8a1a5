// The user-data block benchmark's summary, printed by the folder's main
// from the median real time per run of each benchmark (microseconds).
#pragma once

#include <map>
#include <string>

void PrintUserDataSummary(const std::map<std::string, double>& medians);
