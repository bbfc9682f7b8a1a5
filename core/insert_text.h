// Values printed into message inserts with a caller's printf format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `format` holds one conversion for an integer ("%d", "%5x", "%ld", ...);
// a format that is not exactly one integer conversion prints as "%d".
std::string FormatIntegerInsert(std::string_view format, int32_t value);
// `format` holds one conversion for a real ("%.15g", "%0.15lg", ...); a
// format that is not exactly one real conversion prints as "%.15g".
std::string FormatRealInsert(std::string_view format, double value);
// "True" when the low byte is not 0, else "False".
std::string_view FormatBoolInsert(bool value);
