// Data tables of the emulated instrument: the headers it knows and the
// canned replies of its queries. Adding a command or a canned value is a
// row in command_table.cpp, or a call of Emulator::add_command /
// Emulator::set_canned at run time; no code per command.
#pragma once

#include <span>
#include <string_view>

namespace vatolbo::emulator {

enum class CommandKind {
  Setting,         // "HEADER value" stores per channel; "HEADER?" answers it
  BooleanSetting,  // a setting whose ON/OFF are stored as 1/0
  IndexedSetting,  // "HEADER n,value" stores per number n and channel; "HEADER? n" answers it
  QueryOnly,       // answered from the canned table or the default only
  Event,           // accepted, nothing stored, no query form
  ErrorNext,       // answers and removes the oldest error queue entry
  ErrorCount,      // answers the number of queued errors
  StatusPreset,    // accepted, no query form: every STATus enable register and
                   // transition filter back to its default
  ProgramStart,    // starts the sequence run; no query form
  ProgramState,    // "HEADER RUN|STOP|PAUS|CONT" drives the run; "HEADER?" answers its state
  ProgramReport,   // query only: "state,elapsed,repetition,step", the run moving on a step
  SimulationStart,   // starts the simulation run; no query form
  SimulationState,   // "HEADER RUN|STOP" drives the simulation run; "HEADER?" answers its state
  SimulationReport,  // query only: "state,repetitions", the run moving on a repetition
  Abort,             // stops the sequence and simulation runs; no query form
  // Waveform banks 1 to 257 (waveform_banks.h), the bank number first:
  BankSine,        // "HEADER n": a sine; no query form
  BankClip,        // "HEADER n,crest factor"; "HEADER? n" answers it
  BankIecClip,     // "HEADER n,clip factor"; "HEADER? n" answers it
  BankPoint,       // "HEADER n,point,value" (16-bit); "HEADER? n,point" answers it
  BankData,        // "HEADER n,<definite block>"; "HEADER? n" answers the block
  BankType,        // query only: "HEADER? n" answers SIN, CLIP, IECP or ARB, the kind last written
};

struct CommandDef {
  std::string_view pattern;        // "[SOURce:]VOLTage[:LEVel]"
  CommandKind kind;
  std::string_view default_reply;  // answer of a query with nothing stored
};

// A reply for a query of a header with a parameter ("MAX", "MIN", or empty
// for the plain query) on a channel (0: any channel). Used before the
// default reply and, for the plain query, after a stored setting.
struct CannedReply {
  std::string_view header;     // as a client sends it, without "?": "VOLT"
  std::string_view parameter;  // upper-case, "" for the plain query
  int channel;                 // 0: every channel
  std::string_view reply;      // text, or the data of a block
  bool block;                  // answer as an IEEE 488.2 definite block
};

std::span<const CommandDef> default_commands();
std::span<const CannedReply> default_canned_replies();

}  // namespace vatolbo::emulator
