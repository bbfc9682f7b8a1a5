// How long a test waits for an event.
#pragma once

#include <chrono>

namespace vatolbo::test {

// The most a test waits for something that comes at once on a quiet
// machine: a message reaching the emulator, a connection's end, a reply.
// It only catches the event's absence, so it is wide enough for any load.
inline constexpr std::chrono::seconds kEventLimit{30};

}  // namespace vatolbo::test
