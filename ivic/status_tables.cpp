/*
 * Holds the fixed correspondence between driver HRESULTs, C API statuses and their texts, and
 * answers lookups by binary search. Three short lists are joined into one map table, the texts
 * stand in a second table, and SortedBy makes a copy of each ordered by its key. Static assertions
 * check row counts and key uniqueness, so a slip in a table stops the build instead of showing up
 * in a call. LookUpStatus and GetStatusMessage search the sorted copies through FindRow, while
 * StatusMapRows and StatusTextRows hand out the declared order. All of it is constant data, so no
 * call changes what another one sees.
 */
#include "ivic/status_tables.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Codes from 0x80000000 up do not fit a signed HRESULT and would be a narrowing error inside the
// braces of a row, so the cast is explicit. The bits stay the same and the value turns negative,
// which is what marks a failure.
constexpr HRESULT Hr(uint32_t code) { return static_cast<HRESULT>(code); }

// Inherent errors keep their low twelve bits: 0x80047NNN gives 0xBFFA0NNN.
constexpr std::array<uint16_t, 35> kInherentCodes = {
    0x000, 0x001, 0x002, 0x003, 0x004, 0x00B, 0x010, 0x011, 0x012, 0x013, 0x01D, 0x020,
    0x023, 0x044, 0x049, 0x04A, 0x04B, 0x04C, 0x056, 0x057, 0x058, 0x059, 0x05B, 0x05C,
    0x05D, 0x05E, 0x05F, 0x060, 0x061, 0x062, 0x063, 0x064, 0x065, 0x066, 0x067};

// Class errors run in the order of the driver's class messages; their
// HRESULTs do not.
constexpr std::array<StatusMapRow, 16> kClassRows = {{
    {Hr(0x80042006u), VATOLBO_ERROR_MEASUREMENT_NOT_INITIATED},
    {Hr(0x8004200Bu), VATOLBO_ERROR_MEASUREMENT_GROUPS_NOT_SUPPORTED},
    {Hr(0x80042007u), VATOLBO_ERROR_MEASUREMENT_TYPE_NOT_SUPPORTED},
    {Hr(0x8004200Eu), VATOLBO_ERROR_WAVEFORM_IN_USE},
    {Hr(0x80042010u), VATOLBO_ERROR_CANNOT_CLEAR_FIXED_WAVEFORM},
    {Hr(0x8004200Fu), VATOLBO_ERROR_WAVEFORM_NOT_STORED},
    {Hr(0x80042004u), VATOLBO_ERROR_WAVEFORM_ALREADY_STORED},
    {Hr(0x80042008u), VATOLBO_ERROR_WAVEFORM_MEMORY_FULL},
    {Hr(0x80042005u), VATOLBO_ERROR_INVALID_WAVEFORM_NAME},
    {Hr(0x80042002u), VATOLBO_ERROR_PHASES_NOT_INDEPENDENT},
    {Hr(0x8004200Au), VATOLBO_ERROR_PHASES_NOT_ALL_SAME},
    {Hr(0x8004200Cu), VATOLBO_ERROR_VOLTAGE_PROTECTION_TRIPPED},
    {Hr(0x80042003u), VATOLBO_ERROR_CURRENT_PROTECTION_TRIPPED},
    {Hr(0x80042009u), VATOLBO_ERROR_OUTPUT_ENABLED},
    {Hr(0x8004200Du), VATOLBO_ERROR_WAVEFORM_DC_OFFSET},
    {Hr(0x80042001u), VATOLBO_ERROR_CANNOT_APPLY_TO_ALL_PHASES},
}};

// The rows that follow neither numbering: I/O and model errors, plain success and the "not
// supported" warnings. The warnings are positive HRESULTs, so a caller that tests only for failure
// would miss them. S_OK has a row of its own, which lets LookUpStatus answer it with VI_SUCCESS
// instead of nothing.
constexpr std::array<StatusMapRow, 9> kOtherRows = {{
    {Hr(0x80044214u), VATOLBO_ERROR_IO},
    {Hr(0x80044215u), VATOLBO_ERROR_IO_TIMEOUT},
    {Hr(0x80044216u), VATOLBO_ERROR_MODEL_NOT_SUPPORTED},
    {S_OK, VI_SUCCESS},
    {Hr(0x00047065u), VATOLBO_WARN_NSUP_ID_QUERY},
    {Hr(0x00047066u), VATOLBO_WARN_NSUP_RESET},
    {Hr(0x00047067u), VATOLBO_WARN_NSUP_SELF_TEST},
    {Hr(0x00047068u), VATOLBO_WARN_NSUP_ERROR_QUERY},
    {Hr(0x00047069u), VATOLBO_WARN_NSUP_REV_QUERY},
}};

