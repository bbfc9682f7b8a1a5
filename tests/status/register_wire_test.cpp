// Every register member, Clear and Preset against the emulator through a
// real socket: the one message each sends, the value it writes or reads, and
// the replies outside a register's width.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/member_row.h"
#include "tests/status/status_fixture.h"
#include "tests/support/event_wait.h"

namespace {

using status_test::Connected;
using status_test::Driver;
using status_test::FailureText;
using vatolbo::emulator::Emulator;
namespace fault = vatolbo::emulator::fault;

// One row of the table: prepare the emulator, make one call, then compare the text of its outcome
// and the one message that arrived. Turning each outcome into text lets getters of different
// widths, setters and plain methods share a single loop.
struct WireCase {
  // Needed together with the member name, because names such as get_EnableRegister occur on
  // several interfaces.
  IID iid;
  std::string_view member;
  std::function<std::string(Driver&)> call;
  std::string_view wire;    // the one message sent
  std::string_view result;  // the value read, "ok" for a write; on failure "hr=... val=..."
  // Does nothing by default, so rows for setters and plain methods can leave it out.
  std::function<void(Emulator&)> setup = [](Emulator&) {};
};

// The instrument's stored value of a header.
std::function<void(Emulator&)> Stored(std::string header, std::string value) {
  // Captures by value, because the returned function runs long after these parameters are gone.
  return [=](Emulator& emulator) { emulator.set_setting(header, 0, value); };
}
// The exact reply to a query, whatever the instrument holds.
std::function<void(Emulator&)> Replying(std::string query, std::string reply) {
  // Adds the line end here, so rows give only the text of the reply. The fault stays in the
  // emulator until the loop clears it.
  return [=](Emulator& emulator) { emulator.add_fault(fault::raw_reply(query, reply + "\n")); };
}

// A getter starts from a marker the member must overwrite: with the value
// read, or with 0 when the read fails.
template <class I, class V>
WireCase Get(std::string_view member, HRESULT (I::*get)(V*), std::string_view wire, std::string_view result,
             std::function<void(Emulator&)> setup) {
  // Keeps only the member pointer. The interface is queried from the driver at each call, so a row
  // holds no reference to any object.
  auto call = [get](Driver& driver) {
    V value = 77;
    const HRESULT hr = (driver.Get<I>().Get()->*get)(&value);
    // Widening first prints all register types as signed decimal numbers: BYTE 129 gives "129" and
    // SHORT -1 gives "-1".
    const std::string text = std::to_string(static_cast<long long>(value));
    // Only S_OK counts as success. On failure the value is added to the text, so a getter that
    // left the marker would give "val=77" instead of "val=0".
    return hr == S_OK ? text : FailureText(hr) + " val=" + text;
  };
  return {IidOf<I>, member, call, wire, result, std::move(setup)};
}

// V is deduced from the member pointer and from the value, and both must agree. That is why rows
// write BYTE{128} or SHORT{14}: a bare 14 would be an int and would not compile.
template <class I, class V>
WireCase Put(std::string_view member, HRESULT (I::*put)(V), V value, std::string_view wire) {
  auto call = [put, value](Driver& driver) {
    const HRESULT hr = (driver.Get<I>().Get()->*put)(value);
    return hr == S_OK ? std::string("ok") : FailureText(hr);
  };
  return {IidOf<I>, member, call, wire, "ok"};
}

// For members without arguments. The expected result is fixed to "ok", so this helper cannot
// describe a call that should fail.
template <class I>
WireCase Run(std::string_view member, HRESULT (I::*method)(), std::string_view wire) {
  auto call = [method](Driver& driver) {
    const HRESULT hr = (driver.Get<I>().Get()->*method)();
    return hr == S_OK ? std::string("ok") : FailureText(hr);
  };
  return {IidOf<I>, member, call, wire, "ok"};
}

using St = IVarndelTolboStatus;
using Sb = IVarndelTolboStatusStatusByte;
using Se = IVarndelTolboStatusStandardEvent;
using Q = IVarndelTolboStatusQuestionable;
using Qi = IVarndelTolboStatusQuestionableInstrument;
using O = IVarndelTolboStatusOperation;
using Oi = IVarndelTolboStatusOperationInstrument;

// 0x8000FFFF is E_UNEXPECTED. The zero shows that the getter overwrote its marker of 77 even
// though the reply was refused.
constexpr std::string_view kParseFailure = "hr=0x8000FFFF val=0";

std::vector<WireCase> Cases() {
  // The rows sit on the limits of each width. 0x81 is 128 + 1, so it reads as 129. SHORT -32768 is
  // bit 15 alone. 32768 is refused by a 16-bit getter but accepted by a 32-bit one, while 256, -1
  // for a BYTE, -32769 and 2147483648 each fall just outside. " +16" shows that a leading space
  // and a plus sign are accepted. The last row reads a real 0, which gives "0" and not the failure
  // text.
  return {
      Run("Clear", &St::Clear, "*CLS"),
      Run("Preset", &St::Preset, "STAT:PRES"),
      // 8-bit registers: 0 to 255 both ways; the event register before the
      // status byte's error queue adds its own event bits.
      Get("get_EnableRegister", &Se::get_EnableRegister, "*ESE?", "16", Replying("*ESE?", " +16")),
      Put("put_EnableRegister", &Se::put_EnableRegister, BYTE{128}, "*ESE 128"),
      Get("get_EventRegister", &Se::get_EventRegister, "*ESR?", "129",
          [](Emulator& emulator) { emulator.set_event_status(0x81); }),
      Get("get_ConditionRegister", &Sb::get_ConditionRegister, "*STB?", "4",
          [](Emulator& emulator) { emulator.push_error(-100, "Command error"); }),
      Get("get_EnableRegister", &Sb::get_EnableRegister, "*SRE?", "255", Replying("*SRE?", "255")),
      Put("put_EnableRegister", &Sb::put_EnableRegister, BYTE{255}, "*SRE 255"),
      // 16-bit registers: bit 15 goes out negative.
      Get("get_ConditionRegister", &Q::get_ConditionRegister, "STAT:QUES:COND?", "3",
          Stored("STAT:QUES:COND", "3")),
      Get("get_EnableRegister", &Q::get_EnableRegister, "STAT:QUES:ENAB?", "-1", Stored("STAT:QUES:ENAB", "-1")),
      Put("put_EnableRegister", &Q::put_EnableRegister, SHORT{-32768}, "STAT:QUES:ENAB -32768"),
      Get("get_EventRegister", &Q::get_EventRegister, "STAT:QUES?", "2", Stored("STAT:QUES", "2")),
      Get("get_ConditionRegister", &Qi::get_ConditionRegister, "STAT:QUES:INST:COND?", "6",
          Stored("STAT:QUES:INST:COND", "6")),
      Get("get_EnableRegister", &Qi::get_EnableRegister, "STAT:QUES:INST:ENAB?", "32767",
          Stored("STAT:QUES:INST:ENAB", "32767")),
      Put("put_EnableRegister", &Qi::put_EnableRegister, SHORT{14}, "STAT:QUES:INST:ENAB 14"),
      Get("get_EventRegister", &Qi::get_EventRegister, "STAT:QUES:INST?", "2", Stored("STAT:QUES:INST", "2")),
      Get("get_NegativeTransition", &Qi::get_NegativeTransition, "STAT:QUES:INST:NTR?", "4",
          Stored("STAT:QUES:INST:NTR", "4")),
      Put("put_NegativeTransition", &Qi::put_NegativeTransition, SHORT{-2}, "STAT:QUES:INST:NTR -2"),
      Get("get_PositiveTransition", &Qi::get_PositiveTransition, "STAT:QUES:INST:PTR?", "8",
          Stored("STAT:QUES:INST:PTR", "8")),
      Put("put_PositiveTransition", &Qi::put_PositiveTransition, SHORT{8}, "STAT:QUES:INST:PTR 8"),
      Get("get_Summary1", &Qi::get_Summary1, "STAT:QUES:INST:ISUM1?", "1", Stored("STAT:QUES:INST:ISUM1", "1")),
      Get("get_Summary2", &Qi::get_Summary2, "STAT:QUES:INST:ISUM2?", "2", Stored("STAT:QUES:INST:ISUM2", "2")),
      Get("get_Summary3", &Qi::get_Summary3, "STAT:QUES:INST:ISUM3?", "-32768",
          Stored("STAT:QUES:INST:ISUM3", "-32768")),
      Get("get_EventRegister", &O::get_EventRegister, "STAT:OPER?", "16", Stored("STAT:OPER", "16")),
      Get("get_ConditionRegister", &O::get_ConditionRegister, "STAT:OPER:COND?", "32767",
          Stored("STAT:OPER:COND", "32767")),
      Get("get_EnableRegister", &O::get_EnableRegister, "STAT:OPER:ENAB?", "1024", Stored("STAT:OPER:ENAB", "1024")),
      Put("put_EnableRegister", &O::put_EnableRegister, SHORT{1024}, "STAT:OPER:ENAB 1024"),
      Get("get_NegativeTransition", &O::get_NegativeTransition, "STAT:OPER:NTR?", "-16",
          Stored("STAT:OPER:NTR", "-16")),
      Put("put_NegativeTransition", &O::put_NegativeTransition, SHORT{-16}, "STAT:OPER:NTR -16"),
      Get("get_PositiveTransition", &O::get_PositiveTransition, "STAT:OPER:PTR?", "32", Stored("STAT:OPER:PTR", "32")),
      Put("put_PositiveTransition", &O::put_PositiveTransition, SHORT{32}, "STAT:OPER:PTR 32"),
      // 32-bit registers: the whole signed range.
      Get("get_ConditionRegister", &Oi::get_ConditionRegister, "STAT:OPER:INST:COND?", "32768",
          Stored("STAT:OPER:INST:COND", "32768")),
      Get("get_EventRegister", &Oi::get_EventRegister, "STAT:OPER:INST?", "-2147483648",
          Stored("STAT:OPER:INST", "-2147483648")),
      Get("get_EnableRegister", &Oi::get_EnableRegister, "STAT:OPER:INST:ENAB?", "2147483647",
          Stored("STAT:OPER:INST:ENAB", "2147483647")),
      Put("put_EnableRegister", &Oi::put_EnableRegister, LONG{-1}, "STAT:OPER:INST:ENAB -1"),
      Get("get_NegativeTransition", &Oi::get_NegativeTransition, "STAT:OPER:INST:NTR?", "65536",
          Stored("STAT:OPER:INST:NTR", "65536")),
      Put("put_NegativeTransition", &Oi::put_NegativeTransition, LONG{65536}, "STAT:OPER:INST:NTR 65536"),
      Get("get_PositiveTransition", &Oi::get_PositiveTransition, "STAT:OPER:INST:PTR?", "7",
          Stored("STAT:OPER:INST:PTR", "7")),
      Put("put_PositiveTransition", &Oi::put_PositiveTransition, LONG{2147483647},
          "STAT:OPER:INST:PTR 2147483647"),
      Get("get_Summary1", &Oi::get_Summary1, "STAT:OPER:INST:ISUM1?", "1", Stored("STAT:OPER:INST:ISUM1", "1")),
      Get("get_Summary2", &Oi::get_Summary2, "STAT:OPER:INST:ISUM2?", "40000",
          Stored("STAT:OPER:INST:ISUM2", "40000")),
      Get("get_Summary3", &Oi::get_Summary3, "STAT:OPER:INST:ISUM3?", "3", Stored("STAT:OPER:INST:ISUM3", "3")),
      // Replies outside the width fail and leave 0; the next member reads its
      // own reply.
      Get("get_ConditionRegister", &Sb::get_ConditionRegister, "*STB?", kParseFailure, Replying("*STB?", "256")),
      Get("get_EventRegister", &Se::get_EventRegister, "*ESR?", kParseFailure, Replying("*ESR?", "-1")),
      Get("get_ConditionRegister", &O::get_ConditionRegister, "STAT:OPER:COND?", kParseFailure,
          Stored("STAT:OPER:COND", "32768")),
      Get("get_EventRegister", &Q::get_EventRegister, "STAT:QUES?", kParseFailure, Stored("STAT:QUES", "-32769")),
      Get("get_ConditionRegister", &Oi::get_ConditionRegister, "STAT:OPER:INST:COND?", kParseFailure,
          Stored("STAT:OPER:INST:COND", "2147483648")),
      Get("get_EnableRegister", &Qi::get_EnableRegister, "STAT:QUES:INST:ENAB?", kParseFailure,
          Replying("STAT:QUES:INST:ENAB?", "ON")),
      Get("get_Summary2", &Qi::get_Summary2, "STAT:QUES:INST:ISUM2?", "0", Stored("STAT:QUES:INST:ISUM2", "0")),
  };
}

// All rows run in order on one connection. That is deliberate: a reply left unread by one row,
// above all by a refused one, would show up as a wrong value in the next.
TEST(RegisterWire, EachMemberSendsItsMessageAndReadsItsWidth) {
  Connected instrument;
  ASSERT_EQ(instrument.initialized, S_OK);
  Emulator& emulator = instrument.emulator->control();
  for (const WireCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.member) + " " + std::string(c.wire));
    // A planted reply would otherwise still answer the same query in a later row, as "*STB?" and
    // "*ESR?" both occur twice.
    emulator.clear_faults();
    c.setup(emulator);
    // Comes after the setup and right before the call, so the list holds only what this row's
    // member sends.
    emulator.clear_received();
    EXPECT_EQ(c.call(instrument.driver), c.result);
    // A setter can return before the emulator has read its message from the socket. Without this
    // wait the comparison below could see an empty list.
    EXPECT_TRUE(emulator.wait_for_received(1, vatolbo::test::kEventLimit));  // a write is not waited for
    // Compares the whole list, so a second message sent by the member fails the row just as a
    // wrong one does.
    EXPECT_EQ(emulator.received_commands(), std::vector<std::string>{std::string(c.wire)});
  }
}

