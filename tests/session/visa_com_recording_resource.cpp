/*
 * Replaces the VISA-COM resource manager with one that hands out a single in-memory resource,
 * which logs calls as text and gives prepared answers. RecordingResourceInstall registers the
 * class object; activating it yields the manager, whose Open returns the same resource for any
 * name. The resource's operations then build a line with Call and pass it to Record, which stores
 * it and picks the result. Simple settings such as the timeout answer fixed values and leave no
 * line. Tests set the public fields before a call and read the lines afterwards with Take.
 */
#include "visa_com_recording_resource.h"

#include <algorithm>
#include <cstring>

#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/com_runtime.h"
#include "platform/safearray.h"
#include "platform/visa/resource_manager.h"
#include "platform/visa/visa_constants.h"

namespace {

// Call("In8", 1, 16) gives "In8(1,16)", and no arguments give "()". Arguments go through
// std::to_string, so a BYTE appears as a number and strings cannot be passed; callers that log
// text join it themselves.
template <class... Args>
std::string Call(const char* name, Args... args) {
  std::string text = name;
  text += '(';
  bool first = true;
  ((text += (first ? "" : ","), text += std::to_string(args), first = false), ...);
  return text + ')';
}

// The class object of the resource manager class and the manager itself.
class RecordingManager final : public IClassFactory, public IResourceManager {
 public:
  // Holds a reference for the manager's whole life; the destructor gives it back.
  explicit RecordingManager(RecordingResource* resource) : resource_(resource) { resource_->AddRef(); }

  // Both bases derive from IUnknown, so that request is always answered through IClassFactory: COM
  // tells objects apart by their IUnknown pointer, which must not vary.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IidOf<IUnknown> || riid == IidOf<IClassFactory>)
      *ppv = static_cast<IClassFactory*>(this);
    else if (riid == IidOf<IResourceManager>)
      *ppv = static_cast<IResourceManager*>(this);
    else
      return *ppv = nullptr, E_NOINTERFACE;
    // Reached only when an interface was found; the failing branch has already returned with a
    // null pointer.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  // The count is kept in a local because the object may be gone by the time it is returned.
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Hands out this same object instead of a new one, so every activation reaches the same
  // resource.
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  // The name, lock and timeout arguments are ignored. The added reference belongs to the caller.
  HRESULT Open(BSTR, LONG, LONG, BSTR, IVisaSession** session) override {
    *session = resource_;
    resource_->AddRef();
    return S_OK;
  }

 private:
  // Private, so the manager can only be destroyed through Release.
  ~RecordingManager() { resource_->Release(); }
  RecordingResource* resource_;
  // Starts at one for the creator, which drops it after registering the object.
  std::atomic<ULONG> references_{1};
};

}  // namespace

RecordingResourceInstall::RecordingResourceInstall(RecordingResource* resource) {
  RegisterVisaComClasses();
  auto* manager = new RecordingManager(resource);
  CoRegisterClassObject(CLSID_VisaComResourceManager, static_cast<IClassFactory*>(manager), CLSCTX_ALL,
                        REGCLS_MULTIPLEUSE, &cookie_);
  // Drops the creator's reference. From here the registration keeps the manager alive, until the
  // destructor revokes it by its cookie.
  manager->Release();
}

RecordingResourceInstall::~RecordingResourceInstall() { CoRevokeClassObject(cookie_); }

// Leaves the log empty, which also restarts the count that Record compares with failAt.
std::vector<std::string> RecordingResource::Take() { return std::exchange(calls, {}); }

