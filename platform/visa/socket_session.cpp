/*
 * Runs one VISA session over a raw TCP socket: message I/O, attributes, locks and events. Writes
 * meet in Send, which parts a driver's command from a caller's own messages, and a new message
 * starts only on a line StartOnCleanLine has emptied or connected anew. Reads draw on stream_
 * first, so bytes a failed read leaves there open the next one. When a message is cut halfway, Cut
 * either ends the driver's command or keeps in cutRest_ how much of the caller's message is still
 * to be swallowed. connection_ may be null after a failed Reconnect, so reads go through
 * CheckReadable before they touch it. Public methods that do work pass their result through Finish
 * or FinishTransfer, while plain getters leave the last status as it was.
 */
#include "platform/visa/socket_session.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/growing_read.h"
#include "platform/paged_text.h"
#include "platform/text_codec.h"
#include "platform/visa/lock_registry.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"

namespace {

constexpr char kManufacturer[] = "vatolbo";
constexpr SHORT kManufacturerId = 0;
// Short enough that the C API's whole error text fits a buffer of 256.
constexpr char kCutRestText[] =
    "the write continues a message that was cut: its rest goes nowhere up to its end unless the caller ends "
    "the cut (vatolbo_reset, vatolbo_ResetWithDefaults, vatolbo_close, the IO object's Clear)";

// A null result counts as lack of memory only for text that has characters: a null BSTR is a valid
// empty string.
HRESULT PutText(BSTR* out, std::string_view text) {
  if (!out) return E_POINTER;
  *out = SysAllocStringUtf8(text);
  return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT PutValue(T* out, T value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// SetAttribute asks this before it converts the value, so that a write to one of these fails as
// read-only whatever type the value has.
bool IsReadOnlyAttribute(LONG attribute) {
  return attribute == VISA_ATTR_INTF_TYPE || attribute == VISA_ATTR_RSRC_CLASS || attribute == VISA_ATTR_RSRC_NAME;
}

}  // namespace

SocketSession::SocketSession(std::unique_ptr<SocketConnection> connection, ResourceName resource)
    : connection_(std::move(connection)), resource_(std::move(resource)), id_(LockRegistry::NewSessionId()) {}

// A session its owner already closed is left alone: a second Close would fail with
// VISA_E_INV_OBJECT and overwrite the last status.
void SocketSession::FinalRelease() {
  if (open_) Close();
}

// Passing a result through here twice is harmless, as when SetAttribute wraps a setter that has
// already recorded the same result.
HRESULT SocketSession::Finish(HRESULT result) {
  lastStatus_ = result;
  return result;
}

HRESULT SocketSession::CheckOpen() {
  return open_ ? S_OK : VisaFail(VISA_E_INV_OBJECT, "the session is closed");
}

// Being closed is tested before the lock, so a closed session reports VISA_E_INV_OBJECT even while
// another session holds the resource.
HRESULT SocketSession::CheckAccess() {
  if (const HRESULT hr = CheckOpen(); FAILED(hr)) return hr;
  if (LockRegistry::Instance().LockedAgainst(resource_.canonical, id_))
    return VisaFail(VISA_E_RSRC_LOCKED, "the resource is locked by another session");
  return S_OK;
}

// To be called before any read uses connection_. Reads never connect by themselves: a reply
// belongs to the line its command went out on, so a new connection would have nothing to deliver.
// The next message or a clear tries to connect again.
HRESULT SocketSession::CheckReadable() {
  if (const HRESULT hr = CheckAccess(); FAILED(hr)) return hr;
  if (connection_) return S_OK;
  return VisaFail(VISA_E_CONN_LOST, "not connected to " + resource_.host + ":" + std::to_string(resource_.port) +
                                        ": the last attempt to connect again failed");
}

// Opens a command for the writes with Writer::kDriver that follow. commandOpen_ turns true only
// after the line is ready, so while it is set on an open session connection_ is not null, which
// SendForDriver relies on.
HRESULT SocketSession::BeginCommand(IoDeadline deadline) {
  if (const HRESULT hr = CheckAccess(); FAILED(hr)) return hr;
  // The driver's command is a message of its own.
  CutOpenMessage();
  // CutOpenMessage has ended the previous command only if part of a message was out; this ends one
  // that sent nothing or whole messages.
  EndCommand(VISA_E_IO);
  // On failure the command stays closed, and its later writes are turned down by CommandCutFailure
  // instead of reaching a line that was never prepared.
  if (const HRESULT hr = StartOnCleanLine(deadline); FAILED(hr)) return hr;
  commandOpen_ = true;
  return S_OK;
}

// True when the next bytes may follow the part already sent. It is more than a query: when the
// line has failed since, the open message is cut here, which changes commandOpen_ or cutRest_
// before the caller looks at them.
bool SocketSession::ContinuesMessage() {
  if (!connection_ || !connection_->Ledger().MessagePartSent()) return false;
  if (connection_->Sound()) return true;
  // Nothing unsent is passed on, because the write that is about to happen is not counted yet:
  // SendForCaller feeds its bytes to cutRest_ itself.
  Cut({}, {}, connection_->Lost() ? VISA_E_CONN_LOST : VISA_E_IO);
  return false;
}

void SocketSession::CutOpenMessage() {
  if (connection_ && connection_->Ledger().MessagePartSent()) Cut({}, {}, VISA_E_IO);
}

// The fault is kept for the writes that still come for this command. Without an open command
// nothing changes, so the first fault is not replaced by a later, more general one.
void SocketSession::EndCommand(HRESULT fault) {
  if (!commandOpen_) return;
  commandOpen_ = false;
  commandFault_ = fault;
}

// Ends the message now open on the line; connection_ must not be null. The two views are what the
// failed write did not get out, so that the cut message is followed from the right place. If "AB"
// of "ABCD\n" went out, feeding "CD\n" reaches the line feed, nothing is left to swallow, and the
// next write starts a new message.
void SocketSession::Cut(std::string_view unsentFirst, std::string_view unsentSecond, HRESULT fault) {
  // Taken before anything else, since the ledger goes away with the connection when the next step
  // is a Reconnect.
  const QueryDetector stood = connection_->Ledger().Cut();
  if (commandOpen_) {
    EndCommand(fault);  // the driver's command ends with its fault: its rest is nobody's
    return;
  }
  if (!stood.MessageOpen()) return;  // no byte of a message went out: nothing to follow
  cutRest_ = stood;
  cutRest_.Feed(unsentFirst);
  cutRest_.Feed(unsentSecond);
}

// Repeats the fault that ended the command, so each later piece of it fails for the same cause as
// the first, a timeout still being a timeout.
HRESULT SocketSession::CommandCutFailure() const {
  switch (commandFault_) {
    case VISA_E_TMO: return VisaFail(VISA_E_TMO, "timeout expired before the write completed");
    case VISA_E_CONN_LOST: return VisaFail(VISA_E_CONN_LOST, "connection lost");
    default: return VisaFail(VISA_E_IO, "the command was cut: its rest goes nowhere");
  }
}

// Readies the line for a new message. Reply bytes still unread in stream_ are dropped, so a caller
// must read an answer before it starts the next message.
HRESULT SocketSession::StartOnCleanLine(IoDeadline deadline) {
  // The usual case: nothing owed, nothing suspect, and one receive that
  // finds nothing. Whole messages that came unasked go; anything else may
  // still be on its way.
  if (!connection_ || connection_->Faulted() || !connection_->DropReady(stream_, termChar_)) {
    if (const HRESULT hr = Reconnect(deadline); FAILED(hr)) return hr;
  }
  // Marks the line as begun, in the ledger of whichever connection is now in use. SendForCaller
  // looks at this mark to avoid cleaning a second time.
  connection_->Ledger().Start();
  return S_OK;
}

// The one way out for bytes of either writer. `sent` is set to 0 first, so a refused write reports
// that nothing went out.
HRESULT SocketSession::Send(std::string_view first, std::string_view second, IoDeadline deadline,
                            std::size_t& sent, Writer writer) {
  sent = 0;
  if (const HRESULT hr = CheckAccess(); FAILED(hr)) return hr;
  // Comes after the access check, so an empty write on a closed or locked session still fails, but
  // it neither connects nor drops unread input.
  if (first.empty() && second.empty()) return S_OK;  // no bytes start nothing
  return writer == Writer::kDriver ? SendForDriver(first, second, deadline, sent)
                                   : SendForCaller(first, second, deadline, sent);
}

HRESULT SocketSession::SendForDriver(std::string_view first, std::string_view second, IoDeadline deadline,
                                     std::size_t& sent) {
  // Bytes of a command that a fault cut, or that never started, go nowhere:
  // a write goes on with the command only on the line that carries it.
  if (!commandOpen_) return CommandCutFailure();
  // The line is looked at again only in the middle of a message. If it has failed,
  // ContinuesMessage has already ended the command and stored the fault that is returned here.
  if (connection_->Ledger().MessagePartSent() && !ContinuesMessage()) return CommandCutFailure();
  const HRESULT hr = connection_->WriteGather(first, second, deadline, sent);
  // No rest is handed over: with a command open, Cut ends the command, and its remaining writes
  // are refused above by the commandOpen_ test.
  if (FAILED(hr)) Cut({}, {}, hr);
  return hr;
}

HRESULT SocketSession::SendForCaller(std::string_view first, std::string_view second, IoDeadline deadline,
                                     std::size_t& sent) {
  if (commandOpen_) {
    // The driver's command ended with its call: what it left open is cut,
    // and the caller's bytes are a message of their own.
    CutOpenMessage();
    EndCommand(VISA_E_IO);
  }
  // If this call finds the line broken, it cuts the message and may leave cutRest_ open; the test
  // below then treats this write's bytes as the rest of that message.
  if (!ContinuesMessage()) {
    // Example: a caller sends "MEAS:VOLT", then a driver command cuts it. The caller's ":DC?\n" is
    // refused here, but its line feed ends the cut message, so the write after it goes out on a
    // clean line. The refused write reports 0 bytes sent.
    if (cutRest_.MessageOpen()) {
      // The rest of a cut message, up to the line feed that ends it, goes
      // nowhere: no instrument may take it for a message of its own, on a
      // line a command started and sent nothing on included.
      cutRest_.Feed(first);
      cutRest_.Feed(second);
      return VisaFail(VISA_E_IO, kCutRestText);
    }
    // A line a command started, none of its bytes out, is clean already.
    const bool started = connection_ && connection_->Ledger().Started() && !connection_->Lost();
    // Skipping the cleaning is right only while that line still stands; a lost one goes through
    // StartOnCleanLine, which connects again.
    if (!started) {
      if (const HRESULT hr = StartOnCleanLine(deadline); FAILED(hr)) return hr;
    }
  }
  // A raw socket has no END signal: the bytes go out as they are, now.
  const HRESULT hr = connection_->WriteGather(first, second, deadline, sent);
  if (FAILED(hr)) {
    // Splits the count over the two parts. With 10 bytes in `first`, 5 in `second` and 12 sent,
    // ofFirst is 10 and the last 3 bytes of `second` are left; with 4 sent, 6 bytes of `first` and
    // all of `second` are left.
    const std::size_t ofFirst = std::min(sent, first.size());
    Cut(first.substr(ofFirst), second.substr(sent - ofFirst), hr);
  }
  return hr;
}

// Replaces the line and forgets what the old one delivered. The old ledger is lost with it, so a
// caller's open message must be cut beforehand if its rest is to be followed, as ClearLine does.
// When connecting fails, the old connection is gone all the same.
HRESULT SocketSession::Reconnect(IoDeadline deadline) {
  EndCommand(VISA_E_IO);  // a command's line ends with it: its rest is nobody's
  connection_.reset();  // closed first: an instrument may take one connection at a time
  // Bytes from the old connection must not be taken for a reply to something sent on the new one.
  stream_.Clear();
  return SocketConnection::Connect(resource_.host, resource_.port, deadline, connection_);
}

// Resource facts.

HRESULT SocketSession::get_ResourceName(BSTR* name) { return PutText(name, resource_.canonical); }
HRESULT SocketSession::get_HardwareInterfaceName(BSTR* name) {
  // Board 0 gives "TCPIP0".
  return PutText(name, "TCPIP" + std::to_string(resource_.board));
}
HRESULT SocketSession::get_HardwareInterfaceType(SHORT* type) { return PutValue(type, VISA_INTF_TCPIP); }
HRESULT SocketSession::get_HardwareInterfaceNumber(SHORT* number) {
  return PutValue(number, static_cast<SHORT>(resource_.board));
}
HRESULT SocketSession::get_ResourceClass(BSTR* resourceClass) { return PutText(resourceClass, "SOCKET"); }
HRESULT SocketSession::get_ResourceManufacturerName(BSTR* name) { return PutText(name, kManufacturer); }
HRESULT SocketSession::get_ResourceManufacturerID(SHORT* id) { return PutValue(id, kManufacturerId); }
// Not passed through Finish: reading the status must not replace it.
HRESULT SocketSession::get_LastStatus(HRESULT* status) { return PutValue(status, lastStatus_); }

HRESULT SocketSession::get_Timeout(LONG* timeout) { return PutValue(timeout, timeout_); }

HRESULT SocketSession::put_Timeout(LONG timeout) {
  // -1 is the only negative value let through, so code that tests timeout_ < 0 means exactly the
  // infinite timeout.
  if (timeout < -1)
    return Finish(VisaFail(VISA_E_NSUP_ATTR_STATE, "invalid timeout " + std::to_string(timeout) +
                                                       " ms: a timeout is -1 (infinite) or 0 ms and more"));
  timeout_ = timeout;
  return Finish(S_OK);
}

// Locks and lifetime.

HRESULT SocketSession::LockRsrc(LONG lockType, LONG timeout, BSTR requestedKey, BSTR* accessKey) {
  if (const HRESULT hr = CheckOpen(); FAILED(hr)) return Finish(hr);
  std::string key = BstrToUtf8(requestedKey);
  const HRESULT hr = LockRegistry::Instance().Lock(resource_.canonical, id_, lockType, timeout, key);
  // The key is handed out only when the lock was granted, and as null when it is empty. A caller
  // that passes no accessKey still gets its lock.
  if (SUCCEEDED(hr) && accessKey) *accessKey = key.empty() ? nullptr : SysAllocStringUtf8(key);
  return Finish(hr);
}

HRESULT SocketSession::UnlockRsrc() {
  return WhenOpen([&] { return LockRegistry::Instance().Unlock(resource_.canonical, id_); });
}

// Gives up locks first, while the session still counts as open, then events, then the line. open_
// turns false last, after which CheckOpen fails for every method that asks it, a second Close
// included.
HRESULT SocketSession::Close() {
  if (const HRESULT hr = CheckOpen(); FAILED(hr)) return Finish(hr);
  LockRegistry::Instance().ReleaseAll(resource_.canonical, id_);
  events_.Shutdown();
  connection_.reset();
  stream_.Clear();
  open_ = false;
  return Finish(S_OK);
}

// Attributes.

HRESULT SocketSession::GetAttribute(LONG attribute, VARIANT* value) {
  if (!value) return E_POINTER;
  if (const HRESULT hr = CheckOpen(); FAILED(hr)) return Finish(hr);
  VariantInit(value);  // an out value: whatever the caller left in it is not ours to free
  switch (attribute) {
    case VISA_ATTR_TMO_VALUE:
      value->vt = VT_UI4;
      // The infinite timeout is -1 in the session but an unsigned constant in the attribute;
      // SetAttributeValue accepts both, so a value read here can be set again.
      value->ulVal = timeout_ < 0 ? VISA_TMO_INFINITE : static_cast<ULONG>(timeout_);
      break;
    case VISA_ATTR_INTF_TYPE:
      value->vt = VT_UI2;
      value->uiVal = static_cast<USHORT>(VISA_INTF_TCPIP);
      break;
    case VISA_ATTR_RSRC_CLASS:
      value->vt = VT_BSTR;
      // Returned at once rather than by way of the S_OK below, since making the string can fail.
      return Finish(get_ResourceClass(&value->bstrVal));
    case VISA_ATTR_RSRC_NAME:
      value->vt = VT_BSTR;
      return Finish(get_ResourceName(&value->bstrVal));
    case VISA_ATTR_TERMCHAR:
      value->vt = VT_UI1;
      value->bVal = termChar_;
      break;
    case VISA_ATTR_TERMCHAR_EN:
    case VISA_ATTR_SEND_END_EN:
      value->vt = VT_BOOL;
      value->boolVal = AsVariantBool(attribute == VISA_ATTR_TERMCHAR_EN ? termCharEnabled_ : sendEnd_);
      break;
    case VISA_ATTR_IO_PROT:
      value->vt = VT_UI2;
      value->uiVal = static_cast<USHORT>(protocol_);
      break;
    case VISA_ATTR_MAX_QUEUE_LENGTH: {
      LONG length;
      events_.GetQueueLength(&length);
      value->vt = VT_UI4;
      value->ulVal = static_cast<ULONG>(length);
      break;
    }
    default:
      return Finish(VisaFail(VISA_E_NSUP_ATTR, "unsupported attribute"));
  }
  return Finish(S_OK);
}

HRESULT SocketSession::SetAttribute(LONG attribute, VARIANT value) {
  if (const HRESULT hr = CheckOpen(); FAILED(hr)) return Finish(hr);
  if (IsReadOnlyAttribute(attribute)) return Finish(VisaFail(VISA_E_ATTR_READONLY, "the attribute is read-only"));
  VARIANT number;
  VariantInit(&number);
  // A 64-bit signed number holds both signed and unsigned 32-bit values unchanged, so the range
  // checks see what the caller meant: an unsigned 4294967295 does not arrive as -1.
  if (FAILED(VariantChangeType(&number, &value, 0, VT_I8)))
    return Finish(VisaFail(VISA_E_NSUP_ATTR_STATE, "attribute value of the wrong type"));
  return Finish(SetAttributeValue(attribute, number.llVal));
}

HRESULT SocketSession::SetAttributeValue(LONG attribute, int64_t value) {
  const auto bad = [] { return VisaFail(VISA_E_NSUP_ATTR_STATE, "attribute value out of range"); };
  switch (attribute) {
    case VISA_ATTR_TMO_VALUE:
      if (value == -1 || value == VISA_TMO_INFINITE) return put_Timeout(-1);
      // The upper bound is the largest LONG. Without it 3000000000 would turn negative in the
      // cast.
      if (value < 0 || value > 0x7FFFFFFF) return bad();
      return put_Timeout(static_cast<LONG>(value));
    case VISA_ATTR_TERMCHAR:
      if (value < 0 || value > 0xFF) return bad();
      return put_TerminationCharacter(static_cast<BYTE>(value));
    case VISA_ATTR_TERMCHAR_EN:
      // Tested against zero, so both 1 and VARIANT_TRUE, which is -1, switch it on.
      return put_TerminationCharacterEnabled(AsVariantBool(value != 0));
    case VISA_ATTR_SEND_END_EN:
      return put_SendEndEnabled(AsVariantBool(value != 0));
    case VISA_ATTR_IO_PROT:
      return value < 0 || value > 0x7FFFFFFF ? bad() : put_IOProtocol(static_cast<LONG>(value));
    case VISA_ATTR_MAX_QUEUE_LENGTH:
      return value < 0 || value > 0x7FFFFFFF ? bad() : events_.SetQueueLength(static_cast<LONG>(value));
    default:
      return VisaFail(VISA_E_NSUP_ATTR, "unsupported attribute");
  }
}

// Message-based I/O.

HRESULT SocketSession::ReadGrowing(growing_read::Storage& storage, int64_t limit, ReadClock& clock,
                                   bool stopAtTermChar, BYTE termChar) {
  // The shared core of the growing reads. It returns the bare result, and its callers record it. A
  // success code tells why the read ended: VISA_S_TERM_CHAR at the terminator, VISA_S_MAX_CNT at
  // the limit.
  if (const HRESULT hr = CheckReadable(); FAILED(hr)) return hr;
  if (limit < 0) return VisaFail(VISA_E_INV_PARAMETER, "negative read count");
  // Lives outside the lambda, which runs once for each piece: the gathering is done at most once
  // in a read.
  bool gathered = false;
  const HRESULT hr = growing_read::Read(
      storage, limit, growing_read::kPiece, VISA_S_MAX_CNT, [&](char* dest, int32_t n, int32_t* got) {
        *got = 0;
        if (clock.readyLeft >= 0 && !gathered && storage.Widens()) {
          // Past its deadline the read ends unless what is ready completes
          // it: that is gathered in the stream first, as bytes, so that a
          // read that fails lands no more in its storage.
          gathered = true;
          // Covers all that the read still lacks, not just this piece: with a limit of 1000 and
          // 300 bytes stored, Fill must find 700 more or the terminator. If it does, the pieces
          // that follow come out of the stream.
          const SocketConnection::ReadRule rest{static_cast<std::size_t>(limit) - storage.Size(), stopAtTermChar,
                                                termChar};
          std::size_t ready = 0;
          if (const HRESULT look = connection_->Fill(stream_, rest, clock, &ready); FAILED(look)) return look;
        }
        std::size_t received = 0;
        // The piece's own rule, bounded by the room at `dest`; a terminator within it ends the
        // piece early.
        const SocketConnection::ReadRule rule{static_cast<std::size_t>(n), stopAtTermChar, termChar};
        const HRESULT piece = connection_->ReadInto(stream_, rule, clock, dest, received);
        *got = static_cast<int32_t>(received);
        return piece;
      });
  // No byte a caller did not receive is lost: the next read starts with
  // them. Growing bytes on pages become the stream's, without a copy.
  if (FAILED(hr)) stream_.PutBack(storage.TakeBytes());
  return hr;
}

// For callers that bring a deadline of their own; the session's current termination character
// settings apply.
HRESULT SocketSession::ReadGrowing(growing_read::Storage& storage, int64_t limit, const IoDeadline* deadline) {
  ReadClock clock(DeadlineOf(deadline));
  return FinishTransfer(ReadGrowing(storage, limit, clock, termCharEnabled_, termChar_), deadline);
}

// Reads by the session's own timeout and turns a lack of memory into the VISA code. Read and
// ReadString record the result, since they can still fail when they hand the data over.
HRESULT SocketSession::ReadOwn(LONG count, growing_read::Storage& storage) {
  ReadClock clock(IoDeadline::After(timeout_));
  const HRESULT hr = ReadGrowing(storage, count, clock, termCharEnabled_, termChar_);
  return hr == E_OUTOFMEMORY ? VisaFail(VISA_E_ALLOC, "no memory for the read data") : hr;
}

HRESULT SocketSession::Read(LONG count, SAFEARRAY** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = nullptr;
  // The array's data are the only storage: they grow with what comes, up
  // to the count.
  growing_read::ByteArrayStorage storage;
  const HRESULT hr = ReadOwn(count, storage);
  if (FAILED(hr)) return Finish(hr);
  *buffer = storage.Detach();
  // On success hr itself is returned, not S_OK, so the caller learns whether the terminator or the
  // count ended the read.
  return Finish(*buffer ? hr : VisaFail(VISA_E_ALLOC, "no memory for the read data"));
}

// Waits until a transfer is held and tells its length without taking it: the bytes stay in
// stream_, and a later read gets them.
HRESULT SocketSession::Fill(LONG count, const IoDeadline* deadline, LONG* length) {
  if (!length) return Finish(E_POINTER);
  *length = 0;
  // Must stand before connection_ is used below, which is null after a failed reconnect.
  if (const HRESULT hr = CheckReadable(); FAILED(hr)) return Finish(hr);
  if (count < 0) return Finish(VisaFail(VISA_E_INV_PARAMETER, "negative read count"));
  std::size_t held = 0;
  ReadClock clock(DeadlineOf(deadline));
  const HRESULT hr = connection_->Fill(stream_, RuleFor(count, false), clock, &held);
  *length = static_cast<LONG>(held);
  return FinishTransfer(hr, deadline);
}

HRESULT SocketSession::ReadInto(char* dest, LONG count, bool binary, LONG* got, const IoDeadline* deadline) {
  if (!dest || !got) return Finish(E_POINTER);
  *got = 0;
  if (const HRESULT hr = CheckReadable(); FAILED(hr)) return Finish(hr);
  if (count < 0) return Finish(VisaFail(VISA_E_INV_PARAMETER, "negative read count"));
  std::size_t received = 0;
  ReadClock clock(DeadlineOf(deadline));
  const HRESULT hr = connection_->ReadInto(stream_, RuleFor(count, binary), clock, dest, received);
  *got = static_cast<LONG>(received);
  return FinishTransfer(hr, deadline);
}

HRESULT SocketSession::ReadString(LONG count, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  growing_read::PagedText storage;
  const HRESULT hr = ReadOwn(count, storage);
  // ReadGrowing has put the bytes back into the stream by now, so a ReadString that timed out can
  // be tried again without losing the start of the text.
  if (FAILED(hr)) return Finish(hr);
  *text = storage.TakeAsBstr();
  if (!*text) return Finish(VisaFail(VISA_E_ALLOC, "no memory for the read text"));
  return Finish(hr);
}

HRESULT SocketSession::Write(SAFEARRAY** buffer, LONG count, LONG* written) {
  if (written) *written = 0;
  if (!buffer || !*buffer) return Finish(E_POINTER);
  SAFEARRAY* array = *buffer;
  VARTYPE vt = VT_EMPTY;
  // Only a one-dimensional array of bytes will do: the count is a number of bytes and the data are
  // sent as one run.
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UI1)
    return Finish(VisaFail(VISA_E_INV_PARAMETER, "the write buffer is not a byte array"));
  // The sign is tested first, since a negative count cast to ULONGLONG would become huge. A count
  // below the array's size is fine and sends just its beginning.
  if (count < 0 || static_cast<ULONGLONG>(count) > SafeArrayElementCount(array))
    return Finish(VisaFail(VISA_E_USER_BUF, "the write count exceeds the byte array"));
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data)))
    return Finish(VisaFail(VISA_E_USER_BUF, "the byte array cannot be accessed"));
  std::size_t sent = 0;
  const HRESULT hr = Send(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(count)),
                          {}, IoDeadline::After(timeout_), sent, Writer::kCaller);
  // Done whether or not the send succeeded: an array left accessed stays locked and could not be
  // resized or destroyed by its owner.
  SafeArrayUnaccessData(array);
  if (written) *written = static_cast<LONG>(sent);
  return Finish(hr);
}

