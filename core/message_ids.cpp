/*
 * Turns a message id into its HRESULT and help context by indexing a constant table. The rows
 * stand in ascending id order starting at 1, and the lookup subtracts 1 to reach the row, so a
 * row's position is its only link to its id. The table is never written and a row is returned by
 * value, so callers need no lock and no set-up call.
 */
#include "core/message_ids.h"

#include <iterator>

namespace {

// The id in each row's trailing comment is not checked by the compiler: two swapped rows would
// still build and give each id the other's HRESULT. The HRESULTs need not ascend; ids 45 and 46
// have 0x80042006 and 0x8004200B, and 47 goes back to 0x80042007. Only ids 42 to 44 have a nonzero
// help context.
constexpr MessageIdInfo kRows[] = {
    {VATOLBO_HR(0x00000000u), 0},  // 1 Success
    {VATOLBO_HR(0x80047000u), 0},  // 2 UnrecoverableFailure
    {VATOLBO_HR(0x80047001u), 0},  // 3 InstrumentError
    {VATOLBO_HR(0x80047002u), 0},  // 4 CannotOpenFile
    {VATOLBO_HR(0x80047003u), 0},  // 5 FileReadError
    {VATOLBO_HR(0x80047004u), 0},  // 6 FileWriteError
    {VATOLBO_HR(0x8004700Bu), 0},  // 7 InvalidPathName
    {VATOLBO_HR(0x80047010u), 0},  // 8 InvalidValue
    {VATOLBO_HR(0x80047011u), 0},  // 9 MethodNotSupported
    {VATOLBO_HR(0x80047012u), 0},  // 10 PropertyNotSupported
    {VATOLBO_HR(0x80047013u), 0},  // 11 EnumValueNotSupported
    {VATOLBO_HR(0x8004701Du), 0},  // 12 NotInitialized
    {VATOLBO_HR(0x80047020u), 0},  // 13 UnknownChannelName
    {VATOLBO_HR(0x80047023u), 0},  // 14 TooManyFiles
    {VATOLBO_HR(0x80047044u), 0},  // 15 ChannelNameRequired
    {VATOLBO_HR(0x80047049u), 0},  // 16 MissingOptionName
    {VATOLBO_HR(0x8004704Au), 0},  // 17 MissingOptionValue
    {VATOLBO_HR(0x8004704Bu), 0},  // 18 UnknownOptionName
    {VATOLBO_HR(0x8004704Cu), 0},  // 19 UnknownOptionValue
    {VATOLBO_HR(0x80047056u), 0},  // 20 OutOfMemory
    {VATOLBO_HR(0x80047057u), 0},  // 21 OperationInProgress
    {VATOLBO_HR(0x80047058u), 0},  // 22 NullPointer
    {VATOLBO_HR(0x80047059u), 0},  // 23 UnexpectedResponse
    {VATOLBO_HR(0x8004705Bu), 0},  // 24 FileNotFound
    {VATOLBO_HR(0x8004705Cu), 0},  // 25 InvalidFileFormat
    {VATOLBO_HR(0x8004705Du), 0},  // 26 StatusNotAvailable
    {VATOLBO_HR(0x8004705Eu), 0},  // 27 IdQueryFailed
    {VATOLBO_HR(0x8004705Fu), 0},  // 28 ResetFailed
    {VATOLBO_HR(0x80047060u), 0},  // 29 UnknownResource
    {VATOLBO_HR(0x80047061u), 0},  // 30 AlreadyInitialized
    {VATOLBO_HR(0x80047062u), 0},  // 31 SimulationStateFixed
    {VATOLBO_HR(0x80047063u), 0},  // 32 InvalidSelectorLevels
    {VATOLBO_HR(0x80047064u), 0},  // 33 InvalidRepCapRange
    {VATOLBO_HR(0x80047065u), 0},  // 34 UnknownNameInSelector
    {VATOLBO_HR(0x80047066u), 0},  // 35 BadlyFormedSelector
    {VATOLBO_HR(0x80047067u), 0},  // 36 UnknownPhysicalSelector
    {VATOLBO_HR(0x00047065u), 0},  // 37 IdQueryNotSupported
    {VATOLBO_HR(0x00047066u), 0},  // 38 ResetNotSupported
    {VATOLBO_HR(0x00047067u), 0},  // 39 SelfTestNotSupported
    {VATOLBO_HR(0x00047068u), 0},  // 40 ErrorQueryNotSupported
    {VATOLBO_HR(0x00047069u), 0},  // 41 RevisionQueryNotSupported
    {VATOLBO_HR(0x80044214u), 113},  // 42 IoError
    {VATOLBO_HR(0x80044215u), 113},  // 43 IoTimeout
    {VATOLBO_HR(0x80044216u), 113},  // 44 ModelNotSupported
    {VATOLBO_HR(0x80042006u), 0},  // 45 MeasurementNotInitiated
    {VATOLBO_HR(0x8004200Bu), 0},  // 46 MeasurementGroupNotSupported
    {VATOLBO_HR(0x80042007u), 0},  // 47 MeasurementTypeNotSupported
    {VATOLBO_HR(0x8004200Eu), 0},  // 48 WaveformInUse
    {VATOLBO_HR(0x80042010u), 0},  // 49 WaveformFixed
    {VATOLBO_HR(0x8004200Fu), 0},  // 50 WaveformNotFound
    {VATOLBO_HR(0x80042004u), 0},  // 51 WaveformExists
    {VATOLBO_HR(0x80042008u), 0},  // 52 WaveformMemoryFull
    {VATOLBO_HR(0x80042005u), 0},  // 53 InvalidWaveformName
    {VATOLBO_HR(0x80042002u), 0},  // 54 PhasesNotIndependent
    {VATOLBO_HR(0x8004200Au), 0},  // 55 PhasesNotSame
    {VATOLBO_HR(0x8004200Cu), 0},  // 56 VoltageProtectionTripped
    {VATOLBO_HR(0x80042003u), 0},  // 57 CurrentProtectionTripped
    {VATOLBO_HR(0x80042009u), 0},  // 58 OutputEnabled
    {VATOLBO_HR(0x8004200Du), 0},  // 59 WaveformDcOffset
    {VATOLBO_HR(0x80042001u), 0},  // 60 AllPhasesNotAllowed
};
// Compares the row count with the last id, 60, so a row added or dropped on its own stops the
// build. A wrong order passes unnoticed.
static_assert(std::size(kRows) == msg::kAllPhasesNotAllowed);

}  // namespace

MessageIdInfo LookUpMessageId(MessageId id) {
  // Id 0 fails the first test; without it the unsigned subtraction below would wrap to a huge
  // index. Id 61, or a negative number converted to the unsigned type, fails the second.
  if (id < msg::kSuccess || id > msg::kAllPhasesNotAllowed) return {E_UNEXPECTED, 0};
  // Id 42 reads kRows[41], which holds 0x80044214 and help context 113.
  return kRows[id - msg::kSuccess];
}
