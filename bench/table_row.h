// The rows of the summary table of `make bench`, printed once, when the
// benchmark binary exits, as "table: <path> | <measured> | <target>", in
// the order they were first set. A row set again replaces its text: the
// last run of a benchmark body is the one printed.
//
// A comparison row reads "<ours/anchor> <anchor>", measured pinned and,
// where the row has a peer or threads, unpinned as well:
//   table: one query ... | 1.04x raw client; unpinned 1.30x | <= 1.05x
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_table {

class Rows {
 public:
  ~Rows() {
    for (const std::string& path : order_) {
      const Row& row = rows_[path];
      std::string measured = row.measured;
      if (!row.pinned.empty() || !row.unpinned.empty()) {
        measured = (row.pinned.empty() ? "unpinned " + row.unpinned : row.pinned) + " " + row.anchor;
        if (!row.pinned.empty() && !row.unpinned.empty()) measured += "; unpinned " + row.unpinned;
      }
      std::printf("table: %s | %s | %s\n", path.c_str(), measured.c_str(), row.target.c_str());
    }
    std::fflush(stdout);
  }

  struct Row {
    std::string measured, anchor, pinned, unpinned, target;
  };
  Row& operator[](const std::string& path) {
    if (!rows_.count(path)) order_.push_back(path);
    return rows_[path];
  }

 private:
  std::vector<std::string> order_;
  std::map<std::string, Row> rows_;
};

inline Rows& AllRows() {
  static Rows rows;
  return rows;
}

// A row that is not a comparison: measured "0.32 MB", target "< 2 MB".
inline void SetRow(const std::string& path, const std::string& measured, const std::string& target) {
  Rows::Row& row = AllRows()[path];
  row = {};
  row.measured = measured;
  row.target = target;
}

// "1.04x"
inline std::string Times(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

// "1.04x wall, 1.08x CPU"
inline std::string WallAndCpu(double wall, double cpu) {
  return Times(wall) + " wall, " + Times(cpu) + " CPU";
}

// "1.04x [page faults per read: 12 ours, 10 anchor]": the ratio with the
// page faults per operation of both sides.
inline std::string TimesAndFaults(double ratio, double ours, double anchor, const char* per) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2fx [page faults per %s: %.0f ours, %.0f anchor]", ratio, per, ours, anchor);
  return text;
}

// "1.04x [ns a byte: 0.061 ours, 0.059 anchor]": the ratio with the
// nanoseconds a byte of both sides, each taking `seconds` for `bytes`.
inline std::string TimesAndNsAByte(double ratio, double oursSeconds, double anchorSeconds, double bytes) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2fx [ns a byte: %.3f ours, %.3f anchor]", ratio,
                oursSeconds * 1e9 / bytes, anchorSeconds * 1e9 / bytes);
  return text;
}

// The figure (ours/anchor, "1.04x" or as WallAndCpu writes it) of one
// pinning of a comparison row.
inline void SetRatio(const std::string& path, const std::string& anchor, const std::string& target,
                     bool pinned, const std::string& figure) {
  Rows::Row& row = AllRows()[path];
  row.measured.clear();
  row.anchor = anchor;
  row.target = target;
  (pinned ? row.pinned : row.unpinned) = figure;
}

}  // namespace bench_table
