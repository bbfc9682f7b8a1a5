/*
 * Sorts the tokens of a write format into steps, so that plain text and plain numbers are
 * recognised once and the rest is left to the item's handler. A step starts as kItem and changes
 * form only when its token passes the tests. Steps hold offsets instead of pointers, so reading a
 * token back needs the same format text.
 */
#include "format/write_plan.h"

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
    // "%%" is not written as it stands, so it stays kItem, as does text with a line feed.
    if (token != "%%" && FindChar(token, '\n') == std::string_view::npos) step.form = WriteStep::Form::kText;
  } else if ((integer || item.kind == kWriteReal) && IsPlainNumber(token, integer) &&
             SUCCEEDED(ParsePrintfSpec(token, &step.spec))) {
    if (!integer) step.form = WriteStep::Form::kReal;
    else if (FindChar(token, 'h', 1) != std::string_view::npos) step.form = WriteStep::Form::kShortInteger;
    else step.form = WriteStep::Form::kInteger;
  }
  return step;
}

HRESULT PlanWriteFormat(std::string_view format, WritePlan& plan) {
  return ForEachToken(format, ScanWriteToken, [&](const FormatItem& item) {
    // Past the limit the callback still returns S_OK, so the scan goes on and can meet a bad token
    // further along.
    if (plan.count == WritePlan::kMaxSteps) {
      plan.complete = false;
    } else {
      plan.steps[plan.count++] = PlanWriteStep(format, item);
    }
    return S_OK;
  });
}
