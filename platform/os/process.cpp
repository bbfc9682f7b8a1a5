#include "platform/os/process.h"

#include <unistd.h>

#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"

namespace os {

namespace {

// The thread's id, asked once; the forking thread's is asked again in the
// child, where it is the child's one thread.
constinit thread_local int32_t t_threadId = 0;
const NeverDestroyed<fork_safety::Registration> forgetThreadIdInChild(+[] { t_threadId = 0; });

}  // namespace

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

int32_t CurrentThreadId() {
  if (t_threadId == 0) t_threadId = static_cast<int32_t>(::gettid());
  return t_threadId;
}

}  // namespace os
