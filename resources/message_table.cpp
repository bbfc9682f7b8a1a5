// Message texts, ids 1 to 60 in order.
#include "resources/message_table.h"

#include <iterator>

namespace {

// A text's place in the array is its id: the number after each line is for the reader and is not
// checked, so a new text goes at the end and none may be moved. The inserts stay in the text as
// stored, and their meaning depends on the message. Message 8 takes value, method, parameter, but
// message 11 takes value, parameter, method, so code that fills them must follow the wording of
// the id it uses.
constexpr const char* kTexts[] = {
    "VarndelTolbo: Success.\r\n",  // 1
    "VarndelTolbo: Unrecoverable failure.\r\n",  // 2
    "VarndelTolbo: Instrument error detected.  Use ErrorQuery() to determine error(s).\r\n",  // 3
    "VarndelTolbo: Cannot open file.\r\n",  // 4
    "VarndelTolbo: Error reading file.\r\n",  // 5
    "VarndelTolbo: Error writing file.\r\n",  // 6
    "VarndelTolbo: The path name is invalid.\r\n",  // 7
    "VarndelTolbo: Invalid value '%1' for method '%2', parameter '%3'.\r\n",  // 8
    "VarndelTolbo: Does not support this class-compliant feature: method '%1'.\r\n",  // 9
    "VarndelTolbo: Does not support this class-compliant feature: property '%1'.\r\n",  // 10
    "VarndelTolbo: Does not support this class-compliant feature: Enumeration value '%1' passed as the value for parameter '%2' in method '%3'.\r\n",  // 11
    "VarndelTolbo: A connection to the instrument has not been established.\r\n",  // 12
    "VarndelTolbo: Unknown channel name.\r\n",  // 13
    "VarndelTolbo: Too many files are opened.\r\n",  // 14
    "VarndelTolbo: A channel name is required.\r\n",  // 15
    "VarndelTolbo: The option string is missing an option name.\r\n",  // 16
    "VarndelTolbo: The option string is missing an option value.\r\n",  // 17
    "VarndelTolbo: The '%1' name in the option string is unknown.\r\n",  // 18
    "VarndelTolbo: The '%1' value in the option string is unknown.\r\n",  // 19
    "VarndelTolbo: Could not allocate necessary memory.\r\n",  // 20
    "VarndelTolbo: Operation in progress.\r\n",  // 21
    "VarndelTolbo: Null pointer passed for method '%1', parameter '%2'.\r\n",  // 22
    "VarndelTolbo: Unexpected response from the instrument.\r\n",  // 23
    "VarndelTolbo: File not found.\r\n",  // 24
    "VarndelTolbo: Invalid file format.\r\n",  // 25
    "VarndelTolbo: The instrument status is not available.\r\n",  // 26
    "VarndelTolbo: Instrument ID query failed.\r\n",  // 27
    "VarndelTolbo: Instrument reset failed.\r\n",  // 28
    "VarndelTolbo: Unknown resource.\r\n",  // 29
    "VarndelTolbo: The driver is already initialized.\r\n",  // 30
    "VarndelTolbo: The simulation state cannot be changed.\r\n",  // 31
    "VarndelTolbo: The number of levels in the selector is not valid for the '%1' repeated capability.\r\n",  // 32
    "VarndelTolbo: The range '%1' is not valid for the repeated capability '%2'.\r\n",  // 33
    "VarndelTolbo: Unknown name in selector.\r\n",  // 34
    "VarndelTolbo: The repeated capability selector is badly-formed.\r\n",  // 35
    "VarndelTolbo: Unknown physical repeated capability selector.\r\n",  // 36
    "VarndelTolbo: ID Query is not supported by this instrument.\r\n",  // 37
    "VarndelTolbo: Reset is not supported by this instrument.\r\n",  // 38
    "VarndelTolbo: Self test is not supported by this instrument.\r\n",  // 39
    "VarndelTolbo: Error query is not supported by this instrument.\r\n",  // 40
    "VarndelTolbo: Firmware revision query is not supported by this instrument.\r\n",  // 41
    "VarndelTolbo: I/O error: %1.\r\n",  // 42
    "VarndelTolbo: I/O timeout error: %1.\r\n",  // 43
    "VarndelTolbo: Instrument model does not support this feature: %1.\r\n",  // 44
    "VarndelTolbo: Unable to fetch the requested measurement type because a measurement of the required group has not been initiated.\r\n",  // 45
    "VarndelTolbo: One or more of the requested measurement groups are not supported.\r\n",  // 46
    "VarndelTolbo: Cannot fetch the requested measurement type because it is not supported.\r\n",  // 47
    "VarndelTolbo: The waveform is currently in use.\r\n",  // 48
    "VarndelTolbo: The waveform cannot be cleared because it is a vendor defined fixed waveform.\r\n",  // 49
    "VarndelTolbo: The specified waveform name is not currently stored in the power source.\r\n",  // 50
    "VarndelTolbo: A waveform with the same name is already stored.\r\n",  // 51
    "VarndelTolbo: The waveform memory is full.\r\n",  // 52
    "VarndelTolbo: The specified waveform name is invalid.\r\n",  // 53
    "VarndelTolbo: The power source does not allow setting output phases independently for this function or property. You must specify  the \"All Phases\" output phase.\r\n",  // 54
    "VarndelTolbo: Unable to return the requested value because all phases for that property are not presently the same.\r\n",  // 55
    "VarndelTolbo: The power source voltage protection has tripped.\r\n",  // 56
    "VarndelTolbo: The power source current protection has tripped.\r\n",  // 57
    "VarndelTolbo: The power source output is presently enabled and the operation requires the output be disabled. Set the Output Enabled property to False then retry the operation\r\n",  // 58
    "VarndelTolbo: The waveform cannot be written because it contains a DC offset.\r\n",  // 59
    "VarndelTolbo: Cannot apply to AllPhases. Use specific output phase.\r\n",  // 60
};
// The lookup checks an id against the header's constants and not against the array, so the two
// must agree: 60 - 1 + 1 = 60 texts. A text added without raising kLastMessageId stops the build
// here, and so does a lost comma, which would join two literals and leave 59. Two texts that
// change places keep the count and pass unnoticed.
static_assert(std::size(kTexts) == kLastMessageId - kFirstMessageId + 1);

}  // namespace

// Two guards turn away what the table does not hold, then the id becomes an index. The result
// points at a string literal, so it stays valid for the life of the program and must not be freed
// or written to. Nothing is formatted or stored here, so calls from several threads do not disturb
// each other.
const char* FindMessageText(uint32_t id, uint32_t language) {
  // The language must match exactly, with no fallback to a related one: 0 and 1033 go on, while
  // 2057 (British English) gets null even for an id that is in the table.
  if (language != 0 && language != kMessageTableLanguage) return nullptr;
  // This has to come before the subtraction below. The id is unsigned, so 0 - 1 would wrap to
  // 4294967295, and id 61 would read one element past the end. Both bounds are themselves valid
  // ids.
  if (id < kFirstMessageId || id > kLastMessageId) return nullptr;
  // Ids start at 1 and the array at 0: id 12, the missing connection, reads element 11, and id 60
  // reads element 59, the last.
  return kTexts[id - kFirstMessageId];
}
