// SCPI error codes the emulator queues, their texts and event-status bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vatolbo::emulator {

namespace scpi_error {
constexpr int kCommand = -100;
constexpr int kSyntax = -102;
constexpr int kMissingParameter = -109;
constexpr int kUndefinedHeader = -113;
constexpr int kTooMuchData = -223;
constexpr int kIllegalParameterValue = -224;
constexpr int kQueueOverflow = -350;
}  // namespace scpi_error

// Standard event status register bits.
namespace esr_bit {
constexpr uint8_t kOperationComplete = 0x01;
constexpr uint8_t kQueryError = 0x04;
constexpr uint8_t kDeviceError = 0x08;
constexpr uint8_t kExecutionError = 0x10;
constexpr uint8_t kCommandError = 0x20;
}  // namespace esr_bit

// The standard text of a code ("Undefined header"); "Error" for codes of
// no table row.
std::string_view error_text(int code);

// The event-status bit that an error of this code sets.
uint8_t esr_bit_for(int code);

// The queue entry as :SYST:ERR? answers it: -113,"Undefined header".
std::string format_error_entry(int code, std::string_view text);

}  // namespace vatolbo::emulator