// Joined by a lambda run at compile time, with the array size summed from the three lists, so a
// longer list needs no change here. The order is other, inherent, class; StatusMapRows shows it to
// callers, but the lookups do not depend on it.
constexpr auto kStatusMapRows = [] {
  std::array<StatusMapRow, kInherentCodes.size() + kClassRows.size() + kOtherRows.size()> rows{};
  size_t n = 0;
  for (const StatusMapRow& row : kOtherRows) rows[n++] = row;
  // Both numbers are made from one code: 0x011 gives HRESULT 0x80047011 and the status
  // VATOLBO_ERROR_BASE + 0x011. A code must stay below 0x1000, or the OR would run into the fixed
  // digits of the HRESULT.
  for (uint16_t code : kInherentCodes)
    rows[n++] = {Hr(0x80047000u | code), static_cast<ViStatus>(VATOLBO_ERROR_BASE + code)};
  for (const StatusMapRow& row : kClassRows) rows[n++] = row;
  return rows;
}();
// 9 other, 35 inherent and 16 class rows. This compares the declared sizes only: a list with fewer
// initialisers than its size is padded with zeros, and the repeated key this creates is caught by
// the uniqueness check on kStatusByHr.
static_assert(kStatusMapRows.size() == 60);

// Texts are kept word for word, placeholders such as '%1' included; the lookup hands them out
// unfilled. Statuses may stand here without an HRESULT in the map, as VI_SUCCESS_MAX_CNT does. The
// order is free, since searches use the sorted copy.
constexpr StatusTextRow kStatusTextRows[] = {
    {VATOLBO_ERROR_IO, "I/O error."},
    {VATOLBO_ERROR_IO_TIMEOUT, "I/O timeout error."},
    {VATOLBO_ERROR_MODEL_NOT_SUPPORTED, "Instrument model does not support this feature."},
    {VATOLBO_ERROR_CANNOT_RECOVER, "Failure cannot recover."},
    {VATOLBO_ERROR_INSTRUMENT_STATUS, "Instrument error detected.  Use ErrorQuery() to determine the error(s)."},
    {VATOLBO_ERROR_CANNOT_OPEN_FILE, "Cannot open file."},
    {VATOLBO_ERROR_READING_FILE, "Error reading file."},
    {VATOLBO_ERROR_WRITING_FILE, "Error writing file."},
    {VATOLBO_ERROR_INVALID_PATHNAME, "The pathname is invalid."},
    {VATOLBO_ERROR_INVALID_ATTRIBUTE, "Attribute ID '%1' not recognized."},
    {VATOLBO_ERROR_ATTR_NOT_WRITABLE, "Attribute '%1' is read-only."},
    {VATOLBO_ERROR_ATTR_NOT_READABLE, "Attribute '%1' is write-only."},
    {VATOLBO_ERROR_INVALID_VALUE, "Invalid value '%1' for function '%2', parameter '%3'."},
    {VATOLBO_ERROR_FUNCTION_NOT_SUPPORTED, "Does not support this class-compliant feature: function '%1'"},
    {VATOLBO_ERROR_ATTRIBUTE_NOT_SUPPORTED, "Does not support this class-compliant feature: attribute '%1'."},
    {VATOLBO_ERROR_VALUE_NOT_SUPPORTED,
     "Does not support this class-compliant feature:  Enumeration value '%1' passed as the value for "
     "parameter '%2' in function '%3'."},
    {VATOLBO_ERROR_TYPES_DO_NOT_MATCH, "%1Attribute%2 called for attribute '%3' of type '%4'."},
    {VATOLBO_ERROR_NOT_INITIALIZED, "A connection to the instrument has not been established."},
    {VATOLBO_ERROR_UNKNOWN_CHANNEL_NAME, "Unknown channel name."},
    {VATOLBO_ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {VATOLBO_ERROR_CHANNEL_NAME_REQUIRED, "A channel name is required."},
    {VATOLBO_ERROR_MISSING_OPTION_NAME, "The option string is missing an option name."},
    {VATOLBO_ERROR_MISSING_OPTION_VALUE, "The option string is missing an option value."},
    {VATOLBO_ERROR_BAD_OPTION_NAME, "The '%1' name in the option string is unknown."},
    {VATOLBO_ERROR_BAD_OPTION_VALUE, "The '%1' value in the option string is unknown."},
    {VATOLBO_ERROR_OUT_OF_MEMORY, "Could not allocate necessary memory."},
    {VATOLBO_ERROR_OPERATION_PENDING, "Operation in progress."},
    {VATOLBO_ERROR_NULL_POINTER, "Null pointer passed for function '%1', parameter '%2'."},
    {VATOLBO_ERROR_UNEXPECTED_RESPONSE, "Unexpected response from instrument."},
    {VATOLBO_ERROR_FILE_NOT_FOUND, "File not found."},
    {VATOLBO_ERROR_INVALID_FILE_FORMAT, "Invalid file format."},
    {VATOLBO_ERROR_STATUS_NOT_AVAILABLE, "The instrument status is not available."},
    {VATOLBO_ERROR_ID_QUERY_FAILED, "Instrument ID query failed."},
    {VATOLBO_ERROR_RESET_FAILED, "Instrument reset failed."},
    {VATOLBO_ERROR_RESOURCE_UNKNOWN, "Unknown resource."},
    {VATOLBO_ERROR_ALREADY_INITIALIZED, "The driver is already initialized."},
    {VATOLBO_ERROR_CANNOT_CHANGE_SIMULATION_STATE, "The simulation state cannot be changed."},
    {VATOLBO_ERROR_INVALID_NUMBER_OF_LEVELS_IN_SELECTOR,
     "The number of levels in the selector is not valid for the '%1' repeated capability."},
    {VATOLBO_ERROR_INVALID_RANGE_IN_SELECTOR, "The range '%1' is not valid for the repeated capability '%2'."},
    {VATOLBO_ERROR_UNKNOWN_NAME_IN_SELECTOR, "Unknown name in selector."},
    {VATOLBO_ERROR_BADLY_FORMED_SELECTOR, "The repeated capability selector is badly-formed."},
    {VATOLBO_ERROR_UNKNOWN_PHYSICAL_IDENTIFIER, "Unknown physical repeated capability selector."},
    {VATOLBO_ERROR_INVALID_SESSION_HANDLE, "Invalid session handle."},
    {VATOLBO_ERROR_MEASUREMENT_NOT_INITIATED,
     "Unable to fetch the requested measurement type because a measurement of the required group has not "
     "been initiated."},
    {VATOLBO_ERROR_MEASUREMENT_GROUPS_NOT_SUPPORTED,
     "One or more of the requested measurement groups are not supported."},
    {VATOLBO_ERROR_MEASUREMENT_TYPE_NOT_SUPPORTED,
     "Cannot fetch the requested measurement type because it is not supported."},
    {VATOLBO_ERROR_WAVEFORM_IN_USE, "The waveform is currently in use."},
    {VATOLBO_ERROR_CANNOT_CLEAR_FIXED_WAVEFORM,
     "The waveform cannot be cleared because it is a vendor defined fixed waveform."},
    {VATOLBO_ERROR_WAVEFORM_NOT_STORED, "The specified waveform name is not currently stored in the power source."},
    {VATOLBO_ERROR_WAVEFORM_ALREADY_STORED, "A waveform with the same name is already stored."},
    {VATOLBO_ERROR_WAVEFORM_MEMORY_FULL, "The waveform memory is full."},
    {VATOLBO_ERROR_INVALID_WAVEFORM_NAME, "The specified waveform name is invalid."},
    {VATOLBO_ERROR_PHASES_NOT_INDEPENDENT,
     "The power support does not allow settings output channels independently for this function or "
     "attribute. You must use the \"All Phases\" channel name."},
    {VATOLBO_ERROR_PHASES_NOT_ALL_SAME,
     "Unable to return the requested value because all phases for that attribute are not presently the same."},
    {VATOLBO_ERROR_VOLTAGE_PROTECTION_TRIPPED, "The power source voltage protection has tripped."},
    {VATOLBO_ERROR_CURRENT_PROTECTION_TRIPPED, "The power source current protection has tripped."},
    {VATOLBO_ERROR_OUTPUT_ENABLED,
     "The power source output is presently enabled and the operation requires the output be disabled. Set "
     "the Output Enabled attribute to False then retry the operation"},
    {VATOLBO_ERROR_WAVEFORM_DC_OFFSET, "The waveform cannot be written because it contains a DC offset."},
    {VATOLBO_ERROR_CANNOT_APPLY_TO_ALL_PHASES, "Cannot apply to AllPhases. Use specific output phase."},
    {VI_SUCCESS, "Success."},
    {VATOLBO_WARN_NSUP_ID_QUERY, "ID Query is not supported by this instrument."},
    {VATOLBO_WARN_NSUP_RESET, "Reset is not supported by this instrument."},
    {VATOLBO_WARN_NSUP_SELF_TEST, "Self test is not supported by this instrument."},
    {VATOLBO_WARN_NSUP_ERROR_QUERY, "Error query is not supported by this instrument."},
    {VATOLBO_WARN_NSUP_REV_QUERY, "Firmware revision query is not supported by this instrument."},
    {VI_SUCCESS_MAX_CNT, "The read ended at the count asked for; the message goes on."},
    // From the session library, and for results without a status of their own.
    {VATOLBO_ERROR_SESSION_NOT_LOCKED, "The calling thread does not hold the session lock."},
    {kUnmappedStatus, "The driver gave a result that has no status of its own."},
};
// The array takes its size from its initialisers, so a dropped or added row would otherwise
// compile unnoticed. Change the number together with the rows.
static_assert(std::size(kStatusTextRows) == 68);

// The rows again, ordered by key for a binary search; built at compile time,
// so a call made while the process exits still finds them.
template <class Row, size_t N, class Key>
constexpr std::array<Row, N> SortedBy(std::array<Row, N> sorted, Key key) {
  // Sorts the by-value copy, so the declared table keeps its order. std::sort may place equal keys
  // in any order, which is harmless only because the keys are asserted to be unique.
  std::sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
  return sorted;
}

// These two key readers serve the sort, the uniqueness check and the search alike. Searching with
// a different key than the one sorted by would break the binary search.
constexpr auto HrOf = [](const StatusMapRow& row) { return row.hr; };
constexpr auto StatusOf = [](const StatusTextRow& row) { return row.status; };

// HRESULTs compare as signed numbers: failures such as 0x80042001 come first, then S_OK, then the
// warnings from 0x00047065.
constexpr auto kStatusByHr = SortedBy(kStatusMapRows, HrOf);
// std::to_array is needed because SortedBy takes a std::array, while the text table is a plain
// array with a deduced size.
constexpr auto kTextByStatus = SortedBy(std::to_array(kStatusTextRows), StatusOf);

template <class Rows, class Key>
constexpr bool KeysUnique(const Rows& sorted, Key key) {
  // In sorted rows equal keys are neighbours, so one pass over adjacent pairs finds any duplicate.
  // Starting at 1 makes a table of no rows or one row pass without reading outside it.
  for (size_t i = 1; i < std::size(sorted); ++i)
    if (key(sorted[i - 1]) == key(sorted[i])) return false;
  return true;
}
// Only the HRESULT must be unique here; nothing requires two HRESULTs to have different statuses.
static_assert(KeysUnique(kStatusByHr, HrOf), "one row per HRESULT");
static_assert(KeysUnique(kTextByStatus, StatusOf), "one text per status");

// The row whose key is `value`, or null.
template <class Rows, class Key, class Value>
constexpr const auto* FindRow(const Rows& sorted, Key key, Value value) {
  // Gives the first row whose key is not below the value, which need not be a match: S_FALSE (1)
  // has no row and lands on 0x00047065.
  const auto it = std::lower_bound(std::begin(sorted), std::end(sorted), value,
                                   [&](const auto& row, Value v) { return key(row) < v; });
  // The end test must come before the key is read, since a value above every key leaves nothing to
  // dereference. The pointer leads into the table passed in, so it lives only as long as that
  // table; both callers pass static ones.
  return it != std::end(sorted) && key(*it) == value ? &*it : nullptr;
}

}  // namespace

// The span refers to static data and stays valid for the life of the program.
std::span<const StatusMapRow> StatusMapRows() { return kStatusMapRows; }
std::span<const StatusTextRow> StatusTextRows() { return kStatusTextRows; }

std::optional<ViStatus> LookUpStatus(HRESULT hr) {
  const StatusMapRow* row = FindRow(kStatusByHr, HrOf, hr);
  // No row is a different answer from VI_SUCCESS, so the caller can try other mappings before it
  // settles on kUnmappedStatus.
  if (row == nullptr) return std::nullopt;
  return row->status;
}

std::string_view GetStatusMessage(ViStatus status) {
  const StatusTextRow* row = FindRow(kTextByStatus, StatusOf, status);
  // A status without a row gives a view whose data() is null, so test for empty or copy it into a
  // std::string before using it as a C string.
  return row != nullptr ? row->text : std::string_view();
}
