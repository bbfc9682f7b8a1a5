// Whether a format's conversions take exactly a given list of arguments, as
// the format engine reads them: evaluated at compile time by the member
// declarations, so that a row whose command does not fit its inputs, or
// whose reply does not fit its outputs, does not compile.
//
// Only the conversions that member commands and replies use are known here;
// any other conversion (widths taken from arguments, arrays written from
// buffers, blocks into buffers) does not fit, and such a member writes its
// own slot instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/format_scan.h"

// One argument as the format engine sees it: its kind, an integer's size and
// an enum's type name.
struct FitArg {
  enum class Kind : uint8_t { Integer, Enum, Boolean, Real32, Real64, Text, WideText, SafeArray, Other };
  Kind kind = Kind::Other;
  uint8_t size = 0;
  std::string_view typeName;
};

enum class FormatMisfit : uint8_t {
  None,
  TooFewArguments,
  TooManyArguments,
  WrongType,
  UnsupportedConversion,
  NotAFormat,
};

namespace format_fit_detail {

constexpr bool Holds(std::string_view token, std::string_view what) {
  return token.size() > 1 && token.find(what, 1) != std::string_view::npos;
}

// The letter before the conversion character.
constexpr char SizeLetter(std::string_view token) { return token.size() < 2 ? '\0' : token[token.size() - 2]; }

constexpr std::string_view EnumName(std::string_view token) {
  const size_t open = token.find('{');
  const size_t close = token.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  std::string_view name = token.substr(open + 1, close - open - 1);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

// A '*' that takes an argument: a width or precision of a write conversion,
// outside the enum type name.
constexpr bool TakesStar(std::string_view token) {
  const size_t close = token.find('}');
  return token.find('*', close == std::string_view::npos ? 1 : close) != std::string_view::npos;
}

// A read conversion that stores nothing: '*' right after '%' and its blanks.
constexpr bool Suppressed(std::string_view token) {
  size_t at = 1;
  while (at < token.size() && (token[at] == ' ' || token[at] == '\t')) ++at;
  if (at < token.size() && token[at] == '{') {
    at = token.find('}', at);
    if (at == std::string_view::npos) return false;
    ++at;
    while (at < token.size() && (token[at] == ' ' || token[at] == '\t')) ++at;
  }
  return at < token.size() && token[at] == '*';
}

constexpr bool IsInteger(const FitArg& arg, uint8_t size) {
  return (arg.kind == FitArg::Kind::Integer || (arg.kind == FitArg::Kind::Enum && size == 4)) && arg.size == size;
}

constexpr bool IsEnumOf(const FitArg& arg, std::string_view name) {
  if (name == "VARIANT_BOOL") return arg.kind == FitArg::Kind::Boolean;
  return arg.kind == FitArg::Kind::Enum && arg.typeName == name;
}

constexpr uint8_t IntegerSize(char letter) {
  switch (letter) {
    case 'b': return 1;
    case 'h': return 2;
    case 'I': return 8;
    default: return 4;
  }
}

// What one write conversion takes, checked against `arg`.
constexpr FormatMisfit FitsWrite(const FormatItem& item, const FitArg& arg) {
  const std::string_view token(item.text, static_cast<size_t>(item.length));
  if (TakesStar(token)) return FormatMisfit::UnsupportedConversion;
  switch (item.kind) {
    case kWriteInteger:
      return IsInteger(arg, IntegerSize(SizeLetter(token))) ? FormatMisfit::None : FormatMisfit::WrongType;
    case kWriteReal:
      return arg.kind == FitArg::Kind::Real64 || arg.kind == FitArg::Kind::Real32 ? FormatMisfit::None
                                                                                  : FormatMisfit::WrongType;
    case kWriteString:
      if (Holds(token, "$C")) return FormatMisfit::UnsupportedConversion;
      return arg.kind == (Holds(token, "$B") ? FitArg::Kind::WideText : FitArg::Kind::Text)
                 ? FormatMisfit::None
                 : FormatMisfit::WrongType;
    case kWriteEnum:
      return IsEnumOf(arg, EnumName(token)) ? FormatMisfit::None : FormatMisfit::WrongType;
    default:
      return FormatMisfit::UnsupportedConversion;
  }
}

// What one read conversion stores, checked against the target's type.
constexpr FormatMisfit FitsRead(const FormatItem& item, const FitArg& target) {
  const std::string_view token(item.text, static_cast<size_t>(item.length));
  if (Holds(token, "#")) return FormatMisfit::UnsupportedConversion;
  const bool fits = [&] {
    switch (item.kind) {
      case kReadInteger:
        return IsInteger(target, IntegerSize(SizeLetter(token)));
      case kReadReal:
        return target.kind == (SizeLetter(token) == 'l' || SizeLetter(token) == 'L' ? FitArg::Kind::Real64
                                                                                    : FitArg::Kind::Real32);
      case kReadIntegerArray:
      case kReadRealArray:
      case kReadStringArray:
      case kReadEnumArray:
      case kReadDefiniteBlock:
        return Holds(token, "$S") && target.kind == FitArg::Kind::SafeArray;
      case kReadLine:
      case kReadRestOfReply:
      case kReadWord:
      case kReadCharacterSet:
        return Holds(token, "$B") && target.kind == FitArg::Kind::WideText;
      case kReadEnum:
      case kReadEnumCharacterSet:
        return IsEnumOf(target, EnumName(token));
      default:
        return false;
    }
  }();
  return fits ? FormatMisfit::None : FormatMisfit::WrongType;
}

template <class Scan, class Fits>
constexpr FormatMisfit Misfit(std::string_view format, std::span<const FitArg> args, Scan scan, Fits fits,
                              bool readSide) {
  size_t next = 0;
  while (!format.empty()) {
    FormatItem item{};
    if (!scan(format, &item)) return FormatMisfit::NotAFormat;
    const std::string_view token(item.text, static_cast<size_t>(item.length));
    format.remove_prefix(static_cast<size_t>(item.length));
    if (item.kind == 0) continue;
    if (readSide && Suppressed(token)) continue;
    if (next == args.size()) return FormatMisfit::TooFewArguments;
    const FormatMisfit misfit = fits(item, args[next++]);
    if (misfit != FormatMisfit::None) return misfit;
  }
  return next == args.size() ? FormatMisfit::None : FormatMisfit::TooManyArguments;
}

}  // namespace format_fit_detail

// The first reason why a command format does not take `args` in order.
constexpr FormatMisfit WriteFormatMisfit(std::string_view format, std::span<const FitArg> args) {
  return format_fit_detail::Misfit(
      format, args, [](std::string_view rest, FormatItem* item) { return ScanWriteToken(rest, item); },
      format_fit_detail::FitsWrite, false);
}

// The first reason why a reply format does not store into targets of these
// types in order.
constexpr FormatMisfit ReadFormatMisfit(std::string_view format, std::span<const FitArg> targets) {
  return format_fit_detail::Misfit(
      format, targets, [](std::string_view rest, FormatItem* item) { return ScanReadToken(rest, item); },
      format_fit_detail::FitsRead, true);
}