HRESULT SocketSession::WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                                   const IoDeadline* deadline, LONG* written, Writer writer) {
  if (written) *written = 0;
  // A null pointer is accepted with a count of 0, which makes an empty view, so a caller can send
  // one part alone.
  if ((!first && firstCount > 0) || firstCount < 0 || (!second && secondCount > 0) || secondCount < 0)
    return Finish(VisaFail(VISA_E_USER_BUF, "the write count exceeds the byte array"));
  std::size_t sent = 0;
  const HRESULT hr = Send(std::string_view(first, static_cast<std::size_t>(firstCount)),
                          std::string_view(second, static_cast<std::size_t>(secondCount)),
                          DeadlineOf(deadline), sent, writer);
  if (written) *written = static_cast<LONG>(sent);
  return FinishTransfer(hr, deadline);
}

HRESULT SocketSession::StartCommand(const IoDeadline* deadline) {
  return Finish(BeginCommand(DeadlineOf(deadline)));
}

// The text goes out as UTF-8 and `written` counts bytes, not characters: "5 Ω" has 3 characters
// and reports 4.
HRESULT SocketSession::WriteString(BSTR text, LONG* written) {
  if (written) *written = 0;
  std::size_t sent = 0;
  const HRESULT hr =
      Send(Utf16ToUtf8(BstrView(text)), {}, IoDeadline::After(timeout_), sent, Writer::kCaller);
  if (written) *written = static_cast<LONG>(sent);
  return Finish(hr);
}

