// The read side of the instrument buffer.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/bstr.h"
#include "session/error_reporting.h"
#include "session/instr_buffer.h"
#include "session/instr_line.h"
#include "session/session_limits.h"

namespace {

constexpr int32_t kDiscardChunk = 1000;
// Bytes read per piece by the reads that make their own storage, so that
// the storage grows with what arrives instead of with what was asked for.
constexpr int32_t kReadPiece = 64 << 10;

}  // namespace

HRESULT CInstrBuffer::ReadTransfer(char* dest, int32_t count, int32_t* got) {
  if (line_ != nullptr && line_->IsByteStream()) return line_->ReadStream(dest, count, got);
  return transport_->LowLevelReadNoPoll(dest, count, got, TransferTimeout());
}

HRESULT CInstrBuffer::Receive(int32_t count) {
  int32_t received = 0;
  const HRESULT hr = ReadTransfer(readStorage_.data(), count, &received);
  if (FAILED(hr)) return hr;
  rawCount_ = std::clamp(received, 0, count);
  readPosition_ = 0;
  messageEnded_ = messageEndedAtTransfer_ = hr != IO_S_MORE_DATA;
  const bool terminated = messageEnded_ && EndsWith(readStorage_, rawCount_, readTerminator_);
  dataCount_ = terminated ? rawCount_ - static_cast<int32_t>(readTerminator_.size()) : rawCount_;
  if (rawCount_ == count) GrowReadStorage();
  return hr;
}

void CInstrBuffer::CutShort() {
  rawCount_ = dataCount_ = readPosition_ = 0;
  messageEnded_ = messageEndedAtTransfer_ = true;
  awaitingReply_ = false;
  freshLineNeeded_ = true;
}

HRESULT CInstrBuffer::Transfer() {
  fetched_ = false;
  if (readCapacity_ < 1 || readStorage_.empty())
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O read buffer with a capacity of " +
                                        std::to_string(readCapacity_) + " bytes.");
  const auto room = static_cast<int32_t>(std::min<size_t>(readStorage_.size(), static_cast<size_t>(readCapacity_)));
  HRESULT hr = CheckDeadline();
  if (SUCCEEDED(hr)) hr = Receive(room);
  if (FAILED(hr)) {
    // Everything buffered was handed out before this transfer; the rest of
    // the reply may still come, and the next command drops it.
    CutShort();
    return hr;
  }
  if (awaitingReply_) {
    awaitingReply_ = false;
    return messageEnded_ ? S_OK : IO_S_MORE_DATA;
  }
  return hr;
}

void CInstrBuffer::FetchReply() {
  const HRESULT hr = Transfer();
  if (FAILED(hr) || dataCount_ <= 0) {
    fetched_ = true;
    fetchStatus_ = hr;
  }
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
  // (A fetch counts only until the next command goes out.)
  if (count >= 1 && dataCount_ == 0)
    status = fetched_ && !awaitingReply_ && !messageOpen_ ? fetchStatus_ : Transfer();
  fetched_ = false;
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

HRESULT CInstrBuffer::ReadOneByte(char* c, int32_t* got) {
  fetched_ = false;
  *got = 0;
  if (rawCount_ > 0) {
    *c = readStorage_[static_cast<size_t>(readPosition_)];
    Consume(1);
    *got = 1;
    return rawCount_ > 0 || !messageEndedAtTransfer_ ? IO_S_MORE_DATA : S_OK;
  }
  HRESULT status = CheckDeadline();
  if (SUCCEEDED(status)) status = ReadTransfer(c, 1, got);
  if (FAILED(status)) {
    CutShort();
    return status;
  }
  messageEnded_ = messageEndedAtTransfer_ = status != IO_S_MORE_DATA;
  awaitingReply_ = false;
  return status;
}

int32_t CInstrBuffer::TakeHeld(char* dest, int32_t count, bool* ended) {
  const int32_t k = std::clamp(rawCount_, 0, std::max(count, 0));
  if (k > 0) {
    std::memcpy(dest, readStorage_.data() + readPosition_, static_cast<size_t>(k));
    Consume(k);
  }
  *ended = k > 0 && rawCount_ == 0 && messageEndedAtTransfer_;
  if (rawCount_ == 0) {
    // The transfers that follow are the raw reader's own.
    readPosition_ = dataCount_ = 0;
    messageEnded_ = messageEndedAtTransfer_ = true;
    awaitingReply_ = fetched_ = false;
  }
  return k;
}

HRESULT CInstrBuffer::Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  return Read(reinterpret_cast<char*>(dest), count, delivered, flush);
}

HRESULT CInstrBuffer::Read(char* ch) {
  int32_t got = 0;
  const HRESULT hr = Read(ch, 1, &got, false);
  // An empty reply has no character to give: no reader may take one from it.
  return SUCCEEDED(hr) && got == 0 ? E_UNEXPECTED : hr;
}

HRESULT CInstrBuffer::Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) {
  if (text == nullptr) return reporter_->ReportCurrentNullPointer("pbstrBuf", "");
  *text = nullptr;
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  if (count > session_limits::kMaxReadBytes)
    return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  std::string bytes;
  HRESULT hr = ReadGrowing(&bytes, count, "Could not allocate BSTR memory for Read.");
  const auto got = static_cast<int32_t>(bytes.size());
  if (delivered != nullptr) *delivered = got;
  if (FAILED(hr)) return hr;
  if (flush) hr = FlushRead();
  if (FAILED(hr)) return hr;
  // The bytes as they came, without character conversion.
  *text = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(got));
  if (*text == nullptr) return reporter_->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
  return hr;
}

HRESULT CInstrBuffer::ReadGrowing(std::string* bytes, int32_t count, const char* outOfMemory) {
  bytes->clear();
  HRESULT hr = S_OK;
  int32_t got = 0;
  do {
    const int32_t piece = std::min(count - got, kReadPiece);
    try {
      bytes->resize(static_cast<size_t>(got) + static_cast<size_t>(piece));
    } catch (const std::bad_alloc&) {
      bytes->resize(static_cast<size_t>(got));
      return reporter_->ReportOutOfMemory(outOfMemory);
    }
    int32_t n = 0;
    hr = Read(bytes->data() + got, piece, &n, false);
    got += n;
    if (FAILED(hr) || n < piece) break;
  } while (got < count && hr == IO_S_MORE_DATA);
  bytes->resize(static_cast<size_t>(got));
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
  fetched_ = false;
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
    status = CheckDeadline();
    if (SUCCEEDED(status)) status = ReadTransfer(reinterpret_cast<char*>(dest + k), count - k, &got);
    if (delivered != nullptr) *delivered = k + std::clamp(got, 0, count - k);
    if (SUCCEEDED(status)) {
      messageEnded_ = messageEndedAtTransfer_ = status != IO_S_MORE_DATA;
      awaitingReply_ = false;
    } else {
      CutShort();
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
  fetched_ = false;
  HRESULT status = S_OK;
  if (!messageEndedAtTransfer_) {
    // The rest of the reply, read and dropped by the operation's deadline.
    char dropped[kDiscardChunk];
    int32_t got = 0;
    do {
      status = CheckDeadline();
      if (SUCCEEDED(status)) status = ReadTransfer(dropped, kDiscardChunk, &got);
    } while (status == IO_S_MORE_DATA);
  }
  rawCount_ = dataCount_ = readPosition_ = 0;
  messageEnded_ = messageEndedAtTransfer_ = true;
  // Whatever of the reply did not come in time may still arrive.
  if (FAILED(status)) freshLineNeeded_ = true;
  return status;
}
