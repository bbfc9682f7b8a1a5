// Every form of the codec against the reference decoder, on one input: the
// first form whose result differs, named, or an empty string when all agree.
// The differential test and the codec's fuzz target share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bstr.h"
#include "platform/text_codec.h"
#include "tests/support/reference_text_codec.h"

namespace vatolbo::test {

// DecodeUtf8Part over parts of `step` bytes, in order, into one buffer.
inline std::u16string DecodedInParts(std::string_view utf8, std::size_t step) {
  std::u16string out(utf8.size(), u'\0');
  char16_t* end = out.data();
  for (std::size_t i = 0; i < utf8.size();) end = DecodeUtf8Part(utf8, i, i + step, end);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

inline std::string Utf8Mismatch(std::string_view utf8) {
  const std::u16string expected = reference::Utf8ToUtf16(utf8);
  if (Utf8ToUtf16(utf8) != expected) return "Utf8ToUtf16";
  if (Utf16LengthOfUtf8(utf8) != expected.size()) return "Utf16LengthOfUtf8";
  std::u16string appended = u"\u00E9x";
  AppendUtf8AsUtf16(appended, utf8);
  if (appended != u"\u00E9x" + expected) return "AppendUtf8AsUtf16";
  for (const std::size_t step : {1, 3, 17, 64})
    if (DecodedInParts(utf8, step) != expected) return "DecodeUtf8Part in parts of " + std::to_string(step);
  BStr text = BStr::Attaching(SysAllocStringUtf8(utf8));
  if (!text.Get() || text.View() != expected) return "SysAllocStringUtf8";
  return {};
}

inline std::string Utf16Mismatch(std::u16string_view utf16) {
  const std::string expected = reference::Utf16ToUtf8(utf16);
  if (Utf16ToUtf8(utf16) != expected) return "Utf16ToUtf8";
  std::string appended = "\xC3\xA9x";
  AppendUtf16AsUtf8(appended, utf16);
  if (appended != "\xC3\xA9x" + expected) return "AppendUtf16AsUtf8";
  BStr text(utf16);
  if (BstrToUtf8(text) != expected) return "BstrToUtf8";
  return {};
}

}  // namespace vatolbo::test
