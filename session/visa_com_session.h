// The driver's one concrete instrument session: the VISA session over
// VISA-COM. It opens the resource named by the driver's resource
// descriptor, holds the resource's VISA-COM interfaces and implements the
// transport operations and the session information on them.
#pragma once

#include <string>
#include <string_view>

#include "platform/com_ptr.h"
#include "platform/visa/direct_message.h"
#include "platform/visa/visa_com.h"
#include "session/visa_com_views.h"
#include "session/visa_session.h"

// The VISA-specific views of the session, handed out without reference
// counts; valid as long as the session.
class IVisaComSession : public virtual IVisaIoSession, public virtual IIoSession {
 public:
  virtual IVisaComLowLevelIo* GetLowLevelIo() = 0;
  virtual IVisaSessionInfo* GetSessionInfo() = 0;
  virtual IVisaComMemoryIo* GetMemoryIo() = 0;
  virtual IVisaComDirectIo* GetDirectIo() = 0;
  virtual IVisaComEventManager* GetEventManager() = 0;

 protected:
  ~IVisaComSession() = default;
};

class CVisaComSession : public CVisaSession,
                        public IVisaComSession,
                        public IVisaComLowLevelIo,
                        public IVisaComMemoryIo,
                        public IVisaComEventManager,
                        public IVisaComDirectIo {
 public:
  CVisaComSession() = default;
  // An open session is closed.
  ~CVisaComSession() override;

  IVisaComLowLevelIo* GetLowLevelIo() override { return this; }
  IVisaSessionInfo* GetSessionInfo() override { return this; }
  IVisaComMemoryIo* GetMemoryIo() override { return this; }
  IVisaComDirectIo* GetDirectIo() override { return this; }
  IVisaComEventManager* GetEventManager() override { return this; }
  HRESULT GetLastStatus(int32_t* status);

  // Open and Close with the transport.
  HRESULT Open(const std::string& resource, IInstrErrorPoller* poller, IErrorReporter* reporter,
               IEnumFormatter* formatter) override;
  HRESULT Close() override;

  // Device operations, timeout, termination character, send END, lock.
  HRESULT ReadStatusByte(int16_t* statusByte) override;
  HRESULT Clear() override;
  void EndCut() override;
  HRESULT SetTimeout(int32_t timeout) override;
  HRESULT GetTimeout(int32_t* timeout) override;
  HRESULT SetTerminationCharacter(char ch) override;
  HRESULT GetTerminationCharacter(char* ch) override;
  HRESULT SetTerminationCharacterEnabled(bool enabled) override;
  HRESULT GetTerminationCharacterEnabled(bool* enabled) override;
  HRESULT SetSendEndEnabled(bool enabled) override;
  HRESULT GetSendEndEnabled(bool* enabled) override;
  HRESULT Lock(int32_t accessMode, int32_t timeout, const std::string& requestedKey,
               std::string* accessKey) override;
  HRESULT Unlock() override;

  // Raw transfers. Transport failures are reported as message 43 (timeout)
  // or 42 (any other I/O error).
  HRESULT LowLevelReadNoPoll(SAFEARRAY** bytes, int32_t count, int32_t timeout) override;
  HRESULT LowLevelReadNoPoll(void* bytes, int32_t count, int32_t* read, int32_t timeout) override;
  HRESULT LowLevelReadStringNoPoll(BSTR* text, int32_t count, int32_t timeout) override;
  HRESULT LowLevelReadStringNoPoll(std::string* text, int32_t count, int32_t timeout) override;
  HRESULT LowLevelWriteNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWriteNoPoll(const void* bytes, int32_t count, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWriteStringNoPoll(BSTR text, int32_t* written, int32_t timeout) override;
  HRESULT LowLevelWriteStringNoPoll(const std::string& text, int32_t* written, int32_t timeout) override;
  // IInstrLine: the socket session's stream and its transfers under the
  // running operation's deadline; the line made clean for a new command.
  ReceiveStream* Stream() override;
  HRESULT FillStream(int32_t count, int32_t* length) override;
  HRESULT ReadStream(char* dest, int32_t count, bool binary, int32_t* got) override;
  HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                      int32_t* written) override;
  HRESULT StartCommand() override;
  void AbandonReply() override;

  // Session information.
  HRESULT GetResourceName(std::string& text) override;
  HRESULT GetInterfaceName(std::string& text) override;
  HRESULT GetInterfaceType(VisaInterfaceType* type) override;
  HRESULT GetInterfaceNumber(uint16_t* number) override;
  HRESULT GetResourceClass(std::string& text) override;
  HRESULT GetManufacturerName(std::string& text) override;
  HRESULT GetManufacturerId(uint16_t* id) override;

  // VISA attributes, protocol, asynchronous transfers, trigger and register
  // I/O (visa_com_attributes.cpp, visa_com_async.cpp, visa_com_registers.cpp).
#define VATOLBO_DECLARE_OVERRIDE(name, params) HRESULT name params override;
  VATOLBO_VISA_IO_SESSION_OPERATIONS(VATOLBO_DECLARE_OVERRIDE)
  VATOLBO_VISA_LOW_LEVEL_IO_OPERATIONS(VATOLBO_DECLARE_OVERRIDE)
  VATOLBO_VISA_MEMORY_IO_OPERATIONS(VATOLBO_DECLARE_OVERRIDE)
#undef VATOLBO_DECLARE_OVERRIDE

  // Event manager (visa_com_events.cpp).
  HRESULT SetMaximumQueueLength(int32_t length) override;
  HRESULT GetMaximumQueueLength(int32_t* length) override;
  HRESULT EnableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) override;
  HRESULT DisableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) override;
  HRESULT DiscardEvents(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) override;
  HRESULT InstallHandler(VisaEventType type, IEventHandler* handler, int32_t userHandle,
                         int32_t customEventType) override;
  HRESULT UninstallHandler(VisaEventType type, int32_t userHandle, int32_t customEventType) override;
  HRESULT WaitOnEvent(int32_t timeout, VisaEventType type, int32_t customEventType, IEvent** event) override;

  // Direct I/O (visa_com_direct_io.cpp). The session's own reads and
  // writes of the same names stay visible beside them.
  using CIoSession::ReadBytes;
  using CIoSession::ReadString;
  using CIoSession::WriteBytes;
  using CIoSession::WriteString;
  HRESULT GetIVisaSessionPointer(IVisaSession** session) override;
  HRESULT GetIFormattedIO488Pointer(IFormattedIO488** formatted) override;
  HRESULT GetIMessagePointer(IMessage** message) override;
  HRESULT GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) override;
  HRESULT GetIRegisterPointer(IRegister** registers) override;
  HRESULT GetISharedRegisterPointer(ISharedRegister** sharedRegister) override;
  HRESULT GetIEventManagerPointer(IEventManager** eventManager) override;
  HRESULT ReadUpTo(int32_t count, SAFEARRAY** data) override;
  HRESULT ReadBytes(SAFEARRAY** data) override;
  HRESULT ReadString(std::string* text) override;
  HRESULT ReadString(BSTR* text) override;
  HRESULT WriteBytes(SAFEARRAY** data, int32_t* written) override;
  HRESULT WriteString(const std::string& text) override;
  HRESULT WriteString(BSTR text) override;

 private:
  HRESULT OpenTransport(const std::string& resource);
  // S_OK when the transport is open, else the not-connected report.
  HRESULT CheckTransport();
  HRESULT ReportTransportFailure(HRESULT hr, const char* detail);
  // S_OK when the transport offers the byte stream every read and write
  // goes through, else a report.
  HRESULT CheckByteStream();
  // The one read and the one write of the session's bytes, with the
  // transport's failures reported (message 43 or 42). A read's status is
  // S_OK when it ended the message, IO_S_MORE_DATA when not.
  // `report`: a failure becomes the driver's I/O report; else it is
  // returned as the session reports it (the direct I/O reads). A write's
  // `*written` receives the bytes that went out, a failed one's included.
  HRESULT RawRead(char* dest, int32_t count, bool binary, const IoDeadline* deadline, int32_t* got,
                  bool report = true);
  HRESULT RawWrite(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                   const IoDeadline* deadline, int32_t* written, Writer writer);
  // Raw bytes into `storage`, which grows with them, until the message
  // ends or `limit` bytes came, by the running operation's deadline (the
  // socket session's one growing read): S_OK, or IO_S_MORE_DATA at the
  // limit. A read that fails leaves what it took in the session's stream.
  HRESULT ReadPieces(growing_read::Storage& storage, int64_t limit, bool report = true);
  // At most `count` bytes of raw transfers in a new byte array that grows
  // with them, by `timeout`; the status of the last piece.
  HRESULT ReadNewArray(int32_t count, int32_t timeout, SAFEARRAY** bytes, bool report = true);
  // At most `count` bytes of raw transfers into `storage` by `timeout`; a
  // negative count refused with message 8.
  HRESULT ReadCount(growing_read::Storage& storage, int32_t count, int32_t timeout);
  // The whole next message into `storage`, at most
  // read_bounds::kMaxTextBytes (message 23 beyond it), by the running
  // operation's deadline.
  HRESULT ReadMessage(growing_read::Storage& storage);
  // A raw write on a clean line, by one deadline.
  HRESULT WriteRaw(std::string_view bytes, LONG* written);
  HRESULT TextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& text);
  HRESULT NumberProperty(HRESULT (IVisaSession::*getter)(SHORT*), const char* method, const char* parameter,
                         uint16_t* value);

  ComPtr<IVisaSession> visaSession_;
  ComPtr<IFormattedIO488> formattedIo_;
  ComPtr<IMessage> message_;
  // The same session's byte path (not owned); null when the resource
  // offers none, and every read and write of bytes is then refused.
  IDirectMessage* direct_ = nullptr;
  ComPtr<IRegister> register_;
  ComPtr<IAsyncMessage> asyncMessage_;
  ComPtr<ISharedRegister> sharedRegister_;
  ComPtr<IEventManager> eventManager_;
};
