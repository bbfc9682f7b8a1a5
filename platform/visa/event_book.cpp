/*
 * Keeps the event settings of one session and lets a caller block until they no longer allow a
 * wait. Arguments are tested before mutex_ is taken, so a bad event type or mechanism changes
 * nothing. Enable and Disable edit a mask of mechanism bits per event type, Install and Uninstall
 * a list of handlers that Enable consults, and a change of the masks notifies changed_ so that
 * Wait looks again. Wait has no path that succeeds: it ends with an error once queuing is off or
 * the time is up. A handler must be installed before its mechanism can be enabled.
 */
#include "platform/visa/event_book.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/os/cancellation.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"

namespace {

// The events a raw socket resource knows.
constexpr std::array<LONG, 3> kSocketEvents = {VISA_EVENT_IO_COMPLETION, VISA_EVENT_SERVICE_REQ,
                                               VISA_EVENT_EXCEPTION};
constexpr LONG kAllMechanisms = VISA_QUEUE | VISA_HNDLR | VISA_SUSPEND_HNDLR;

bool IsSocketEvent(LONG eventType) {
  return std::find(kSocketEvents.begin(), kSocketEvents.end(), eventType) != kSocketEvents.end();
}

// allowAll admits VISA_ALL_ENABLED_EVENTS, the wildcard of Disable, Discard and Wait; the other
// callers pass false because they store or look up one concrete event type.
HRESULT CheckEvent(LONG eventType, bool allowAll) {
  if (IsSocketEvent(eventType) || (allowAll && eventType == VISA_ALL_ENABLED_EVENTS)) return S_OK;
  return VisaFail(VISA_E_INV_EVENT, "event type not supported by the resource");
}

// The mechanism bits one argument names; 0 when it is not valid.
LONG MechanismBits(LONG mechanism, bool allowAll) {
  if (allowAll && mechanism == VISA_ALL_MECH) return kAllMechanisms;
  // Values are compared whole, so VISA_QUEUE | VISA_HNDLR in one argument yields 0 and is refused;
  // enabling both takes two calls.
  if (mechanism == VISA_QUEUE || mechanism == VISA_HNDLR || mechanism == VISA_SUSPEND_HNDLR) return mechanism;
  return 0;
}

}  // namespace

HRESULT EventBook::GetQueueLength(LONG* length) {
  if (!length) return E_POINTER;
  std::lock_guard lock(mutex_);
  *length = queueLength_;
  return S_OK;
}

HRESULT EventBook::SetQueueLength(LONG length) {
  if (length < 1) return VisaFail(VISA_E_NSUP_ATTR_STATE, "queue length must be at least 1");
  std::lock_guard lock(mutex_);
  queueLength_ = length;
  return S_OK;
}

HRESULT EventBook::Enable(LONG eventType, LONG mechanism) {
  if (const HRESULT hr = CheckEvent(eventType, false); FAILED(hr)) return hr;
  const LONG bits = MechanismBits(mechanism, false);
  if (!bits) return VisaFail(VISA_E_INV_MECH, "invalid event mechanism");
  std::lock_guard lock(mutex_);
  // Both handler mechanisms need a handler for this very event type, queuing needs none. The test
  // stands before enabled_[eventType], which would otherwise leave an empty mask behind a refusal.
  if (bits != VISA_QUEUE &&
      std::none_of(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.eventType == eventType; }))
    return VisaFail(VISA_E_HNDLR_NINSTALLED, "no handler installed for the event");
  LONG& current = enabled_[eventType];
  // With VISA_HNDLR set, a request for VISA_SUSPEND_HNDLR clears it and then sets its own bit,
  // while a VISA_QUEUE bit stays. A repeated request for VISA_HNDLR clears nothing, so `already`
  // becomes true.
  if ((bits & (VISA_HNDLR | VISA_SUSPEND_HNDLR)) && (current & (VISA_HNDLR | VISA_SUSPEND_HNDLR) & ~bits))
    current &= ~(VISA_HNDLR | VISA_SUSPEND_HNDLR);  // handler and suspended handler exclude each other
  const bool already = (current & bits) == bits;
  current |= bits;
  changed_.notify_all();
  return already ? VISA_S_EVENT_ENABLED : S_OK;
}

