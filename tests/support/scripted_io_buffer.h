// An in-memory IIoBuffer that serves scripted replies to the read engine:
// each reply is a run of data bytes (its terminator is never delivered) that
// ends with a status, read failures can be planted at chosen bytes, and the
// binary reads can be made to deliver short pieces as a socket may. The
// bytes of the current reply are offered for parsing in place unless that is
// switched off, so that tests can run both paths of the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/io_buffer.h"
#include "format/read_source.h"

class ScriptedIoBuffer final : public IIoBuffer, public IReplyWindow {
 public:
  // Returned by a read when no scripted reply is left (an instrument that
  // does not answer times out).
  static constexpr HRESULT kNoReply = VATOLBO_HR(0xBFFF0015u);
  // Returned by PushBack when nothing of the current reply has been read.
  static constexpr HRESULT kPushBackRefused = E_OUTOFMEMORY;

  ScriptedIoBuffer() = default;
  explicit ScriptedIoBuffer(std::string_view reply) { AddReply(reply); }

  // Queues one reply; the read that delivers its last byte returns endStatus.
  void AddReply(std::string_view bytes, HRESULT endStatus = IO_S_END_OF_REPLY);
  // The read that would deliver the byte at `offset` of the whole script
  // (all replies one after the other) fails with `error` instead.
  void FailReadAt(size_t offset, HRESULT error);
  // Whether HeldBytes offers the bytes of the current reply (on at first).
  void OfferHeldBytes(bool offer) { offer_held_ = offer; }
  // At most this many bytes per ReadBinary call (0: no limit).
  void SetBinaryPieceLimit(int32_t bytes) { binary_piece_limit_ = bytes; }

  // Serves the whole script again from its first reply.
  void Rewind() {
    next_reply_ = 0;
    begin_ = pos_ = end_ = 0;
  }

  // What the current reply still holds.
  std::string RestOfReply() const { return data_.substr(pos_, end_ - pos_); }
  // Bytes not yet delivered by all replies together.
  size_t Unread() const { return data_.size() - pos_; }
  // Bytes delivered so far.
  size_t Consumed() const { return pos_; }

  struct Calls {
    int char_reads = 0;
    int block_reads = 0;
    int binary_reads = 0;
    int64_t binary_requested = 0;
    int32_t largest_binary_request = 0;
    int push_backs = 0;
    int flush_reads = 0;
  };
  const Calls& calls() const { return calls_; }
  // Everything written through the Write forms.
  const std::string& written() const { return written_; }

  HRESULT Read(char* ch) override {
    ++calls_.char_reads;
    if (pos_ == end_) {
      const HRESULT hr = NextReply();
      if (FAILED(hr)) return hr;
    }
    if (pos_ == fail_at_) return fail_error_;
    *ch = data_[pos_++];
    return Status();
  }
  HRESULT Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(SAFEARRAY* data, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(char* dest, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT PushBack() override;
  HRESULT ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;

  HRESULT Write(char ch, bool flush) override;
  HRESULT Write(BSTR text, int32_t* taken, bool flush) override;
  HRESULT Write(SAFEARRAY* data, int32_t byteCount, int32_t* taken, bool flush) override;
  HRESULT Write(const char* text, int32_t* taken, bool flush) override;
  HRESULT Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool flush) override;

  HRESULT FlushRead() override;
  HRESULT FlushWrite(bool sendEnd) override;
  HRESULT SetBufferSize(int32_t which, int32_t size) override;
  HRESULT GetReadBufferSize(int32_t* size) override;
  HRESULT GetWriteBufferSize(int32_t* size) override;
  std::string_view HeldBytes(bool* endsReply) override;
  void DeliverHeld(size_t count) override { pos_ += count; }

  bool GetByteSwapEnabled() override { return byte_swap_; }
  void SetByteSwapEnabled(bool enabled) override { byte_swap_ = enabled; }

 private:
  HRESULT Status() const { return pos_ < end_ ? IO_S_MORE_DATA : end_status_; }
  HRESULT NextReply();
  // Copies up to `count` bytes of the current reply (fetching the next
  // reply first when the current one is used up).
  HRESULT TakeBytes(uint8_t* dest, int32_t count, int32_t* delivered, bool flush);

  struct Boundary {
    size_t end;
    HRESULT status;
  };
  std::string data_;
  std::vector<Boundary> replies_;
  size_t next_reply_ = 0;
  size_t begin_ = 0, pos_ = 0, end_ = 0;
  HRESULT end_status_ = IO_S_END_OF_REPLY;
  size_t fail_at_ = SIZE_MAX;
  HRESULT fail_error_ = S_OK;
  int32_t binary_piece_limit_ = 0;
  bool byte_swap_ = true;
  bool offer_held_ = true;
  Calls calls_;
  std::string written_;
};
