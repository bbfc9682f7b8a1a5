// The read side of the instrument buffer: transfers are views of the head of
// the session's stream, and handing bytes out takes them from it.
#include <algorithm>
#include <cstring>
#include <string>

#include "format/read_bounds.h"
#include "platform/bstr.h"
#include "platform/growing_read.h"
#include "session/error_reporting.h"
#include "session/instr_buffer.h"
#include "session/instr_line.h"

ReceiveStream* CInstrBuffer::Synced() {
  stream_ = line_->Stream();
  if (stream_ != nullptr && stream_->Mark() != mark_) Forget();
  return stream_;
}

void CInstrBuffer::EndTransfer() {
  rawCount_ = dataCount_ = taken_ = 0;
  messageEnded_ = true;
}

void CInstrBuffer::Forget() {
  EndTransfer();
  awaitingReply_ = fetched_ = false;
  Remember();
}

void CInstrBuffer::Remember() {
  stream_ = line_->Stream();
  if (stream_ != nullptr) mark_ = stream_->Mark();
}

HRESULT CInstrBuffer::ReadTransfer(char* dest, int32_t count, bool binary, int32_t* got) {
  HRESULT hr = line_->CheckDeadline();
  if (SUCCEEDED(hr)) hr = line_->ReadStream(dest, count, binary, got);
  Remember();
  return hr;
}

void CInstrBuffer::AbandonReply() {
  EndTransfer();
  awaitingReply_ = false;
  line_->AbandonReply();
  Remember();
}

HRESULT CInstrBuffer::Transfer() {
  fetched_ = false;
  ReceiveStream* stream = Synced();
  if (stream == nullptr || readCapacity_ < 1)
    return reporter_->ReportOutOfMemory("Couldn't allocate formatted I/O read buffer with a capacity of " +
                                        std::to_string(readCapacity_) + " bytes.");
  // What is left of the last transfer (the terminator of an ended message)
  // goes first.
  if (rawCount_ > 0) stream->Take(static_cast<size_t>(rawCount_));
  rawCount_ = dataCount_ = taken_ = 0;
  int32_t length = 0;
  HRESULT hr = line_->CheckDeadline();
  if (SUCCEEDED(hr)) hr = line_->FillStream(readCapacity_, &length);
  if (FAILED(hr)) {
    // The rest of the reply may still come, and the next command drops it.
    AbandonReply();
    return hr;
  }
  rawCount_ = std::clamp(length, 0, readCapacity_);
  messageEnded_ = hr != IO_S_MORE_DATA;
  const std::string_view transfer = stream->Held().substr(0, static_cast<size_t>(rawCount_));
  const bool terminated = messageEnded_ && EndsWith(transfer, readTerminator_);
  dataCount_ = terminated ? rawCount_ - static_cast<int32_t>(readTerminator_.size()) : rawCount_;
  mark_ = stream->Mark();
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

std::string_view CInstrBuffer::HeldBytes(bool* endsReply) {
  ReceiveStream* stream = Synced();
  if (dataCount_ <= 0 && awaitingReply_) FetchReply();
  *endsReply = messageEnded_;
  if (dataCount_ <= 0 || stream == nullptr) return {};
  return stream->Held().substr(0, static_cast<size_t>(dataCount_));
}

void CInstrBuffer::Consume(int32_t count) {
  if (count <= 0) return;
  stream_->Take(static_cast<size_t>(count));
  mark_ = stream_->Mark();
  rawCount_ -= count;
  dataCount_ = std::max(0, dataCount_ - count);
  taken_ += count;
}

HRESULT CInstrBuffer::Read(char* dest, int32_t count, int32_t* delivered, bool flush) {
  if (dest == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  ReceiveStream* stream = Synced();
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
      std::memcpy(dest + copied, stream->Held().data(), static_cast<size_t>(k));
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
  ReceiveStream* stream = Synced();
  fetched_ = false;
  *got = 0;
  if (rawCount_ > 0) {
    *c = stream->Held().front();
    Consume(1);
    *got = 1;
    return rawCount_ > 0 || !messageEnded_ ? IO_S_MORE_DATA : S_OK;
  }
  const HRESULT status = ReadTransfer(c, 1, false, got);
  if (FAILED(status)) {
    AbandonReply();
    return status;
  }
  messageEnded_ = status != IO_S_MORE_DATA;
  awaitingReply_ = false;
  return status;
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
  if (count > read_bounds::kMaxTextBytes)
    return reporter_->ReportCurrentInvalidValueInteger("lCount", count, "%d", "");
  std::string bytes;
  growing_read::TextStorage storage(&bytes);
  HRESULT hr =
      growing_read::Read(storage, count, growing_read::kPiece, IO_S_MORE_DATA,
                         [&](char* dest, int32_t n, int32_t* got) { return Read(dest, n, got, false); });
  if (hr == E_OUTOFMEMORY) hr = reporter_->ReportOutOfMemory("Could not allocate BSTR memory for Read.");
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
  ReceiveStream* stream = Synced();
  if (taken_ == 0 || stream == nullptr || !stream->GiveBack())
    return reporter_->ReportOutOfMemory(
        "Can't push character back into read buffer.  Buffer has not been read from.");
  mark_ = stream->Mark();
  --taken_;
  ++rawCount_;
  ++dataCount_;
  return S_OK;
}

HRESULT CInstrBuffer::ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  if (dest == nullptr) return reporter_->ReportCurrentNullPointer("pBuf", "");
  if (const HRESULT hr = CheckCount(count); FAILED(hr)) return hr;
  ReceiveStream* stream = Synced();
  fetched_ = false;
  // A read terminator of the transfer is data here.
  const int32_t k = std::min(count, rawCount_);
  if (k > 0) {
    // Taken as data, the terminator did not end the reply: it goes on.
    const bool tookTerminator = k > dataCount_;
    std::memcpy(dest, stream->Held().data(), static_cast<size_t>(k));
    Consume(k);
    if (tookTerminator) messageEnded_ = false;
  }
  HRESULT status;
  if (count > k) {
    int32_t got = 0;
    status = ReadTransfer(reinterpret_cast<char*>(dest + k), count - k, true, &got);
    if (delivered != nullptr) *delivered = k + std::clamp(got, 0, count - k);
    if (SUCCEEDED(status)) {
      messageEnded_ = status != IO_S_MORE_DATA;
      awaitingReply_ = false;
    } else {
      AbandonReply();
    }
  } else {
    if (delivered != nullptr) *delivered = k;
    status = dataCount_ > 0 || !messageEnded_ ? IO_S_MORE_DATA : S_OK;
  }
  if (flush) {
    const HRESULT flushed = FlushRead();
    if (SUCCEEDED(status)) status = flushed;
  }
  return status;
}

HRESULT CInstrBuffer::FlushRead() {
  ReceiveStream* stream = Synced();
  fetched_ = false;
  HRESULT status = S_OK;
  if (stream != nullptr && rawCount_ > 0) stream->Take(static_cast<size_t>(rawCount_));
  if (!messageEnded_ && stream != nullptr) {
    // The rest of the reply, received and dropped by the operation's
    // deadline.
    do {
      int32_t length = 0;
      status = line_->CheckDeadline();
      if (SUCCEEDED(status)) status = line_->FillStream(std::max(readCapacity_, 1), &length);
      if (SUCCEEDED(status)) stream->Take(static_cast<size_t>(length));
    } while (status == IO_S_MORE_DATA);
  }
  EndTransfer();
  Remember();
  // Whatever of the reply did not come in time may still arrive.
  if (FAILED(status)) line_->AbandonReply();
  return status;
}
