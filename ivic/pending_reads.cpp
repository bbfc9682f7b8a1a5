#include "ivic/pending_reads.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct PendingReads {
  std::mutex mutex;
  std::unordered_map<ViSession, std::vector<ViByte>> bytes;
};

PendingReads& Pending() {
  static PendingReads* pending = new PendingReads;  // outlives every session
  return *pending;
}

}  // namespace

int64_t TakePendingBytes(ViSession vi, ViByte* target, int64_t capacity, bool* hadBytes) {
  PendingReads& pending = Pending();
  const std::lock_guard lock(pending.mutex);
  const auto found = pending.bytes.find(vi);
  *hadBytes = found != pending.bytes.end();
  if (!*hadBytes || target == nullptr) return 0;
  std::vector<ViByte>& kept = found->second;
  const size_t count = static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(kept.size())));
  if (count > 0) std::memcpy(target, kept.data(), count);
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(count));
  if (kept.empty()) pending.bytes.erase(found);
  return static_cast<int64_t>(count);
}

void KeepPendingBytes(ViSession vi, const ViByte* bytes, int64_t count) {
  if (count <= 0) return;
  PendingReads& pending = Pending();
  const std::lock_guard lock(pending.mutex);
  std::vector<ViByte>& kept = pending.bytes[vi];
  kept.insert(kept.end(), bytes, bytes + count);
}

void DropPendingBytes(ViSession vi) {
  PendingReads& pending = Pending();
  const std::lock_guard lock(pending.mutex);
  pending.bytes.erase(vi);
}
