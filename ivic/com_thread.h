// COM on the calling thread, started once per thread by this layer.
#pragma once

#include "platform/types.h"

// 0 or another success code when COM may be used on the calling thread. A
// thread already in a single-threaded apartment is accepted as it is; a
// thread someone else put in the multithreaded apartment gets its call
// balanced at once. This layer never ends COM on a thread.
HRESULT InitializeComForThread();
