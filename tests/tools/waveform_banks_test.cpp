// The emulated waveform banks through a real socket: the kind each bank was
// last given, its settings and user data read back, and the errors of bad
// bank numbers and forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"
#include "tests/tools/exchanges.h"

namespace vatolbo::test {
namespace {

using namespace std::string_literals;

TEST(WaveformBanks, EachBankAnswersTheKindItWasLastGiven) {
  RunningEmulator emulator;
  // Points are 16-bit, high byte first, and counted from 0. Setting point 2 of bank 4 to -100
  // fills points 0 and 1 with zeros and ends the block in FF 9C; point 9, past the end, reads 0.
  // In bank 5, 00 0B is 11 and 80 00 is -32768. Going back to a sine leaves the clip value of bank
  // 2 in place. The s suffix keeps the NUL bytes in the strings.
  run_exchanges(
      emulator,
      {
          {"WAVE:DATA:TYPE? 1;TYPE? 257", "SIN;SIN"},
          {"WAVE:DATA:CLIP 2,1.6;CLIP? 2;TYPE? 2", "1.6;CLIP"},
          {"WAVE:DATA:IECP 3,0.25;IECP? 3;TYPE? 3", "0.25;IECP"},
          {"WAVE:DATA:POIN 4,2,-100;POIN? 4,2;POIN? 4,1;POIN? 4,9;TYPE? 4", "-100;0;0;ARB"},
          {":WAVE:DATA:ARB? 4", "#16\x00\x00\x00\x00\xFF\x9C"s},
          {"WAVE:DATA:SINUSOID 2;TYPE? 2;CLIP? 2", "SIN;1.6"},
          {":WAVE:DATA:ARB 5,#14\x00\x0B\x80\x00"s, ""},
          {":WAVE:DATA:ARB? 5;:WAVE:DATA:POIN? 5,1;POIN? 5,0;TYPE? 5", "#14\x00\x0B\x80\x00;-32768;11;ARB"s},
          {"*RST;:WAVE:DATA:TYPE? 5;ARB? 5", "SIN;#10"},
      });
  EXPECT_TRUE(emulator->errors().empty());
}

TEST(WaveformBanks, BadBankNumbersAndFormsAreErrors) {
  struct Case {
    std::string message;
    std::string error;
  };
  // Banks run from 1 to 257, so 0 and 258 are refused; 65536 and 32768 are likewise one past the
  // largest point index and value. SIN can only be set and TYPE only queried, hence the undefined
  // headers.
  const Case cases[] = {
      {"WAVE:DATA:SIN 0", "-224,\"Illegal parameter value\""},
      {"WAVE:DATA:CLIP 258,1.4", "-224,\"Illegal parameter value\""},
      {"WAVE:DATA:CLIP 2", "-109,\"Missing parameter\""},
      {"WAVE:DATA:POIN 2,65536,1", "-224,\"Illegal parameter value\""},
      {"WAVE:DATA:POIN 2,1,32768", "-224,\"Illegal parameter value\""},
      {"WAVE:DATA:ARB 2,12", "-224,\"Illegal parameter value\""},
      {"WAVE:DATA:SIN? 2", "-113,\"Undefined header\""},
      {"WAVE:DATA:TYPE 2", "-113,\"Undefined header\""},
      {"WAVE:DATA:TYPE?", "-109,\"Missing parameter\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunningEmulator emulator;
    run_exchanges(emulator, {{c.message, ""}, {":SYST:ERR?", c.error}});
  }
}

}  // namespace
}  // namespace vatolbo::test