// Every member that sends something has a row above.
template <class I>
void ExpectCovered(const std::vector<WireCase>& cases) {
  // Walks the driver's own member table, so a member added there without a row in Cases is
  // reported by name.
  for (const MemberRow* row : MemberRows<I>::kAll) {
    // A member without a command has no message to check, so it needs no row.
    if (row->command == nullptr) continue;
    bool found = false;
    // Both the interface and the name must match. Otherwise a row for one interface's
    // get_EnableRegister would cover the member of the same name on all the others.
    for (const WireCase& c : cases) found = found || (c.iid == IidOf<I> && c.member == row->memberName);
    // Does not stop at the first gap, so one run lists every missing row.
    EXPECT_TRUE(found) << row->interfaceName << "." << row->memberName;
  }
}

// Builds the table but runs none of its calls, so no emulator is needed. The interfaces are listed
// by hand: a further status interface is checked only once it has its own line here.
TEST(RegisterWire, EveryMemberThatSendsIsInTheTable) {
  const std::vector<WireCase> cases = Cases();
  ExpectCovered<St>(cases);
  ExpectCovered<Sb>(cases);
  ExpectCovered<Se>(cases);
  ExpectCovered<Q>(cases);
  ExpectCovered<Qi>(cases);
  ExpectCovered<O>(cases);
  ExpectCovered<Oi>(cases);
}

}  // namespace
