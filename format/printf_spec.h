// printf-style conversion of one value, in the C locale whatever locale the
// host program set, with the size letters of the instrument formats: 'h'
// 16-bit, 'l' or none 32-bit, "I64" 64-bit for integers; 'l' and 'L' both a
// double for reals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

struct PrintfSpec {
  enum class Length : uint8_t { Default, Short, Long, Int64, LongDouble };
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool zero = false;   // '0'
  int32_t width = -1;      // -1: none
  int32_t precision = -1;  // -1: none
  Length length = Length::Default;
  char conversion = 0;
};

// Reads "%", flags, width, precision, size letter and conversion character;
// blanks between the fields are passed over. E_UNEXPECTED for a text that is
// no conversion, E_INVALIDARG for a width or precision beyond 32 bits.
HRESULT ParsePrintfSpec(std::string_view text, PrintfSpec* spec);

// Each appends the converted text to `*out`. An integer conversion (d i o u
// x X) first cuts `value` to the spec's length. E_UNEXPECTED when the
// conversion character does not suit the value.
HRESULT AppendPrintfInteger(const PrintfSpec& spec, int64_t value, std::string* out);
HRESULT AppendPrintfReal(const PrintfSpec& spec, double value, std::string* out);  // f e E g G
HRESULT AppendPrintfChar(const PrintfSpec& spec, char value, std::string* out);    // c
HRESULT AppendPrintfText(const PrintfSpec& spec, std::string_view value, std::string* out);  // s

// The same into `room` bytes at `text`, `*length` receiving the size of
// the text; S_FALSE, with nothing counted, when the text needs more room.
HRESULT PrintfIntegerInto(const PrintfSpec& spec, int64_t value, char* text, size_t room, size_t* length);
HRESULT PrintfRealInto(const PrintfSpec& spec, double value, char* text, size_t room, size_t* length);

// Parse and convert in one step.
HRESULT FormatPrintfInteger(std::string_view text, int64_t value, std::string* out);
HRESULT FormatPrintfReal(std::string_view text, double value, std::string* out);
