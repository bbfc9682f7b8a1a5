// IEEE 488.2 definite-length blocks (%b) and raw binary data (%y), into the
// caller's buffer, a new SAFEARRAY, or nowhere.
//
// Sizes that come from the reply (the block length) never size an
// allocation up front: data beyond what the caller asked for is dropped in
// fixed pieces, and storage grows with the bytes that really arrive, at
// most one step ahead of them (block_data.h).
#include <algorithm>
#include <cstring>
#include <limits>

#include "format/array_builder.h"
#include "format/block_data.h"
#include "format/block_header.h"
#include "format/formatted_io.h"
#include "format/read_handlers.h"
#include "platform/ascii.h"
#include "platform/safearray.h"

using namespace formatted_read;

namespace {

constexpr int64_t kRestPieceElements = 500;  // elements per read of a reply's rest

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

// Drops the bytes of a stated length that the caller did not ask for; a
// message that ends before them is a malformed block. `afterData`: `status`
// is that of a data read, which tells reliably whether the message goes on.
HRESULT DropRestOfBlock(IIoBuffer* buffer, int64_t bytes, bool afterData, HRESULT status) {
  if (afterData && status != IO_S_MORE_DATA) return E_UNEXPECTED;
  int64_t dropped = 0;
  status = block_data::Drop(*buffer, bytes, true, &dropped, status);
  if (FAILED(status)) return status;
  return dropped < bytes ? E_UNEXPECTED : status;
}

HRESULT OutOfMemory() { return E_OUTOFMEMORY; }

// Stated length `length` (negative: unstated), width in elements (-1: none).
struct BinaryRead {
  int32_t width = -1;
  int32_t* countArg = nullptr;
  int64_t length = -1;
  bool swap = false;
  HRESULT status = IO_S_MORE_DATA;  // of the last read before the data

  block_data::ReceiveRule RuleFor(size_t size) const { return {size, swap, length >= 0}; }
};

// Up to `kept` bytes of the data into `storage`; with a stated length all
// of them, and the rest of the block dropped.
template <class Storage>
HRESULT ReceiveKept(IIoBuffer* buffer, Storage& storage, int64_t kept, const BinaryRead& r, size_t size,
                    int64_t* got) {
  const HRESULT status =
      block_data::ReceiveGrowing(*buffer, storage, kept, r.RuleFor(size), got, r.status, OutOfMemory);
  if (FAILED(status) || r.length < 0) return status;
  if (*got < kept) return E_UNEXPECTED;
  return r.length > kept ? DropRestOfBlock(buffer, r.length - kept, kept > 0, status) : status;
}

// The rest of the reply into a growing array, in pieces of a fixed number
// of elements.
template <class T>
HRESULT ReadRestOfReply(IIoBuffer* buffer, ArrayBuilder<T>& builder, const BinaryRead& r, int64_t* got) {
  constexpr int64_t piece = kRestPieceElements * int64_t{sizeof(T)};
  HRESULT status = r.status;
  *got = 0;
  for (;;) {
    if (FAILED(builder.Reserve(*got + piece))) return OutOfMemory();
    int64_t n = 0;
    status = block_data::Receive(*buffer, builder.Bytes() + *got, piece, r.RuleFor(sizeof(T)), &n, status);
    if (FAILED(status)) return status;
    *got += n;
    if (status != IO_S_MORE_DATA || n < piece) return status;
  }
}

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
    status = ReceiveKept(buffer, builder, kept, r, size, &got);
  } else {
    status = ReadRestOfReply(buffer, builder, r, &got);
  }
  if (FAILED(status)) return status;
  int64_t elements = got / size;
  if (r.width > 0) elements = std::min<int64_t>(elements, r.width);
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

