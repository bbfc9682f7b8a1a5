// Command texts that depend on the item's number alone, composed once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/member_row.h"

namespace member_detail {

// True when every argument of the row's command is the item's number (or
// the command has none): its text is then the same on every call on one
// item, whatever the parameters.
template <const MemberRow& Row>
constexpr bool kComposedPerItem = [] {
  for (size_t i = 0; i < Row.commandArgCount; ++i)
    if (Row.commandArgs[i] != kItemNumberArg) return false;
  return true;
}();

// The texts of one row's command by item number, shared by every driver:
// each is composed by the first call that needs it and kept for the life of
// the process (a few short strings per row). Numbers past the table are
// composed on every call.
template <const MemberRow& Row>
class ComposedCommands {
 public:
  static constexpr int32_t kNumbers = 8;

  static const std::string* Find(int32_t number) {
    return InTable(number) ? Slot(number).load(std::memory_order_acquire) : nullptr;
  }
  static void Keep(int32_t number, const std::string& text) {
    if (!InTable(number)) return;
    auto* kept = new std::string(text);
    const std::string* none = nullptr;
    if (!Slot(number).compare_exchange_strong(none, kept, std::memory_order_acq_rel)) delete kept;
  }

 private:
  static bool InTable(int32_t number) { return number >= 0 && number < kNumbers; }
  static std::atomic<const std::string*>& Slot(int32_t number) {
    static std::atomic<const std::string*> slots[kNumbers];
    return slots[number];
  }
};

}  // namespace member_detail
