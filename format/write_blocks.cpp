// IEEE 488.2 definite and indefinite blocks and raw binary data.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "format/array_source.h"
#include "format/block_header.h"
#include "format/formatted_io.h"
#include "format/write_sink.h"
#include "platform/errorinfo.h"

namespace {

// Reversed elements go to the buffer in pieces of up to this many bytes
// (a smaller piece on the stack when that much memory is not there).
constexpr size_t kMaxChunkBytes = size_t{1} << 20;
// This size and kMaxChunkBytes are multiples of 8, so a full chunk holds whole elements of width
// 1, 2, 4 or 8 and no element is split between two pieces.
constexpr size_t kStackChunkBytes = 8192;
// One piece stays below INT32_MAX, the largest count an int32_t can carry.
constexpr size_t kMaxPlainWrite = size_t{1} << 30;

// `U` has to be unsigned so that the right shift brings in zeros. For two bytes, 0x1234 becomes
// 0x123400 | 0x12 after promotion to int, and the cast keeps 0x3412.
template <class U>
U Reversed(U value) {
  if constexpr (sizeof(U) == 1) {
    return value;
  } else if constexpr (sizeof(U) == 2) {
    return static_cast<U>((value << 8) | (value >> 8));
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(value);
  } else {
    return __builtin_bswap64(value);
  }
}

// `bytes` must be a multiple of W. The copies through memcpy allow unaligned pointers, and
// floating-point elements are handled as integers of the same width, so their bit patterns are
// only reordered.
template <size_t W>
void ReverseEach(const uint8_t* from, uint8_t* to, size_t bytes) {
  using U = std::conditional_t<
      W == 1, uint8_t, std::conditional_t<W == 2, uint16_t, std::conditional_t<W == 4, uint32_t, uint64_t>>>;
  // Any width other than 1, 2 or 4 selects uint64_t above; this rejects such a width unless it is
  // 8.
  static_assert(sizeof(U) == W);
  for (size_t i = 0; i < bytes; i += W) {
    U value;
    std::memcpy(&value, from + i, W);
    value = Reversed(value);
    std::memcpy(to + i, &value, W);
  }
}

// Writes `bytes` bytes of elements of width W, each reversed when `reverse`.
template <size_t W>
HRESULT WriteElements(IIoBuffer* buffer, const void* data, size_t bytes, bool reverse) {
  const uint8_t* from = static_cast<const uint8_t*>(data);
  // Single bytes have no order to reverse, so they go straight from the caller's memory.
  if (!reverse || W == 1) {
    for (size_t done = 0; done < bytes;) {
      size_t piece = std::min(bytes - done, kMaxPlainWrite);
      HRESULT hr = WriteWholeBytes(buffer, from + done, piece);
      if (FAILED(hr)) return hr;
      done += piece;
    }
    return S_OK;
  }
  alignas(8) uint8_t stackChunk[kStackChunkBytes];
  // The allocation is no larger than the data: 3 reversed int32_t values take 12 bytes.
  size_t chunkBytes = std::min(bytes, kMaxChunkBytes);
  // With std::nothrow a failed allocation gives null instead of an exception, and the stack chunk
  // takes over.
  std::unique_ptr<uint8_t[]> heapChunk(new (std::nothrow) uint8_t[chunkBytes]);
  uint8_t* chunk = heapChunk.get();
  if (chunk == nullptr) {
    chunk = stackChunk;
    chunkBytes = kStackChunkBytes;
  }
  for (size_t done = 0; done < bytes;) {
    size_t piece = std::min(bytes - done, chunkBytes);
    // The reversal happens in the chunk, so the caller's elements are left unchanged.
    ReverseEach<W>(from + done, chunk, piece);
    HRESULT hr = WriteWholeBytes(buffer, chunk, piece);
    if (FAILED(hr)) return hr;
    done += piece;
  }
  return S_OK;
}

// Takes the elements: the SAFEARRAY (checked) or the pointer with the
// format's count. `wholeArrayWhenZero`: a count below 1 means the whole
// array (blocks) rather than nothing (raw binary).
template <class T>
HRESULT TakeElements(std::string& specifier, ArgCursor& args, ArraySource* source, int64_t* elements,
                     bool wholeArrayWhenZero) {
  // The '*' values precede the data in the argument list, so they are taken first.
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  int32_t count = -1;
  if (FAILED(hr = ReadElementCount(specifier, &count))) return hr;
  if (specifier.find("$S", 1) != std::string::npos) {
    if (FAILED(hr = source->TakeSafeArray(args, sizeof(T), VT_EMPTY, false))) return hr;
    // A count of 0 over a 5-element array means 5 elements for a block and none for raw binary. A
    // missing count means all 5 in both cases.
    bool whole = count < 0 || (wholeArrayWhenZero && count < 1);
    *elements = whole ? source->Size() : std::min<int64_t>(count, source->Size());
    return S_OK;
  }
  // A pointer has no length of its own, so a missing count is an error. A block reports it before
  // its pointer argument is taken, raw binary after.
  if (wholeArrayWhenZero && count < 0) return E_UNEXPECTED;
  if (FAILED(hr = source->TakePointer<T>(args))) return hr;
  if (count < 0) return E_UNEXPECTED;
  *elements = count;
  return S_OK;
}

// Every return after TakeElements goes through here, so the array is unlocked on failures as well.
// An earlier error takes precedence over one from the unlock.
HRESULT Finish(ArraySource& source, HRESULT hr) {
  HRESULT unlocked = source.Unlock();
  return SUCCEEDED(hr) && FAILED(unlocked) ? unlocked : hr;
}

}  // namespace

