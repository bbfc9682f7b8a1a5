// IEEE 488.2 definite-length blocks (%b) and raw binary data (%y), into the
// caller's buffer, a new SAFEARRAY, or nowhere.
//
// Sizes that come from the reply (the block length) never size an
// allocation up front: data beyond what the caller asked for is dropped in
// fixed pieces, and a new array grows with the bytes that really arrived.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "format/array_builder.h"
#include "format/formatted_io.h"
#include "format/read_handlers.h"
#include "platform/ascii.h"
#include "platform/safearray.h"

using namespace formatted_read;

namespace {

constexpr int64_t kDropPiece = 4096;           // bytes dropped per read
constexpr int64_t kFirstArrayBytes = 1 << 20;  // first room of a new array of known size
constexpr int64_t kRestPieceElements = 500;    // elements per read of a reply's rest

template <class U>
void SwapEach(uint8_t* data, int64_t count) {
  for (int64_t i = 0; i < count; ++i, data += sizeof(U)) {
    U v;
    std::memcpy(&v, data, sizeof v);
    if constexpr (sizeof(U) == 2)
      v = __builtin_bswap16(v);
    else if constexpr (sizeof(U) == 4)
      v = __builtin_bswap32(v);
    else
      v = __builtin_bswap64(v);
    std::memcpy(data, &v, sizeof v);
  }
}

// Reverses the bytes of each element of `size` bytes (2, 4 or 8).
void SwapElements(uint8_t* data, int64_t count, size_t size) {
  switch (size) {
    case 2: SwapEach<uint16_t>(data, count); break;
    case 4: SwapEach<uint32_t>(data, count); break;
    case 8: SwapEach<uint64_t>(data, count); break;
    default: break;
  }
}

// The width of a block or raw-binary specifier: the number at its first
// digit, saturated to 32 bits; -1 without a digit. 0 stays 0.
int32_t BinaryWidth(std::string_view spec) {
  const size_t first = spec.find_first_of("0123456789");
  if (first == std::string_view::npos) return -1;
  int64_t value = 0;
  for (size_t i = first; i < spec.size() && ascii::IsDigit(spec[i]); ++i)
    value = std::min<int64_t>(value * 10 + (spec[i] - '0'), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value);
}

// Reads up to `bytes` raw bytes into `dest` while the reply goes on.
// `status` is the status to report when no read is needed.
HRESULT ReadRaw(IIoBuffer* buffer, uint8_t* dest, int64_t bytes, int64_t* got, HRESULT status) {
  *got = 0;
  while (*got < bytes) {
    const auto piece =
        static_cast<int32_t>(std::min<int64_t>(bytes - *got, std::numeric_limits<int32_t>::max()));
    int32_t delivered = 0;
    status = buffer->ReadBinary(dest + *got, piece, &delivered, false);
    if (FAILED(status)) return status;
    delivered = std::clamp(delivered, 0, piece);
    *got += delivered;
    if (status != IO_S_MORE_DATA || delivered == 0) break;
  }
  return status;
}

// Reads and drops up to `bytes` bytes in fixed pieces.
HRESULT DropRaw(IIoBuffer* buffer, int64_t bytes, int64_t* dropped, HRESULT status) {
  uint8_t piece[kDropPiece];
  *dropped = 0;
  while (*dropped < bytes) {
    int64_t got = 0;
    status = ReadRaw(buffer, piece, std::min(bytes - *dropped, kDropPiece), &got, status);
    if (FAILED(status)) return status;
    *dropped += got;
    if (status != IO_S_MORE_DATA || got == 0) break;
  }
  return status;
}

// Drops the bytes of a stated length that the caller did not ask for; a
// message that ends before them is a malformed block. `afterData`: `status`
// is that of a data read, which tells reliably whether the message goes on.
HRESULT DropRestOfBlock(IIoBuffer* buffer, int64_t bytes, bool afterData, HRESULT status) {
  if (afterData && status != IO_S_MORE_DATA) return E_UNEXPECTED;
  int64_t dropped = 0;
  status = DropRaw(buffer, bytes, &dropped, status);
  if (FAILED(status)) return status;
  return dropped < bytes ? E_UNEXPECTED : status;
}

// Reads up to `limit` bytes (negative: the rest of the reply, in pieces of
// `piece` bytes) into a growing array.
template <class T>
HRESULT ReadGrowing(IIoBuffer* buffer, ArrayBuilder<T>& builder, int64_t limit, int64_t piece, int64_t* got,
                    HRESULT status) {
  *got = 0;
  HRESULT hr = builder.Reserve(0);
  if (FAILED(hr)) return hr;
  while (limit < 0 || *got < limit) {
    const int64_t want = limit < 0 ? piece : std::min(limit - *got, std::max(*got, kFirstArrayBytes));
    hr = builder.Reserve(*got + want);
    if (FAILED(hr)) return hr;
    int64_t n = 0;
    status = ReadRaw(buffer, builder.Bytes() + *got, want, &n, status);
    if (FAILED(status)) return status;
    *got += n;
    if (status != IO_S_MORE_DATA || n < want) break;
  }
  return status;
}

// Stated length `length` (negative: unstated), width in elements (-1: none).
struct BinaryRead {
  int32_t width = -1;
  int32_t* countArg = nullptr;
  int64_t length = -1;
  bool swap = false;
  HRESULT status = IO_S_MORE_DATA;  // of the last read before the data
};

template <class T>
HRESULT ReadIntoNewArray(IIoBuffer* buffer, ArgCursor& args, const BinaryRead& r) {
  constexpr int64_t size = sizeof(T);
  SAFEARRAY** target = nullptr;
  HRESULT hr = TakeTarget(args, &target);
  if (FAILED(hr)) return hr;
  ArrayBuilder<T> builder;
  int64_t got = 0;
  HRESULT status;
  if (r.length >= 0 || r.width >= 0) {
    const int64_t asked = int64_t{r.width} * size;
    const int64_t total = r.length >= 0 ? r.length : asked;
    const int64_t kept = r.width > 0 ? std::min(total, asked) : total;
    status = ReadGrowing(buffer, builder, kept, 0, &got, r.status);
    if (FAILED(status)) return status;
    if (r.length >= 0) {
      if (got < kept) return E_UNEXPECTED;
      if (total > kept) status = DropRestOfBlock(buffer, total - kept, kept > 0, status);
      if (FAILED(status)) return status;
    }
  } else {
    status = ReadGrowing(buffer, builder, -1, kRestPieceElements * size, &got, r.status);
    if (FAILED(status)) return status;
  }
  int64_t elements = got / size;
  if (r.width > 0) elements = std::min<int64_t>(elements, r.width);
  if (r.swap) SwapElements(builder.Bytes(), elements, size);
  SAFEARRAY* fresh = nullptr;
  hr = builder.Finish(elements, &fresh);
  if (FAILED(hr)) return hr;
  hr = SafeArrayDestroy(*target);
  if (FAILED(hr)) {
    SafeArrayDestroy(fresh);
    return hr;
  }
  *target = fresh;
  if (r.countArg != nullptr) *r.countArg = static_cast<int32_t>(elements);
  return status;
}

// Reads up to `bytes` bytes into `staged`, which grows with the data that
// arrive (a block's stated length sizes nothing up front).
HRESULT ReadStaged(IIoBuffer* buffer, std::vector<uint8_t>& staged, int64_t bytes, HRESULT status) {
  staged.clear();
  while (static_cast<int64_t>(staged.size()) < bytes) {
    const auto have = static_cast<int64_t>(staged.size());
    const int64_t want = std::min(bytes - have, std::max(have, kFirstArrayBytes));
    staged.resize(static_cast<size_t>(have + want));
    int64_t n = 0;
    status = ReadRaw(buffer, staged.data() + have, want, &n, status);
    staged.resize(static_cast<size_t>(have + n));
    if (FAILED(status)) return status;
    if (status != IO_S_MORE_DATA || n < want) break;
  }
  return status;
}

// The caller's buffer receives the bytes only once the read is whole: a
// block that ends early or a failing read leaves it as it was.
template <class T>
HRESULT ReadIntoBuffer(IIoBuffer* buffer, ArgCursor& args, const BinaryRead& r) {
  constexpr int64_t size = sizeof(T);
  if (r.width < 0) return E_UNEXPECTED;
  T* target = nullptr;
  HRESULT hr = TakeTarget(args, &target);
  if (FAILED(hr)) return hr;
  const int64_t asked = int64_t{r.width} * size;
  std::vector<uint8_t> staged;
  HRESULT status;
  if (r.length >= 0) {
    const int64_t kept = std::min(asked, r.length);
    status = ReadStaged(buffer, staged, kept, r.status);
    if (FAILED(status)) return status;
    if (static_cast<int64_t>(staged.size()) < kept) return E_UNEXPECTED;
    if (r.length > kept) status = DropRestOfBlock(buffer, r.length - kept, kept > 0, status);
    if (FAILED(status)) return status;
  } else {
    status = ReadStaged(buffer, staged, asked, r.status);
    if (FAILED(status)) return status;
  }
  const int64_t elements = std::min<int64_t>(static_cast<int64_t>(staged.size()) / size, r.width);
  if (r.swap) SwapElements(staged.data(), elements, size);
  if (!staged.empty()) std::memcpy(target, staged.data(), staged.size());
  if (r.countArg != nullptr) *r.countArg = static_cast<int32_t>(elements);
  return status;
}

// Suppressed: the data are read and dropped; the count is the number of
// whole elements dropped.
HRESULT DropData(IIoBuffer* buffer, const BinaryRead& r, int64_t size) {
  int64_t dropped = 0;
  HRESULT status;
  if (r.length >= 0) {
    status = DropRaw(buffer, r.length, &dropped, r.status);
    if (FAILED(status)) return status;
    if (dropped < r.length) return E_UNEXPECTED;
  } else if (r.width >= 0) {
    status = DropRaw(buffer, int64_t{r.width} * size, &dropped, r.status);
    if (FAILED(status)) return status;
  } else {
    status = buffer->FlushRead();
    if (FAILED(status)) return status;
  }
  if (r.countArg != nullptr) *r.countArg = static_cast<int32_t>(dropped / size);
  return status;
}

// "#", one digit n, n length digits; the length as atoi reads them. "#0"
// and a negative length leave it unstated (-1); "#10" states no bytes.
HRESULT ReadBlockHeader(IIoBuffer* buffer, int64_t* length) {
  char c;
  HRESULT st = buffer->Read(&c);
  if (FAILED(st)) return st;
  if (c != '#' || st != IO_S_MORE_DATA) return E_UNEXPECTED;
  st = buffer->Read(&c);
  if (FAILED(st)) return st;
  if (!ascii::IsDigit(c)) return E_UNEXPECTED;
  const int32_t n = c - '0';
  *length = -1;
  if (n == 0) return st;
  if (st != IO_S_MORE_DATA) return E_UNEXPECTED;
  char digits[16] = {};
  int32_t got = 0;
  st = buffer->Read(digits, n, &got, false);
  if (FAILED(st)) return st;
  if (got < n) return E_UNEXPECTED;
  const std::string_view text(digits, static_cast<size_t>(n));
  size_t i = 0;
  while (i < text.size() && ascii::IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && ascii::IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  *length = negative ? -1 : value;
  return st;
}

// %b (`block`: with its header) or %y into the place the specifier names.
template <class T>
HRESULT ReadBinaryOf(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args, bool block) {
  ReadSpec spec;
  const HRESULT hr = ParseItemSpec(item, args, &spec);
  if (FAILED(hr)) return hr;
  BinaryRead r;
  r.countArg = spec.hashArg;
  r.width = BinaryWidth(spec.text);
  if (block) {
    r.status = ReadBlockHeader(buffer, &r.length);
    if (FAILED(r.status)) return r.status;
  }
  if (spec.suppress) return DropData(buffer, r, sizeof(T));
  r.swap = block ? buffer->GetByteSwapEnabled() : spec.text.find("!ol") == std::string::npos;
  if (HasAfterPercent(spec.text, "$S")) return ReadIntoNewArray<T>(buffer, args, r);
  return ReadIntoBuffer<T>(buffer, args, r);
}

}  // namespace

HRESULT formatted_read::ReadBlockItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  switch (SizeLetterOf(std::string_view(item.text, static_cast<size_t>(item.length)))) {
    case 'h': return ReadBinaryOf<int16_t>(buffer, item, args, true);
    case 'l': return ReadBinaryOf<int32_t>(buffer, item, args, true);
    case 'I': return ReadBinaryOf<int64_t>(buffer, item, args, true);
    case 'z': return ReadBinaryOf<float>(buffer, item, args, true);
    case 'Z': return ReadBinaryOf<double>(buffer, item, args, true);
    default: return ReadBinaryOf<uint8_t>(buffer, item, args, true);
  }
}

HRESULT formatted_read::ReadRawBinaryItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  const std::string spec(item.text, static_cast<size_t>(item.length));
  const char size = SizeLetterOf(spec);
  const bool byteOrderL = size == 'l' && spec.size() >= 3 && spec[spec.size() - 3] == 'o';
  switch (byteOrderL ? '\0' : size) {
    case 'h': return ReadBinaryOf<int16_t>(buffer, item, args, false);
    case 'l': return ReadBinaryOf<int32_t>(buffer, item, args, false);
    case 'I': return ReadBinaryOf<int64_t>(buffer, item, args, false);
    default: return ReadBinaryOf<uint8_t>(buffer, item, args, false);
  }
}

HRESULT CFormattedIo::SwapBytes32(void* first, int32_t count) {
  if (first != nullptr && count > 0) SwapElements(static_cast<uint8_t*>(first), count, 4);
  return S_OK;
}

HRESULT CFormattedIo::SwapBytes64(void* first, int32_t count) {
  if (first != nullptr && count > 0) SwapElements(static_cast<uint8_t*>(first), count, 8);
  return S_OK;
}
