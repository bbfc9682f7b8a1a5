// The write side of the instrument buffer.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bstr.h"
#include "session/error_reporting.h"
#include "session/instr_buffer.h"
#include "session/instr_line.h"

HRESULT CInstrBuffer::StartCommand() {
  // What is left of an earlier reply, in the stream or still on its way, is
  // not the reply to this command.
  const HRESULT hr = line_->StartCommand();
  Forget();
  return hr;
}

HRESULT CInstrBuffer::Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool flush) {
  if (bytes == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  if (writeCapacity_ < 1 || writeStorage_.empty())
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O write buffer with a capacity of " +
                                        std::to_string(writeCapacity_) + " bytes.");
  if (!messageOpen_ && count > 0) {
    if (const HRESULT hr = StartCommand(); FAILED(hr)) return hr;
    messageOpen_ = true;
  }
  HRESULT status = S_OK;
  int32_t copied = 0;
  if (int64_t{writeFill_} + count > writeCapacity_) {
    // The full storages the loop below would flush one by one go out in
    // one transfer, the caller's part of them straight from its memory;
    // what would stay gathered is gathered.
    const int64_t total = int64_t{writeFill_} + count;
    const auto fromCaller = static_cast<int32_t>((total - 1) / writeCapacity_ * writeCapacity_ - writeFill_);
    if (SendOut(writeFill_, reinterpret_cast<const char*>(bytes), fromCaller, &status) && SUCCEEDED(status))
      copied = fromCaller;
  }
  while (SUCCEEDED(status) && copied < count) {
    const int32_t n = std::min(count - copied, writeCapacity_ - writeFill_);
    if (!MakeWriteRoom(writeFill_ + n)) {
      status = reporter_->ReportOutOfMemory("Failed copying data from user buffer to formatted I/O write buffer.");
      break;
    }
    std::memcpy(writeStorage_.data() + writeFill_, bytes + copied, static_cast<size_t>(n));
    writeFill_ += n;
    copied += n;
    // A storage that the last byte fills stays gathered for the END flush.
    if (writeFill_ == writeCapacity_ && copied < count && FAILED(status = FlushWrite(false))) break;
  }
  // After a failed transfer the message is incomplete: it does not go out with END.
  if (flush && SUCCEEDED(status)) status = FlushWrite(true);
  if (SUCCEEDED(status) && taken != nullptr) *taken = copied;
  return status;
}

HRESULT CInstrBuffer::Write(char ch, bool flush) {
  return Write(reinterpret_cast<const uint8_t*>(&ch), 1, nullptr, flush);
}

HRESULT CInstrBuffer::Write(const char* text, int32_t* taken, bool flush) {
  if (text == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(INT32_MAX))
    return reporter_->ReportCurrentInvalidValueInteger("lCount", -1, "%d", "");
  return Write(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length), taken, flush);
}

HRESULT CInstrBuffer::Write(BSTR text, int32_t* taken, bool flush) {
  // The whole narrow text: a character may take several bytes.
  const std::string narrow = BstrToUtf8(text);
  return Write(reinterpret_cast<const uint8_t*>(narrow.data()), static_cast<int32_t>(narrow.size()), taken,
               flush);
}

HRESULT CInstrBuffer::Write(SAFEARRAY* data, int32_t byteCount, int32_t* taken, bool flush) {
  void* bytes = nullptr;
  if (const HRESULT hr = AccessByteArray(data, byteCount,
                                         "Failed copying data from user buffer to formatted I/O write buffer.", &bytes);
      FAILED(hr))
    return hr;
  const HRESULT hr = Write(static_cast<const uint8_t*>(bytes), byteCount, taken, flush);
  SafeArrayUnaccessData(data);
  return hr;
}

bool CInstrBuffer::SendOut(int32_t gathered, const char* more, int32_t moreCount, HRESULT* status) {
  const int32_t length = gathered + moreCount;
  int32_t sent = 0;
  *status = line_->WriteStream(writeStorage_.data(), gathered, more, moreCount, &sent);
  if (FAILED(*status)) return false;
  if (sent < length) *status = ReportShortFlush(sent, length);
  writeFill_ = 0;
  return true;
}

HRESULT CInstrBuffer::ReportShortFlush(int32_t sent, int32_t length) {
  return reporter_->ReportIoError("Flush of formatted I/O write buffer only successfully sent " + std::to_string(sent) +
                                  " of " + std::to_string(length) + " bytes to the device.");
}

HRESULT CInstrBuffer::FlushWrite(bool sendEnd) {
  if (writeFill_ == 0) {
    if (sendEnd) messageOpen_ = false;
    return S_OK;
  }
  int32_t length = writeFill_;
  if (sendEnd && !EndsWith(std::string_view(writeStorage_.data(), static_cast<size_t>(writeFill_)), writeTerminator_)) {
    std::memcpy(writeStorage_.data() + writeFill_, writeTerminator_.data(), writeTerminator_.size());
    length += static_cast<int32_t>(writeTerminator_.size());
  }
  // A byte stream has no END to switch.
  HRESULT status = S_OK;
  if (SendOut(length, nullptr, 0, &status) && sendEnd) {
    messageOpen_ = false;
    awaitingReply_ = SUCCEEDED(status);
  }
  return status;
}
