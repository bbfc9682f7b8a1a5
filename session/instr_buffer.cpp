/*
 * Sizes the two sides of formatted I/O and checks the counts and arrays that callers pass in.
 * Reading has only a limit per transfer, while writing has real storage: the gathered bytes plus
 * room for the write terminator. SetBufferSize validates, flushes the side concerned and only then
 * changes its capacity, because SetWriteCapacity throws the old storage away. MakeWriteRoom later
 * grows that storage towards the capacity, and answers a failed allocation with false instead of a
 * report.
 */
#include "session/instr_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "format/read_bounds.h"
#include "session/error_reporting.h"
#include "session/instr_line.h"

namespace {

// Write storage starts this large (or at the capacity, when that is
// smaller) and doubles as the data fills it.
constexpr int32_t kFirstStorage = 64 << 10;

}  // namespace

CInstrBuffer::CInstrBuffer(IErrorReporter* reporter, std::string readTerminator, std::string writeTerminator,
                           IInstrLine* line)
    : reporter_(reporter),
      line_(line),
      readTerminator_(std::move(readTerminator)),
      writeTerminator_(std::move(writeTerminator)) {}

// `fill` must not exceed the write capacity, which caps the growth. With a 1-byte terminator,
// 65537 bytes of storage and a capacity of 100000, a fill of 65537 needs 65538; doubling gives
// 131072, the cap makes it 100000, and the storage becomes 100001.
bool CInstrBuffer::MakeWriteRoom(int32_t fill) {
  const auto term = static_cast<int64_t>(writeTerminator_.size());
  if (static_cast<int64_t>(writeStorage_.size()) >= fill + term) return true;
  try {
    const int64_t grown = std::max<int64_t>(fill, static_cast<int64_t>(writeStorage_.size() - term) * 2);
    writeStorage_.resize(static_cast<size_t>(std::min<int64_t>(grown, writeCapacity_) + term));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

HRESULT CInstrBuffer::CheckCount(int32_t count) {
  if (count >= 0) return S_OK;
  return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
}

HRESULT CInstrBuffer::AccessByteArray(SAFEARRAY* array, int32_t count, const char* failure, void** data) {
  if (array == nullptr) return reporter_->ReportCurrentNullPointer("psaBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  VARTYPE vt = VT_EMPTY;
  // The count is known not to be negative here, so the cast to unsigned keeps its value.
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UI1 ||
      static_cast<ULONGLONG>(count) > SafeArrayElementCount(array))
    return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  return FAILED(SafeArrayAccessData(array, data)) ? reporter_->ReportOutOfMemory(failure) : S_OK;
}

bool CInstrBuffer::EndsWith(std::string_view bytes, const std::string& tail) const {
  // Any text ends with an empty string, so without the first test an unset terminator would always
  // count as found.
  return !tail.empty() && bytes.ends_with(tail);
}

HRESULT CInstrBuffer::SetReadCapacity(int32_t size) {
  // The stream's storage grows with what arrives: the capacity only bounds
  // a transfer.
  readCapacity_ = size;
  return S_OK;
}

HRESULT CInstrBuffer::SetWriteCapacity(int32_t size) {
  writeStorage_.clear();
  writeStorage_.shrink_to_fit();
  // Zeroed before the allocation, so that a failure leaves a capacity that matches the empty
  // storage.
  writeCapacity_ = writeFill_ = 0;
  try {
    writeStorage_.assign(static_cast<size_t>(std::min(size, kFirstStorage)) + writeTerminator_.size(), 0);
  } catch (const std::bad_alloc&) {
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O write buffer with a capacity of " +
                                        std::to_string(size) + " bytes.");
  }
  writeCapacity_ = size;
  return S_OK;
}

void CInstrBuffer::SetReadTerminator(const std::string& terminator) { readTerminator_ = terminator; }

HRESULT CInstrBuffer::SetWriteTerminator(const std::string& terminator) {
  try {
    // Exchanges only the room for the terminator: 65537 bytes with a 1-byte terminator become
    // 65538 for a 2-byte one. The gathered bytes lie in front and stay.
    writeStorage_.resize(writeStorage_.size() - writeTerminator_.size() + terminator.size());
  } catch (const std::bad_alloc&) {
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O write buffer with a capacity of " +
                                        std::to_string(writeCapacity_) + " bytes.");
  }
  writeTerminator_ = terminator;
  return S_OK;
}

HRESULT CInstrBuffer::SetBufferSize(int32_t which, int32_t size) {
  if (which != IO_BUFFER_READ && which != IO_BUFFER_WRITE && which != IO_BUFFER_BOTH) return S_OK;
  if (size < 1) return reporter_->ReportInvalidValueInteger("SetBufferSize", "size", size, "%d", "");
  if (size > read_bounds::kMaxBufferBytes)
    return reporter_->ReportInvalidValueInteger(
        "SetBufferSize", "size", size, "%d",
        "The largest buffer is " + std::to_string(read_bounds::kMaxBufferBytes) + " bytes.");
  if (which != IO_BUFFER_WRITE) {
    HRESULT hr = FlushRead();
    if (SUCCEEDED(hr)) hr = SetReadCapacity(size);
    if (FAILED(hr) || which == IO_BUFFER_READ) return hr;
  }
  // Sends what is gathered before its storage is replaced. With IO_BUFFER_BOTH the read capacity
  // has already changed when this fails.
  const HRESULT hr = FlushWrite(true);
  return FAILED(hr) ? hr : SetWriteCapacity(size);
}

HRESULT CInstrBuffer::GetReadBufferSize(int32_t* size) {
  if (size == nullptr) return E_POINTER;
  *size = readCapacity_;
  return S_OK;
}

HRESULT CInstrBuffer::GetWriteBufferSize(int32_t* size) {
  if (size == nullptr) return E_POINTER;
  *size = writeCapacity_;
  return S_OK;
}
