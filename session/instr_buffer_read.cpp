// The read side of the instrument buffer.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bstr.h"
#include "session/error_reporting.h"
#include "session/instr_buffer.h"

namespace {

constexpr int32_t kDiscardChunk = 1000;

}  // namespace

HRESULT CInstrBuffer::Transfer() {
  if (readCapacity_ < 1)
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O read buffer with a capacity of " +
                                        std::to_string(readCapacity_) + " bytes.");
  int32_t received = 0;
  const HRESULT hr = transport_->LowLevelReadNoPoll(readStorage_.data(), readCapacity_, &received, kKeepTimeout);
  if (FAILED(hr)) {
    // Everything buffered was handed out before this transfer; the reply's
    // end is unknown, so the next discard waits for its rest.
    rawCount_ = dataCount_ = readPosition_ = 0;
    messageEnded_ = messageEndedAtTransfer_ = false;
    replyInterrupted_ = true;
    return hr;
  }
  replyInterrupted_ = false;
  rawCount_ = std::clamp(received, 0, readCapacity_);
  readPosition_ = 0;
  messageEnded_ = messageEndedAtTransfer_ = hr != IO_S_MORE_DATA;
  const bool terminated = messageEnded_ && EndsWith(readStorage_, rawCount_, readTerminator_);
  dataCount_ = terminated ? rawCount_ - static_cast<int32_t>(readTerminator_.size()) : rawCount_;
  return hr;
}

void CInstrBuffer::Consume(int32_t count) {
  readPosition_ += count;
  rawCount_ -= count;
  dataCount_ = std::max(0, dataCount_ - count);
}

HRESULT CInstrBuffer::Read(char* dest, int32_t count, int32_t* delivered, bool flush) {
  if (dest == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  HRESULT status = S_OK;
  int32_t copied = 0;
  // A read at the end of a message starts on the instrument's next one. The
  // read terminator of the ended message is dropped only here, so that a
  // binary read still sees it as data.
  if (count >= 1 && dataCount_ == 0) status = Transfer();
  while (SUCCEEDED(status)) {
    const int32_t k = std::min(count - copied, dataCount_);
    if (k > 0) {
      std::memcpy(dest + copied, readStorage_.data() + readPosition_, static_cast<size_t>(k));
      Consume(k);
      copied += k;
    }
    if (copied == count || messageEnded_) break;
    status = Transfer();
  }
  if (delivered != nullptr) *delivered = copied;
  if (FAILED(status)) return status;
  if (flush) return FlushRead();
  return dataCount_ > 0 || !messageEnded_ ? IO_S_MORE_DATA : S_OK;
}

HRESULT CInstrBuffer::Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  return Read(reinterpret_cast<char*>(dest), count, delivered, flush);
}

HRESULT CInstrBuffer::Read(char* ch) { return Read(ch, 1, nullptr, false); }

HRESULT CInstrBuffer::Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) {
  if (text == nullptr) return reporter_->ReportCurrentNullPointer("pbstrBuf", "");
  *text = nullptr;
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return reporter_->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
  }
  int32_t got = 0;
  const HRESULT hr = Read(bytes.data(), count, &got, flush);
  if (delivered != nullptr) *delivered = got;
  if (FAILED(hr)) return hr;
  // The bytes as they came, without character conversion.
  *text = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(got));
  if (*text == nullptr) return reporter_->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
  return hr;
}

HRESULT CInstrBuffer::Read(SAFEARRAY* data, int32_t count, int32_t* delivered, bool flush) {
  void* bytes = nullptr;
  if (const HRESULT hr = AccessByteArray(data, count, "Could not allocate SAFEARRAY memory for Read.", &bytes);
      FAILED(hr))
    return hr;
  const HRESULT hr = Read(static_cast<char*>(bytes), count, delivered, flush);
  SafeArrayUnaccessData(data);
  return hr;
}

HRESULT CInstrBuffer::PushBack() {
  if (readPosition_ == 0)
    return reporter_->ReportOutOfMemory(
        "Can't push character back into read buffer.  Buffer has not been read from.");
  if (dataCount_ == 0) messageEnded_ = messageEndedAtTransfer_;
  --readPosition_;
  ++rawCount_;
  ++dataCount_;
  return S_OK;
}

HRESULT CInstrBuffer::ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  if (dest == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  bool termCharWasOn = false;
  HRESULT hr = transport_->GetTerminationCharacterEnabled(&termCharWasOn);
  if (FAILED(hr)) return hr;
  if (termCharWasOn && FAILED(hr = transport_->SetTerminationCharacterEnabled(false))) return hr;

  // A buffered read terminator is data here.
  const int32_t k = std::min(count, rawCount_);
  if (k > 0) {
    // Taken as data, the terminator did not end the reply: it goes on.
    const bool tookTerminator = k > dataCount_;
    std::memcpy(dest, readStorage_.data() + readPosition_, static_cast<size_t>(k));
    Consume(k);
    if (tookTerminator) messageEnded_ = messageEndedAtTransfer_ = false;
  }
  HRESULT status;
  if (count > k) {
    int32_t got = 0;
    status = transport_->LowLevelReadNoPoll(dest + k, count - k, &got, kKeepTimeout);
    if (delivered != nullptr) *delivered = k + std::clamp(got, 0, count - k);
    if (SUCCEEDED(status)) {
      messageEnded_ = messageEndedAtTransfer_ = status != IO_S_MORE_DATA;
      replyInterrupted_ = false;
    } else {
      messageEnded_ = messageEndedAtTransfer_ = false;
      replyInterrupted_ = true;
    }
  } else {
    if (delivered != nullptr) *delivered = k;
    status = dataCount_ > 0 || !messageEnded_ ? IO_S_MORE_DATA : S_OK;
  }
  if (flush) {
    const HRESULT flushed = FlushRead();
    if (SUCCEEDED(status)) status = flushed;
  }
  if (termCharWasOn) {
    const HRESULT restored = transport_->SetTerminationCharacterEnabled(true);
    if (SUCCEEDED(status) && FAILED(restored)) status = restored;
  }
  return status;
}

HRESULT CInstrBuffer::FlushRead() {
  HRESULT status = S_OK;
  const bool droppingInterruptedRest = replyInterrupted_;
  if (!messageEndedAtTransfer_) {
    std::string dropped;
    do {
      status = transport_->LowLevelReadStringNoPoll(&dropped, kDiscardChunk, kKeepTimeout);
    } while (status == IO_S_MORE_DATA);
  }
  rawCount_ = dataCount_ = readPosition_ = 0;
  // A discard that fails leaves the reply's end unknown, so the next command
  // drops its rest first. Once: a rest that does not come while that drop
  // waits is taken for lost.
  replyInterrupted_ = FAILED(status) && !droppingInterruptedRest;
  messageEnded_ = messageEndedAtTransfer_ = !replyInterrupted_;
  return status;
}
