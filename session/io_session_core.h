// The transport-independent session: buffers, terminators, flushes, the
// status poll and the formatted and typed operations over the instrument
// buffer. The transport operations stay abstract (see CVisaComSession).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "format/block_header.h"
#include "format/read_bounds.h"
#include "platform/growing_read.h"
#include "session/call_deadline.h"
#include "session/error_reporting.h"
#include "session/instr_buffer.h"
#include "session/instr_line.h"
#include "session/io_session.h"
#include "session/typed_operations.h"

// HRESULT of the not-connected report ("A connection to the instrument has
// not been established.").
constexpr HRESULT kNotConnected = VATOLBO_HR(0x8004701Du);

class CIoSession : public virtual IIoSession,
                   public virtual ILowLevelIo,
                   public IInstrLine,
                   public IReplyRefusalListener {
 public:
  CIoSession() = default;
  CIoSession(const CIoSession&) = delete;
  CIoSession& operator=(const CIoSession&) = delete;
  virtual ~CIoSession();

  // The driver's reporter, used while the session is not open (the one
  // given to Open serves while it is); not owned.
  void AttachErrorReporter(IErrorReporter* reporter) { attachedReporter_ = reporter; }
  bool IsOpen() const { return buffer_ != nullptr; }

  // Runs at the end of a transport's Open.
  virtual HRESULT SetupAfterOpen() { return S_OK; }

  // The deadline of the operation that runs now (see CTimeoutGuard).
  CCallDeadline& CallDeadline() { return deadline_; }
  // IInstrLine: the deadline; the stream and its transfers are the
  // transport's.
  HRESULT CheckDeadline() override;
  // A refused reply (message 23): the next command goes out on a fresh
  // line.
  void OnReplyRefused() override { AbandonReply(); }

  // The termination-character switch that the session and the raw
  // transport share; a transport implements it once.
  HRESULT SetTerminationCharacterEnabled(bool enabled) override = 0;
  HRESULT GetTerminationCharacterEnabled(bool* enabled) override = 0;

  // Terminators and byte order.
  std::string GetReadTerminator() override { return readTerminator_; }
  void SetReadTerminator(const std::string& terminator) override;
  std::string GetWriteTerminator() override { return writeTerminator_; }
  void SetWriteTerminator(const std::string& terminator) override;
  bool GetByteSwapEnabled() override;
  void SetByteSwapEnabled(bool enabled) override;
  // Without a transport of its own nothing is cut.
  void EndCut() override {}
  // How the %b items of formatted reads take the length from their headers
  // (atoi's reading unless a caller sets another for a while).
  BlockLengthRule GetBlockLengthRule() const { return blockLengthRule_; }
  void SetBlockLengthRule(BlockLengthRule rule) { blockLengthRule_ = rule; }

  // Open and Close of the transport-independent part.
  HRESULT Open(const std::string& resource, IInstrErrorPoller* poller, IErrorReporter* reporter,
               IEnumFormatter* formatter) override;
  HRESULT Close() override;

  // Buffers, flushes, status poll.
  HRESULT SetBufferSize(int32_t which, int32_t size) override;
  HRESULT GetReadBufferSize(int32_t* size) override;
  HRESULT GetWriteBufferSize(int32_t* size) override;
  HRESULT FlushWrite(bool sendEnd, int32_t timeout) override;
  HRESULT FlushRead(int32_t timeout) override;
  HRESULT PollInstrumentErrors() override;

  // Formatted operations.
  HRESULT Printf(const char* format, ...) override;
  HRESULT PrintfNoFlush(const char* format, ...) override;
  HRESULT VPrintf(const std::string& format, va_list* args, int32_t timeout) override;
  HRESULT VPrintfNoFlush(const std::string& format, va_list* args, int32_t timeout) override;
  HRESULT Scanf(const char* format, ...) override;
  HRESULT ScanfNoFlush(const char* format, ...) override;
  HRESULT ScanfWithTimeout(const char* format, int32_t timeout, ...) override;
  HRESULT ScanfWithTimeoutNoFlush(const char* format, int32_t timeout, ...) override;
  HRESULT VScanf(const std::string& format, va_list* args, int32_t timeout) override;
  HRESULT VScanfNoFlush(const std::string& format, va_list* args, int32_t timeout) override;
  HRESULT Queryf(const char* writeFormat, const char* readFormat, ...) override;
  HRESULT QueryfNoPoll(const char* writeFormat, const char* readFormat, ...) override;
  HRESULT QueryfWithTimeout(const char* writeFormat, const char* readFormat, int32_t timeout, ...) override;
  HRESULT QueryfWithTimeoutNoPoll(const char* writeFormat, const char* readFormat, int32_t timeout,
                                  ...) override;
  HRESULT VQueryf(const std::string& writeFormat, const std::string& readFormat, va_list* args,
                  int32_t timeout) override;
  HRESULT VQueryfNoPoll(const std::string& writeFormat, const std::string& readFormat, va_list* args,
                        int32_t timeout) override;

  // Raw bytes and strings.
  HRESULT WriteBytes(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush, int32_t timeout) override;
  HRESULT WriteBytes(const void* bytes, int32_t count, int32_t* written, bool flush, int32_t timeout) override;
  HRESULT WriteBytes(char ch, bool flush, int32_t timeout) override;
  HRESULT WriteBytesNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush,
                           int32_t timeout) override;
  HRESULT WriteBytesNoPoll(const void* bytes, int32_t count, int32_t* written, bool flush,
                           int32_t timeout) override;
  HRESULT WriteBytesNoPoll(char ch, bool flush, int32_t timeout) override;
  HRESULT WriteString(const char* text, bool flush, int32_t timeout) override;
  HRESULT WriteString(BSTR text, bool flush, int32_t timeout) override;
  HRESULT WriteString(const std::string& text, bool flush, int32_t timeout) override;
  HRESULT WriteStringNoPoll(const char* text, bool flush, int32_t timeout) override;
  HRESULT WriteStringNoPoll(BSTR text, bool flush, int32_t timeout) override;
  HRESULT WriteStringNoPoll(const std::string& text, bool flush, int32_t timeout) override;
  HRESULT ReadBytes(SAFEARRAY** bytes, int32_t count, bool flush, int32_t timeout) override;
  HRESULT ReadBytes(void* bytes, int32_t count, int32_t* read, bool flush, int32_t timeout) override;
  HRESULT ReadBytes(char* ch, int32_t timeout) override;
  HRESULT ReadBytesNoPoll(SAFEARRAY** bytes, int32_t count, bool flush, int32_t timeout) override;
  HRESULT ReadBytesNoPoll(void* bytes, int32_t count, int32_t* read, bool flush, int32_t timeout) override;
  HRESULT ReadBytesNoPoll(char* ch, int32_t timeout) override;
  HRESULT ReadString(BSTR* text, int32_t timeout) override;
  HRESULT ReadString(std::string* text, int32_t timeout) override;
  HRESULT ReadStringNoPoll(BSTR* text, int32_t timeout) override;
  HRESULT ReadStringNoPoll(std::string* text, int32_t timeout) override;
  HRESULT QueryString(const std::string& command, BSTR* text, int32_t timeout) override;
  HRESULT QueryString(const std::string& command, std::string* text, int32_t timeout) override;
  HRESULT QueryStringNoPoll(const std::string& command, BSTR* text, int32_t timeout) override;
  HRESULT QueryStringNoPoll(const std::string& command, std::string* text, int32_t timeout) override;

