// The VISA-COM interfaces and classes the instrument session uses: the
// global resource manager, the session with its message-based and event
// interfaces, and the formatted I/O holder. Statuses, errors and ids are in
// visa_constants.h.
#pragma once

#include "platform/safearray.h"
#include "platform/unknown.h"
#include "platform/variant.h"

struct IVisaSession;
struct IMessage;
struct IEvent;
struct IEventManager;

// The resource manager's classes: the first is asked for first, the second
// serves when the first is not installed.
constexpr CLSID CLSID_VisaComResourceManager = MakeGuid("{DB8CBF1C-D6D3-11D4-AA51-00A024EE30BD}");
constexpr CLSID CLSID_VisaComResourceManagerAlternate = MakeGuid("{36F6E303-A9CE-11D4-98E5-00108301CB39}");
constexpr CLSID CLSID_FormattedIO488 = MakeGuid("{DB8CBF1D-D6D3-11D4-AA51-00A024EE30BD}");

struct IResourceManager : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF02-D6D3-11D4-AA51-00A024EE30BD}");
  // accessMode: 0 no lock, 1 exclusive lock, 2 shared lock (4, load
  // configuration, is accepted and ignored). openTimeout bounds the
  // connection and the lock, in ms.
  virtual HRESULT Open(BSTR resourceName, LONG accessMode, LONG openTimeout, BSTR optionString,
                       IVisaSession** session) = 0;
};

struct IVisaSession : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF03-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT get_ResourceName(BSTR* name) = 0;
  virtual HRESULT get_HardwareInterfaceName(BSTR* name) = 0;
  virtual HRESULT get_HardwareInterfaceType(SHORT* type) = 0;
  virtual HRESULT get_HardwareInterfaceNumber(SHORT* number) = 0;
  virtual HRESULT get_ResourceClass(BSTR* resourceClass) = 0;
  virtual HRESULT get_ResourceManufacturerName(BSTR* name) = 0;
  virtual HRESULT get_ResourceManufacturerID(SHORT* id) = 0;
  // Milliseconds; -1 waits without end, 0 takes only what is ready.
  virtual HRESULT get_Timeout(LONG* timeout) = 0;
  virtual HRESULT put_Timeout(LONG timeout) = 0;
  // The status of the last operation of this session.
  virtual HRESULT get_LastStatus(HRESULT* status) = 0;
  // lockType: 1 exclusive, 2 shared. A shared lock with an empty requested
  // key gets a new key, handed out in accessKey.
  virtual HRESULT LockRsrc(LONG lockType, LONG timeout, BSTR requestedKey, BSTR* accessKey) = 0;
  virtual HRESULT UnlockRsrc() = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetAttribute(LONG attribute, VARIANT* value) = 0;
  virtual HRESULT SetAttribute(LONG attribute, VARIANT value) = 0;
};

struct IMessage : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF05-D6D3-11D4-AA51-00A024EE30BD}");
  // A new one-dimensional VT_UI1 array; the success status says what ended
  // the read (VISA_S_TERM_CHAR, VISA_S_MAX_CNT).
  virtual HRESULT Read(LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT ReadString(LONG count, BSTR* text) = 0;
  // buffer: a one-dimensional VT_UI1 array of at least count elements. A
  // write is a new command: on the driver's socket sessions, what arrived
  // and was not read is dropped first (as an IEEE 488.2 instrument drops
  // the reply to an earlier message), after a fault on a new connection.
  virtual HRESULT Write(SAFEARRAY** buffer, LONG count, LONG* written) = 0;
  virtual HRESULT WriteString(BSTR text, LONG* written) = 0;
  virtual HRESULT ReadSTB(SHORT* statusByte) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT get_TerminationCharacter(BYTE* character) = 0;
  virtual HRESULT put_TerminationCharacter(BYTE character) = 0;
  virtual HRESULT get_TerminationCharacterEnabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_TerminationCharacterEnabled(VARIANT_BOOL enabled) = 0;
  virtual HRESULT get_SendEndEnabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_SendEndEnabled(VARIANT_BOOL enabled) = 0;
  // 1 normal, 2 fast data channel, 3 HS488, 4 IEEE 488.2 strings, 5 USBTMC
  // vendor-specific.
  virtual HRESULT get_IOProtocol(LONG* protocol) = 0;
  virtual HRESULT put_IOProtocol(LONG protocol) = 0;
  // triggerProtocol: 0 default, 1 on, 2 off, 5 synchronous.
  virtual HRESULT AssertTrigger(LONG triggerProtocol) = 0;
};

