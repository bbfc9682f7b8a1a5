#include "tools/emulator/command_table.h"

#include <array>

namespace vatolbo::emulator {

namespace {
using K = CommandKind;

constexpr std::array kCommands{
    CommandSpec{"SYSTem:ERRor[:NEXT]", K::ErrorNext, ""},
    CommandSpec{"SYSTem:ERRor:COUNt", K::ErrorCount, ""},
    CommandSpec{"SYSTem:CONFigure:WIRing", K::Setting, "0"},
    CommandSpec{"[SOURce:]VOLTage[:LEVel][:IMMediate][:AMPLitude]", K::Setting, "0"},
    CommandSpec{"[SOURce:]VOLTage[:LEVel]:TRIGgered[:AMPLitude]", K::Setting, "0"},
    CommandSpec{"[SOURce:]VOLTage:OFFSet[:IMMediate]", K::Setting, "0"},
    CommandSpec{"[SOURce:]VOLTage:OFFSet:TRIGgered", K::Setting, "0"},
    CommandSpec{"[SOURce:]CURRent[:LEVel][:IMMediate][:AMPLitude]", K::Setting, "0"},
    CommandSpec{"[SOURce:]CURRent:PEAK[:UPPer]", K::Setting, "0"},
    CommandSpec{"[SOURce:]CURRent:PEAK:LOWer", K::Setting, "0"},
    CommandSpec{"[SOURce:]FUNCtion:BANK", K::Setting, "0"},
    CommandSpec{"OUTPut:IMPedance:REACtance", K::Setting, "0"},
    CommandSpec{"OUTPut:IMPedance:REAL", K::Setting, "0"},
    CommandSpec{"OUTPut[:STATe]", K::BooleanSetting, "0"},
    CommandSpec{"STATus:OPERation[:EVENt]", K::QueryOnly, "0"},
    CommandSpec{"STATus:OPERation:CONDition", K::QueryOnly, "0"},
    CommandSpec{"STATus:OPERation:ENABle", K::Setting, "0"},
    CommandSpec{"STATus:QUEStionable[:EVENt]", K::QueryOnly, "0"},
    CommandSpec{"STATus:QUEStionable:CONDition", K::QueryOnly, "0"},
    CommandSpec{"STATus:QUEStionable:ENABle", K::Setting, "0"},
};

constexpr std::array kCanned{
    CannedReply{"VOLT", "MIN", 0, "0", false},
    CannedReply{"VOLT", "MAX", 0, "310", false},
    CannedReply{"CURR", "MIN", 0, "0", false},
    CannedReply{"CURR", "MAX", 0, "10", false},
};
}  // namespace

std::span<const CommandSpec> default_commands() { return kCommands; }
std::span<const CannedReply> default_canned_replies() { return kCanned; }

}  // namespace vatolbo::emulator