// The three optional interfaces are found only while their flag is set; otherwise the answer is
// E_NOINTERFACE, as from a resource without them. A session that queries at opening sees a changed
// flag only after it is reopened.
HRESULT RecordingResource::QueryInterface(REFIID riid, void** ppv) {
  if (riid == IidOf<IUnknown> || riid == IidOf<IVisaSession>)
    *ppv = static_cast<IVisaSession*>(this);
  else if (riid == IidOf<IMessage>)
    *ppv = static_cast<IMessage*>(this);
  else if (riid == IidOf<IEventManager>)
    *ppv = static_cast<IEventManager*>(this);
  else if (riid == IidOf<IAsyncMessage> && offersAsyncMessage)
    *ppv = static_cast<IAsyncMessage*>(this);
  else if (riid == IidOf<IRegister> && offersRegisters)
    *ppv = static_cast<IRegister*>(this);
  else if (riid == IidOf<ISharedRegister> && offersSharedRegister)
    *ppv = static_cast<ISharedRegister*>(this);
  else
    return *ppv = nullptr, E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG RecordingResource::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The call is logged first and counts itself: with failAt at 2, the first two calls return result
// and the third and later ones return failure, until Take empties the log. Failed calls are
// therefore in the log too.
HRESULT RecordingResource::Record(std::string call) {
  calls.push_back(std::move(call));
  return calls.size() > failAt ? failure : result;
}

// IVisaSession: a VXI instrument, so the session configures nothing after
// Open.

HRESULT RecordingResource::get_ResourceName(BSTR* name) { return *name = SysAllocString(u"VXI0::1::INSTR"), S_OK; }
HRESULT RecordingResource::get_HardwareInterfaceName(BSTR* name) { return *name = SysAllocString(u"VXI0"), S_OK; }
HRESULT RecordingResource::get_HardwareInterfaceType(SHORT* type) { return *type = VISA_INTF_VXI, S_OK; }
HRESULT RecordingResource::get_HardwareInterfaceNumber(SHORT* number) { return *number = 0, S_OK; }
HRESULT RecordingResource::get_ResourceClass(BSTR* resourceClass) {
  return *resourceClass = SysAllocString(u"INSTR"), S_OK;
}
// A null BSTR is COM's empty string.
HRESULT RecordingResource::get_ResourceManufacturerName(BSTR* name) { return *name = nullptr, S_OK; }
HRESULT RecordingResource::get_ResourceManufacturerID(SHORT* id) { return *id = 0, S_OK; }
HRESULT RecordingResource::get_Timeout(LONG* timeout) { return *timeout = 2000, S_OK; }
// Accepted but neither kept nor logged, so get_Timeout goes on answering 2000.
HRESULT RecordingResource::put_Timeout(LONG) { return S_OK; }
HRESULT RecordingResource::get_LastStatus(HRESULT* status) { return *status = S_OK, S_OK; }
HRESULT RecordingResource::LockRsrc(LONG, LONG, BSTR, BSTR* accessKey) { return *accessKey = nullptr, S_OK; }
HRESULT RecordingResource::UnlockRsrc() { return S_OK; }
HRESULT RecordingResource::Close() { return S_OK; }

// The caller's value is left untouched on failure.
HRESULT RecordingResource::GetAttribute(LONG id, VARIANT* value) {
  const HRESULT hr = Record(Call("GetAttribute", id));
  if (SUCCEEDED(hr)) VariantCopy(value, &attribute);
  return hr;
}

// The log shows only the variant's type, so tests check the value through lastAttributeSet. It is
// a deep copy, still valid after the caller clears its own, and it is stored even when the call is
// set to fail.
HRESULT RecordingResource::SetAttribute(LONG id, VARIANT value) {
  VariantCopy(&lastAttributeSet, &value);
  return Record(Call("SetAttribute", id, value.vt));
}

// IMessage

HRESULT RecordingResource::NextPiece(LONG count, std::string& piece) {
  // Cuts the next piece off the reply; a negative count is taken as 0. With 10 bytes, 4 already
  // read and a count of 4, it takes 4 and returns VISA_S_MAX_CNT; the next call takes the last 2,
  // logs "Read(4,2)" and returns VISA_S_TERM_CHAR.
  const size_t size = std::min<size_t>(static_cast<size_t>(std::max<LONG>(count, 0)), reply_.size() - replied_);
  piece = reply_.substr(replied_, size);
  // The position moves before the result is known, so a read that fails still uses up its piece.
  replied_ += size;
  const HRESULT hr = Record(Call("Read", count, static_cast<LONG>(size)));
  if (FAILED(hr)) return hr;
  // A success code set in result is replaced here. A count that exactly reaches the end already
  // gives VISA_S_TERM_CHAR, and so does reading on after the end, with an empty piece.
  return replied_ < reply_.size() ? VISA_S_MAX_CNT : VISA_S_TERM_CHAR;
}

HRESULT RecordingResource::Read(LONG count, SAFEARRAY** buffer) {
  std::string piece;
  const HRESULT hr = NextPiece(count, piece);
  if (FAILED(hr)) return hr;
  *buffer = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(piece.size()));
  // Skipped when empty, since memcpy must not be given a null pointer even for zero bytes.
  if (!piece.empty()) std::memcpy((*buffer)->pvData, piece.data(), piece.size());
  return hr;
}

