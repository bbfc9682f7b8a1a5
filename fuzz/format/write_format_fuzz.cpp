// Arbitrary write-side formats over fixed argument lists, as command
// composition and the session's formatted writes meet them. The first byte
// picks the arguments; the rest is the format. Nothing may crash, leak or
// trip a sanitizer. Numbers of four digits or more are skipped: the engine
// honours widths up to 2^31 characters, so they only make slow inputs. Arrays
// given by pointer hold 1000 elements, as many as a count of three digits
// can ask for (a pointer carries no size: a larger count is the caller's
// fault, as with memcpy).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "tests/support/table_enum_formatter.h"

namespace {

constexpr size_t kPointerElements = 1000;

bool AsksForHugeNumbers(std::string_view format) {
  int digits = 0;
  for (char c : format) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits >= 4) return true;
  }
  return false;
}

struct Arguments {
  Arguments() {
    doubles = SafeArrayCreateVector(VT_R8, 0, 3);
    bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
    texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
    for (LONG i = 0; i < 3; ++i) {
      const double d = 1.5 * i - 1;
      SafeArrayPutElement(doubles, &i, &d);
    }
    for (LONG i = 0; i < 4; ++i) {
      const uint8_t b = static_cast<uint8_t>(i * 77);
      SafeArrayPutElement(bytes, &i, &b);
    }
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(texts, &i, i == 0 ? word.Get() : empty.Get());
  }
  ~Arguments() {
    SafeArrayDestroy(doubles);
    SafeArrayDestroy(bytes);
    SafeArrayDestroy(texts);
  }
  BStr word{u"w\u00e4rt"};
  BStr empty{u""};
  SAFEARRAY* doubles;
  SAFEARRAY* bytes;
  SAFEARRAY* texts;
  int16_t shorts[kPointerElements] = {-1, 0, 32767};
  int32_t longs[kPointerElements] = {7, -2147483647 - 1, 65536};
  double reals[kPointerElements] = {0.1, -1e300, 5e-324};
  std::string strings[kPointerElements] = {"VOLT 1.5", "", "a,b"};
};

HRESULT Compose(uint8_t pick, std::string_view format, std::string* out) {
  static Arguments a;
  TableEnumFormatter enums;
  switch (pick % 10) {
    case 0: return CFormattedIo::FormatToString(out, &enums, format);
    case 1: return CFormattedIo::FormatToString(out, &enums, format, 1, 2.5, "text");
    case 2: return CFormattedIo::FormatToString(out, &enums, format, int64_t{-9007199254740993}, 3, 4);
    case 3: return CFormattedIo::FormatToString(out, &enums, format, a.doubles, a.bytes);
    case 4: return CFormattedIo::FormatToString(out, &enums, format, a.texts, 2, a.word);
    case 5: return CFormattedIo::FormatToString(out, &enums, format, 3, a.shorts, 3, a.longs);
    case 6: return CFormattedIo::FormatToString(out, &enums, format, 3, a.reals, -1.0 / 3);
    case 7: return CFormattedIo::FormatToString(out, &enums, format, a.strings, 'x', uint8_t{200});
    case 8: return CFormattedIo::FormatToString(out, &enums, format, 5, 2, 1e10, "a%b");
    default: return CFormattedIo::FormatToString(out, &enums, format, int16_t{-5}, 1.0f, a.bytes, 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view format(reinterpret_cast<const char*>(data + 1), size - 1);
  if (AsksForHugeNumbers(format)) return 0;
  std::string out;
  Compose(data[0], format, &out);
  return 0;
}
