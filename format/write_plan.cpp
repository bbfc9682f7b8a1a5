#include "format/write_plan.h"

#include <cstring>

#include "format/format_grammar.h"
#include "format/text_scan.h"

namespace {

// A number specifier with no star, no @ form and (for integers) no 'b' or
// 'I' size.
bool IsPlainNumber(std::string_view token, bool integer) {
  for (size_t i = 1; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '*' || c == '@' || (integer && (c == 'b' || c == 'I'))) return false;
  }
  return true;
}

}  // namespace

WriteStep PlanWriteStep(std::string_view format, const FormatItem& item) {
  const std::string_view token(item.text, static_cast<size_t>(item.length));
  WriteStep step{WriteStep::Form::kItem, item.kind, static_cast<int32_t>(item.text - format.data()), item.length,
                 PrintfSpec()};
  const bool integer = item.kind == kWriteInteger;
  if (item.kind == kWriteLiteral) {
    if (token != "%%" && FindChar(token, '\n') == std::string_view::npos) step.form = WriteStep::Form::kText;
  } else if ((integer || item.kind == kWriteReal) && IsPlainNumber(token, integer) &&
             SUCCEEDED(ParsePrintfSpec(token, &step.spec))) {
    if (!integer) step.form = WriteStep::Form::kReal;
    else if (FindChar(token, 'h', 1) != std::string_view::npos) step.form = WriteStep::Form::kShortInteger;
    else step.form = WriteStep::Form::kInteger;
  }
  return step;
}

namespace {

// The plans of the last short formats, found by their text, so that a
// format rebuilt at the same address is never mistaken.
class PlanCache {
 public:
  static constexpr size_t kText = 96;

  const WritePlan* Find(std::string_view format) const {
    for (const Entry& e : entries_) {
      if (e.size == format.size() && e.size != 0 && std::memcmp(e.text, format.data(), e.size) == 0) return &e.plan;
    }
    return nullptr;
  }

  void Keep(std::string_view format, const WritePlan& plan) {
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
    WritePlan plan;
  };
  Entry entries_[kEntries];
  size_t next_ = 0;
  int users_ = 0;
};

thread_local PlanCache planCache;

}  // namespace

PlannedFormat::~PlannedFormat() {
  if (holdsCache_) planCache.Release();
}

HRESULT PlannedFormat::Plan(std::string_view format) {
  if (const WritePlan* kept = planCache.Find(format)) {
    plan_ = kept;
    holdsCache_ = true;
    planCache.Use();
    return S_OK;
  }
  WritePlan& plan = made_.emplace();
  const HRESULT hr = ForEachToken(format, ScanWriteToken, [&](const FormatItem& item) {
    if (plan.count == WritePlan::kMaxSteps) {
      plan.complete = false;
    } else {
      plan.steps[plan.count++] = PlanWriteStep(format, item);
    }
    return S_OK;
  });
  if (FAILED(hr)) {
    plan.count = 0;
    return hr;
  }
  planCache.Keep(format, plan);
  plan_ = &plan;
  return S_OK;
}