// One deadline covers both a possible reconnect and the write. Like BeginCommand it records no
// status; ReadSTB and AssertTrigger do that.
HRESULT SocketSession::SendCommand(std::string_view command) {
  if (protocol_ != VISA_PROT_4882_STRS)
    return VisaFail(VISA_E_NSUP_OPER, "a socket resource needs the IEEE 488.2 strings protocol for this");
  // The session's own command is a whole message of its own.
  const IoDeadline deadline = IoDeadline::After(timeout_);
  if (const HRESULT hr = BeginCommand(deadline); FAILED(hr)) return hr;
  std::size_t sent = 0;
  return Send(command, {}, deadline, sent, Writer::kDriver);
}

HRESULT SocketSession::ReadSTB(SHORT* statusByte) {
  if (!statusByte) return E_POINTER;
  // Starting the command has dropped older input, so the reply read next is not one left over from
  // an earlier query.
  if (const HRESULT hr = SendCommand("*STB?\n"); FAILED(hr)) return Finish(hr);
  std::string reply;
  growing_read::TextStorage storage(&reply);
  // The reply gets the full timeout anew, so the call as a whole can last up to about twice the
  // session's timeout.
  ReadClock clock(IoDeadline::After(timeout_));
  // Ends at a line feed whatever termination character the session has set. 64 bytes without one
  // end the read as VISA_S_MAX_CNT, which is rejected below.
  const HRESULT hr = ReadGrowing(storage, 64, clock, true, '\n');
  if (FAILED(hr)) return Finish(hr);
  // A whole number from 0 to 255, as instruments send it: a sign, blanks
  // around it, a carriage return before the line feed.
  std::string_view text = ascii::Trim(reply);
  // std::from_chars takes a minus sign but no plus. "+16\r\n" is trimmed to "+16", loses its sign
  // here and gives 16.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "16.0" stops at the point and fails, as do "256" and "-1".
  // A reply refused here has been taken from the stream and is not put back.
  if (hr != VISA_S_TERM_CHAR || text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > 255)
    return Finish(VisaFail(VISA_E_IO, "invalid reply to *STB?"));
  *statusByte = static_cast<SHORT>(value);
  return Finish(S_OK);
}

