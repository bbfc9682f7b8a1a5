// Every waveform-bank member against the emulator through a real socket:
// the exact message it sends and the value it reads back.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sequence/waveform_bank_fixture.h"
#include "tests/sequence/wire_cases.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Bank;
using sequence_test::Driver;
using sequence_test::Result;
using sequence_test::Text;
using sequence_test::ShortArray;
using sequence_test::Shorts;
using namespace std::string_literals;

// The comma goes before each element except the first, so {1, 2, -1} becomes "[1,2,-1]" and an
// empty vector "[]".
std::string List(const std::vector<int16_t>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text + "]";
}

// A table row of this file's own, which RunWireCases accepts because it is a template over the row
// type. The message is an owning std::string with a stored length, since the user data message
// contains zero bytes that would end a plain C string early.
struct WireCase {
  std::string_view member;
  std::function<std::string(Driver&)> call;  // the value read, "ok" for a write
  std::string wire;                          // the one message sent, without its newline
  std::string result;
};

// The type is compared as its enum number, so "0" stands for the sinusoid. A failed call yields
// the HRESULT text from Result instead, which matches no expected number.
std::string DataType(Driver& d, const char* bank) {
  VarndelTolboWaveformTypeEnum type{};
  const HRESULT hr = Bank(d, bank)->get_DataType(&type);
  return Result(hr, std::to_string(type));
}

// In order: each read finds what a write before it stored. The bank number
// is the item's index plus 1.
std::vector<WireCase> Cases() {
  return {
      {"ResetToSinusoid", [](Driver& d) { return Result(Bank(d, "Bank0")->ResetToSinusoid()); },
       "WAVE:DATA:SIN 1", "ok"},
      {"get_DataType", [](Driver& d) { return DataType(d, "Bank0"); }, "WAVE:DATA:TYPE? 1", "0"},
      {"ConfigurePeakClip", [](Driver& d) { return Result(Bank(d, "Bank1")->ConfigurePeakClip(1.6)); },
       "WAVE:DATA:CLIP 2,1.6", "ok"},
      {"QueryPeakClip",
       [](Driver& d) {
         // No case expects -1, so an output the call never wrote would show up as a mismatch with
         // "1.6".
         double crest = -1;
         const HRESULT hr = Bank(d, "Bank1")->QueryPeakClip(&crest);
         return Result(hr, Text(crest));
       },
       "WAVE:DATA:CLIP? 2", "1.6"},
      {"get_DataType", [](Driver& d) { return DataType(d, "Bank1"); }, "WAVE:DATA:TYPE? 2", "1"},
      {"ConfigureIECPClip", [](Driver& d) { return Result(Bank(d, "Bank256")->ConfigureIECPClip(1.0 / 3)); },
       "WAVE:DATA:IECP 257,0.333333333333333", "ok"},
      {"QueryIECPClip",
       [](Driver& d) {
         // The write before this sent 1.0 / 3 with fifteen digits, so the value read is the
         // rounded 0.333333333333333. Text prints the shortest form that reads back the same,
         // which is those fifteen digits again.
         double clip = -1;
         const HRESULT hr = Bank(d, "Bank256")->QueryIECPClip(&clip);
         return Result(hr, Text(clip));
       },
       "WAVE:DATA:IECP? 257", "0.333333333333333"},
      {"get_DataType", [](Driver& d) { return DataType(d, "Bank256"); }, "WAVE:DATA:TYPE? 257", "2"},
      {"ConfigureDataPoint", [](Driver& d) { return Result(Bank(d, "Bank9")->ConfigureDataPoint(3, -100)); },
       "WAVE:DATA:POIN 10,3,-100", "ok"},
      {"QueryDataPoint",
       [](Driver& d) {
         double data = 7;
         const HRESULT hr = Bank(d, "Bank9")->QueryDataPoint(3, &data);
         return Result(hr, Text(data));
       },
       "WAVE:DATA:POIN? 10,3", "-100"},
      {"get_DataType", [](Driver& d) { return DataType(d, "Bank9"); }, "WAVE:DATA:TYPE? 10", "3"},
      {"ConfigureUserData",
       [](Driver& d) {
         // Each value travels as two bytes, high byte first: 1 is 00 01, 2 is 00 02 and -1 is FF
         // FF. That makes six bytes, announced by "#16": one length digit, then the length 6. The
         // s suffix on the expected literal keeps the text past its first zero byte.
         SafeArray block = ShortArray({1, 2, -1});
         // The method takes the address of an array pointer, so it gets a local copy and block
         // keeps its own pointer to the array.
         SAFEARRAY* held = block.Get();
         return Result(Bank(d, "Bank4")->ConfigureUserData(&held));
       },
       ":WAVE:DATA:ARB 5,#16\x00\x01\x00\x02\xFF\xFF"s, "ok"},
      {"QueryUserData",
       [](Driver& d) {
         // Reads back the block that the ConfigureUserData case stored in the same bank, so this
         // row must stay after it.
         SafeArray block;
         const HRESULT hr = Bank(d, "Bank4")->QueryUserData(block.Receive());
         return Result(hr, List(Shorts(block)));
       },
       ":WAVE:DATA:ARB? 5", "[1,2,-1]"},
      {"get_DataType", [](Driver& d) { return DataType(d, "Bank4"); }, "WAVE:DATA:TYPE? 5", "3"},
      // The point written on its own lands in the user data.
      {"ConfigureDataPoint", [](Driver& d) { return Result(Bank(d, "Bank4")->ConfigureDataPoint(1, 32767)); },
       "WAVE:DATA:POIN 5,1,32767", "ok"},
      {"QueryUserData",
       [](Driver& d) {
         // Point 1 is the second element, as points count from zero: [1,2,-1] has become
         // [1,32767,-1]. 32767 is also the largest value a 16-bit element holds.
         SafeArray block;
         const HRESULT hr = Bank(d, "Bank4")->QueryUserData(block.Receive());
         return Result(hr, List(Shorts(block)));
       },
       ":WAVE:DATA:ARB? 5", "[1,32767,-1]"},
  };
}

// One emulator and one driver serve the whole table, because the reads depend on what earlier rows
// stored. A failed write can therefore make later rows fail too, so look at the first failure
// first.
TEST(WaveformBankMembersOnEmulator, EveryMemberSendsItsCommandAndReadsItsReply) {
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
  sequence_test::RunWireCases(emulator, driver, Cases());
  EXPECT_TRUE(emulator->errors().empty());
}

// The table above misses no bank member: the collection members send
// nothing and have their own tests.
TEST(WaveformBankMembersOnEmulator, TheTableCoversEveryBankMember) {
  // Building the table runs none of its calls, so this test needs neither an emulator nor a
  // driver.
  const std::vector<WireCase> cases = Cases();
  for (const MemberRow* row : MemberRows<IVarndelTolboWaveformBank>::kAll) {
    bool covered = false;
    // Names are compared as text, and one matching row is enough; get_DataType, for one, has
    // several. A member added to the interface's rows fails here until the table has a case for
    // it.
    for (const WireCase& c : cases) covered = covered || c.member == row->memberName;
    EXPECT_TRUE(covered) << row->memberName;
  }
}

}  // namespace