#define VATOLBO_DECLARE_OVERRIDE(name, params) HRESULT name params override;
  VATOLBO_TYPED_SESSION_OPERATIONS(VATOLBO_DECLARE_OVERRIDE)
#undef VATOLBO_DECLARE_OVERRIDE

  // Polling forms of the raw transfers: open check, NoPoll twin, poll.
  HRESULT LowLevelRead(SAFEARRAY** bytes, int32_t count, int32_t timeout) override;
  HRESULT LowLevelRead(void* bytes, int32_t count, int32_t* read, int32_t timeout) override;
  HRESULT LowLevelReadString(BSTR* text, int32_t count, int32_t timeout) override;
  HRESULT LowLevelReadString(std::string* text, int32_t count, int32_t timeout) override;
  HRESULT LowLevelWrite(SAFEARRAY* bytes, int32_t count, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWrite(const void* bytes, int32_t count, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWriteString(BSTR text, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWriteString(const std::string& text, int32_t* written, int32_t timeout) override;

 protected:
  // The reporter of the open session, else the attached one (may be null).
  IErrorReporter* Reporter() const { return reporter_ != nullptr ? reporter_ : attachedReporter_; }
  // The not-connected report (message 12).
  HRESULT NotConnected();
  // S_OK for a count of 0 or more; a negative count is refused with
  // message 8 for "lCount".
  HRESULT CheckCount(int32_t count);
  // A reply the engine could not read (E_UNEXPECTED, which no layer
  // described) gets message 23's description with `detail`; the result
  // stays `hr`.
  HRESULT Described(HRESULT hr, std::string_view detail);
  // The same for a formatted read; the text names the read format for an
  // unreadable reply, or the bound a reply went past
  // (read_bounds::OverLimitText), and is made only then.
  HRESULT DescribedRead(HRESULT hr, const std::string& format);
  // A reply past a bound (read_bounds::IsOverLimit) refused with message
  // 23 and the bound's text; any other status as it is.
  HRESULT RefuseReply(HRESULT status);
  // A whole reply read into `storage` (growing_read) with one byte of room
  // past the text limit: a reply that filled it is refused and its bytes
  // dropped; `hr` otherwise.
  template <class Storage>
  HRESULT RefusePastTextLimit(Storage& storage, HRESULT hr) {
    if (FAILED(hr) || static_cast<int64_t>(storage.Size()) <= read_bounds::kMaxTextBytes) return hr;
    storage.Clear();
    return RefuseReply(IO_E_REPLY_OVER_LIMIT);
  }
  // The formatted reply's data bytes, at most `limit`, into `storage`,
  // which grows with them; the status of the last read (E_OUTOFMEMORY
  // unreported).
  HRESULT ReadReply(growing_read::Storage& storage, int64_t limit);
  // The whole reply into `storage` by `timeout`, refused past the text
  // limit; a failure reported.
  HRESULT ReadWholeReply(growing_read::Storage& storage, int32_t timeout);
  CInstrBuffer* Buffer() const { return buffer_.get(); }

 private:
  // Poll after a successful twin.
  HRESULT PollAfter(HRESULT twin);
  // Ends a failed write-side operation: the partial message is dropped.
  HRESULT DropOutput(HRESULT failure);
  // Ends a failed read of Scanf: the reply is abandoned, not drained (the
  // next command goes out on a fresh line); the failure keeps its own error
  // object.
  HRESULT DropReply(HRESULT failure);
  HRESULT Scan(const std::string& format, va_list* args, int32_t timeout, bool flush);

  CCallDeadline deadline_;
  IInstrErrorPoller* poller_ = nullptr;
  IErrorReporter* reporter_ = nullptr;
  IErrorReporter* attachedReporter_ = nullptr;
  IEnumFormatter* formatter_ = nullptr;
  std::unique_ptr<CInstrBuffer> buffer_;
  std::string readTerminator_ = "\n";
  std::string writeTerminator_ = "\n";
  BlockLengthRule blockLengthRule_ = BlockLengthRule::kAtoi;
};