template <class T>
HRESULT CFormattedIo::WriteBlock(IIoBuffer* buffer, std::string specifier, ArgCursor& args, bool definite) {
  ArraySource source;
  int64_t elements = 0;
  HRESULT hr = TakeElements<T>(specifier, args, &source, &elements, true);
  if (FAILED(hr)) return Finish(source, hr);
  int64_t bytes = elements * static_cast<int64_t>(sizeof(T));
  // The limit is tested before the header goes out, so a block that is too long leaves nothing in
  // the buffer. Indefinite blocks state no length and are not limited here.
  if (definite && bytes > kMaxDefiniteBlockBytes) {
    return Finish(source, FailWithDescription(E_INVALIDARG, u"formatted I/O",
                                              "The block's " + DefiniteBlockTooLongText(bytes) + "."));
  }
  // "#" n L for a definite block, "#0" for an indefinite one.
  char header[24] = {'#', '0'};
  // The length is printed from position 2 on, leaving position 1 free for the number of its
  // digits. 500 elements of 4 bytes give "2000", four digits, and so the header "#42000"; no
  // elements at all give "#10".
  char* end = header + 2;
  if (definite) {
    end = std::to_chars(header + 2, header + sizeof header, bytes).ptr;
    header[1] = static_cast<char>('0' + (end - header - 2));
  }
  hr = WriteWholeText(buffer, std::string(header, end), false);
  if (SUCCEEDED(hr) && bytes > 0) {
    // For blocks the buffer's own setting decides the byte order, unlike raw binary, where the
    // specifier does.
    hr = WriteElements<sizeof(T)>(buffer, source.Data<T>(), static_cast<size_t>(bytes),
                                  buffer->GetByteSwapEnabled());
  }
  // An indefinite block has no length to end it, so a line feed closes it, even when it is empty.
  if (SUCCEEDED(hr) && !definite) hr = WriteWholeText(buffer, "\n", false);
  return Finish(source, hr);
}

template <class T>
HRESULT CFormattedIo::WriteRawBinary(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  ArraySource source;
  int64_t elements = 0;
  // The final `false` makes a count of 0 mean no elements, so nothing is written and the result is
  // success.
  HRESULT hr = TakeElements<T>(specifier, args, &source, &elements, false);
  if (FAILED(hr)) return Finish(source, hr);
  // Most significant byte first unless "!ol" asks for the order in memory.
  bool inMemoryOrder = specifier.find("!ol", 1) != std::string::npos;
  // On a big-endian machine memory already holds the most significant byte first, so nothing is
  // reversed there.
  bool reverse = !inMemoryOrder && std::endian::native == std::endian::little;
  int64_t bytes = elements * static_cast<int64_t>(sizeof(T));
  if (bytes > 0) hr = WriteElements<sizeof(T)>(buffer, source.Data<T>(), static_cast<size_t>(bytes), reverse);
  return Finish(source, hr);
}

template HRESULT CFormattedIo::WriteBlock<uint8_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteBlock<int16_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteBlock<int32_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteBlock<float>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteBlock<double>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteBlock<int64_t>(IIoBuffer*, std::string, ArgCursor&, bool);
// Raw binary exists for integer elements only, matching the four types WriteRawItem chooses from.
template HRESULT CFormattedIo::WriteRawBinary<uint8_t>(IIoBuffer*, std::string, ArgCursor&);
template HRESULT CFormattedIo::WriteRawBinary<int16_t>(IIoBuffer*, std::string, ArgCursor&);
template HRESULT CFormattedIo::WriteRawBinary<int32_t>(IIoBuffer*, std::string, ArgCursor&);
template HRESULT CFormattedIo::WriteRawBinary<int64_t>(IIoBuffer*, std::string, ArgCursor&);
