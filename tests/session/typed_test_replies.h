// Replies the emulator sends exactly as given, for the typed-read tests.
#pragma once

#include <string>

#include "session_fixture.h"

// HRESULT of message 23 ("Unexpected response from the instrument.").
inline constexpr HRESULT kUnexpectedResponse = VATOLBO_HR(0x80047059u);

class TypedReplies : public EmulatorSession {
 protected:
  // Sends "*IDN?" and has the emulator answer with exactly `wire`.
  void Reply(const std::string& wire) {
    emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", wire));
    ASSERT_EQ(session.WriteStringNoPoll("*IDN?", true, -2), S_OK);
  }
  // What is left of the current reply ("" when it has ended).
  std::string Rest() {
    std::string rest;
    EXPECT_TRUE(SUCCEEDED(session.ReadStringNoPoll(&rest, 500)));
    return rest;
  }
  // A formatted query right after: it first discards what is left of the
  // last reply, which must not wait for more when that reply has ended.
  std::string NextQuery() {
    emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", "next\n"));
    char text[16] = {};
    EXPECT_EQ(session.QueryfWithTimeoutNoPoll("*IDN?", "%15s", 500, text), S_OK) << TakeErrorDescription();
    return text;
  }
};
