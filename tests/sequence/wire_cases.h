// What the sequence wire tests share: values and results as text, and the
// runner that sends each case's call and checks the one message it sent.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "tests/sequence/sequence_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace sequence_test {

// The shortest text that reads back as `value`.
inline std::string Text(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// `value` for S_OK, else the HRESULT.
inline std::string Result(HRESULT hr, const std::string& value = "ok") {
  if (hr == S_OK) return value;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "hr=0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

// One member call of a wire table on the interface `iid`.
struct WireCase {
  IID iid;
  std::string_view member;
  std::function<std::string(Driver&)> call;  // the value read, "ok" for a write
  std::string_view wire;                     // the one message sent
  std::string_view result;
};

// Runs each case on a driver initialized on `emulator`: the call's text is
// the case's result and the call sent exactly the case's one message.
template <class Case>
void RunWireCases(vatolbo::test::RunningEmulator& emulator, Driver& driver, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " -> " + std::string(c.wire));
    emulator->clear_received();
    EXPECT_EQ(c.call(driver), c.result);
    // A write returns before the instrument has taken it.
    emulator->wait_for_received(1, vatolbo::test::kEventLimit);
    EXPECT_EQ(emulator.commands(), std::vector<std::string>{std::string(c.wire)});
  }
}

}  // namespace sequence_test
