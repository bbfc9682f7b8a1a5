// One row of the summary table of `make bench`: printed once, when the
// benchmark binary exits, as "table: <path> | <ratio and anchor> | <target>".
// A benchmark body runs several times while the library sizes its runs; the
// row of the last run is the one printed.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace bench_table {

class Rows {
 public:
  ~Rows() {
    for (const auto& [path, row] : rows_) std::printf("table: %s | %s\n", path.c_str(), row.c_str());
    std::fflush(stdout);
  }
  void Set(const std::string& path, const std::string& row) { rows_[path] = row; }

 private:
  std::map<std::string, std::string> rows_;
};

inline Rows& AllRows() {
  static Rows rows;
  return rows;
}

// measured: the ratio and its anchor ("0.42x snprintf"); target: "<= 0.5x".
inline void SetRow(const std::string& path, const std::string& measured, const std::string& target) {
  AllRows().Set(path, measured + " | " + target);
}

inline std::string Ratio(double value, const char* anchor) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2fx %s", value, anchor);
  return text;
}

}  // namespace bench_table
