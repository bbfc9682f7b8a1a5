// Every message id reports its exact text and HRESULT, and the help of the
// three driver errors.
#include <gtest/gtest.h>

#include <string>

#include "core/error_reporter.h"
#include "core_fixture.h"

namespace {

// One expected outcome of a report. The test feeds id to the reporter, then compares the returned
// HRESULT with hr, the description with text once its marks are filled in, and the help fields
// with helpContext.
struct MessageRow {
  MessageId id;
  // Also the expected return value of Report, except in the row that holds S_OK, where the test
  // expects DISP_E_EXCEPTION instead.
  HRESULT hr;
  // Zero also means that no help file is expected; a nonzero value requires the driver's .chm name
  // beside it.
  DWORD helpContext;
  const char* text;  // after "VarndelTolbo: ", inserts as %1..%3
};

// Rows run in id order from 1 to 60, while the HRESULTs follow no order. Ids 37 to 41 carry codes
// without the failure bit, such as 0x00047065, and are still expected back unchanged. Texts are
// compared character by character, so the double spaces in messages 3 and 54 and the absent full
// stop at the end of 58 are part of what is checked.
constexpr MessageRow kMessages[] = {
    {1, VATOLBO_HR(0x00000000u), 0, "Success."},
    {2, VATOLBO_HR(0x80047000u), 0, "Unrecoverable failure."},
    {3, VATOLBO_HR(0x80047001u), 0, "Instrument error detected.  Use ErrorQuery() to determine error(s)."},
    {4, VATOLBO_HR(0x80047002u), 0, "Cannot open file."},
    {5, VATOLBO_HR(0x80047003u), 0, "Error reading file."},
    {6, VATOLBO_HR(0x80047004u), 0, "Error writing file."},
    {7, VATOLBO_HR(0x8004700Bu), 0, "The path name is invalid."},
    {8, VATOLBO_HR(0x80047010u), 0, "Invalid value '%1' for method '%2', parameter '%3'."},
    {9, VATOLBO_HR(0x80047011u), 0, "Does not support this class-compliant feature: method '%1'."},
    {10, VATOLBO_HR(0x80047012u), 0, "Does not support this class-compliant feature: property '%1'."},
    {11, VATOLBO_HR(0x80047013u), 0, "Does not support this class-compliant feature: Enumeration value '%1' passed as the value for parameter '%2' in method '%3'."},
    {12, VATOLBO_HR(0x8004701Du), 0, "A connection to the instrument has not been established."},
    {13, VATOLBO_HR(0x80047020u), 0, "Unknown channel name."},
    {14, VATOLBO_HR(0x80047023u), 0, "Too many files are opened."},
    {15, VATOLBO_HR(0x80047044u), 0, "A channel name is required."},
    {16, VATOLBO_HR(0x80047049u), 0, "The option string is missing an option name."},
    {17, VATOLBO_HR(0x8004704Au), 0, "The option string is missing an option value."},
    {18, VATOLBO_HR(0x8004704Bu), 0, "The '%1' name in the option string is unknown."},
    {19, VATOLBO_HR(0x8004704Cu), 0, "The '%1' value in the option string is unknown."},
    {20, VATOLBO_HR(0x80047056u), 0, "Could not allocate necessary memory."},
    {21, VATOLBO_HR(0x80047057u), 0, "Operation in progress."},
    {22, VATOLBO_HR(0x80047058u), 0, "Null pointer passed for method '%1', parameter '%2'."},
    {23, VATOLBO_HR(0x80047059u), 0, "Unexpected response from the instrument."},
    {24, VATOLBO_HR(0x8004705Bu), 0, "File not found."},
    {25, VATOLBO_HR(0x8004705Cu), 0, "Invalid file format."},
    {26, VATOLBO_HR(0x8004705Du), 0, "The instrument status is not available."},
    {27, VATOLBO_HR(0x8004705Eu), 0, "Instrument ID query failed."},
    {28, VATOLBO_HR(0x8004705Fu), 0, "Instrument reset failed."},
    {29, VATOLBO_HR(0x80047060u), 0, "Unknown resource."},
    {30, VATOLBO_HR(0x80047061u), 0, "The driver is already initialized."},
    {31, VATOLBO_HR(0x80047062u), 0, "The simulation state cannot be changed."},
    {32, VATOLBO_HR(0x80047063u), 0, "The number of levels in the selector is not valid for the '%1' repeated capability."},
    {33, VATOLBO_HR(0x80047064u), 0, "The range '%1' is not valid for the repeated capability '%2'."},
    {34, VATOLBO_HR(0x80047065u), 0, "Unknown name in selector."},
    {35, VATOLBO_HR(0x80047066u), 0, "The repeated capability selector is badly-formed."},
    {36, VATOLBO_HR(0x80047067u), 0, "Unknown physical repeated capability selector."},
    {37, VATOLBO_HR(0x00047065u), 0, "ID Query is not supported by this instrument."},
    {38, VATOLBO_HR(0x00047066u), 0, "Reset is not supported by this instrument."},
    {39, VATOLBO_HR(0x00047067u), 0, "Self test is not supported by this instrument."},
    {40, VATOLBO_HR(0x00047068u), 0, "Error query is not supported by this instrument."},
    {41, VATOLBO_HR(0x00047069u), 0, "Firmware revision query is not supported by this instrument."},
    {42, VATOLBO_HR(0x80044214u), 113, "I/O error: %1."},
    {43, VATOLBO_HR(0x80044215u), 113, "I/O timeout error: %1."},
    {44, VATOLBO_HR(0x80044216u), 113, "Instrument model does not support this feature: %1."},
    {45, VATOLBO_HR(0x80042006u), 0, "Unable to fetch the requested measurement type because a measurement of the required group has not been initiated."},
    {46, VATOLBO_HR(0x8004200Bu), 0, "One or more of the requested measurement groups are not supported."},
    {47, VATOLBO_HR(0x80042007u), 0, "Cannot fetch the requested measurement type because it is not supported."},
    {48, VATOLBO_HR(0x8004200Eu), 0, "The waveform is currently in use."},
    {49, VATOLBO_HR(0x80042010u), 0, "The waveform cannot be cleared because it is a vendor defined fixed waveform."},
    {50, VATOLBO_HR(0x8004200Fu), 0, "The specified waveform name is not currently stored in the power source."},
    {51, VATOLBO_HR(0x80042004u), 0, "A waveform with the same name is already stored."},
    {52, VATOLBO_HR(0x80042008u), 0, "The waveform memory is full."},
    {53, VATOLBO_HR(0x80042005u), 0, "The specified waveform name is invalid."},
    {54, VATOLBO_HR(0x80042002u), 0, "The power source does not allow setting output phases independently for this function or property. You must specify  the \"All Phases\" output phase."},
    {55, VATOLBO_HR(0x8004200Au), 0, "Unable to return the requested value because all phases for that property are not presently the same."},
    {56, VATOLBO_HR(0x8004200Cu), 0, "The power source voltage protection has tripped."},
    {57, VATOLBO_HR(0x80042003u), 0, "The power source current protection has tripped."},
    {58, VATOLBO_HR(0x80042009u), 0, "The power source output is presently enabled and the operation requires the output be disabled. Set the Output Enabled property to False then retry the operation"},
    {59, VATOLBO_HR(0x8004200Du), 0, "The waveform cannot be written because it contains a DC offset."},
    {60, VATOLBO_HR(0x80042001u), 0, "Cannot apply to AllPhases. Use specific output phase."},
};

// The text with %1..%3 replaced by "<1>".."<3>".
std::string WithInserts(std::string text) {
  // Message 8 shows the effect: "Invalid value '%1' for method '%2', parameter '%3'." becomes
  // "Invalid value '<1>' for method '<2>', parameter '<3>'."
  for (char n : {'1', '2', '3'}) {
    // The braces build a string of two characters. Parentheses would pick the constructor that
    // takes a count and a character, and give a long run of digits.
    const std::string mark{'%', n};
    // The search resumes at the place just replaced, which ends the loop because the replacement
    // holds no '%'. A mark that occurs twice is replaced twice.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, 2, std::string{'<', n, '>'});
  }
  // A text without marks, such as message 4, comes back as it went in.
  return text;
}

// Gives the reporter no call context, so the expected description is only the prefix and the
// message text.
class NoCall final : public ICallContextProvider {
 public:
  const CallContext* GetCallContext() override { return nullptr; }
};

// Each message gets three inserts, even one that uses fewer, so surplus inserts must leave no
// trace in the description.
TEST(MessageTable, EveryIdReportsItsTextHresultAndHelp) {
  NoCall provider;
  // The reporter is given the provider's address. Declaring the provider first means it is
  // destroyed after the reporter.
  CVarndelTolboErrorReporter reporter(kVarndelTolboClsid, &provider);
  // The loop checks only the rows it finds, so a dropped row would go unnoticed without this
  // count.
  ASSERT_EQ(std::size(kMessages), 60u);
  for (const MessageRow& row : kMessages) {
    SCOPED_TRACE(row.id);
    const HRESULT hr = reporter.Report(row.id, {"<1>", "<2>", "<3>"});
    // Message 1 holds S_OK, yet Report must not return success for it; DISP_E_EXCEPTION is
    // expected in its place. The other rows come back as listed.
    EXPECT_EQ(hr, row.hr == S_OK ? DISP_E_EXCEPTION : row.hr);
    // Fetched inside the loop, before the next Report, so that each description is matched with
    // its own row.
    const ErrorObject error = TakeErrorObject();
    // A missing error object ends the whole test here, and the rows after it are not checked.
    ASSERT_TRUE(error.present);
    EXPECT_EQ(error.description, "VarndelTolbo: " + WithInserts(row.text));
    EXPECT_EQ(error.helpContext, row.helpContext);
    // Only messages 42 to 44 have a help context, 113, and so name a help file; for the rest both
    // fields stay empty.
    EXPECT_EQ(error.helpFile, row.helpContext != 0 ? "VarndelTolbo.chm" : "");
  }
}

}  // namespace
