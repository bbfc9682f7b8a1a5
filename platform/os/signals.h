// Holds every signal off the calling thread for a scope, so that a signal
// handler (one that calls exit, say) never runs between steps that must
// be seen together.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace os {

class CSignalsHeldOff {
 public:
  CSignalsHeldOff() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~CSignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  CSignalsHeldOff(const CSignalsHeldOff&) = delete;
  CSignalsHeldOff& operator=(const CSignalsHeldOff&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace os
