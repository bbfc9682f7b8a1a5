#include "platform/os/cancellation.h"

#include <pthread.h>

namespace cancellation {

namespace {
constexpr int kNotHeld = -1;
}  // namespace

// The thread's C calls: how deep they nest, and the state the caller had
// once the running call held cancellation off.
struct CallState {
  unsigned depth = 0;
  int heldState = kNotHeld;
};

namespace {
constinit thread_local CallState t_call;
}  // namespace

CallEntry EnterCall() {
  // Switched before anything else: until here nothing is taken, so an
  // asynchronous cancellation unwinds a call that did nothing.
  CallEntry entry{PTHREAD_CANCEL_DEFERRED, nullptr};
  pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &entry.type);
  entry.state = &t_call;
  ++entry.state->depth;
  return entry;
}

void LeaveCall(CallEntry entry, bool actOnPending) {
  CallState& call = *entry.state;
  if (--call.depth != 0) return;  // a call inside another: the outer one gives back
  const int held = call.heldState;
  call.heldState = kNotHeld;
  // The state first, under the deferred type, where enabling acts on nothing.
  if (held != kNotHeld) pthread_setcancelstate(held, nullptr);
  if (entry.type == PTHREAD_CANCEL_ASYNCHRONOUS) {
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
  } else if (actOnPending) {
    pthread_testcancel();
  }
}

CCallUnwind::~CCallUnwind() {
  if (returned_) return;
  CallState& call = t_call;
  if (call.depth > 0 && --call.depth == 0) call.heldState = kNotHeld;
}

void HoldOff() {
  CallState& call = t_call;
  if (call.depth == 0 || call.heldState != kNotHeld) return;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &call.heldState);
}

CWaitPoint::CWaitPoint() {
  // A call that held nothing off waits in the caller's own state.
  const CallState& call = t_call;
  if (call.depth != 0 && call.heldState == PTHREAD_CANCEL_ENABLE) {
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    letIn_ = true;
  }
}

CWaitPoint::~CWaitPoint() {
  if (letIn_) pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
}

}  // namespace cancellation
