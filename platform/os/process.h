// Process and thread identity.
#pragma once

#include <cstdint>

namespace os {

uint32_t CurrentProcessId();
// The kernel's id of the calling thread.
int32_t CurrentThreadId();

}  // namespace os
