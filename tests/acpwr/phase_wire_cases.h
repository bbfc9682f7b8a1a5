// Tables of class-compliant member calls against the emulator: a case is one
// call on a phase (or on the root, number 0), the one message it sends
// ("(@n)" for the phase number; empty: nothing sent), the value it reads and
// what the instrument holds before and after it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/outputphase/phase_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace phase_wire {

using phase_test::Driver;

// An instrument value: set before the call, or expected after it; on the
// called phase's channel or for every channel.
struct Held {
  std::string_view header;
  std::string_view value;
  bool onPhase = false;
};

// A call on phase `number`; answers the value read, "ok" for a member that
// only writes, or the failure.
using PhaseCall = std::function<std::string(Driver&, int number)>;

struct WireCase {
  IID iid;
  std::string_view member;
  PhaseCall call;
  std::string_view wire;  // the one message sent, "(@n)" for the phase; empty: nothing sent
  std::string result;
  Held before{};
  Held after{};
};

template <class V>
std::string ValueText(V value) {
  if constexpr (std::is_floating_point_v<V>) {
    return phase_test::Text(value);
  } else {
    return std::to_string(static_cast<long long>(value));
  }
}

// How a table writes a failed call: the HRESULT in hex by default.
struct HexFailures {
  static std::string Read(HRESULT hr, const std::string& value) {
    return hr == S_OK ? value : phase_test::FailureText(hr);
  }
  static std::string Done(HRESULT hr) { return Read(hr, "ok"); }
};

template <class Texts = HexFailures, class I, class V>
WireCase Get(std::string_view member, HRESULT (I::*get)(V*), std::string_view wire, Held before,
             std::string_view result) {
  return {IidOf<I>,
          member,
          [=](Driver& driver, int number) {
            V value{};
            const HRESULT hr = (driver.Get<I>(number).Get()->*get)(&value);
            return Texts::Read(hr, ValueText(value));
          },
          wire,
          std::string(result),
          before};
}

// A method (or setter) that only writes.
template <class Texts = HexFailures, class I, class... P>
WireCase Method(std::string_view member, HRESULT (I::*method)(P...), std::tuple<P...> args,
                std::string_view wire, std::string_view result = "ok", Held after = {}) {
  return {IidOf<I>,
          member,
          [=](Driver& driver, int number) {
            I* itf = driver.Get<I>(number).Get();
            return Texts::Done(std::apply([&](P... a) { return (itf->*method)(a...); }, args));
          },
          wire,
          std::string(result),
          {},
          after};
}

template <class Texts = HexFailures, class I, class V>
WireCase Put(std::string_view member, HRESULT (I::*put)(V), V value, std::string_view wire, Held after = {}) {
  return Method<Texts>(member, put, std::tuple<V>{value}, wire, "ok", after);
}

// The message as phase `number` sends it.
inline std::string ForPhase(std::string_view wire, int number) {
  std::string text(wire);
  for (size_t at = text.find("(@n)"); at != std::string::npos; at = text.find("(@n)", at))
    text.replace(at + 2, 1, std::to_string(number));
  return text;
}

// A query whose one message marks the end of what a silent member sent.
struct Marker {
  std::function<HRESULT(Driver&)> call;
  std::string wire;
};

// Runs every case on each of `numbers` (0: the root) and checks its result,
// the one message sent (or, for a silent case, only the marker's), and the
// value the instrument holds after a write.
inline void RunWireCases(vatolbo::test::RunningEmulator& emulator, Driver& driver,
                         const std::vector<WireCase>& cases, const std::vector<int>& numbers,
                         const Marker& marker) {
  for (const WireCase& c : cases) {
    for (int number : numbers) {
      const std::string wire = ForPhase(c.wire, number);
      SCOPED_TRACE(std::string(c.member) + (number == 0 ? "" : " on phase " + std::to_string(number)) +
                   " -> " + wire);
      if (!c.before.header.empty())
        emulator->set_setting(c.before.header, c.before.onPhase ? number : 0, std::string(c.before.value));
      emulator->clear_received();
      EXPECT_EQ(c.call(driver, number), c.result);
      if (wire.empty()) {
        ASSERT_EQ(marker.call(driver), S_OK);
        EXPECT_EQ(emulator.commands(), std::vector<std::string>{marker.wire});
        continue;
      }
      // A write returns before the instrument has taken it.
      emulator->wait_for_received(1, vatolbo::test::kEventLimit);
      EXPECT_EQ(emulator.commands(), std::vector<std::string>{wire});
      if (!c.after.header.empty()) {
        ASSERT_EQ(marker.call(driver), S_OK);  // the instrument has run the write
        EXPECT_EQ(emulator->setting(c.after.header, c.after.onPhase ? number : 0),
                  std::string(c.after.value));
      }
    }
  }
}

}  // namespace phase_wire
