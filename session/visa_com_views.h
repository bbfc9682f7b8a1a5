// Two views of the VISA-COM session: its event manager and direct I/O
// straight to the VISA-COM interfaces it holds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/visa/visa_com.h"

// Event kinds of the event operations (code 3 has no VISA event).
enum VisaEventType : int32_t {
  VisaEventIoCompletion = 0,
  VisaEventTrigger = 1,
  VisaEventServiceRequest = 2,
  VisaEventException = 4,
  VisaEventGpibControllerInCharge = 5,
  VisaEventGpibTalker = 6,
  VisaEventGpibListener = 7,
  VisaEventVxiVmeSystemFailure = 8,
  VisaEventVxiVmeSystemReset = 9,
  VisaEventVxiSignal = 10,
  VisaEventVxiVmeInterrupt = 11,
  VisaEventTcpipConnection = 12,
  VisaEventUsbInterrupt = 13,
  VisaEventAllEnabled = 14,
  VisaEventAny = 15,
};

enum VisaEventMechanism : int32_t {
  VisaMechanismQueue = 0,
  VisaMechanismHandler = 1,
  VisaMechanismSuspendedHandler = 2,
  VisaMechanismAll = 3,
};

// Every operation returns the VISA-COM event manager's result or the
// refusal of an untranslatable code.
class IVisaComEventManager {
 public:
  virtual HRESULT SetMaximumQueueLength(int32_t length) = 0;
  virtual HRESULT GetMaximumQueueLength(int32_t* length) = 0;
  virtual HRESULT EnableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) = 0;
  virtual HRESULT DisableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) = 0;
  virtual HRESULT DiscardEvents(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) = 0;
  virtual HRESULT InstallHandler(VisaEventType type, IEventHandler* handler, int32_t userHandle,
                                 int32_t customEventType) = 0;
  virtual HRESULT UninstallHandler(VisaEventType type, int32_t userHandle, int32_t customEventType) = 0;
  virtual HRESULT WaitOnEvent(int32_t timeout, VisaEventType type, int32_t customEventType, IEvent** event) = 0;

 protected:
  ~IVisaComEventManager() = default;
};

// The interface getters hand out a new reference (null when not held). The
// byte and BSTR transfers are raw: no terminator, no status poll, VISA's
// statuses. A write is a new command and starts on a clean line (the
// session's stream of unread bytes is dropped, on a fresh connection where
// a late reply could land); a read takes the stream's bytes in the order
// they came, then the instrument's. Each ends by the session's timeout from
// its start; a failure is the driver's report (message 43 for a timeout,
// 42 for any other). The counted-string forms are the session's own string
// read and write followed by the status poll.
class IVisaComDirectIo {
 public:
  virtual HRESULT GetIVisaSessionPointer(IVisaSession** session) = 0;
  // S_FALSE and null when no formatted I/O object is held.
  virtual HRESULT GetIFormattedIO488Pointer(IFormattedIO488** formatted) = 0;
  virtual HRESULT GetIMessagePointer(IMessage** message) = 0;
  virtual HRESULT GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) = 0;
  virtual HRESULT GetIRegisterPointer(IRegister** registers) = 0;
  virtual HRESULT GetISharedRegisterPointer(ISharedRegister** sharedRegister) = 0;
  virtual HRESULT GetIEventManagerPointer(IEventManager** eventManager) = 0;
  // At most `count` bytes in a new byte array, its storage grown with what
  // comes: up to the termination character (VISA_S_TERM_CHAR), `count` of
  // them (VISA_S_MAX_CNT), or the deadline. A count of 0 returns at once.
  virtual HRESULT ReadUpTo(int32_t count, SAFEARRAY** data) = 0;
  // The whole next message, at most the limit of a reply read as bytes
  // (message 23 beyond it).
  virtual HRESULT ReadBytes(SAFEARRAY** data) = 0;
  virtual HRESULT ReadString(std::string* text) = 0;
  virtual HRESULT ReadString(BSTR* text) = 0;
  // `*written` receives the bytes that went out, a failed write's included.
  virtual HRESULT WriteBytes(SAFEARRAY** data, int32_t* written) = 0;
  virtual HRESULT WriteString(const std::string& text) = 0;
  virtual HRESULT WriteString(BSTR text) = 0;

 protected:
  ~IVisaComDirectIo() = default;
};
