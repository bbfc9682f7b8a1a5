// The driver's one concrete instrument session: the VISA session over
// VISA-COM. It opens the resource named by the driver's resource
// descriptor, holds the resource's VISA-COM interfaces and implements the
// transport operations and the session information on them.
#pragma once

#include <string>

#include "platform/com_ptr.h"
#include "platform/visa/visa_com.h"
#include "session/visa_session.h"

// The VISA-specific views of the session, handed out without reference
// counts; valid as long as the session.
class IVisaComSession : public virtual IIoSession {
 public:
  virtual IVisaSessionInfo* GetSessionInfo() = 0;

 protected:
  ~IVisaComSession() = default;
};

class CVisaComSession : public CVisaSession, public IVisaComSession {
 public:
  CVisaComSession() = default;
  // An open session is closed.
  ~CVisaComSession() override;

  IVisaSessionInfo* GetSessionInfo() override { return this; }
  HRESULT GetLastStatus(int32_t* status);

  // Open and Close with the transport.
  HRESULT Open(const std::string& resource, IInstrErrorPoller* poller, IErrorReporter* reporter,
               IEnumFormatter* formatter) override;
  HRESULT Close() override;

  // Device operations, timeout, termination character, send END, lock.
  HRESULT ReadStatusByte(int16_t* statusByte) override;
  HRESULT Clear() override;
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

  // Session information.
  HRESULT GetResourceName(std::string& text) override;
  HRESULT GetInterfaceName(std::string& text) override;
  HRESULT GetInterfaceType(VisaInterfaceType* type) override;
  HRESULT GetInterfaceNumber(uint16_t* number) override;
  HRESULT GetResourceClass(std::string& text) override;
  HRESULT GetManufacturerName(std::string& text) override;
  HRESULT GetManufacturerId(uint16_t* id) override;

 protected:
  // The VISA-COM interfaces of the open resource (null while closed).
  IVisaSession* VisaSession() const { return visaSession_.Get(); }
  IMessage* Message() const { return message_.Get(); }
  IEventManager* EventManager() const { return eventManager_.Get(); }
  IFormattedIO488* FormattedIo() const { return formattedIo_.Get(); }

 private:
  HRESULT OpenTransport(const std::string& resource);
  // S_OK when the transport is open, else the not-connected report.
  HRESULT CheckTransport();
  HRESULT ReportTransportFailure(HRESULT hr, const char* detail);
  HRESULT ReadText(BSTR* text, int32_t count, int32_t timeout);
  HRESULT TextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& text);
  HRESULT NumberProperty(HRESULT (IVisaSession::*getter)(SHORT*), const char* method, const char* parameter,
                         uint16_t* value);

  ComPtr<IVisaSession> visaSession_;
  ComPtr<IFormattedIO488> formattedIo_;
  ComPtr<IMessage> message_;
  ComPtr<IRegister> register_;
  ComPtr<IAsyncMessage> asyncMessage_;
  ComPtr<ISharedRegister> sharedRegister_;
  ComPtr<IEventManager> eventManager_;
};
