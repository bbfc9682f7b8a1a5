// Writes to files made slow on demand: the test binary's pwrite and pwritev
// stand before the C library's, and those of a thread so marked wait first,
// as a write to a slow network folder or by a descheduled thread would.
#pragma once

#include <chrono>

namespace trace_test {

// Every later write of the calling thread waits `stall` before it is made.
void StallWritesOfThisThread(std::chrono::milliseconds stall);
// Whether a stalled write has begun to wait, in any thread.
bool AWriteIsStalled();
// Every later write of the calling thread waits until LetHeldWritesGo.
void HoldWritesOfThisThread();
void LetHeldWritesGo();

}  // namespace trace_test
