// The rows of the IVI inherent members. None keeps a simulated value or
// composes a command; the root's implementation slots answer them.
#pragma once

#include "core/ivi_interfaces.h"
#include "core/member_row.h"

namespace ivi_rows {

// A member of an inherent interface with its checks; `presetOutputs` for
// getters, `init` false for the members that answer before Initialize.
constexpr MemberRow Row(IID iid, std::string_view itf, std::string_view member, bool init,
                        std::initializer_list<std::string_view> params = {}) {
  MemberRow row{iid, itf, member};
  row.checkInitialized = init;
  // The test is case-sensitive, so the two GetNext members do not match "get_" and have to be
  // named. SelfTest and ErrorQuery match nothing here and keep presetOutputs false although they
  // have output parameters. A new output member whose name does not start with "get_" needs its
  // own entry in this condition.
  row.presetOutputs = member.starts_with("get_") || member == "GetNextCoercionRecord" ||
                      member == "GetNextInterchangeWarning";
  return WithParams(row, params);
}

// These constants have internal linkage, one copy per translation unit, which does no harm because
// Row takes the IID by value. The rows themselves are inline, so each is one object with one
// address in the whole program.
constexpr IID kDriver = IIviDriver::iid;
constexpr IID kOperation = IIviDriverOperation::iid;
constexpr IID kComponent = IIviComponentIdentity::iid;
constexpr IID kIdentity = IIviDriverIdentity::iid;
constexpr IID kUtility = IIviDriverUtility::iid;

// Initialize cannot require an initialised driver, hence false. The names follow the order of the
// method's parameters.
inline constexpr MemberRow kInitialize = Row(kDriver, "IIviDriver", "Initialize", false,
                                             {"ResourceName", "IdQuery", "Reset", "OptionString"});
// Close is checked, unlike Initialize: the row asks for an initialised driver.
inline constexpr MemberRow kClose = Row(kDriver, "IIviDriver", "Close", true);
// The three sub-interface getters skip the check, so a client can reach the identity interface,
// and its unchecked members, before Initialize.
inline constexpr MemberRow kGetDriverOperation =
    Row(kDriver, "IIviDriver", "get_DriverOperation", false, {"val"});
inline constexpr MemberRow kGetIdentity = Row(kDriver, "IIviDriver", "get_Identity", false, {"val"});
inline constexpr MemberRow kGetUtility = Row(kDriver, "IIviDriver", "get_Utility", false, {"val"});
inline constexpr MemberRow kGetInitialized =
    Row(kDriver, "IIviDriver", "get_Initialized", false, {"val"});

// The macro fixes the init flag to true, so every row made with it demands an initialised driver,
// the put_ members included. A member without parameters leaves the braces empty, which gives an
// empty name list. The semicolon is part of the macro, so the uses have none.
#define IVI_OPERATION_ROW(name, member, ...) \
  inline constexpr MemberRow name = Row(kOperation, "IIviDriverOperation", member, true, {__VA_ARGS__});
// The order of these rows carries no meaning, since each is a constant of its own; the vtable
// order is set by the member lists in core/ivi_interfaces.h.
IVI_OPERATION_ROW(kInvalidateAllAttributes, "InvalidateAllAttributes")
IVI_OPERATION_ROW(kClearInterchangeWarnings, "ClearInterchangeWarnings")
IVI_OPERATION_ROW(kGetNextInterchangeWarning, "GetNextInterchangeWarning", "pbstrWarning")
IVI_OPERATION_ROW(kResetInterchangeCheck, "ResetInterchangeCheck")
IVI_OPERATION_ROW(kGetNextCoercionRecord, "GetNextCoercionRecord", "val")
IVI_OPERATION_ROW(kGetLogicalName, "get_LogicalName", "val")
IVI_OPERATION_ROW(kGetIoResourceDescriptor, "get_IoResourceDescriptor", "val")
IVI_OPERATION_ROW(kGetCache, "get_Cache", "val")
IVI_OPERATION_ROW(kPutCache, "put_Cache", "val")
IVI_OPERATION_ROW(kGetInterchangeCheck, "get_InterchangeCheck", "val")
IVI_OPERATION_ROW(kPutInterchangeCheck, "put_InterchangeCheck", "val")
IVI_OPERATION_ROW(kGetQueryInstrumentStatus, "get_QueryInstrumentStatus", "val")
IVI_OPERATION_ROW(kPutQueryInstrumentStatus, "put_QueryInstrumentStatus", "val")
IVI_OPERATION_ROW(kGetRangeCheck, "get_RangeCheck", "val")
IVI_OPERATION_ROW(kPutRangeCheck, "put_RangeCheck", "val")
IVI_OPERATION_ROW(kGetRecordCoercions, "get_RecordCoercions", "val")
IVI_OPERATION_ROW(kPutRecordCoercions, "put_RecordCoercions", "val")
IVI_OPERATION_ROW(kGetSimulate, "get_Simulate", "val")
IVI_OPERATION_ROW(kPutSimulate, "put_Simulate", "val")
IVI_OPERATION_ROW(kGetDriverSetup, "get_DriverSetup", "val")
#undef IVI_OPERATION_ROW

inline constexpr MemberRow kGetDescription =
    Row(kComponent, "IIviComponentIdentity", "get_Description", false, {"val"});
// The row names IIviComponentIdentity, the interface that declares the member, even though clients
// can also call it through the derived IIviDriverIdentity.
inline constexpr MemberRow kGetRevision =
    Row(kComponent, "IIviComponentIdentity", "get_Revision", false, {"val"});
inline constexpr MemberRow kGetVendor =
    Row(kComponent, "IIviComponentIdentity", "get_Vendor", false, {"val"});

// The three rows about the connected instrument require Initialize; the other identity rows, from
// get_Identifier on, do not. The same split appears in the member list of the interface, where the
// unchecked members carry NoInitCheck(), so a change to one table needs the same change in the
// other.
inline constexpr MemberRow kGetInstrumentManufacturer =
    Row(kIdentity, "IIviDriverIdentity", "get_InstrumentManufacturer", true, {"val"});
inline constexpr MemberRow kGetInstrumentModel =
    Row(kIdentity, "IIviDriverIdentity", "get_InstrumentModel", true, {"val"});
inline constexpr MemberRow kGetInstrumentFirmwareRevision =
    Row(kIdentity, "IIviDriverIdentity", "get_InstrumentFirmwareRevision", true, {"val"});
// From here on the identity rows pass false and answer before Initialize.
inline constexpr MemberRow kGetIdentifier =
    Row(kIdentity, "IIviDriverIdentity", "get_Identifier", false, {"val"});
inline constexpr MemberRow kGetSupportedInstrumentModels =
    Row(kIdentity, "IIviDriverIdentity", "get_SupportedInstrumentModels", false, {"val"});
inline constexpr MemberRow kGetSpecificationMajorVersion =
    Row(kIdentity, "IIviDriverIdentity", "get_SpecificationMajorVersion", false, {"val"});
inline constexpr MemberRow kGetSpecificationMinorVersion =
    Row(kIdentity, "IIviDriverIdentity", "get_SpecificationMinorVersion", false, {"val"});
inline constexpr MemberRow kGetGroupCapabilities =
    Row(kIdentity, "IIviDriverIdentity", "get_GroupCapabilities", false, {"val"});

// All utility rows require an initialised driver, LockObject and UnlockObject included.
inline constexpr MemberRow kReset = Row(kUtility, "IIviDriverUtility", "Reset", true);
inline constexpr MemberRow kResetWithDefaults =
    Row(kUtility, "IIviDriverUtility", "ResetWithDefaults", true);
inline constexpr MemberRow kDisable = Row(kUtility, "IIviDriverUtility", "Disable", true);
// Two outputs, named in signature order. With presetOutputs false, the row does not ask for them
// to be preset.
inline constexpr MemberRow kSelfTest =
    Row(kUtility, "IIviDriverUtility", "SelfTest", true, {"TestResult", "TestMessage"});
inline constexpr MemberRow kErrorQuery =
    Row(kUtility, "IIviDriverUtility", "ErrorQuery", true, {"ErrorCode", "ErrorMessage"});
inline constexpr MemberRow kLockObject = Row(kUtility, "IIviDriverUtility", "LockObject", true);
inline constexpr MemberRow kUnlockObject = Row(kUtility, "IIviDriverUtility", "UnlockObject", true);

}  // namespace ivi_rows
