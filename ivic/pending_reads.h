// The bytes of a direct-I/O reply that did not fit the caller's buffer,
// kept per session for the next read on it and dropped when the session
// closes or writes a new command.
#pragma once

#include <cstdint>
#include <vector>

#include "include/vatolbo.h"

// Moves up to `capacity` kept bytes of vi into `target` and answers how
// many; `hadBytes` tells whether anything was kept at all.
int64_t TakePendingBytes(ViSession vi, ViByte* target, int64_t capacity, bool* hadBytes);
// Keeps `bytes` for the next read of vi (nothing kept for an empty range).
void KeepPendingBytes(ViSession vi, const ViByte* bytes, int64_t count);
void DropPendingBytes(ViSession vi);
