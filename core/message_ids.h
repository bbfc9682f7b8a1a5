// Message ids of the driver and the HRESULT and help context of each.
#pragma once

#include <cstdint>

#include "platform/types.h"

using MessageId = uint32_t;

namespace msg {
// Ids start at 1, so a zero id matches no message and the row of an id is at id - 1. The values
// must stay consecutive and in the order of the table rows in message_ids.cpp; one inserted in the
// middle needs its row at the same place.
constexpr MessageId kSuccess = 1;
constexpr MessageId kUnrecoverableFailure = 2;
constexpr MessageId kInstrumentError = 3;
constexpr MessageId kCannotOpenFile = 4;
constexpr MessageId kFileReadError = 5;
constexpr MessageId kFileWriteError = 6;
constexpr MessageId kInvalidPathName = 7;
constexpr MessageId kInvalidValue = 8;
constexpr MessageId kMethodNotSupported = 9;
constexpr MessageId kPropertyNotSupported = 10;
constexpr MessageId kEnumValueNotSupported = 11;
constexpr MessageId kNotInitialized = 12;
constexpr MessageId kUnknownChannelName = 13;
constexpr MessageId kTooManyFiles = 14;
constexpr MessageId kChannelNameRequired = 15;
constexpr MessageId kMissingOptionName = 16;
constexpr MessageId kMissingOptionValue = 17;
constexpr MessageId kUnknownOptionName = 18;
constexpr MessageId kUnknownOptionValue = 19;
constexpr MessageId kOutOfMemory = 20;
constexpr MessageId kOperationInProgress = 21;
constexpr MessageId kNullPointer = 22;
constexpr MessageId kUnexpectedResponse = 23;
constexpr MessageId kFileNotFound = 24;
constexpr MessageId kInvalidFileFormat = 25;
constexpr MessageId kStatusNotAvailable = 26;
constexpr MessageId kIdQueryFailed = 27;
constexpr MessageId kResetFailed = 28;
constexpr MessageId kUnknownResource = 29;
constexpr MessageId kAlreadyInitialized = 30;
constexpr MessageId kSimulationStateFixed = 31;
constexpr MessageId kInvalidSelectorLevels = 32;
constexpr MessageId kInvalidRepCapRange = 33;
// Its HRESULT, 0x80047065, differs from that of kIdQueryNotSupported, 0x00047065, in the top bit
// alone, so a comparison of the low bits would confuse them. Ids 35 and 38, and 36 and 39, pair up
// the same way.
constexpr MessageId kUnknownNameInSelector = 34;
constexpr MessageId kBadlyFormedSelector = 35;
constexpr MessageId kUnknownPhysicalSelector = 36;
// Ids 37 to 41 map to HRESULTs with the top bit clear, so FAILED() is false for them and a caller
// that tests only for failure carries on.
constexpr MessageId kIdQueryNotSupported = 37;
constexpr MessageId kResetNotSupported = 38;
constexpr MessageId kSelfTestNotSupported = 39;
constexpr MessageId kErrorQueryNotSupported = 40;
constexpr MessageId kRevisionQueryNotSupported = 41;
constexpr MessageId kIoError = 42;
constexpr MessageId kIoTimeout = 43;
constexpr MessageId kModelNotSupported = 44;
constexpr MessageId kMeasurementNotInitiated = 45;
constexpr MessageId kMeasurementGroupNotSupported = 46;
constexpr MessageId kMeasurementTypeNotSupported = 47;
constexpr MessageId kWaveformInUse = 48;
constexpr MessageId kWaveformFixed = 49;
constexpr MessageId kWaveformNotFound = 50;
constexpr MessageId kWaveformExists = 51;
constexpr MessageId kWaveformMemoryFull = 52;
constexpr MessageId kInvalidWaveformName = 53;
constexpr MessageId kPhasesNotIndependent = 54;
constexpr MessageId kPhasesNotSame = 55;
constexpr MessageId kVoltageProtectionTripped = 56;
constexpr MessageId kCurrentProtectionTripped = 57;
constexpr MessageId kOutputEnabled = 58;
constexpr MessageId kWaveformDcOffset = 59;
// Both the range check in LookUpMessageId and the table's size assertion name this constant as the
// last id. An id 61 added without moving them would look up as E_UNEXPECTED.
constexpr MessageId kAllPhasesNotAllowed = 60;
}  // namespace msg

struct MessageIdInfo {
  HRESULT hr;
  uint32_t helpContext;  // 0: no help
};

// The row of an id; an id outside the table has E_UNEXPECTED and no help.
MessageIdInfo LookUpMessageId(MessageId id);
