/*
 * Prints numbers with a caller's printf format without trusting that format to match the argument.
 * Parse splits the format into literal text and one rebuilt conversion, the public functions check
 * its letter against the type they hold, and PrintC then prints it in the C locale. A format that
 * fails either check is replaced by a plain default, so the caller gets text in any case.
 */
#include "core/insert_text.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include "platform/ascii.h"
#include "platform/number_text.h"

namespace {

// One printf conversion taken apart: text before and after it, and the
// conversion rebuilt without size letters (the value is passed at its
// natural width).
struct Conversion {
  std::string spec;  // "%<flags><width>.<precision><letter>"
  // Views into the caller's format, so a Conversion must not outlive it.
  std::string_view before, after;
  char letter = 0;
  bool shortSize = false;
};

bool Parse(std::string_view format, Conversion& c) {
  const size_t percent = format.find('%');
  if (percent == std::string_view::npos) return false;
  c.before = format.substr(0, percent);
  size_t i = percent + 1;
  c.spec.clear();  // not `= "%"`: GCC 12 at -O2 warns of a false overlap there
  c.spec += '%';
  while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
    c.spec += format[i++];
  // The fourth digit ends the loop unread, and the check after the precision then rejects the
  // format: "%1234d" stops at the 4.
  size_t digits = 0;
  while (i < format.size() && ascii::IsDigit(format[i]) && ++digits <= 3) c.spec += format[i++];
  if (i < format.size() && format[i] == '.') {
    c.spec += format[i++];
    digits = 0;
    while (i < format.size() && ascii::IsDigit(format[i]) && ++digits <= 3) c.spec += format[i++];
  }
  if (i < format.size() && ascii::IsDigit(format[i])) return false;  // width beyond three digits
  // The size letters are skipped, not copied to spec, because the argument is an int, unsigned or
  // double: "%I64d" and "%ld" both become "%d".
  if (format.substr(i).starts_with("I64")) {
    i += 3;
  } else if (format.substr(i).starts_with("hh") || format.substr(i).starts_with("ll")) {
    c.shortSize = format[i] == 'h';
    i += 2;
  } else if (i < format.size() && std::string_view("hlL").find(format[i]) != std::string_view::npos) {
    c.shortSize = format[i] == 'h';
    ++i;
  }
  if (i >= format.size()) return false;
  c.letter = format[i++];
  c.spec += c.letter;
  c.after = format.substr(i);
  // A second conversion would read a value that is not there.
  for (size_t k = 0; k < c.before.size(); ++k)
    if (c.before[k] == '%') return false;
  // This also refuses a literal "%%", so "%d%%" falls back to the default format.
  for (size_t k = 0; k < c.after.size(); ++k)
    if (c.after[k] == '%') return false;
  return true;
}

// Formats in the C locale whatever the host program set.
template <class V>
std::string PrintC(const Conversion& c, V value) {
  const locale_t cLocale = number_text::CLocale();
  // uselocale switches the calling thread only. Without a C locale nothing is switched, and the
  // current locale formats the value.
  const locale_t previous = cLocale != static_cast<locale_t>(0) ? uselocale(cLocale) : nullptr;
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, c.spec.c_str(), value);
  if (previous != nullptr) uselocale(previous);
  std::string text(c.before);
  // snprintf returns the full length even when it cuts the text, so a result of 600 appends the
  // 511 characters that fit. A negative result appends nothing between before and after.
  if (n > 0) text.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
  text.append(c.after);
  return text;
}

}  // namespace

std::string FormatIntegerInsert(std::string_view format, int32_t value) {
  Conversion c;
  if (!Parse(format, c) || std::string_view("diuxXoc").find(c.letter) == std::string_view::npos)
    return std::to_string(value);
  // Both "h" and "hh" narrow to 16 bits: 70000 with "%hd" prints 4464, and -1 with "%hx" prints
  // ffff.
  const int v = c.shortSize ? static_cast<int16_t>(value) : value;
  if (c.letter == 'c') return PrintC(c, v & 0xFF);
  if (std::string_view("uxXo").find(c.letter) != std::string_view::npos)
    return PrintC(c, c.shortSize ? static_cast<unsigned>(static_cast<uint16_t>(value))
                                 : static_cast<unsigned>(value));
  return PrintC(c, v);
}

std::string FormatRealInsert(std::string_view format, double value) {
  Conversion c;
  // The recursion ends after one step, since "%.15g" passes both checks.
  if (!Parse(format, c) || std::string_view("eEfFgG").find(c.letter) == std::string_view::npos)
    return FormatRealInsert("%.15g", value);
  return PrintC(c, value);
}

std::string_view FormatBoolInsert(bool value) { return value ? "True" : "False"; }
