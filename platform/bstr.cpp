#include "platform/bstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/growing_bytes.h"
#include "platform/text_codec.h"

namespace {

// The block: the 4 KiB units of its pages when it is on pages of its own
// (0 on the heap), the byte length, the data, then a NUL code unit (and
// one byte more when the length is odd).
constexpr std::size_t kPagesAt = 0;
constexpr std::size_t kLengthAt = 4;
constexpr std::size_t kPageUnit = 4096;
constexpr uint32_t kMaxBytes = std::numeric_limits<uint32_t>::max() - 16;
static_assert(kBstrHeaderBytes == kLengthAt + sizeof(uint32_t));

char* Block(BSTR b) { return reinterpret_cast<char*>(b) - kBstrHeaderBytes; }

// Writes the header and the terminator of a block of `bytes` data bytes.
BSTR Frame(char* block, std::size_t bytes, std::size_t mapped) {
  const auto pages = static_cast<uint32_t>(mapped / kPageUnit);
  const auto len = static_cast<uint32_t>(bytes);
  std::memcpy(block + kPagesAt, &pages, sizeof pages);
  std::memcpy(block + kLengthAt, &len, sizeof len);
  std::memset(block + kBstrHeaderBytes + bytes, 0, 3);
  return reinterpret_cast<BSTR>(block + kBstrHeaderBytes);
}

// Allocates a BSTR of `bytes` data bytes, copying from data when given,
// else zero-filled unless `zero` is false (the caller writes them all).
BSTR AllocBytes(const void* data, std::size_t bytes, bool zero = true) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<char*>(std::malloc(kBstrHeaderBytes + bytes + 3));
  if (!block) return nullptr;
  char* body = block + kBstrHeaderBytes;
  if (data)
    std::memcpy(body, data, bytes);
  else if (zero)
    std::memset(body, 0, bytes);
  return Frame(block, bytes, 0);
}

// `text`, a string of AllocBytes, cut to its first `units` code units,
// its room past them given back where the allocator can.
BSTR Shrunk(BSTR text, std::size_t units) {
  const std::size_t bytes = units * sizeof(OLECHAR);
  if (bytes == SysStringByteLen(text)) return text;
  char* block = Block(text);
  if (void* smaller = std::realloc(block, kBstrHeaderBytes + bytes + 3)) block = static_cast<char*>(smaller);
  return Frame(block, bytes, 0);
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
  std::memcpy(&len, Block(bstr) + kLengthAt, sizeof len);
  return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

void SysFreeString(BSTR bstr) {
  if (!bstr) return;
  uint32_t pages;
  std::memcpy(&pages, Block(bstr) + kPagesAt, sizeof pages);
  GrowingBytes::FreeStorage(Block(bstr), std::size_t{pages} * kPageUnit);
}

BSTR SysAllocStringOn(GrowingBytes&& block, std::size_t units) {
  const std::size_t bytes = units * sizeof(OLECHAR);
  const std::size_t size = kBstrHeaderBytes + bytes + 3;
  if (bytes > kMaxBytes) return nullptr;
  // On the heap the room may be twice the string: an exact copy is cheap
  // there. Pages become the string's, those behind it given back.
  if (!block.OnPages()) {
    if (block.Size() < kBstrHeaderBytes + bytes) return nullptr;
    return AllocBytes(block.Data() + kBstrHeaderBytes, bytes);
  }
  if (!block.Resize(size)) return nullptr;
  block.Trim(size);
  std::size_t mapped = 0;
  char* base = block.TakeStorage(&mapped);
  return Frame(base, bytes, mapped);
}

BSTR SysAllocStringUtf8(std::string_view utf8) {
  // Decoded straight into the string in one pass, its pages touched once
  // (no zero fill). The room is the most units the bytes give, one a byte;
  // what the units leave of it goes back at the end.
  constexpr std::size_t kMaxUnits = kMaxBytes / sizeof(OLECHAR);
  const std::size_t room = utf8.size() <= kMaxUnits ? utf8.size() : Utf16LengthOfUtf8(utf8);
  if (room > kMaxUnits) return nullptr;
  BSTR text = AllocBytes(nullptr, room * sizeof(OLECHAR), false);
  if (!text) return nullptr;
  std::size_t i = 0;
  return Shrunk(text, static_cast<std::size_t>(DecodeUtf8Part(utf8, i, utf8.size(), text) - text));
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
