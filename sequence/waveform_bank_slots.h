// The block transfers of a waveform bank's user data: 16-bit values in one
// IEEE 488.2 definite-length block, each way under a longer timeout and
// with a buffer capacity of their own; the session's settings are set back
// on every path.
#pragma once

#include <cstdint>

#include "platform/types.h"

class CNode;
class CVisaComSession;
struct SAFEARRAY;

// A block of user data takes the instrument longer than the usual timeout.
inline constexpr int32_t kUserDataTimeoutMs = 10000;
// The formatted-I/O buffer capacities during the transfers.
inline constexpr int32_t kUserDataWriteBufferBytes = 8200;
inline constexpr int32_t kUserDataReadBufferBytes = 8199;
// The discard of what follows a block read (normally its newline).
inline constexpr int32_t kUserDataDiscardTimeoutMs = 100;

// ":WAVE:DATA:ARB <bank>,<block>" with the elements of *block, most
// significant byte first, and one newline after the block whatever its last
// byte; then the status poll (when on). *block must be a one-dimensional array of 16-bit
// elements: anything else gives E_INVALIDARG before the session is touched,
// also while simulating. Simulated: S_OK, nothing kept. `block` is not null.
HRESULT ConfigureUserData(CNode& bank, CVisaComSession* session, int32_t bankNumber, SAFEARRAY** block);

// ":WAVE:DATA:ARB? <bank>" read into a new VT_I2 array stored in *block in
// place of the one it held; on a failure, or a block shorter than it
// states, *block keeps what it held. A serial session reads with the
// termination character and its end-in mode off. The termination character
// is on afterwards (and a serial session ends its reads on it again), before
// the rest of the reply is dropped. Simulated: {0}.
HRESULT QueryUserData(CNode& bank, CVisaComSession* session, int32_t bankNumber, SAFEARRAY** block);
