#include "ivic/session_items.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/item_lookup_version.h"
#include "ivic/driver_link.h"
#include "platform/built_at_load.h"
#include "platform/com_ptr.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"

namespace {

// The items kept for one selector.
struct KeptAnswer {
  RepCap repCap = RepCap::None;
  const IID* kept = nullptr;  // the resolver's own IidOf
  bool needsRanges = false;   // the selector holds a range
  std::string selector;
  size_t count = 0;
  ComPtr<IUnknown> items[kMaxKeptItems];  // each the `kept` interface of its item

  bool Answers(RepCap askedRepCap, const IID* askedKept, std::string_view text, bool allowRanges) const {
    return repCap == askedRepCap && SameText(text) && (kept == askedKept || *kept == *askedKept) &&
           (allowRanges || !needsRanges);
  }
  // A selector of eight to sixteen bytes (a name with its number) compared
  // as two words that may overlap; others byte by byte.
  bool SameText(std::string_view text) const {
    const size_t size = text.size();
    if (selector.size() != size) return false;
    if (size < 8 || size > 16) return std::memcmp(selector.data(), text.data(), size) == 0;
    return Word(selector.data()) == Word(text.data()) &&
           Word(selector.data() + size - 8) == Word(text.data() + size - 8);
  }
  static uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
};

// One session's answers, all of one version of its driver's look-ups.
class SessionItems {
 public:
  static constexpr size_t kMaxAnswers = 8;

  // Answers kept under another version are dropped first; none is kept
  // under a version that is not keepable.
  const KeptAnswer* Find(RepCap repCap, const IID* kept, std::string_view selector, bool allowRanges,
                         uint64_t version) {
    if (version != version_) Drop(version);
    for (const KeptAnswer& answer : answers_)
      if (answer.Answers(repCap, kept, selector, allowRanges)) return &answer;
    return nullptr;
  }

  void Keep(KeptAnswer answer, uint64_t version) {
    if (version != version_) return;  // resolved under a version already gone
    for (const KeptAnswer& kept : answers_)
      if (kept.Answers(answer.repCap, answer.kept, answer.selector, true)) return;  // kept meanwhile
    if (answers_.size() < kMaxAnswers) {
      answers_.push_back(std::move(answer));
    } else {
      answers_[next_] = std::move(answer);
      next_ = (next_ + 1) % kMaxAnswers;
    }
  }

 private:
  void Drop(uint64_t version) {
    answers_.clear();
    next_ = 0;
    version_ = version;
  }

  uint64_t version_ = 0;
  std::vector<KeptAnswer> answers_;
  size_t next_ = 0;  // the answer replaced next once all places are taken
};

// The sessions' answers by handle. Handles are never issued twice.
class SessionItemsTable {
 public:
  SessionItems* FindOrAdd(ViSession vi) {
    std::lock_guard hold(mutex_);
    std::unique_ptr<SessionItems>& items = sessions_[vi];
    if (!items) items = std::make_unique<SessionItems>();
    return items.get();
  }
  std::unique_ptr<SessionItems> Remove(ViSession vi) {
    std::lock_guard hold(mutex_);
    const auto found = sessions_.find(vi);
    if (found == sessions_.end()) return nullptr;
    std::unique_ptr<SessionItems> items = std::move(found->second);
    sessions_.erase(found);
    return items;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<ViSession, std::unique_ptr<SessionItems>> sessions_;
  const fork_safety::Registration forkGuard_{mutex_, fork_safety::Level::kTable};
};

SessionItemsTable& Table() {
  static NeverDestroyed<SessionItemsTable> table;  // outlives every session
  (void)BuiltAtLoad<&Table>::kCalled;
  return *table;
}

// What a thread last found for a session: its answers and its driver's
// version, or none for a driver that is not the framework's. Used only
// while the parked entry is the same, which keeps both alive.
struct FoundItems {
  ParkedEntry entry;
  bool filled = false;
  SessionItems* items = nullptr;
  const CItemLookupVersion* version = nullptr;
};

FoundItems& FoundSlot(ViSession vi) {
  constexpr size_t kSlots = 8;
  thread_local FoundItems slots[kSlots];
  return slots[vi % kSlots];
}

// Fills the slot for vi's entry now; null when the session has no driver.
[[gnu::noinline]] const FoundItems* Fill(FoundItems& slot, ViSession vi) {
  const ParkedEntry key = ReadParkedEntry(vi);
  ComPtr<IUnknown> driver;
  if (!TryGetDriverFromSession(vi, IID_IUnknown, driver.ReleaseAndGetVoidAddressOf()) || !driver)
    return nullptr;
  slot.entry = key;
  slot.filled = true;
  slot.version = ItemLookupVersionOf(driver.Get());
  slot.items = slot.version != nullptr ? Table().FindOrAdd(vi) : nullptr;
  return &slot;
}

// The session's answers and its driver's version now, under the session
// lock; null for a driver that is not the framework's.
[[gnu::always_inline]] inline SessionItems* FoundUnderLock(ViSession vi, uint64_t* version) {
  FoundItems& slot = FoundSlot(vi);
  const FoundItems* const found = slot.filled && slot.entry == ReadParkedEntry(vi) ? &slot : Fill(slot, vi);
  if (found == nullptr || found->items == nullptr) return nullptr;
  *version = found->version->Current();
  return found->items;
}

}  // namespace

int TakeKeptItems(ViSession vi, RepCap repCap, const IID* kept, std::string_view selector, bool allowRanges,
                  IUnknown** items, uint64_t* version) {
  *version = 0;
  SessionItems* session = FoundUnderLock(vi, version);
  if (session == nullptr) return -1;
  const KeptAnswer* answer = session->Find(repCap, kept, selector, allowRanges, *version);
  if (answer == nullptr) return -1;
  for (size_t i = 0; i < answer->count; ++i) {
    items[i] = answer->items[i].Get();
    items[i]->AddRef();
  }
  return static_cast<int>(answer->count);
}

void KeepItems(ViSession vi, RepCap repCap, const IID* kept, std::string_view selector, bool needsRanges,
               uint64_t version, IUnknown* const* items, size_t count) {
  if (!CItemLookupVersion::Keepable(version) || count == 0 || count > kMaxKeptItems) return;
  KeptAnswer answer;
  answer.repCap = repCap;
  answer.kept = kept;
  answer.needsRanges = needsRanges;
  answer.selector = selector;
  answer.count = count;
  for (size_t i = 0; i < count; ++i) answer.items[i] = items[i];
  uint64_t now = 0;
  if (SessionItems* session = FoundUnderLock(vi, &now); session != nullptr && now == version)
    session->Keep(std::move(answer), version);
}

void DropSessionItems(ViSession vi) { Table().Remove(vi); }
