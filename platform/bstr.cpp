#include "platform/bstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text_codec.h"

namespace {

constexpr std::size_t kPrefix = sizeof(uint32_t);
constexpr uint32_t kMaxBytes = std::numeric_limits<uint32_t>::max() - 16;

char* Block(BSTR b) { return reinterpret_cast<char*>(b) - kPrefix; }

// Allocates a BSTR of `bytes` data bytes, copying from data when given,
// else zero-filled unless `zero` is false (the caller writes them all).
BSTR AllocBytes(const void* data, std::size_t bytes, bool zero = true) {
  if (bytes > kMaxBytes) return nullptr;
  // Length prefix, data, then a NUL code unit (plus one byte when odd).
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + 3));
  if (!block) return nullptr;
  const auto len = static_cast<uint32_t>(bytes);
  std::memcpy(block, &len, kPrefix);
  char* body = block + kPrefix;
  if (data)
    std::memcpy(body, data, bytes);
  else if (zero)
    std::memset(body, 0, bytes);
  std::memset(body + bytes, 0, 3);
  return reinterpret_cast<BSTR>(body);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  std::size_t n = 0;
  while (text[n]) ++n;
  return AllocBytes(text, n * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  return AllocBytes(text, std::size_t{len} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* data, UINT len) { return AllocBytes(data, len); }

INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len) {
  if (!bstr) return FALSE;
  BSTR fresh = SysAllocStringLen(text, len);
  if (!fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  std::size_t n = 0;
  if (text)
    while (text[n]) ++n;
  if (n > kMaxBytes / sizeof(OLECHAR)) return FALSE;
  return SysReAllocStringLen(bstr, text, static_cast<UINT>(n));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t len;
  std::memcpy(&len, Block(bstr), kPrefix);
  return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(Block(bstr));
}

BSTR SysAllocStringUtf8(std::string_view utf8) { return SysAllocStringUtf8(utf8, nullptr); }

BSTR SysAllocStringUtf8(std::string_view utf8, const std::function<void(std::size_t)>& decoded) {
  // Decoded straight into the string, whose pages are touched once (no
  // zero fill): a long text is held twice at most, as its bytes and as the
  // string, and once when `decoded` gives the bytes' pages back as it goes.
  constexpr std::size_t kWindow = std::size_t{1} << 20;
  const std::size_t units = Utf16LengthOfUtf8(utf8);
  if (units > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  BSTR text = AllocBytes(nullptr, units * sizeof(OLECHAR), false);
  if (!text) return nullptr;
  OLECHAR* out = text;
  for (std::size_t i = 0; i < utf8.size();) {
    out = DecodeUtf8Part(utf8, i, std::min(utf8.size(), i + kWindow), out);
    if (decoded) decoded(std::min(i, utf8.size()));
  }
  return text;
}

std::string BstrToUtf8(BSTR bstr) { return Utf16ToUtf8(BstrView(bstr)); }

HRESULT BStr::Append(std::u16string_view more) {
  if (more.empty()) return S_OK;
  std::u16string joined(View());
  joined += more;
  BSTR fresh = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
  if (!fresh) return E_OUTOFMEMORY;
  Reset(fresh);
  return S_OK;
}
