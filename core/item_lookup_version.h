// The version of a driver's item look-ups by name: what the collections'
// get_Item members answer for a name that they accept. It changes whenever
// an answer may change or start leaving a trace: before Initialize and Close
// touch the items or the virtual names, and once Initialize has built them.
// An odd version is a keepable one: the driver is initialised with the trace
// off, so a look-up that succeeded once answers the same item, with nothing
// else to observe, until the version changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/unknown.h"

class CItemLookupVersion {
 public:
  uint64_t Current() const { return value_.load(std::memory_order_acquire); }
  static bool Keepable(uint64_t version) { return (version & 1) != 0; }

  // A new version; the writers are serialised by the driver's lock.
  void Change(bool keepable) {
    const uint64_t next = ((value_.load(std::memory_order_relaxed) >> 1) + 1) << 1;
    value_.store(next | (keepable ? 1 : 0), std::memory_order_release);
  }

 private:
  std::atomic<uint64_t> value_{0};
};

// The version of the driver object `driver`, or null for an object that is
// not one of this framework's drivers. Valid while the object lives.
const CItemLookupVersion* ItemLookupVersionOf(IUnknown* driver);
