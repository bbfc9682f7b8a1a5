// The value of a decimal token gathered while it is read, so that the
// common numbers (at most 19 significant digits, a mantissa exact in a
// double, a power of ten up to 22) convert with one exact operation; the
// others go through the full conversion of the token text.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/ascii.h"

namespace formatted_read {

class DecimalValue {
 public:
  void SetNegative(bool negative) { negative_ = negative; }
  void SetExponentNegative(bool negative) { exponentNegative_ = negative; }

  void AddExponentDigit(int d) { exponent_ = std::min<int64_t>(exponent_ * 10 + d, kExponentCap); }
  void AddMantissaDigit(int d, bool fraction) {
    const auto digit = static_cast<uint64_t>(d);
    anyDigit_ = true;
    significant_ += (mantissa_ | digit) != 0;  // leading zeros are not significant
    mantissa_ = mantissa_ * 10 + digit;        // only read while significant_ <= 19
    fractionDigits_ += fraction;
  }

  // The run of mantissa digits from `p` on (at most up to `stop`); returns
  // where it ends. The digits of a fraction, past leading zeros, are taken
  // eight at a time while eight are there (integer parts are mostly short).
  const char* TakeMantissaDigits(const char* p, const char* stop, bool fraction) {
    const char* const first = p;
    if (mantissa_ == 0) {
      while (p != stop && *p == '0') ++p;
    }
    const char* const digits = p;
    uint64_t mantissa = mantissa_;
    if constexpr (std::endian::native == std::endian::little) {
      while (fraction && stop - p >= 8) {
        uint64_t eight;
        std::memcpy(&eight, p, 8);
        if (!AreEightDigits(eight)) break;
        mantissa = mantissa * 100000000 + EightDigitsValue(eight);
        p += 8;
      }
    }
    for (; p != stop && ascii::IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    mantissa_ = mantissa;
    significant_ += p - digits;
    if (p != first) anyDigit_ = true;
    if (fraction) fractionDigits_ += p - first;
    return p;
  }
  // The exponent's digits from `p` on; returns where they end. The usual
  // two come at once (they cannot reach the cap).
  const char* TakeExponentDigits(const char* p, const char* stop) {
    int64_t exponent = exponent_;
    if (exponent == 0 && stop - p >= 2 && ascii::IsDigit(p[0]) && ascii::IsDigit(p[1])) {
      exponent = (p[0] - '0') * 10 + (p[1] - '0');
      p += 2;
    }
    for (; p != stop && ascii::IsDigit(*p); ++p)
      exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), kExponentCap);
    exponent_ = exponent;
    return p;
  }

  bool HasDigits() const { return anyDigit_; }

  // True with the value when the quick conversion is exact.
  bool Quick(double* value) const {
    if (significant_ > 19 || mantissa_ > (uint64_t{1} << 53)) return false;
    const int64_t e10 = (exponentNegative_ ? -exponent_ : exponent_) - fractionDigits_;
    double v;
    if (mantissa_ == 0)
      v = 0.0;
    else if (e10 >= 0 && e10 <= 22)
      v = static_cast<double>(mantissa_) * kPowersOfTen[e10];
    else if (e10 < 0 && e10 >= -22)
      v = static_cast<double>(mantissa_) / kPowersOfTen[-e10];
    else
      return false;
    *value = negative_ ? -v : v;
    return true;
  }

 private:
  static constexpr int64_t kExponentCap = 1000000;

  // Eight bytes loaded in memory order (little-endian): all digits, and
  // their value.
  static bool AreEightDigits(uint64_t eight) {
    return (((eight + 0x4646464646464646u) | (eight - 0x3030303030303030u)) & 0x8080808080808080u) == 0;
  }
  static uint64_t EightDigitsValue(uint64_t eight) {
    uint64_t v = eight - 0x3030303030303030u;
    v = v * 10 + (v >> 8);  // pairs
    const uint64_t mask = 0x000000FF000000FFu;
    return (((v & mask) * 0x000F424000000064u) + (((v >> 16) & mask) * 0x0000271000000001u)) >> 32;
  }
  static constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

  uint64_t mantissa_ = 0;  // wraps once there are more than 19 significant digits
  int64_t significant_ = 0;
  int64_t fractionDigits_ = 0;
  int64_t exponent_ = 0;
  bool negative_ = false, exponentNegative_ = false, anyDigit_ = false;
};

}  // namespace formatted_read