struct IAsyncMessage : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF06-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT ReadAsync(LONG count, LONG* jobId) = 0;
  virtual HRESULT WriteAsync(SAFEARRAY** buffer, LONG count, LONG* jobId) = 0;
};

struct IRegister : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF07-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT In8(SHORT space, LONG offset, BYTE* value) = 0;
  virtual HRESULT In16(SHORT space, LONG offset, SHORT* value) = 0;
  virtual HRESULT In32(SHORT space, LONG offset, LONG* value) = 0;
  virtual HRESULT Out8(SHORT space, LONG offset, BYTE value) = 0;
  virtual HRESULT Out16(SHORT space, LONG offset, SHORT value) = 0;
  virtual HRESULT Out32(SHORT space, LONG offset, LONG value) = 0;
  virtual HRESULT MoveIn8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT MoveIn16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT MoveIn32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT MoveOut8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT MoveOut16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  virtual HRESULT MoveOut32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) = 0;
  // Widths in bytes.
  virtual HRESULT Move(SHORT sourceSpace, LONG sourceOffset, LONG sourceWidth, SHORT destinationSpace,
                       LONG destinationOffset, LONG destinationWidth, LONG count) = 0;
  virtual HRESULT get_SourceBigEndian(VARIANT_BOOL* bigEndian) = 0;
  virtual HRESULT put_SourceBigEndian(VARIANT_BOOL bigEndian) = 0;
  virtual HRESULT get_DestinationBigEndian(VARIANT_BOOL* bigEndian) = 0;
  virtual HRESULT put_DestinationBigEndian(VARIANT_BOOL bigEndian) = 0;
  virtual HRESULT get_SourceIncrement(LONG* increment) = 0;
  virtual HRESULT put_SourceIncrement(LONG increment) = 0;
  virtual HRESULT get_DestinationIncrement(LONG* increment) = 0;
  virtual HRESULT put_DestinationIncrement(LONG increment) = 0;
};

struct ISharedRegister : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF08-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT AllocateMemory(LONG size, LONG* offset) = 0;
  virtual HRESULT FreeMemory(LONG offset) = 0;
};

// An event delivered by WaitOnEvent or to a handler.
struct IEvent : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF12-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT get_Type(LONG* eventType) = 0;
  virtual HRESULT get_CustomEventType(LONG* eventType) = 0;
};

// Implemented by the client; called for events enabled with a handler.
struct IEventHandler : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF13-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT HandleEvent(IEventManager* manager, IEvent* event, LONG userHandle) = 0;
};

struct IEventManager : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF14-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT get_MaximumQueueLength(LONG* length) = 0;
  virtual HRESULT put_MaximumQueueLength(LONG length) = 0;
  // mechanism: 1 queue, 2 handler, 4 suspended handler (-1: all, for
  // DisableEvent and DiscardEvents).
  virtual HRESULT EnableEvent(LONG eventType, LONG mechanism, LONG customEventType) = 0;
  virtual HRESULT DisableEvent(LONG eventType, LONG mechanism, LONG customEventType) = 0;
  virtual HRESULT DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType) = 0;
  virtual HRESULT InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle,
                                 LONG customEventType) = 0;
  virtual HRESULT UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType) = 0;
  virtual HRESULT WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event) = 0;
};

struct IFormattedIO488 : IUnknown {
  static constexpr IID iid = MakeGuid("{DB8CBF1A-D6D3-11D4-AA51-00A024EE30BD}");
  virtual HRESULT get_IO(IMessage** io) = 0;
  virtual HRESULT putref_IO(IMessage* io) = 0;
};
