// Fixtures and checks the phase tests share: a driver simulating or on a
// running emulator, the property round trip, and refused calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "tests/outputphase/phase_fixture.h"
#include "tests/support/running_emulator.h"

namespace phase_test {

// A driver that simulates, for the whole test.
class SimulatedTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(driver.InitializeSimulated(), S_OK); }
  Driver driver;
};

// A driver on a running emulator that has received nothing yet.
class EmulatorTest : public ::testing::Test {
 protected:
  EmulatorTest() = default;
  explicit EmulatorTest(std::string options) : options_(std::move(options)) {}
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource(), options_), S_OK);
    emulator->clear_received();
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;

 private:
  std::string options_;
};

struct Property {
  std::string_view name;
  Call get;
  Call put;
  std::string_view unset;  // what the getter answers before any put
  std::string stored;
};

template <class I, class V>
Property Prop(int number, std::string_view name, HRESULT (I::*get)(V*), HRESULT (I::*put)(V), V value,
              std::string_view unset) {
  return {name, Getter(number, get), Setter(number, put, value), unset, Text(value)};
}

// The property answers its default, takes the put, then answers the value.
inline void ExpectUnsetThenStored(Driver& driver, const Property& p) {
  EXPECT_EQ(p.get(driver), p.unset);
  EXPECT_EQ(p.put(driver), "ok");
  EXPECT_EQ(p.get(driver), p.stored);
}

struct Refusal {
  std::string what;
  std::function<HRESULT(Driver&)> call;
  MessageId message;
  std::string description;  // the start of the error object's text
};

// Each call fails with its message and description and sends nothing.
inline void ExpectRefusals(Driver& driver, vatolbo::test::RunningEmulator& emulator,
                           const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.call(driver), LookUpMessageId(r.message).hr);
    EXPECT_EQ(TakeErrorDescription().rfind(r.description, 0), 0u);
    EXPECT_TRUE(emulator.commands().empty());
  }
}

}  // namespace phase_test