HRESULT SocketSession::AssertTrigger(LONG triggerProtocol) {
  if (triggerProtocol != 0) return Finish(VisaFail(VISA_E_INV_PROT, "a socket resource has only the default trigger"));
  // Needs the IEEE 488.2 strings protocol, as SendCommand checks, and waits for no reply.
  return Finish(SendCommand("*TRG\n"));
}

HRESULT SocketSession::Clear() {
  // The caller's clear. A raw socket has no device clear: a new connection
  // is the clean line, and the rest of a cut message is no longer followed.
  if (const HRESULT hr = CheckAccess(); FAILED(hr)) return Finish(hr);
  // Comes before the reconnect, so the caller is free of the cut even if connecting fails.
  EndCut();
  return Finish(Reconnect(IoDeadline::After(timeout_)));
}

// The clear by deadline, which differs from Clear in what becomes of a caller's half-sent message:
// its rest is still refused up to its line feed.
HRESULT SocketSession::ClearLine(const IoDeadline* deadline) {
  if (const HRESULT hr = CheckAccess(); FAILED(hr)) return Finish(hr);
  // A message a caller left open is cut as a fault cuts it, its rest the
  // caller's.
  CutOpenMessage();
  return FinishTransfer(Reconnect(DeadlineOf(deadline)), deadline);
}

