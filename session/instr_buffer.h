// The session's formatted-I/O buffer: replies are fetched from the transport
// in transfers of the read capacity and handed out byte by byte or in
// blocks; output is gathered until it is flushed as one message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/io_buffer.h"
#include "session/io_session.h"

class IErrorReporter;

class CInstrBuffer final : public IIoBuffer {
 public:
  static constexpr int32_t kDefaultCapacity = 4096;

  // `transport` and `reporter` are not owned. Capacities start at 0: call
  // SetReadCapacity and SetWriteCapacity before use.
  CInstrBuffer(ILowLevelIo* transport, IErrorReporter* reporter, std::string readTerminator,
               std::string writeTerminator);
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

  // Allocate the storages; a failure is reported and leaves that side
  // without storage (its reads or writes then fail with a report).
  HRESULT SetReadCapacity(int32_t size);
  HRESULT SetWriteCapacity(int32_t size);
  void SetReadTerminator(const std::string& terminator);
  // Keeps the gathered output; a failure to make room for the new
  // terminator is reported and leaves the old terminator in place.
  HRESULT SetWriteTerminator(const std::string& terminator);

  // Drops the gathered output (after a failed write, so that it is not
  // glued to the next command).
  void DiscardOutput() { writeFill_ = 0; }
  // True after a read transfer failed: the rest of that reply may still
  // arrive, and the next FlushRead waits for it and drops it.
  bool ReplyInterrupted() const { return replyInterrupted_; }

 private:
  // One transfer from the instrument into the start of the read storage.
  HRESULT Transfer();
  void Consume(int32_t count);
  HRESULT CheckCount(int32_t count);
  // A one-dimensional byte array of at least `count` elements, its data
  // accessed (SafeArrayUnaccessData when done); `failure` is the detail
  // when the data cannot be reached.
  HRESULT AccessByteArray(SAFEARRAY* array, int32_t count, const char* failure, void** data);
  bool EndsWith(const std::vector<char>& storage, int32_t length, const std::string& tail) const;

  ILowLevelIo* transport_;
  IErrorReporter* reporter_;
  std::vector<char> readStorage_;
  std::vector<char> writeStorage_;  // write capacity plus the terminator's length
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
  bool replyInterrupted_ = false;
  std::string readTerminator_;
  std::string writeTerminator_;
  bool byteSwap_ = true;
};
