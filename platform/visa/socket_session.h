// An open raw TCP socket resource: the VISA session with its message-based
// and event interfaces. Register-based, shared-memory and asynchronous
// interfaces are not offered.
#pragma once

#include <memory>
#include <string_view>

#include "platform/com_object.h"
#include "platform/growing_read.h"
#include "platform/visa/direct_message.h"
#include "platform/visa/event_book.h"
#include "platform/visa/receive_stream.h"
#include "platform/visa/resource_name.h"
#include "platform/visa/socket_connection.h"
#include "platform/visa/visa_com.h"

class SocketSession : public ComObjectRoot,
                      public IVisaSession,
                      public IMessage,
                      public IEventManager,
                      public IDirectMessage {
 public:
  static constexpr bool kAggregatable = false;
  using Interfaces = InterfaceList<IVisaSession, IMessage, IEventManager>;

  SocketSession(std::unique_ptr<SocketConnection> connection, ResourceName resource);
  void FinalRelease();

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
  HRESULT GetAttribute(LONG attribute, VARIANT* value) override;
  HRESULT SetAttribute(LONG attribute, VARIANT value) override;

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
  HRESULT get_IOProtocol(LONG* protocol) override;
  HRESULT put_IOProtocol(LONG protocol) override;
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

  // IDirectMessage
  ReceiveStream& Stream() override { return stream_; }
  HRESULT Fill(LONG count, const IoDeadline* deadline, LONG* length) override;
  HRESULT ReadInto(char* dest, LONG count, bool binary, LONG* got, const IoDeadline* deadline) override;
  HRESULT WriteGather(const char* first, LONG firstCount, const char* second, LONG secondCount,
                      const IoDeadline* deadline, LONG* written, Writer writer) override;
  HRESULT ReadGrowing(growing_read::Storage& storage, int64_t limit, const IoDeadline* deadline) override;
  HRESULT StartCommand(const IoDeadline* deadline) override;
  void AbandonReply() override {
    if (connection_) connection_->Ledger().MarkSuspect();
  }
  HRESULT ClearLine(const IoDeadline* deadline) override;
  void EndCut() override { cutRest_ = QueryDetector(); }

 private:
  HRESULT Finish(HRESULT result);
  // The status of a transfer; under the caller's deadline the session's last
  // status is that of setting its timeout back.
  HRESULT FinishTransfer(HRESULT result, const IoDeadline* deadline) {
    Finish(deadline != nullptr ? S_OK : result);
    return result;
  }
  // S_OK, or the failure for a closed session or one locked out.
  HRESULT CheckOpen();
  HRESULT CheckAccess();
  // The connection for a read: the one there is (a read never connects
  // anew: nothing asked on a new connection could be read from it).
  HRESULT CheckReadable();
  // The one way a command of the driver's own starts (StartCommand, and
  // the session's own commands): a message of its own, on a clean line
  // (StartOnCleanLine). A message a write left open is cut first.
  HRESULT BeginCommand(IoDeadline deadline);
  // A half-sent message whose line is sound after one look that does not
  // wait: the next bytes of a write continue it. One whose connection is
  // gone or whose line turned suspect is cut.
  bool ContinuesMessage();
  // Cuts the message going out: the line is suspect, so the next command
  // starts on a new connection. A caller's message leaves its rest to the
  // caller: what of it stood unsent, and every byte after it up to its
  // end, go nowhere (cutRest_). A driver's command ends with `fault`, its
  // rest nobody's.
  void Cut(std::string_view unsentFirst, std::string_view unsentSecond, HRESULT fault);
  // A message half sent, whoever's, is cut (Cut), and its connection ends
  // with it.
  void CutOpenMessage();
  // The driver's command, if one is open, ends with `fault`: its later
  // bytes fail with it.
  void EndCommand(HRESULT fault);
  // The failure the driver's command was cut by, for its later bytes.
  HRESULT CommandCutFailure() const;
  // The caller's bytes, and the driver's command's (Send).
  HRESULT SendForCaller(std::string_view first, std::string_view second, IoDeadline deadline,
                        std::size_t& sent);
  HRESULT SendForDriver(std::string_view first, std::string_view second, IoDeadline deadline,
                        std::size_t& sent);
  // On the same connection when its ledger is clean once what is ready has
  // been dropped, else on a new one made by the deadline.
  HRESULT StartOnCleanLine(IoDeadline deadline);
  // Bytes on the line, by whoever writes them (IDirectMessage::WriteGather).
  // No bytes start nothing.
  HRESULT Send(std::string_view first, std::string_view second, IoDeadline deadline, std::size_t& sent,
               Writer writer);
  // Closes the connection and connects again by the deadline; without
  // success the session stays open with no connection.
  HRESULT Reconnect(IoDeadline deadline);
  // The deadline a caller gave, else the session's timeout from now: the
  // one deadline of a call of this session's own.
  IoDeadline DeadlineOf(const IoDeadline* given) const { return given ? *given : IoDeadline::After(timeout_); }
  // Runs the operation on an open session and records its status.
  template <class Operation>
  HRESULT WhenOpen(Operation operation) {
    const HRESULT open = CheckOpen();
    return Finish(FAILED(open) ? open : operation());
  }
  // The read rule of a transfer of `count` bytes; a binary one ends only
  // at the count.
  SocketConnection::ReadRule RuleFor(LONG count, bool binary) const {
    return {static_cast<std::size_t>(count), termCharEnabled_ && !binary, termChar_};
  }
  // The one read of the session that grows its storage with what comes:
  // up to `limit` bytes, in pieces by one clock, ending at `termChar` when
  // asked to. A read that fails gives every byte it took back to the
  // stream, for the next read.
  HRESULT ReadGrowing(growing_read::Storage& storage, int64_t limit, ReadClock& clock, bool stopAtTermChar,
                      BYTE termChar);
  // IMessage's reads of a count: ReadGrowing by the session's timeout.
  HRESULT ReadOwn(LONG count, growing_read::Storage& storage);
  HRESULT SendCommand(std::string_view command);
  HRESULT SetAttributeValue(LONG attribute, int64_t value);

  std::unique_ptr<SocketConnection> connection_;  // null after a failed reconnect
  // The bytes received and not read: the one stream of the session. What
  // the line owes is the connection's ledger.
  ReceiveStream stream_;
  bool open_ = true;
  ResourceName resource_;
  uint64_t id_;
  LONG timeout_ = 2000;
  BYTE termChar_ = '\n';
  bool termCharEnabled_ = false;
  bool sendEnd_ = true;
  LONG protocol_ = 1;
  HRESULT lastStatus_ = S_OK;
  EventBook events_;
  // Where the rest of a caller's cut message stands: while it is open, the
  // bytes of the caller's writes that continue it fail and go nowhere,
  // whatever connection and driver commands come between. Only the caller
  // ends it early (IMessage::Clear, EndCut).
  QueryDetector cutRest_;
  // A command of the driver's started and not cut: the line carries it,
  // and the driver's bytes continue it.
  bool commandOpen_ = false;
  // What cut the driver's last command, which its later bytes fail with.
  HRESULT commandFault_ = S_OK;
};
