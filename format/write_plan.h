// A write format cut into steps once: its tokens, with the specifiers of
// plain numbers already parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/format_item.h"
#include "format/plan_cache.h"
#include "format/printf_spec.h"
#include "platform/types.h"

struct WriteStep {
  enum class Form : uint8_t {
    kText,          // literal text without a line feed, written as it stands
    kInteger,       // a plain integer: no star, no @ form, no 'b' or 'I' size
    kShortInteger,  // the same with the 'h' size
    kReal,          // a plain real: no star, no @ form
    kItem,          // anything else, through the item's handler
  };
  Form form;
  int32_t kind;  // the token's kind in the write grammar
  int32_t offset;
  int32_t length;
  PrintfSpec spec;  // for the numbers

  std::string_view Token(std::string_view format) const {
    return format.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  }
};

// The step of one token of `format`.
WriteStep PlanWriteStep(std::string_view format, const FormatItem& item);

struct WritePlan {
  static constexpr size_t kMaxSteps = 12;
  WriteStep steps[kMaxSteps];
  size_t count = 0;
  bool complete = true;  // false: the format has more tokens than steps
};

// Cuts `format` into the plan's steps; E_UNEXPECTED when some position
// begins no token.
HRESULT PlanWriteFormat(std::string_view format, WritePlan& plan);

using PlannedFormat = CachedFormatPlan<WritePlan>;
