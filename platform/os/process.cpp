#include "platform/os/process.h"

#include <unistd.h>

namespace os {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

int32_t CurrentThreadId() {
  thread_local const int32_t id = static_cast<int32_t>(::gettid());
  return id;
}

}  // namespace os