// Shares NextPiece with Read, so it is logged as "Read(...)" and continues from the same position.
HRESULT RecordingResource::ReadString(LONG count, BSTR* text) {
  std::string piece;
  const HRESULT hr = NextPiece(count, piece);
  if (FAILED(hr)) return hr;
  *text = piece.empty() ? nullptr : SysAllocStringUtf8(piece);
  return hr;
}

// Reports the full count as written even when the recorded result is a failure. The bytes go into
// the log unescaped, and count must not exceed the array's length.
HRESULT RecordingResource::Write(SAFEARRAY** buffer, LONG count, LONG* written) {
  *written = count;
  std::string bytes(static_cast<const char*>((*buffer)->pvData), static_cast<size_t>(count));
  return Record("Write(" + bytes + ")");
}

// The written count is in UTF-16 units while the log holds UTF-8, so the two lengths differ for
// text beyond ASCII.
HRESULT RecordingResource::WriteString(BSTR text, LONG* written) {
  *written = static_cast<LONG>(SysStringLen(text));
  return Record("WriteString(" + BstrToUtf8(text) + ")");
}

HRESULT RecordingResource::ReadSTB(SHORT* statusByte) { return *statusByte = 0, S_OK; }
HRESULT RecordingResource::Clear() { return Record("Clear()"); }
// The termination and END settings are fixed: a put is accepted without being kept or logged, and
// a get still gives the line feed or true.
HRESULT RecordingResource::get_TerminationCharacter(BYTE* character) { return *character = '\n', S_OK; }
HRESULT RecordingResource::put_TerminationCharacter(BYTE) { return S_OK; }
HRESULT RecordingResource::get_TerminationCharacterEnabled(VARIANT_BOOL* enabled) {
  return *enabled = VARIANT_TRUE, S_OK;
}
HRESULT RecordingResource::put_TerminationCharacterEnabled(VARIANT_BOOL) { return S_OK; }
HRESULT RecordingResource::get_SendEndEnabled(VARIANT_BOOL* enabled) { return *enabled = VARIANT_TRUE, S_OK; }
HRESULT RecordingResource::put_SendEndEnabled(VARIANT_BOOL) { return S_OK; }

HRESULT RecordingResource::get_IOProtocol(LONG* value) {
  const HRESULT hr = Record("get_IOProtocol()");
  if (SUCCEEDED(hr)) *value = protocol;
  return hr;
}

// The value is stored before the result is chosen, so a put that fails still changes what
// get_IOProtocol answers.
HRESULT RecordingResource::put_IOProtocol(LONG value) {
  protocol = value;
  return Record(Call("put_IOProtocol", value));
}

HRESULT RecordingResource::AssertTrigger(LONG triggerProtocol) { return Record(Call("AssertTrigger", triggerProtocol)); }

// IEventManager

