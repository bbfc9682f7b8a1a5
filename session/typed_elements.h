// The element types of the session's typed operations, as data: binary
// size, SAFEARRAY type, text form and the range a value read must lie in.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/number_text.h"
#include "platform/safearray.h"
#include "session/io_session.h"
#include "session/typed_operations.h"

namespace typed_io {

template <class T>
struct Element;

// One row per element type: SAFEARRAY type, element code, the name in range
// errors, and the range of an integer (truncated toward zero when stored).
#define VATOLBO_ELEMENT_ROW(T, varType, code, name, low, high) \
  template <>                                                  \
  struct Element<T> {                                          \
    static constexpr VARTYPE kVarType = varType;               \
    static constexpr IoElementType kCode = code;               \
    static constexpr const char* kName = name;                 \
    static constexpr double kLow = low, kHigh = high;          \
  };
VATOLBO_ELEMENT_ROW(uint8_t, VT_UI1, IoElementByte, "a BYTE", 0, 255)
VATOLBO_ELEMENT_ROW(int16_t, VT_I2, IoElementInt16, "a short", -32768, 32767)
VATOLBO_ELEMENT_ROW(int32_t, VT_I4, IoElementInt32, "a long", -2147483648.0, 2147483647.0)
VATOLBO_ELEMENT_ROW(float, VT_R4, IoElementReal32, "a single-precision float", -3.4028234663852886e38,
                    3.4028234663852886e38)
VATOLBO_ELEMENT_ROW(double, VT_R8, IoElementReal64, "a double", -1.7976931348623157e308, 1.7976931348623157e308)
#undef VATOLBO_ELEMENT_ROW

// Whether `value` read from the instrument fits a T. A float refuses
// magnitudes above its largest value and those too small for a normal float
// but larger than the smallest normal double (those below become 0).
template <class T>
bool Fits(double value) {
  if constexpr (std::is_same_v<T, double>) {
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    const double magnitude = std::fabs(value);
    return magnitude <= 3.4028234663852886e38 &&
           !(magnitude > 2.2250738585072014e-308 && magnitude < 1.1754943508222875e-38);
  } else {
    return value >= Element<T>::kLow && value <= Element<T>::kHigh;  // false for NaN
  }
}

// The value as stored: integers truncated toward zero. Only for values
// that Fits<T> accepted.
template <class T>
T Narrow(double value) {
  return static_cast<T>(value);
}

// The detail of the range error of a value read into a T.
template <class T>
std::string RangeErrorDetail(double value) {
  char text[number_text::kMaxDoubleText];
  char* end = number_text::FormatDouble(text, text + sizeof text, value, 'e', 6);
  return "Overflow or underflow reading value of '" + std::string(text, end ? end : text) + "' into " +
         Element<T>::kName + ".";
}

// Appends the text form of a value: "%d" for integers (a byte as 0 to 255),
// "%f" for reals (a float widened to double).
template <class T>
void AppendText(std::string& out, T value) {
  char text[number_text::kMaxDoubleText];
  char* end;
  if constexpr (std::is_floating_point_v<T>)
    end = number_text::FormatDouble(text, text + sizeof text, static_cast<double>(value), 'f', 6);
  else
    end = number_text::FormatInt(text, text + sizeof text, static_cast<int64_t>(value));
  out.append(text, end ? end : text);
}

}  // namespace typed_io
