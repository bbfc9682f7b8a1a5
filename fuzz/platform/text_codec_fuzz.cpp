// Arbitrary bytes through every form of the codec, as UTF-8 and, two bytes
// a unit, as UTF-16: each result must equal the reference decoder's byte for
// byte (tests/support/text_codec_check.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/text_codec_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view utf8(reinterpret_cast<const char*>(data), size);
  std::u16string utf16(size / 2, u'\0');
  if (!utf16.empty()) std::memcpy(utf16.data(), data, utf16.size() * 2);
  for (const std::string& mismatch :
       {vatolbo::test::Utf8Mismatch(utf8), vatolbo::test::Utf16Mismatch(utf16)}) {
    if (mismatch.empty()) continue;
    std::fprintf(stderr, "%s differs from the reference\n", mismatch.c_str());
    std::abort();
  }
  return 0;
}
