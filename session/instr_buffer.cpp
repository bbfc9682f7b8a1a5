#include "session/instr_buffer.h"

#include <new>
#include <utility>

#include "session/error_reporting.h"

CInstrBuffer::CInstrBuffer(ILowLevelIo* transport, IErrorReporter* reporter,
                           std::string readTerminator, std::string writeTerminator)
    : transport_(transport),
      reporter_(reporter),
      readTerminator_(std::move(readTerminator)),
      writeTerminator_(std::move(writeTerminator)) {}

HRESULT CInstrBuffer::CheckCount(int32_t count) {
  if (count >= 0) return S_OK;
  return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
}

HRESULT CInstrBuffer::AccessByteArray(SAFEARRAY* array, int32_t count, const char* failure, void** data) {
  if (array == nullptr) return reporter_->ReportCurrentNullPointer("psaBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  VARTYPE vt = VT_EMPTY;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UI1 ||
      static_cast<ULONGLONG>(count) > SafeArrayElementCount(array))
    return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  return FAILED(SafeArrayAccessData(array, data)) ? reporter_->ReportOutOfMemory(failure) : S_OK;
}

bool CInstrBuffer::EndsWith(const std::vector<char>& storage, int32_t length,
                            const std::string& tail) const {
  const auto n = static_cast<int32_t>(tail.size());
  return n > 0 && length >= n && tail.compare(0, tail.size(), storage.data() + (length - n), tail.size()) == 0;
}

HRESULT CInstrBuffer::SetReadCapacity(int32_t size) {
  readStorage_.clear();
  readStorage_.shrink_to_fit();
  readCapacity_ = rawCount_ = dataCount_ = readPosition_ = 0;
  messageEnded_ = messageEndedAtTransfer_ = true;
  replyInterrupted_ = false;
  try {
    readStorage_.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O read buffer with a capacity of " +
                                        std::to_string(size) + " bytes.");
  }
  readCapacity_ = size;
  return S_OK;
}

HRESULT CInstrBuffer::SetWriteCapacity(int32_t size) {
  writeStorage_.clear();
  writeStorage_.shrink_to_fit();
  writeCapacity_ = writeFill_ = 0;
  try {
    writeStorage_.assign(static_cast<size_t>(size) + writeTerminator_.size(), 0);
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
    writeStorage_.resize(static_cast<size_t>(writeCapacity_) + terminator.size());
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
  if (which != IO_BUFFER_WRITE) {
    HRESULT hr = FlushRead();
    if (SUCCEEDED(hr)) hr = SetReadCapacity(size);
    if (FAILED(hr) || which == IO_BUFFER_READ) return hr;
  }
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
