// The reply text of the list-reading benchmarks: n comma-separated doubles
// in the instrument's exponent form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

inline std::string DoubleListText(int64_t n) {
  std::string text;
  char piece[32];
  for (int64_t i = 0; i < n; ++i) {
    const int len =
        std::snprintf(piece, sizeof piece, "%s%.9E", i ? "," : "", 0.37 * static_cast<double>(i) - 11.5);
    text.append(piece, static_cast<size_t>(len));
  }
  return text;
}

}  // namespace bench