HRESULT SocketSession::get_TerminationCharacter(BYTE* character) { return PutValue(character, termChar_); }
HRESULT SocketSession::put_TerminationCharacter(BYTE character) {
  // Takes effect with the next read, bytes already held in stream_ included, and with the next
  // DropReady, which uses it to tell whole messages from partial ones.
  termChar_ = character;
  return Finish(S_OK);
}
HRESULT SocketSession::get_TerminationCharacterEnabled(VARIANT_BOOL* enabled) {
  return PutValue(enabled, AsVariantBool(termCharEnabled_));
}
HRESULT SocketSession::put_TerminationCharacterEnabled(VARIANT_BOOL enabled) {
  // Anything but VARIANT_FALSE counts as true, so a caller passing 1 is understood; the getter
  // then answers VARIANT_TRUE.
  termCharEnabled_ = enabled != VARIANT_FALSE;
  return Finish(S_OK);
}
HRESULT SocketSession::get_SendEndEnabled(VARIANT_BOOL* enabled) { return PutValue(enabled, AsVariantBool(sendEnd_)); }
HRESULT SocketSession::put_SendEndEnabled(VARIANT_BOOL enabled) {
  sendEnd_ = enabled != VARIANT_FALSE;
  return Finish(S_OK);
}
HRESULT SocketSession::get_IOProtocol(LONG* protocol) { return PutValue(protocol, protocol_); }
// The choice decides whether ReadSTB and AssertTrigger work: with the normal protocol SendCommand
// refuses them. Plain reads and writes do not look at it.
HRESULT SocketSession::put_IOProtocol(LONG protocol) {
  if (protocol != VISA_PROT_NORMAL && protocol != VISA_PROT_4882_STRS)
    return Finish(VisaFail(VISA_E_NSUP_ATTR_STATE, "a socket resource supports the normal and IEEE 488.2 strings protocols"));
  protocol_ = protocol;
  return Finish(S_OK);
}