HRESULT RecordingResource::get_MaximumQueueLength(LONG* length) {
  *length = 50;
  return Record("get_MaximumQueueLength()");
}
// Logged but not kept; the getter stays at 50.
HRESULT RecordingResource::put_MaximumQueueLength(LONG length) { return Record(Call("put_MaximumQueueLength", length)); }
HRESULT RecordingResource::EnableEvent(LONG eventType, LONG mechanism, LONG customEventType) {
  return Record(Call("EnableEvent", eventType, mechanism, customEventType));
}
HRESULT RecordingResource::DisableEvent(LONG eventType, LONG mechanism, LONG customEventType) {
  return Record(Call("DisableEvent", eventType, mechanism, customEventType));
}
HRESULT RecordingResource::DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType) {
  return Record(Call("DiscardEvents", eventType, mechanism, customEventType));
}
// The handler is neither logged, referenced nor called; only the numbers can be checked.
HRESULT RecordingResource::InstallHandler(LONG eventType, IEventHandler*, LONG userHandle, LONG customEventType) {
  return Record(Call("InstallHandler", eventType, userHandle, customEventType));
}
HRESULT RecordingResource::UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType) {
  return Record(Call("UninstallHandler", eventType, userHandle, customEventType));
}
HRESULT RecordingResource::WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event) {
  *event = nullptr;
  // No event is handed out, even on success, and the timeout is logged without any waiting.
  return Record(Call("WaitOnEvent", timeout, eventType, customEventType));
}

// IAsyncMessage

HRESULT RecordingResource::ReadAsync(LONG count, LONG* jobId) {
  *jobId = 7;
  // Only the call is logged: no transfer starts and no completion is signalled. Reads answer job 7
  // and writes job 8, so the two cannot be confused.
  return Record(Call("ReadAsync", count));
}

HRESULT RecordingResource::WriteAsync(SAFEARRAY** buffer, LONG count, LONG* jobId) {
  *jobId = 8;
  // Logs the array's own length next to the count, so a test can see whether they agree.
  return Record(Call("WriteAsync", count, static_cast<LONG>(SafeArrayElementCount(*buffer))));
}

// IRegister

HRESULT RecordingResource::In8(SHORT space, LONG offset, BYTE* value) {
  *value = static_cast<BYTE>(inValue);
  // Keeps only the low byte: 0x1234 reads as 0x34 here and as 0x1234 through In16.
  return Record(Call("In8", space, offset));
}
HRESULT RecordingResource::In16(SHORT space, LONG offset, SHORT* value) {
  *value = inValue;
  return Record(Call("In16", space, offset));
}
HRESULT RecordingResource::In32(SHORT space, LONG offset, LONG* value) {
  *value = inValue;
  return Record(Call("In32", space, offset));
}
HRESULT RecordingResource::Out8(SHORT space, LONG offset, BYTE value) { return Record(Call("Out8", space, offset, value)); }
HRESULT RecordingResource::Out16(SHORT space, LONG offset, SHORT value) {
  return Record(Call("Out16", space, offset, value));
}
HRESULT RecordingResource::Out32(SHORT space, LONG offset, LONG value) {
  return Record(Call("Out32", space, offset, value));
}

// MoveIn hands out elements 1, 2, 3, ...
HRESULT RecordingResource::MoveIn(const char* name, VARTYPE vt, SHORT space, LONG offset, LONG count,
                                  SAFEARRAY** buffer) {
  const HRESULT hr = Record(Call(name, space, offset, count));
  // Returns before the array is made, so a failed move leaves the caller's pointer alone.
  if (FAILED(hr)) return hr;
  // A non-zero arrayElements overrides the count, which lets a test hand back an array of another
  // length than was asked for.
  const ULONG elements = arrayElements != 0 ? arrayElements : static_cast<ULONG>(count);
  *buffer = SafeArrayCreateVector(vt, 0, elements);
  auto* bytes = static_cast<BYTE*>((*buffer)->pvData);
  const ULONG size = SafeArrayGetElemsize(*buffer);
  // Writes just the first byte of each element, which is the low one on a little-endian machine.
  // With 2-byte elements the third value, 3, lands at byte 4. The numbers wrap to 0 at the 256th
  // element.
  for (ULONG i = 0; i < elements; ++i) bytes[i * size] = static_cast<BYTE>(i + 1);
  return hr;
}

