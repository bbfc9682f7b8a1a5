// Exchanges that need a longer I/O timeout than the session's: the
// session's timeout is saved, the exchange's applied for the one exchange
// and the saved one set back whatever the outcome (a CTimeoutGuard, which
// also bounds the exchange as a whole by that timeout). A timeout that
// cannot be read is neither changed nor restored. The exchange's result is
// the result; a step whose result is ignored never leaves its error object
// behind it, and a success leaves none.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

class CNode;

// Message 12 without touching the session when the root's session is not
// open (as while simulating).
HRESULT RunWithTimeout(CNode& node, int32_t timeout, const std::function<HRESULT()>& exchange);

// The command on top of the node's stack, written with END and the status
// poll under `timeout`.
HRESULT WriteCommandWithTimeout(CNode& node, int32_t timeout);
