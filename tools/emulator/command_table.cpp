/*
 * Holds the built-in commands and canned replies as constant arrays and lends them out as spans.
 * Arrays and the literals they point to live as long as the program, so a span or a view taken
 * from them never dangles.
 */
#include "tools/emulator/command_table.h"

#include <array>

namespace vatolbo::emulator {

namespace {
using K = CommandKind;

// The array's size follows from its rows. Patterns use SCPI notation: capitals are the short form
// and brackets enclose nodes that may be left out, so VOLT and SOURce:VOLTage:LEVel both name the
// fourth row.
constexpr std::array kCommands{
    CommandDef{"SYSTem:ERRor[:NEXT]", K::ErrorNext, ""},
    CommandDef{"SYSTem:ERRor:COUNt", K::ErrorCount, ""},
    CommandDef{"SYSTem:CONFigure:WIRing", K::Setting, "0"},
    CommandDef{"[SOURce:]VOLTage[:LEVel][:IMMediate][:AMPLitude]", K::Setting, "0"},
    CommandDef{"[SOURce:]VOLTage[:LEVel]:TRIGgered[:AMPLitude]", K::Setting, "0"},
    CommandDef{"[SOURce:]VOLTage:OFFSet[:IMMediate]", K::Setting, "0"},
    CommandDef{"[SOURce:]VOLTage:OFFSet:TRIGgered", K::Setting, "0"},
    CommandDef{"[SOURce:]CURRent[:LEVel][:IMMediate][:AMPLitude]", K::Setting, "0"},
    CommandDef{"[SOURce:]CURRent:PEAK[:UPPer]", K::Setting, "0"},
    CommandDef{"[SOURce:]CURRent:PEAK:LOWer", K::Setting, "0"},
    CommandDef{"[SOURce:]FUNCtion:BANK", K::Setting, "0"},
    CommandDef{"OUTPut:IMPedance:REACtance", K::Setting, "0"},
    CommandDef{"OUTPut:IMPedance:REAL", K::Setting, "0"},
    CommandDef{"OUTPut[:STATe]", K::BooleanSetting, "0"},
    CommandDef{"STATus:OPERation[:EVENt]", K::QueryOnly, "0"},
    CommandDef{"STATus:OPERation:CONDition", K::QueryOnly, "0"},
    CommandDef{"STATus:OPERation:ENABle", K::Setting, "0"},
    CommandDef{"STATus:QUEStionable[:EVENt]", K::QueryOnly, "0"},
    CommandDef{"STATus:QUEStionable:CONDition", K::QueryOnly, "0"},
    CommandDef{"STATus:QUEStionable:ENABle", K::Setting, "0"},
};

// With these rows a query for the maximum of VOLT has the answer 310 on any channel.
constexpr std::array kCanned{
    CannedReply{"VOLT", "MIN", 0, "0", false},
    CannedReply{"VOLT", "MAX", 0, "310", false},
    CannedReply{"CURR", "MIN", 0, "0", false},
    CannedReply{"CURR", "MAX", 0, "10", false},
};
}  // namespace

std::span<const CommandDef> default_commands() { return kCommands; }
std::span<const CannedReply> default_canned_replies() { return kCanned; }

}  // namespace vatolbo::emulator
