// Event bookkeeping of a socket session: which events are enabled for
// which mechanism, the installed handlers and the queue length. A raw
// socket raises no events, so the queue stays empty and WaitOnEvent waits
// out its timeout (or until the event is disabled or the session closes).
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/visa/visa_com.h"

class EventBook {
 public:
  HRESULT GetQueueLength(LONG* length);
  HRESULT SetQueueLength(LONG length);
  HRESULT Enable(LONG eventType, LONG mechanism);
  HRESULT Disable(LONG eventType, LONG mechanism);
  HRESULT Discard(LONG eventType, LONG mechanism);
  HRESULT Install(LONG eventType, IEventHandler* handler, LONG userHandle);
  HRESULT Uninstall(LONG eventType, LONG userHandle);
  HRESULT Wait(LONG timeoutMs, LONG eventType, IEvent** event);
  // Disables everything, drops the handlers and wakes every waiter.
  void Shutdown();

 private:
  struct Handler {
    LONG eventType;
    ComPtr<IEventHandler> handler;
    LONG userHandle;
  };
  bool QueueEnabled(LONG eventType) const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<LONG, LONG> enabled_;  // event type -> mechanism bits
  std::vector<Handler> handlers_;
  LONG queueLength_ = 50;
  bool shut_ = false;
};