HRESULT EventBook::Disable(LONG eventType, LONG mechanism) {
  if (const HRESULT hr = CheckEvent(eventType, true); FAILED(hr)) return hr;
  const LONG bits = MechanismBits(mechanism, true);
  if (!bits) return VisaFail(VISA_E_INV_MECH, "invalid event mechanism");
  std::lock_guard lock(mutex_);
  bool any = false;
  for (auto it = enabled_.begin(); it != enabled_.end();) {
    if (eventType == VISA_ALL_ENABLED_EVENTS || it->first == eventType) {
      // Looked at before the bits are cleared: one matching event with one of the bits set is
      // enough for S_OK.
      any = any || (it->second & bits) != 0;
      it->second &= ~bits;
    }
    // A mask without bits leaves the map; erase returns the next element, so the loop header must
    // not advance.
    it = it->second ? std::next(it) : enabled_.erase(it);
  }
  // A waiter whose queue bit has just gone must wake to fail with VISA_E_NENABLED; one without a
  // timeout would otherwise sleep on.
  changed_.notify_all();
  return any ? S_OK : VISA_S_EVENT_DISABLED;
}

HRESULT EventBook::Discard(LONG eventType, LONG mechanism) {
  if (const HRESULT hr = CheckEvent(eventType, true); FAILED(hr)) return hr;
  if (!MechanismBits(mechanism, true)) return VisaFail(VISA_E_INV_MECH, "invalid event mechanism");
  return VISA_S_QUEUE_EMPTY;  // no event ever arrives on a socket
}

HRESULT EventBook::Install(LONG eventType, IEventHandler* handler, LONG userHandle) {
  if (const HRESULT hr = CheckEvent(eventType, false); FAILED(hr)) return hr;
  if (!handler) return VisaFail(VISA_E_INV_HNDLR_REF, "null event handler");
  std::lock_guard lock(mutex_);
  // Equal pairs of event type and user handle may be installed twice; Uninstall then removes the
  // oldest, one per call.
  handlers_.push_back(Handler{eventType, ComPtr<IEventHandler>(handler), userHandle});
  return S_OK;
}

HRESULT EventBook::Uninstall(LONG eventType, LONG userHandle) {
  if (const HRESULT hr = CheckEvent(eventType, false); FAILED(hr)) return hr;
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) {
    return h.eventType == eventType && h.userHandle == userHandle;
  });
  if (it == handlers_.end()) return VisaFail(VISA_E_INV_HNDLR_REF, "no such handler installed");
  handlers_.erase(it);
  return S_OK;
}

// The caller holds mutex_, as Wait does whenever its predicate runs.
bool EventBook::QueueEnabled(LONG eventType) const {
  for (const auto& [type, bits] : enabled_)
    if ((eventType == VISA_ALL_ENABLED_EVENTS || type == eventType) && (bits & VISA_QUEUE)) return true;
  return false;
}

HRESULT EventBook::Wait(LONG timeoutMs, LONG eventType, IEvent** event) {
  if (!event) return E_POINTER;
  *event = nullptr;
  if (const HRESULT hr = CheckEvent(eventType, true); FAILED(hr)) return hr;
  const cancellation::CHeldOff heldOff;  // a condition variable's wait would let it in
  std::unique_lock lock(mutex_);
  auto interrupted = [&] { return shut_ || !QueueEnabled(eventType); };
  if (interrupted()) return VisaFail(VISA_E_NENABLED, "the event is not enabled for queuing");
  // A negative timeout ends only by interruption, and 0 goes on to VISA_E_TMO at once. The
  // predicate is tested after each wake-up, so a notification from Enable does not end the wait.
  if (timeoutMs < 0)
    changed_.wait(lock, interrupted);
  else
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), interrupted);
  if (interrupted()) return VisaFail(VISA_E_NENABLED, "the event was disabled while waiting");
  return VisaFail(VISA_E_TMO, "timeout expired before the event occurred");
}

void EventBook::Shutdown() {
  // Declared outside the locked block, so the references are released after mutex_ is free: a last
  // release may run the handler's own code, which could call back into this object.
  std::vector<Handler> dropped;
  {
    std::lock_guard lock(mutex_);
    // Nothing sets shut_ back, so Wait fails from here on even if an event is enabled again.
    shut_ = true;
    enabled_.clear();
    dropped.swap(handlers_);
  }
  changed_.notify_all();
}
