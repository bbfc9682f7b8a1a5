// The session's formatted-I/O buffer: replies are fetched from the transport
// in transfers of the read capacity and handed out byte by byte or in
// blocks; output is gathered until it is flushed as one message.
//
// Every command starts on a clean line: before its first byte is gathered,
// what is left of earlier replies (buffered here or pending on the
// transport) is dropped, so that what is read afterwards is the reply to
// this command. Storage grows with the data, up to the capacities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/io_buffer.h"
#include "format/read_source.h"
#include "session/io_session.h"

class IErrorReporter;
class IInstrLine;

class CInstrBuffer final : public IIoBuffer, public IReplyWindow {
 public:
  static constexpr int32_t kDefaultCapacity = 4096;

  // `transport`, `reporter` and `line` are not owned; without a line there
  // is no deadline and nothing pending on the transport is dropped.
  // Capacities start at 0: call SetReadCapacity and SetWriteCapacity
  // before use.
  CInstrBuffer(ILowLevelIo* transport, IErrorReporter* reporter, std::string readTerminator,
               std::string writeTerminator, IInstrLine* line = nullptr);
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

  // IReplyWindow: the data bytes of the last transfer not handed out yet,
  // parsed in place by the readers; they end the reply when the transfer
  // ended the message. While the reply to a command is awaited, its first
  // transfer is made here, so that it too is parsed in place; a failure
  // of that transfer is what the next read returns.
  std::string_view HeldBytes(bool* endsReply) override {
    if (dataCount_ <= 0 && awaitingReply_) FetchReply();
    *endsReply = messageEnded_;
    if (dataCount_ <= 0) return {};
    return {readStorage_.data() + readPosition_, static_cast<size_t>(dataCount_)};
  }
  void DeliverHeld(size_t count) override { Consume(static_cast<int32_t>(count)); }
  HRESULT ReadOneByte(char* c, int32_t* got) override;

  // The core read of up to `count` bytes into `bytes`, which grows with
  // the bytes that come (a large count costs nothing until they do); the
  // status of the core read. A failed allocation is reported with
  // `outOfMemory`.
  HRESULT ReadGrowing(std::string* bytes, int32_t count, const char* outOfMemory);

  // Set the capacities; a failure to allocate is reported and leaves that
  // side without storage (its reads or writes then fail with a report).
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
  // True while a reply was cut short (a failed transfer or discard) or
  // left unfinished: its rest may still arrive, so the next command goes
  // out on a fresh line.
  bool FreshLineNeeded() const { return freshLineNeeded_ || !messageEndedAtTransfer_; }
  // A raw read stopped in a reply that goes on arriving.
  void NeedFreshLine() { freshLineNeeded_ = true; }

  // A new command, formatted or raw: everything received before it is
  // dropped (here and on the line), on a fresh line when one is needed.
  HRESULT StartCommand();
  // A raw read's first bytes: up to `count` of the bytes received and not
  // handed out (a read terminator included), moved into `dest`; `*ended`
  // tells whether they end the message. Whatever comes next is the raw
  // reader's to take from the transport.
  int32_t TakeHeld(char* dest, int32_t count, bool* ended);

 private:
  // One transfer from the instrument into the start of the read storage.
  HRESULT Transfer();
  // The first transfer of an awaited reply, for HeldBytes.
  void FetchReply();
  // One raw read of up to `count` bytes under the operation's deadline.
  HRESULT ReadTransfer(char* dest, int32_t count, int32_t* got);
  // The transfer of `count` bytes into the read storage and its counts.
  HRESULT Receive(int32_t count);
  // A transfer failed: nothing buffered, the rest of the reply may come.
  void CutShort();
  void Consume(int32_t count);
  HRESULT CheckCount(int32_t count);
  int32_t TransferTimeout() const;
  HRESULT CheckDeadline() const;
  // After a transfer that filled the read storage: more room for the next
  // one, up to the capacity.
  void GrowReadStorage();
  // One transfer of the first `gathered` bytes of the write storage and
  // `moreCount` bytes at `more` through the line's byte stream; true when
  // the transfer went (the storage is empty then), with `*status` its
  // result or the report of a short one.
  bool SendOut(int32_t gathered, const char* more, int32_t moreCount, HRESULT* status);
  HRESULT ReportShortFlush(int32_t sent, int32_t length);
  // Write storage for `fill` gathered bytes (and the terminator).
  bool MakeWriteRoom(int32_t fill);
  // A one-dimensional byte array of at least `count` elements, its data
  // accessed (SafeArrayUnaccessData when done); `failure` is the detail
  // when the data cannot be reached.
  HRESULT AccessByteArray(SAFEARRAY* array, int32_t count, const char* failure, void** data);
  bool EndsWith(const std::vector<char>& storage, int32_t length, const std::string& tail) const;

  ILowLevelIo* transport_;
  IErrorReporter* reporter_;
  IInstrLine* line_;
  std::vector<char> readStorage_;   // up to the read capacity, grown as transfers fill it
  std::vector<char> writeStorage_;  // up to the write capacity plus the terminator's length
  int32_t readCapacity_ = 0;
  int32_t writeCapacity_ = 0;
  // Bytes received and not handed out, from the read position on; the
  // read terminator at the end of an ended message stays counted here
  // until the next transfer.
  int32_t rawCount_ = 0;
  // The same without that read terminator.
  int32_t dataCount_ = 0;
  int32_t writeFill_ = 0;
  int32_t readPosition_ = 0;
  bool messageEnded_ = true;
  bool messageEndedAtTransfer_ = true;
  // A command's bytes are being gathered (or partly sent without END).
  bool messageOpen_ = false;
  // A command went out with END and no transfer has read its reply yet.
  bool awaitingReply_ = false;
  // A reply was cut short: the next command needs a fresh line.
  bool freshLineNeeded_ = false;
  // FetchReply's transfer brought no data or failed: the next read takes
  // its status in place of a transfer of its own.
  bool fetched_ = false;
  HRESULT fetchStatus_ = S_OK;
  std::string readTerminator_;
  std::string writeTerminator_;
  bool byteSwap_ = true;
};
