// The one UTF-8 <-> UTF-16 codec. UTF-8 stands in for the "ANSI code page"
// everywhere. Ill-formed input (bad or truncated UTF-8 sequences, overlong
// forms, encoded surrogates, lone UTF-16 surrogates) becomes U+FFFD. Runs
// of ASCII go a vector register at a time; what stands outside ASCII is
// decoded one code point at a time.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The UTF-16 code units `utf8` decodes to, and the same decoded into `out`,
// which has room for them, a part at a time: decodes from utf8[i] until i
// reaches `until` (the last character may end past it) and returns where
// the output goes on. Decoding the parts in order gives the whole's result.
std::size_t Utf16LengthOfUtf8(std::string_view utf8);
char16_t* DecodeUtf8Part(std::string_view utf8, std::size_t& i, std::size_t until, char16_t* out);

// The leading ASCII bytes of `bytes` widened to code units at `out`: how
// many there are.
std::size_t WidenAscii(std::string_view bytes, char16_t* out);

// Units that each hold a byte (0 to 255) as those bytes at `out`, which
// may lie at or before `units` in the same storage: no byte is stored
// before the units it covers were loaded.
void NarrowBytes(const char16_t* units, std::size_t count, char* out);

// Appending forms, for callers that build one buffer from many pieces.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16);
