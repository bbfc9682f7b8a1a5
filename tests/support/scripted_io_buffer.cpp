/*
 * Plays queued replies to a reader from memory. All replies lie one after the other in one string,
 * and a window of three offsets marks the start, the read position and the end of the current one.
 * A read moves the position; once it meets the end, the next read first moves the window to the
 * following reply. The status of a read tells whether bytes of the reply remain or it has just
 * ended. Writes are only collected and have no effect on the replies.
 */
#include "tests/support/scripted_io_buffer.h"

#include <algorithm>
#include <cstring>

void ScriptedIoBuffer::AddReply(std::string_view bytes, HRESULT endStatus) {
  data_.append(bytes);
  // The end is an offset into the whole script: replies "ab" and "cde" end at 2 and 5.
  replies_.push_back({data_.size(), endStatus});
}

void ScriptedIoBuffer::FailReadAt(size_t offset, HRESULT error) {
  fail_at_ = offset;
  fail_error_ = error;
}

// Call it only when the current reply is used up, since the new window starts at the read
// position.
HRESULT ScriptedIoBuffer::NextReply() {
  // Empty replies deliver nothing; an instrument always sends a byte.
  while (next_reply_ < replies_.size() && replies_[next_reply_].end == pos_) ++next_reply_;
  if (next_reply_ >= replies_.size()) return kNoReply;
  begin_ = pos_;
  end_ = replies_[next_reply_].end;
  end_status_ = replies_[next_reply_].status;
  ++next_reply_;
  return S_OK;
}

HRESULT ScriptedIoBuffer::TakeBytes(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  if (delivered) *delivered = 0;
  // A request for nothing reports the current status and does not fetch the next reply.
  if (count <= 0) return pos_ < end_ ? IO_S_MORE_DATA : end_status_;
  if (pos_ == end_) {
    const HRESULT hr = NextReply();
    if (FAILED(hr)) return hr;
  }
  size_t n = std::min(static_cast<size_t>(count), end_ - pos_);
  // With the failure at 5 and the position at 3, a read of 4 delivers 2 bytes and the error. The
  // failure stays planted, so the next read delivers none and fails again.
  if (fail_at_ >= pos_ && fail_at_ < pos_ + n) {
    // The bytes before the planted failure arrive; the failure is reported.
    n = fail_at_ - pos_;
    std::memcpy(dest, data_.data() + pos_, n);
    pos_ += n;
    if (delivered) *delivered = static_cast<int32_t>(n);
    return fail_error_;
  }
  std::memcpy(dest, data_.data() + pos_, n);
  pos_ += n;
  if (delivered) *delivered = static_cast<int32_t>(n);
  // Taken before the flush, which moves the position to the end and would hide that data was left.
  const HRESULT status = Status();
  if (flush) FlushRead();
  return status;
}

HRESULT ScriptedIoBuffer::Read(BSTR*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT ScriptedIoBuffer::Read(SAFEARRAY*, int32_t, int32_t*, bool) { return E_NOTIMPL; }

HRESULT ScriptedIoBuffer::Read(char* dest, int32_t count, int32_t* delivered, bool flush) {
  ++calls_.block_reads;
  return TakeBytes(reinterpret_cast<uint8_t*>(dest), count, delivered, flush);
}

HRESULT ScriptedIoBuffer::Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  ++calls_.block_reads;
  return TakeBytes(dest, count, delivered, flush);
}

HRESULT ScriptedIoBuffer::ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) {
  ++calls_.binary_reads;
  calls_.binary_requested += count;
  // The counters record what the caller asked for, before the piece limit cuts it.
  calls_.largest_binary_request = std::max(calls_.largest_binary_request, count);
  if (binary_piece_limit_ > 0) count = std::min(count, binary_piece_limit_);
  return TakeBytes(dest, count, delivered, flush);
}

std::string_view ScriptedIoBuffer::HeldBytes(bool* endsReply) {
  *endsReply = false;
  if (!offer_held_ || pos_ == end_) return {};
  // For a reply "12,3" with an unusual status only "12," is offered; the last byte is left to a
  // read, which can return that status.
  size_t stop = end_;
  // A planted failure and an unusual end status are served by Read alone.
  if (fail_at_ >= pos_ && fail_at_ < end_)
    stop = fail_at_;
  else if (end_status_ != IO_S_END_OF_REPLY)
    stop = end_ - 1;
  else
    *endsReply = true;
  return std::string_view(data_).substr(pos_, stop - pos_);
}

HRESULT ScriptedIoBuffer::PushBack() {
  ++calls_.push_backs;
  // Stepping back stops at the start of the current reply, so an earlier reply is not reopened.
  if (pos_ == begin_) return kPushBackRefused;
  --pos_;
  return S_OK;
}

HRESULT ScriptedIoBuffer::FlushRead() {
  ++calls_.flush_reads;
  // Drops the rest of the current reply only; later replies stay queued.
  pos_ = end_;
  return S_OK;
}

HRESULT ScriptedIoBuffer::Write(char ch, bool) {
  written_.push_back(ch);
  return S_OK;
}

HRESULT ScriptedIoBuffer::Write(BSTR, int32_t*, bool) { return E_NOTIMPL; }
HRESULT ScriptedIoBuffer::Write(SAFEARRAY*, int32_t, int32_t*, bool) { return E_NOTIMPL; }

HRESULT ScriptedIoBuffer::Write(const char* text, int32_t* taken, bool) {
  if (text == nullptr) return E_INVALIDARG;
  const size_t n = std::strlen(text);
  written_.append(text, n);
  if (taken) *taken = static_cast<int32_t>(n);
  return S_OK;
}

HRESULT ScriptedIoBuffer::Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool) {
  if (bytes == nullptr || count < 0) return E_INVALIDARG;
  written_.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  if (taken) *taken = count;
  return S_OK;
}

HRESULT ScriptedIoBuffer::FlushWrite(bool) { return S_OK; }
HRESULT ScriptedIoBuffer::SetBufferSize(int32_t, int32_t) { return S_OK; }

HRESULT ScriptedIoBuffer::GetReadBufferSize(int32_t* size) {
  if (size == nullptr) return E_POINTER;
  *size = 4096;
  return S_OK;
}

HRESULT ScriptedIoBuffer::GetWriteBufferSize(int32_t* size) {
  if (size == nullptr) return E_POINTER;
  *size = 4096;
  return S_OK;
}
