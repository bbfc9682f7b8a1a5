// The emulated instrument's SCPI behaviour, driven through a real socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"
#include "tests/support/socket_client.h"
#include "tests/tools/exchanges.h"

namespace vatolbo::test {
namespace {

using namespace std::chrono_literals;

TEST(ScpiEngine, SettingsReadBackPerChannelInEveryHeaderForm) {
  RunningEmulator emulator;
  // A query over several channels joins its values with commas, while the replies of one message
  // are joined with semicolons. The colon in ";:CURR:PEAK?" and ";:OUTP?" goes back to the root;
  // without it the header would continue the path of the command before.
  run_exchanges(emulator, {
                              {"VOLT 100.5, (@2)", ""},
                              {"VOLT? (@2)", "100.5"},
                              {"VOLT? (@1)", "0"},
                              {"sour:volt:lev:imm:ampl? (@2)", "100.5"},
                              {"SOURCE:VOLTAGE? (@1:3)", "0,100.5,0"},
                              {"CURR:PEAK:LOW 25,(@3)", ""},
                              {"CURR:PEAK:LOW? (@3);:CURR:PEAK? (@3)", "25;0"},
                              {"VOLT 7", ""},  // no channel list: every channel
                              {"VOLT? (@2);VOLT?", "7;7"},
                              {"OUTP ON;OUTP?;OUTP:STAT OFF;:OUTP?", "1;0"},
                              {"VOLT? MAX;CURR? min", "310;0"},
                          });
}

TEST(ScpiEngine, IndexedSettingsKeepAValuePerNumberAndChannel) {
  RunningEmulator emulator;
  // The "0" is the answer for a number and channel that were never set.
  emulator->add_command({"PROGram:EDIT:VOLTage", emulator::CommandKind::IndexedSetting, "0"});
  // The first parameter is the number, a channel list is taken off the end, and what lies between
  // is the value: "1,2.5,3" stores "2.5,3" under 1. A query without a channel list joins the
  // channels set one by one, but gives a single value once all were set together.
  run_exchanges(emulator, {
                              {"PROG:EDIT:VOLT 5,100.5,(@2)", ""},
                              {"PROG:EDIT:VOLT? 5,(@2)", "100.5"},
                              {"PROG:EDIT:VOLT? 5,(@1);VOLT? 6,(@2)", "0;0"},
                              {"PROG:EDIT:VOLT 5,20,(@3)", ""},
                              {"PROG:EDIT:VOLT? 5", "100.5,20"},  // the channels set, joined
                              {"PROG:EDIT:VOLT 5,7", ""},          // all channels
                              {"PROG:EDIT:VOLT? 5,(@1:3);VOLT? 5", "7,7,7;7"},
                              {"PROG:EDIT:VOLT 1,2.5,3", ""},       // the value is the rest
                              {"PROG:EDIT:VOLT? 1", "2.5,3"},
                              {"*RST;PROG:EDIT:VOLT? 5", "0"},
                          });
}

TEST(ScpiEngine, StepSettingsAnswerInTheirLongAndShortForms) {
  RunningEmulator emulator;
  // Later headers in a message continue the path of the one before: after "PROG:EDIT:PHAS:UOFF?" a
  // plain "UV?" means PROG:EDIT:PHAS:UV. The loop count 4294967296 is 2^32, one more than an
  // unsigned 32-bit integer holds.
  run_exchanges(emulator, {
                              {"PROG:EDIT:VOLT 5,100.5,(@2)", ""},
                              {"PROG:EDIT:VOLTAGE? 5,(@2);VOLT:OFFS? 5,(@2)", "100.5;0"},
                              {"PROG:EDIT:PHASE:UOFF 3,1,90", ""},
                              {"PROG:EDIT:PHAS:UOFF? 3;UV? 3", "1,90;0,0"},
                              {"PROG:EDIT:IMP 7,1;IMP:REAL 7,0.25,(@1)", ""},
                              {"PROG:EDIT:IMP? 7;IMP:REAL? 7,(@1);REAC? 7,(@1)", "1;0.25;0"},
                              {"PROG:EDIT:JUMP? 0", "0,0,1"},
                              {"PROG:LOOP 4294967296;LOOP?", "4294967296"},
                          });
}

// A run reports one step per query, through its repetitions, and pauses,
// continues and stops on command.
TEST(ScpiEngine, TheSequenceRunMovesOnAStepPerQuery) {
  RunningEmulator emulator;
  // The last two fields are the repetition, from 1, and the step. With start 3, end 4 and 2 loops
  // the run goes 1,3 then 1,4 then 2,3 then 2,4 and stops. A query reports the position and then
  // moves on, so the pause shows 2,3, repeats it on each query, and the first query after CONT
  // reports it once more. A fresh RUN begins at 1,3 again with the same steps and loops.
  run_exchanges(emulator, {
                              {":PROG:EXEC?;STAT?", "STOP,0,0,-1;STOP"},
                              {"PROG:STEP:STAR 3;END 4;:PROG:LOOP 2;:INIT:PROG", ""},
                              {":PROG:EXEC?", "RUN,0,1,3"},
                              {":PROG:EXEC?", "RUN,0,1,4"},
                              {"PROG:STAT PAUS;:PROG:EXEC?;EXEC?;STAT?", "PAUS,0,2,3;PAUS,0,2,3;PAUS"},
                              {"PROG:STAT CONT;:PROG:EXEC?;EXEC?;EXEC?", "RUN,0,2,3;RUN,0,2,4;STOP,0,0,-1"},
                              {"PROG:STAT run;:PROG:EXEC?", "RUN,0,1,3"},
                              {"PROG:STAT STOP;:PROG:EXEC?", "STOP,0,0,-1"},
                              {"PROG:STAT CONT;:PROG:EXEC?", "STOP,0,0,-1"},  // nothing to continue
                              {"INIT:PROG;*RST;:PROG:EXEC?", "STOP,0,0,-1"},
                              {"PROG:STAT GO", ""},
                              {"SYST:ERR?", "-224,\"Illegal parameter value\""},
                          });
}

TEST(ScpiEngine, RelativeAndAbsoluteHeadersFollowThePathRule) {
  RunningEmulator emulator;
  run_exchanges(emulator, {
                              {"CURR:PEAK:UPP 5,(@1);LOW 2,(@1)", ""},  // path "CURR:PEAK:"
                              {"CURR:PEAK:LOW? (@1);UPP? (@1);:VOLT? (@1)", "2;5;0"},
                              {"CURR:PEAK 1,(@1);LOW 3,(@1)", ""},  // path "CURR:": undefined
                              {"SOUR:VOLT 3;*OPC;CURR 4", ""},  // *OPC keeps the path
                              {"SOUR:CURR?;:CURR?", "4;4"},
                              {"SYST:CONF:WIR 2; *OPC?", "1"},
                              {"SYST:CONF:WIR?", "2"},
                          });
  // Still 2: "LOW 3" was looked up as CURR:LOW, so it changed nothing, while "CURR:PEAK 1" before
  // it in the same message had already taken effect.
  EXPECT_EQ(emulator->setting("CURR:PEAK:LOW", 1), "2");
  EXPECT_EQ(emulator->setting("CURR:PEAK", 1), "1");
  EXPECT_EQ(emulator->errors(), (std::vector<std::string>{"-113,\"Undefined header\""}));
}

TEST(ScpiEngine, CommonCommandsAndStatusRegisters) {
  RunningEmulator emulator;
  // Reading *ESR? clears the register, so the bit set by *OPC shows once. That also leaves *STB?
  // at 0 at the end: no enabled event is left and no error is queued.
  run_exchanges(emulator, {
                              {"*IDN?", "Varndel,TOL1000BO,SN000001,1.0"},
                              {"*OPC?;*TST?", "1;0"},
                              {"*ESE 36;*ESE?;*SRE 32;*SRE?", "36;32"},
                              {"*OPC;*ESR?;*ESR?", "1;0"},
                              {"*TRG;*TRG", ""},
                              {"VOLT 5;*RST;VOLT?", "0"},
                              {"*STB?", "0"},
                          });
  // Needs no wait: messages on one connection are handled in order, and the replies after
  // "*TRG;*TRG" have been read.
  EXPECT_EQ(emulator->trigger_count(), 2);
}

TEST(ScpiEngine, ErrorsQueueSetEventBitsAndEndTheMessage) {
  RunningEmulator emulator;
  // Commands before the faulty one keep their effect, so VOLT stays 1. Taking the error from the
  // queue does not clear its event bit, which is why *ESR? still gives 32 afterwards. The five bad
  // messages near the end queue errors again, and *CLS empties both the queue and the event
  // register.
  run_exchanges(emulator, {
                              {"*ESE 32;*SRE 32", ""},
                              {"VOLT 1;BOGUS 2;VOLT 9", ""},  // the rest after an error is ignored
                              {"VOLT?", "1"},
                              {"*STB?", "100"},  // error queue 4 + event summary 32 + request 64
                              {":SYST:ERR:COUN?", "1"},
                              {":SYST:ERR?", "-113,\"Undefined header\""},
                              {"*ESR?;*ESR?", "32;0"},
                              {"SYST:ERR:NEXT?", "0,\"No error\""},
                              {"VOLT", ""},
                              {"VOLT 1,(@0)", ""},
                              {"VOLT 1,(@1:2000)", ""},
                              {"VOLT=1", ""},
                              {"*ESE 300", ""},
                              {"*CLS;*ESR?;VOLT?", "0;1"},
                          });
  EXPECT_TRUE(emulator->errors().empty());
}

TEST(ScpiEngine, ErrorCodesOfBadInput) {
  struct Case {
    std::string message;
    std::string error;
  };
  // Some cases sit just past a limit: channel 0 lies below the first channel, and 256 is one more
  // than an 8-bit mask can hold. The message with a NUL is given its length, since a plain literal
  // would end at that byte.
  const Case cases[] = {
      {"BOGUS", "-113,\"Undefined header\""},
      {"*FOO?", "-113,\"Undefined header\""},
      {"STAT:OPER:COND 1", "-113,\"Undefined header\""},  // a query-only header
      {"VOLT", "-109,\"Missing parameter\""},
      {"VOLT 1,(@0)", "-224,\"Illegal parameter value\""},
      {"VOLT 1,(@1:2000)", "-224,\"Illegal parameter value\""},
      {"VOLT=1", "-102,\"Syntax error\""},
      {"VOLT 1,,2", "-102,\"Syntax error\""},
      {"VOLT \"open", "-102,\"Syntax error\""},
      {"VOLT #1x", "-102,\"Syntax error\""},
      {std::string("\x01\xff\0??", 5), "-102,\"Syntax error\""},
      {"A::B 1", "-102,\"Syntax error\""},
      {"*ESE 256", "-224,\"Illegal parameter value\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new emulator per case starts with an empty queue, so the error read back belongs to this
    // message. The *IDN? after it shows that bad input leaves the connection usable.
    RunningEmulator emulator;
    run_exchanges(emulator, {{c.message, ""}, {":SYST:ERR?", c.error}, {"*IDN?", "Varndel,TOL1000BO,SN000001,1.0"}});
  }
}

TEST(ScpiEngine, ErrorQueueOverflowKeepsTheOldestAndMarksTheLast) {
  emulator::EmulatorOptions options;
  // X1, X3 and X4 fill the three places. X5 finds no room and turns the last entry, X4's, into
  // -350, so the count stays 3 and the two oldest errors survive.
  options.instrument.error_queue_length = 3;
  RunningEmulator emulator(options);
  run_exchanges(emulator, {
                              {"X1;X2", ""},  // one error per message: the first ends it
                              {"X3", ""},
                              {"X4", ""},
                              {"X5", ""},
                              {":SYST:ERR:COUN?", "3"},
                              {":SYST:ERR?;:SYST:ERR?;:SYST:ERR?", "-113,\"Undefined header\";-113,\"Undefined header\";-350,\"Queue overflow\""},
                          });
}

TEST(ScpiEngine, BlocksTravelBothWaysWithAnyBytes) {
  RunningEmulator emulator;
  // "#10" is an empty block: one length digit, and that digit is 0.
  emulator->add_command({"TRACe:DATA", emulator::CommandKind::Setting, "#10"});
  // Line feed, semicolon, NUL and "#1" would each mean something outside a block; the explicit
  // length keeps the bytes after the NUL.
  const std::string data("\n;\0#1\r\n", 7);
  SocketClient client(emulator.port());
  ASSERT_TRUE(client.send("TRAC:DATA #17" + data + "\nTRACE:DATA?\n"));
  // 11 bytes: 3 of block header, 7 of data and the line feed.
  EXPECT_EQ(client.read_exact(11).bytes, "#17" + data + "\n");
  EXPECT_EQ(emulator->received().at(0).bytes, "TRAC:DATA #17" + data + "\n");

  // A canned block larger than one socket buffer, for channel 2 only.
  const std::string big(10000, '\n');
  // The flag makes the value go out as a block, so the emulator itself puts "#510000" in front of
  // the 10000 bytes.
  emulator->set_canned("TRAC:DATA", "", 2, emulator::Value{big, true});
  // *RST returns the setting to its empty default, which channel 1 shows, but leaves the canned
  // answer of channel 2 in place.
  ASSERT_TRUE(client.send("*RST;TRAC:DATA? (@2);:TRAC:DATA? (@1)\n"));
  // 7 bytes of header, the data, and 5 for ";#10" with the line feed.
  const auto reply = client.read_exact(7 + big.size() + 5).bytes;
  // Compared inside EXPECT_TRUE, so a failure prints the size and the last bytes and not 10000
  // line feeds.
  EXPECT_TRUE(reply == "#510000" + big + ";#10\n") << reply.size() << " bytes, ending " << reply.substr(reply.size() - 5);
}

TEST(ScpiEngine, ControlCallsReachTheInstrumentState) {
  RunningEmulator emulator;
  emulator->set_setting("SOUR:VOLT", 3, "42");
  // Canned for this parameter and channel alone: plain "VOLT? (@3)" still gives the setting 42,
  // and channel 1 keeps the usual maximum of 310.
  emulator->set_canned("VOLT", "MAX", 3, emulator::Value{"300", false});
  emulator->set_event_status(0x04);
  emulator->push_error(-222, "Data out of range");
  EXPECT_THROW(emulator->set_setting("NOPE", 1, "1"), std::invalid_argument);
  run_exchanges(emulator, {
                              {"VOLT? (@3);VOLT? MAX,(@3);VOLT? MAX,(@1)", "42;300;310"},
                              {"*ESR?", "20"},  // 0x04 set by hand, 0x10 by the execution error
                              {":SYST:ERR?", "-222,\"Data out of range\""},
                          });
}

TEST(ScpiEngine, UnknownHeadersCanBeAcceptedAsSettings) {
  emulator::EmulatorOptions options;
  options.instrument.accept_unknown_headers = true;
  RunningEmulator emulator(options);
  // An unknown header becomes a setting per channel on first use. Channels that were not set
  // answer "0", and no error is queued.
  run_exchanges(emulator, {
                              {"FREQ:MODE FIX, (@2)", ""},
                              {"freq:mode? (@2);FREQ:MODE? (@1)", "FIX;0"},
                              {":SYST:ERR?", "0,\"No error\""},
                          });
}

TEST(ScpiEngine, RecordsExactBytesFromSeveralClientsSharingOneInstrument) {
  RunningEmulator emulator;
  SocketClient first(emulator.port());
  SocketClient second(emulator.port());
  ASSERT_TRUE(first.send("VOLT 12, (@1)\r\n"));
  // Nothing orders messages on different connections, so without this wait the second client's
  // query could be handled before the setting.
  ASSERT_TRUE(emulator->wait_for_received(1, kEventLimit));
  EXPECT_EQ(second.query("VOLT? (@1)"), "12");
  ASSERT_EQ(emulator->received().size(), 2u);
  EXPECT_EQ(emulator->received()[0].bytes, "VOLT 12, (@1)\r\n");
  EXPECT_NE(emulator->received()[0].connection, emulator->received()[1].connection);
  // commands() gives the text without its terminator, here "\r\n", while received() keeps every
  // byte.
  EXPECT_EQ(emulator.commands(), (std::vector<std::string>{"VOLT 12, (@1)", "VOLT? (@1)"}));
  EXPECT_EQ(emulator->accepted_connections(), 2u);
}

TEST(ScpiEngine, OversizedMessageIsRejectedAndTheConnectionGoesOn) {
  emulator::EmulatorOptions options;
  options.max_message_bytes = 1024;
  RunningEmulator emulator(options);
  SocketClient client(emulator.port());
  // The nine length digits 000100000 declare 100000 bytes, well over the limit of 1024. The block
  // must still be counted to its end, so that the message yields one error and the next one starts
  // in the right place.
  ASSERT_TRUE(client.send("TRAC:DATA #9000100000" + std::string(100000, 'x') + "\n"));
  ASSERT_TRUE(client.send(std::string(5000, 'A') + "\n"));
  EXPECT_EQ(client.query(":SYST:ERR?;:SYST:ERR?"), "-223,\"Too much data\";-223,\"Too much data\"");
}


// The preset returns every enable register and transition filter of the
// STATus subsystem to its default and leaves other settings alone.
TEST(ScpiEngine, StatusPresetResetsEnableRegistersAndTransitionFilters) {
  RunningEmulator emulator;
  // The two SYST:CONF values must survive the preset; ACC is set to 0 because it starts at 1, so a
  // reset would show. STAT:PRES has no query form, so "STAT:PRES?" gets no reply and leaves the
  // one error checked below.
  run_exchanges(emulator, {
                              {"STAT:OPER:INST:ENAB -1;NTR 2147483647;PTR 5", ""},
                              {"STAT:QUES:INST:ENAB -32768;:STAT:OPER:PTR 7;:STAT:QUES:ENAB 9", ""},
                              {"STAT:OPER:INST:ISUM2:ENAB 4;:SYST:CONF:WIR 3;:SYST:CONF:ACC 0", ""},
                              {"STAT:OPER:INST:ENAB?;NTR?;PTR?", "-1;2147483647;5"},
                              {"STAT:PRES", ""},
                              {"STAT:OPER:INST:ENAB?;NTR?;PTR?", "0;0;0"},
                              {"STAT:QUES:INST:ENAB?;:STAT:OPER:PTR?;:STAT:QUES:ENAB?", "0;0;0"},
                              {"STAT:OPER:INST:ISUM2:ENAB?;:SYST:CONF:WIR?;:SYST:CONF:ACC?", "0;3;0"},
                              {"STAT:PRES?", ""},
                          });
  EXPECT_EQ(emulator->errors(), (std::vector<std::string>{"-113,\"Undefined header\""}));
}

TEST(ScpiEngine, StatusSubRegistersAndSystemConfigurationAnswer) {
  RunningEmulator emulator;
  // Set for channel 0, which is what the query without a channel list reads here. 32768 is one
  // more than a signed 16-bit value can hold.
  emulator->set_setting("STAT:OPER:INST:COND", 0, "32768");
  // "ADJ:VOLT:TERM:MODE?" continues SYST:CONF:, and the "MODE?" after the full header continues
  // the longer path it leaves behind.
  run_exchanges(emulator, {
                              {"STAT:QUES:INST?;:STAT:QUES:INST:ISUM3?;:STAT:OPER:INST:ISUM1:EVEN?", "0;0;0"},
                              {"STAT:OPER:INST:COND?", "32768"},
                              {"SYST:CONF:ACC?;ADJ:VOLT:TERM:MODE?", "1;OTERM"},
                              {"SYST:CONF:ADJ:VOLT:TERM:MODE STERM;MODE?", "STERM"},
                          });
}

TEST(ScpiEngine, BulkReplyIsTenThousandBytes) {
  RunningEmulator emulator;
  SocketClient client(emulator.port());
  ASSERT_TRUE(client.send("DIAG:BULK?\n"));
  const auto reply = client.read_until("\n");
  ASSERT_EQ(reply.bytes.size(), 10000u);
  EXPECT_EQ(reply.bytes.substr(0, 12), "012345678901");
  // The only line feed is the last byte, so 9999 bytes of payload come before it.
  EXPECT_EQ(reply.bytes.find('\n'), 9999u);
}

}  // namespace
}  // namespace vatolbo::test
