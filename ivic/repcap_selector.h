// A caller's repeated-capability selector read for one C call, its errors
// recorded on the call's session.
#pragma once

#include <string>

#include "include/vatolbo.h"
#include "ivic/selector_scanner.h"

class CRepCapSelector {
 public:
  // A null selector is the empty one.
  explicit CRepCapSelector(const char* selector) : text_(selector != nullptr ? selector : "") {}

  // Reads the selector once; later calls answer 0 and change nothing. An
  // error is recorded on vi with its text; the session library's answer
  // replaces the status when it refuses to record.
  ViStatus Parse(ViSession vi, bool allowRanges);
  const SelectorEntries& Entries() const { return entries_; }
  // An element of the selector read was a range.
  bool HasRange() const { return hasRange_; }

 private:
  std::string text_;
  bool parsed_ = false;
  bool hasRange_ = false;
  SelectorEntries entries_;
};
