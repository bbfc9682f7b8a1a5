// Formats cut into tokens once per thread: the plans of the last short
// formats run on a thread are kept, found by their text (so that a format
// rebuilt at the same address is never mistaken), and a command's constant
// format is scanned once.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "platform/types.h"

// `Plan` has `complete` (false: it does not hold the whole format, and is
// not kept) and `count`, cleared when its making fails.
template <class Plan>
class FormatPlanCache {
 public:
  static constexpr size_t kText = 96;

  static FormatPlanCache& OfThisThread() {
    // Nothing to destroy: a call from a destructor at the thread's end finds it whole.
    static_assert(std::is_trivially_destructible_v<Plan>);
    thread_local FormatPlanCache cache;
    return cache;
  }

  const Plan* Find(std::string_view format) const {
    for (const Entry& e : entries_) {
      if (e.size == format.size() && e.size != 0 && std::memcmp(e.text, format.data(), e.size) == 0) return &e.plan;
    }
    return nullptr;
  }

  void Keep(std::string_view format, const Plan& plan) {
    if (users_ != 0 || format.size() > kText || !plan.complete) return;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    std::memcpy(e.text, format.data(), format.size());
    e.size = format.size();
    e.plan = plan;
  }

  void Use() { ++users_; }
  void Release() { --users_; }

 private:
  static constexpr size_t kEntries = 8;
  struct Entry {
    char text[kText];
    size_t size = 0;
    Plan plan;
  };
  Entry entries_[kEntries];
  size_t next_ = 0;
  int users_ = 0;
};

// The plan of a format for the time of one run. A plan found in the
// thread's cache is used in place; while any is in use, no plan is added,
// so that a run nested in an enum formatter cannot replace it.
template <class PlanT>
class CachedFormatPlan {
 public:
  CachedFormatPlan() = default;
  CachedFormatPlan(const CachedFormatPlan&) = delete;
  CachedFormatPlan& operator=(const CachedFormatPlan&) = delete;
  ~CachedFormatPlan() {
    if (holdsCache_) FormatPlanCache<PlanT>::OfThisThread().Release();
  }

  // `make(format, plan)` fills a new plan; its failure is returned with an
  // empty plan.
  template <class Make>
  HRESULT Plan(std::string_view format, Make&& make) {
    FormatPlanCache<PlanT>& cache = FormatPlanCache<PlanT>::OfThisThread();
    if (const PlanT* kept = cache.Find(format)) {
      plan_ = kept;
      holdsCache_ = true;
      cache.Use();
      return S_OK;
    }
    PlanT& plan = made_.emplace();
    plan_ = &plan;
    const HRESULT hr = make(format, plan);
    if (FAILED(hr)) {
      plan.count = 0;
      return hr;
    }
    cache.Keep(format, plan);
    return S_OK;
  }
  const PlanT& Steps() const { return *plan_; }

 private:
  const PlanT* plan_ = nullptr;
  std::optional<PlanT> made_;
  bool holdsCache_ = false;
};
