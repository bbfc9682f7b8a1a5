// The session's formatted-I/O buffer. Replies are read from the session's
// one stream of bytes received and not read (IInstrLine::Stream) in
// transfers of at most the read capacity, parsed where they lie and handed
// out byte by byte or in blocks; this buffer holds no bytes of a reply of
// its own, so any other reader of the session (a raw read, the IO object of
// the direct I/O members) takes the same bytes in the same order. Output is
// gathered until it is flushed as one message.
//
// Every command starts on a clean line: before its first byte is gathered,
// what is left of earlier replies (in the stream or pending on the
// transport) is dropped, so that what is read afterwards is the reply to
// this command. Storage grows with the data, up to the capacities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/io_buffer.h"
#include "format/read_source.h"
#include "platform/visa/receive_stream.h"
#include "session/io_session.h"

class IErrorReporter;
class IInstrLine;

class CInstrBuffer final : public IIoBuffer, public IReplyWindow {
 public:
  static constexpr int32_t kDefaultCapacity = 4096;

  // `reporter` and `line` are not owned. Capacities start at 0: call
  // SetReadCapacity and SetWriteCapacity before use.
  CInstrBuffer(IErrorReporter* reporter, std::string readTerminator, std::string writeTerminator,
               IInstrLine* line);
  ~CInstrBuffer() = default;
  CInstrBuffer(const CInstrBuffer&) = delete;
  CInstrBuffer& operator=(const CInstrBuffer&) = delete;

  // IIoBuffer
  HRESULT Read(char* ch) override;
  HRESULT Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(SAFEARRAY* data, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(char* dest, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;
  HRESULT PushBack() override;
  HRESULT ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;
  // A held byte, else one transfer that asks for that byte alone.
  HRESULT ReadOneByte(char* c, int32_t* got) override;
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
  bool GetByteSwapEnabled() override { return byteSwap_; }
  void SetByteSwapEnabled(bool enabled) override { byteSwap_ = enabled; }

  // IReplyWindow: the data bytes of the current transfer not handed out
  // yet, where they lie in the stream; they end the reply when the
  // transfer ended the message. While the reply to a command is awaited,
  // its first transfer is made here, so that it too is parsed in place; a
  // failure of that transfer is what the next read returns.
  std::string_view HeldBytes(bool* endsReply) override;
  void DeliverHeld(size_t count) override { Consume(static_cast<int32_t>(count)); }

  // Set the capacities; a failure to allocate is reported and leaves that
  // side without storage (its writes then fail with a report).
  HRESULT SetReadCapacity(int32_t size);
  HRESULT SetWriteCapacity(int32_t size);
  void SetReadTerminator(const std::string& terminator);
  // Keeps the gathered output; a failure to make room for the new
  // terminator is reported and leaves the old terminator in place.
  HRESULT SetWriteTerminator(const std::string& terminator);

  // Drops the gathered output (after a failed write, so that it is not
  // glued to the next command).
  void DiscardOutput() {
    writeFill_ = 0;
    messageOpen_ = false;
  }

  // A new formatted command: everything received before it is dropped (in
  // the stream and on the line), on a fresh line unless the line is clean.
  HRESULT StartCommand();
  // The reply being read is given up, not drained (a transfer failed, or
  // the reply was refused): its transfer is gone, and the next command
  // goes out on a fresh line, since its rest may still come.
  void AbandonReply();

 private:
  // The stream, with this buffer's view of it brought up to date: when
  // another reader or a new command moved it, the current transfer is gone.
  ReceiveStream* Synced();
  // Nothing of the current transfer is held; the message has ended.
  void EndTransfer();
  // The transfer is gone and no reply is awaited; the stream's position is
  // remembered.
  void Forget();
  void Remember();
  // One transfer from the instrument: the stream holds its bytes.
  HRESULT Transfer();
  // The first transfer of an awaited reply, for HeldBytes.
  void FetchReply();
  // One raw transfer of up to `count` bytes into `dest` under the
  // operation's deadline.
  HRESULT ReadTransfer(char* dest, int32_t count, bool binary, int32_t* got);
  void Consume(int32_t count);
  HRESULT CheckCount(int32_t count);
  // One transfer of the first `gathered` bytes of the write storage and
  // `moreCount` bytes at `more` through the line; true when the transfer
  // went (the storage is empty then), with `*status` its result or the
  // report of a short one.
  bool SendOut(int32_t gathered, const char* more, int32_t moreCount, HRESULT* status);
  HRESULT ReportShortFlush(int32_t sent, int32_t length);
  // Write storage for `fill` gathered bytes (and the terminator).
  bool MakeWriteRoom(int32_t fill);
  // A one-dimensional byte array of at least `count` elements, its data
  // accessed (SafeArrayUnaccessData when done); `failure` is the detail
  // when the data cannot be reached.
  HRESULT AccessByteArray(SAFEARRAY* array, int32_t count, const char* failure, void** data);
  bool EndsWith(std::string_view bytes, const std::string& tail) const;

  IErrorReporter* reporter_;
  IInstrLine* line_;
  std::vector<char> writeStorage_;  // up to the write capacity plus the terminator's length
  int32_t readCapacity_ = 0;
  int32_t writeCapacity_ = 0;
  // The current transfer lies at the head of the stream: its bytes not
  // handed out; the read terminator at the end of an ended message stays
  // counted here until the next transfer.
  int32_t rawCount_ = 0;
  // The same without that read terminator.
  int32_t dataCount_ = 0;
  // Bytes of the current transfer handed out (one can be given back).
  int32_t taken_ = 0;
  // The line's stream as this buffer last found it, and its mark after
  // this buffer last moved it.
  ReceiveStream* stream_ = nullptr;
  uint64_t mark_ = 0;
  int32_t writeFill_ = 0;
  // The current transfer ended its message.
  bool messageEnded_ = true;
  // A command's bytes are being gathered (or partly sent).
  bool messageOpen_ = false;
  // A command went out and no transfer has read its reply yet.
  bool awaitingReply_ = false;
  // FetchReply's transfer brought no data or failed: the next read takes
  // its status in place of a transfer of its own.
  bool fetched_ = false;
  HRESULT fetchStatus_ = S_OK;
  std::string readTerminator_;
  std::string writeTerminator_;
  bool byteSwap_ = true;
};