// Events.

HRESULT SocketSession::get_MaximumQueueLength(LONG* length) { return events_.GetQueueLength(length); }
HRESULT SocketSession::put_MaximumQueueLength(LONG length) { return Finish(events_.SetQueueLength(length)); }
// The last argument is accepted for the interface's sake and ignored, as in the other event
// methods that take one.
HRESULT SocketSession::EnableEvent(LONG eventType, LONG mechanism, LONG) {
  return WhenOpen([&] { return events_.Enable(eventType, mechanism); });
}
HRESULT SocketSession::DisableEvent(LONG eventType, LONG mechanism, LONG) {
  return WhenOpen([&] { return events_.Disable(eventType, mechanism); });
}
HRESULT SocketSession::DiscardEvents(LONG eventType, LONG mechanism, LONG) {
  return WhenOpen([&] { return events_.Discard(eventType, mechanism); });
}
HRESULT SocketSession::InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle, LONG) {
  return WhenOpen([&] { return events_.Install(eventType, handler, userHandle); });
}
HRESULT SocketSession::UninstallHandler(LONG eventType, LONG userHandle, LONG) {
  return WhenOpen([&] { return events_.Uninstall(eventType, userHandle); });
}
// Waits by its own `timeout` argument; the session's timeout_ plays no part.
HRESULT SocketSession::WaitOnEvent(LONG timeout, LONG eventType, LONG, IEvent** event) {
  return WhenOpen([&] { return events_.Wait(timeout, eventType, event); });
}
