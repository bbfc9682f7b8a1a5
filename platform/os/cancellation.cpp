#include "platform/os/cancellation.h"

#include <pthread.h>

namespace cancellation {

namespace {

// Whether the waits of the running held-off call let cancellation in.
constinit thread_local bool t_waitsCancellable = false;

}  // namespace

CHeldOff::CHeldOff() : outerWaitsCancellable_(t_waitsCancellable) {
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state_);
  // A call inside another held-off call lets in what the outer one does.
  t_waitsCancellable = outerWaitsCancellable_ || state_ == PTHREAD_CANCEL_ENABLE;
}

CHeldOff::~CHeldOff() {
  t_waitsCancellable = outerWaitsCancellable_;
  pthread_setcancelstate(state_, nullptr);
}

void CHeldOff::ActOnPending() { pthread_testcancel(); }

CWaitPoint::CWaitPoint() {
  if (t_waitsCancellable) pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &state_);
}

CWaitPoint::~CWaitPoint() {
  if (state_ != -1) pthread_setcancelstate(state_, nullptr);
}

}  // namespace cancellation