// Adds the array's element type and length to the arguments. Three VT_UI2 elements sent to space
// 1, offset 16 log as "MoveOut16(1,16,3,18,3)", where 18 is VT_UI2.
HRESULT RecordingResource::MoveOut(const char* name, SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  VARTYPE vt = VT_EMPTY;
  SafeArrayGetVartype(*buffer, &vt);
  return Record(Call(name, space, offset, count, vt, static_cast<LONG>(SafeArrayElementCount(*buffer))));
}

// The three MoveIn forms differ only in the logged name and the unsigned element type that matches
// their width.
HRESULT RecordingResource::MoveIn8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveIn("MoveIn8", VT_UI1, space, offset, count, buffer);
}
HRESULT RecordingResource::MoveIn16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveIn("MoveIn16", VT_UI2, space, offset, count, buffer);
}
HRESULT RecordingResource::MoveIn32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveIn("MoveIn32", VT_UI4, space, offset, count, buffer);
}
// The element type is not checked against the width; the log shows what the caller passed.
HRESULT RecordingResource::MoveOut8(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveOut("MoveOut8", space, offset, count, buffer);
}
HRESULT RecordingResource::MoveOut16(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveOut("MoveOut16", space, offset, count, buffer);
}
HRESULT RecordingResource::MoveOut32(SHORT space, LONG offset, LONG count, SAFEARRAY** buffer) {
  return MoveOut("MoveOut32", space, offset, count, buffer);
}

// Moves no data; the seven arguments are logged in the order they are declared.
HRESULT RecordingResource::Move(SHORT sourceSpace, LONG sourceOffset, LONG sourceWidth, SHORT destinationSpace,
                                LONG destinationOffset, LONG destinationWidth, LONG count) {
  return Record(Call("Move", sourceSpace, sourceOffset, sourceWidth, destinationSpace, destinationOffset,
                     destinationWidth, count));
}

// VARIANT_TRUE is -1, so a caller that compares with it instead of testing for non-zero would take
// this answer for false.
HRESULT RecordingResource::get_SourceBigEndian(VARIANT_BOOL* bigEndian) {
  *bigEndian = 1;  // any non-zero value is true
  return Record("get_SourceBigEndian()");
}
HRESULT RecordingResource::put_SourceBigEndian(VARIANT_BOOL bigEndian) {
  // VARIANT_TRUE appears in the log as -1. The value is not kept, so the getter's answer stays the
  // same.
  return Record(Call("put_SourceBigEndian", bigEndian));
}
HRESULT RecordingResource::get_DestinationBigEndian(VARIANT_BOOL* bigEndian) {
  *bigEndian = VARIANT_FALSE;
  // Answers the opposite of the source getter, so a caller that mixes up the two sides gets a
  // visibly wrong value. The increments below differ in the same way, 1 and 0.
  return Record("get_DestinationBigEndian()");
}
HRESULT RecordingResource::put_DestinationBigEndian(VARIANT_BOOL bigEndian) {
  return Record(Call("put_DestinationBigEndian", bigEndian));
}
HRESULT RecordingResource::get_SourceIncrement(LONG* increment) {
  *increment = 1;
  return Record("get_SourceIncrement()");
}
HRESULT RecordingResource::put_SourceIncrement(LONG increment) { return Record(Call("put_SourceIncrement", increment)); }
HRESULT RecordingResource::get_DestinationIncrement(LONG* increment) {
  *increment = 0;
  return Record("get_DestinationIncrement()");
}
HRESULT RecordingResource::put_DestinationIncrement(LONG increment) {
  return Record(Call("put_DestinationIncrement", increment));
}

// ISharedRegister

HRESULT RecordingResource::AllocateMemory(LONG size, LONG* offset) {
  // The offset is written only on success; on failure the caller's variable keeps its value.
  const HRESULT hr = Record(Call("AllocateMemory", size));
  if (SUCCEEDED(hr)) *offset = allocatedOffset;
  return hr;
}
// Nothing tracks allocations: any offset is accepted, and freeing one twice simply logs two lines.
HRESULT RecordingResource::FreeMemory(LONG offset) { return Record(Call("FreeMemory", offset)); }