// The caller's buffer receives the bytes only once the read is whole: a
// block that ends early or a failing read leaves it as it was. The bytes
// are staged in storage that grows with the data that arrive.
template <class T>
HRESULT ReadIntoBuffer(IIoBuffer* buffer, ArgCursor& args, const BinaryRead& r) {
  constexpr int64_t size = sizeof(T);
  if (r.width < 0) return E_UNEXPECTED;
  T* target = nullptr;
  HRESULT hr = TakeTarget(args, &target);
  if (FAILED(hr)) return hr;
  const int64_t asked = int64_t{r.width} * size;
  const int64_t kept = r.length >= 0 ? std::min(asked, r.length) : asked;
  ArrayBuilder<uint8_t> staged;
  int64_t got = 0;
  const HRESULT status = ReceiveKept(buffer, staged, kept, r, size, &got);
  if (FAILED(status)) return status;
  const int64_t elements = std::min<int64_t>(got / size, r.width);
  if (got > 0) std::memcpy(target, staged.Bytes(), static_cast<size_t>(got));
  if (r.countArg != nullptr) *r.countArg = static_cast<int32_t>(elements);
  return status;
}

// Suppressed: the data are read and dropped; the count is the number of
// whole elements dropped.
HRESULT DropData(IIoBuffer* buffer, const BinaryRead& r, int64_t size) {
  int64_t dropped = 0;
  HRESULT status;
  if (r.length >= 0) {
    status = block_data::Drop(*buffer, r.length, true, &dropped, r.status);
    if (FAILED(status)) return status;
    if (dropped < r.length) return E_UNEXPECTED;
  } else if (r.width >= 0) {
    status = block_data::Drop(*buffer, int64_t{r.width} * size, false, &dropped, r.status);
    if (FAILED(status)) return status;
  } else {
    status = buffer->FlushRead();
    if (FAILED(status)) return status;
  }
  if (r.countArg != nullptr) *r.countArg = static_cast<int32_t>(dropped / size);
  return status;
}

// %b (`block`: with its header) or %y into the place the specifier names.
template <class T>
HRESULT ReadBinaryOf(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args, bool block,
                     BlockLengthRule rule = BlockLengthRule::kAtoi) {
  ReadSpec spec;
  const HRESULT hr = ParseItemSpec(item, args, &spec);
  if (FAILED(hr)) return hr;
  BinaryRead r;
  r.countArg = spec.hashArg;
  r.width = BinaryWidth(spec.text);
  if (block) {
    r.status = ReadBlockHeader(buffer, BlockHeaderRule{rule}, &r.length);
    if (FAILED(r.status)) return r.status;
  }
  if (spec.suppress) return DropData(buffer, r, sizeof(T));
  r.swap = block ? buffer->GetByteSwapEnabled() : spec.text.find("!ol") == std::string::npos;
  if (HasAfterPercent(spec.text, "$S")) return ReadIntoNewArray<T>(buffer, args, r);
  return ReadIntoBuffer<T>(buffer, args, r);
}

}  // namespace

HRESULT formatted_read::ReadBlockItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args,
                                      BlockLengthRule rule) {
  switch (SizeLetterOf(std::string_view(item.text, static_cast<size_t>(item.length)))) {
    case 'h': return ReadBinaryOf<int16_t>(buffer, item, args, true, rule);
    case 'l': return ReadBinaryOf<int32_t>(buffer, item, args, true, rule);
    case 'I': return ReadBinaryOf<int64_t>(buffer, item, args, true, rule);
    case 'z': return ReadBinaryOf<float>(buffer, item, args, true, rule);
    case 'Z': return ReadBinaryOf<double>(buffer, item, args, true, rule);
    default: return ReadBinaryOf<uint8_t>(buffer, item, args, true, rule);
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
  if (first != nullptr && count > 0) block_data::SwapElements(first, static_cast<size_t>(count), 4);
  return S_OK;
}

HRESULT CFormattedIo::SwapBytes64(void* first, int32_t count) {
  if (first != nullptr && count > 0) block_data::SwapElements(first, static_cast<size_t>(count), 8);
  return S_OK;
}
