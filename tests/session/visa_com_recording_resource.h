// A VISA-COM resource of a register-based device for the session's tests:
// every call is recorded as text and answered with `result`; reads hand
// out the reply it is given in pieces of at most the count asked for. Installed as the
// VISA-COM resource manager class while a RecordingResourceInstall lives,
// so CVisaComSession::Open reaches it through the usual path.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/variant.h"
#include "platform/visa/visa_com.h"

class RecordingResource final : public IVisaSession,
                          public IMessage,
                          public IEventManager,
                          public IAsyncMessage,
                          public IRegister,
                          public ISharedRegister {
 public:
  // Which optional interfaces QueryInterface answers.
  bool offersAsyncMessage = true;
  bool offersRegisters = true;
  bool offersSharedRegister = true;

  std::vector<std::string> calls;
  HRESULT result = S_OK;
  // From the call with this index in `calls` on, `failure` is answered.
  size_t failAt = SIZE_MAX;
  HRESULT failure = S_OK;
  Variant attribute;                 // what GetAttribute hands out
  Variant lastAttributeSet;          // the VARIANT of the last SetAttribute
  LONG protocol = 1;
  LONG allocatedOffset = 0x100;
  SHORT inValue = 0x5A;
  ULONG arrayElements = 0;           // MoveIn hands out arrays of this many elements (count when 0)

  // What Read and ReadString hand out from now on.
  void SetReply(std::string reply) {
    reply_ = std::move(reply);
    replied_ = 0;
  }
  // The calls since the last Take, which clears them.
  std::vector<std::string> Take();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;

  // IVisaSession
  HRESULT get_ResourceName(BSTR* name) override;
  HRESULT get_HardwareInterfaceName(BSTR* name) override;
  HRESULT get_HardwareInterfaceType(SHORT* type) override;
  HRESULT get_HardwareInterfaceNumber(SHORT* number) override;
  HRESULT get_ResourceClass(BSTR* resourceClass) override;
  HRESULT get_ResourceManufacturerName(BSTR* name) override;
  HRESULT get_ResourceManufacturerID(SHORT* id) override;
  HRESULT get_Timeout(LONG* timeout) override;
  HRESULT put_Timeout(LONG timeout) override;
  HRESULT get_LastStatus(HRESULT* status) override;
  HRESULT LockRsrc(LONG lockType, LONG timeout, BSTR requestedKey, BSTR* accessKey) override;
  HRESULT UnlockRsrc() override;
  HRESULT Close() override;
  HRESULT GetAttribute(LONG id, VARIANT* value) override;
  HRESULT SetAttribute(LONG id, VARIANT value) override;

  // IMessage
  HRESULT Read(LONG count, SAFEARRAY** buffer) override;
  HRESULT ReadString(LONG count, BSTR* text) override;
  HRESULT Write(SAFEARRAY** buffer, LONG count, LONG* written) override;
  HRESULT WriteString(BSTR text, LONG* written) override;
  HRESULT ReadSTB(SHORT* statusByte) override;
  HRESULT Clear() override;
  HRESULT get_TerminationCharacter(BYTE* character) override;
  HRESULT put_TerminationCharacter(BYTE character) override;
  HRESULT get_TerminationCharacterEnabled(VARIANT_BOOL* enabled) override;
  HRESULT put_TerminationCharacterEnabled(VARIANT_BOOL enabled) override;
  HRESULT get_SendEndEnabled(VARIANT_BOOL* enabled) override;
  HRESULT put_SendEndEnabled(VARIANT_BOOL enabled) override;
  HRESULT get_IOProtocol(LONG* value) override;
  HRESULT put_IOProtocol(LONG value) override;
  HRESULT AssertTrigger(LONG triggerProtocol) override;

  // IEventManager
  HRESULT get_MaximumQueueLength(LONG* length) override;
  HRESULT put_MaximumQueueLength(LONG length) override;
  HRESULT EnableEvent(LONG eventType, LONG mechanism, LONG customEventType) override;
  HRESULT DisableEvent(LONG eventType, LONG mechanism, LONG customEventType) override;
  HRESULT DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType) override;
  HRESULT InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle, LONG customEventType) override;
  HRESULT UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType) override;
  HRESULT WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event) override;

  // IAsyncMessage
  HRESULT ReadAsync(LONG count, LONG* jobId) override;
  HRESULT WriteAsync(SAFEARRAY** buffer, LONG count, LONG* jobId) override;

  // IRegister
  HRESULT In8(SHORT space, LONG offset, BYTE* value) override;
  HRESULT In16(SHORT space, LONG offset, SHORT* value) override;
  HRESULT In32(SHORT space, LONG offset, LONG* value) override;
  HRESULT Out8(SHORT space, LONG offset, BYTE value) override;
  HRESULT Out16(SHORT space, LONG offset, SHORT value) override;
  HRESULT Out32(SHORT space, LONG offset, LONG value) override;
  HRESULT MoveIn8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT MoveIn16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT MoveIn32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT MoveOut8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT MoveOut16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT MoveOut32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) override;
  HRESULT Move(SHORT sourceSpace, LONG sourceOffset, LONG sourceWidth, SHORT destinationSpace,
               LONG destinationOffset, LONG destinationWidth, LONG count) override;
  HRESULT get_SourceBigEndian(VARIANT_BOOL* bigEndian) override;
  HRESULT put_SourceBigEndian(VARIANT_BOOL bigEndian) override;
  HRESULT get_DestinationBigEndian(VARIANT_BOOL* bigEndian) override;
  HRESULT put_DestinationBigEndian(VARIANT_BOOL bigEndian) override;
  HRESULT get_SourceIncrement(LONG* increment) override;
  HRESULT put_SourceIncrement(LONG increment) override;
  HRESULT get_DestinationIncrement(LONG* increment) override;
  HRESULT put_DestinationIncrement(LONG increment) override;

  // ISharedRegister
  HRESULT AllocateMemory(LONG size, LONG* offset) override;
  HRESULT FreeMemory(LONG offset) override;

 private:
  ~RecordingResource() = default;

  HRESULT Record(std::string call);
  HRESULT MoveIn(const char* name, VARTYPE vt, SHORT space, LONG offset, LONG count, SAFEARRAY** buffer);
  HRESULT MoveOut(const char* name, SHORT space, LONG offset, LONG count, SAFEARRAY** buffer);
  // The next piece of `reply`: at most count bytes, with the status saying
  // whether the count was reached.
  HRESULT NextPiece(LONG count, std::string& piece);

  std::atomic<ULONG> references_{1};
  std::string reply_;
  size_t replied_ = 0;
};

// Makes the VISA-COM resource manager class open `resource` whatever name
// it is given; the stand-in's classes serve again when it ends.
class RecordingResourceInstall {
 public:
  explicit RecordingResourceInstall(RecordingResource* resource);
  ~RecordingResourceInstall();
  RecordingResourceInstall(const RecordingResourceInstall&) = delete;
  RecordingResourceInstall& operator=(const RecordingResourceInstall&) = delete;

 private:
  DWORD cookie_ = 0;
};
