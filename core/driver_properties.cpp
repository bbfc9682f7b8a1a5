// Identity and operation properties of the driver.
#include "core/driver.h"
#include "platform/bstr.h"

namespace {

// Shared tail of the text properties. A null target is reported under the name of the calling
// property, while a failed allocation gives a plain E_OUTOFMEMORY without a new error object. On
// success the caller owns the string and frees it.
HRESULT AnswerText(CDriver& driver, std::string_view method, std::string_view text, BSTR* val) {
  if (val == nullptr) return driver.GetErrorReporter()->ReportNullPointer(method, "val", "");
  *val = SysAllocStringUtf8(text);
  return *val != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Text up to its first NUL character.
std::string_view UpToNul(const std::string& text) {
  // Without a NUL, find gives npos and the whole text is taken; "ab", NUL, "cd" gives "ab". The
  // view points into the argument, which must outlive it, so pass a member and not a temporary.
  return std::string_view(text).substr(0, text.find('\0'));
}

// Answers VARIANT_TRUE, which is -1 and not 1, so that callers comparing with the COM constant get
// a match.
HRESULT AnswerFlag(CDriver& driver, std::string_view method, bool flag, VARIANT_BOOL* val) {
  if (val == nullptr) return driver.GetErrorReporter()->ReportNullPointer(method, "val", "");
  *val = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Numeric counterpart of AnswerText, with the same null check, so the version properties report a
// missing target in the same way.
HRESULT AnswerNumber(CDriver& driver, std::string_view method, int32_t number, LONG* val) {
  if (val == nullptr) return driver.GetErrorReporter()->ReportNullPointer(method, "val", "");
  *val = number;
  return S_OK;
}

}  // namespace

// The joined string is a temporary that lives until AnswerText returns, which is long enough
// because the text is copied into the BSTR there.
HRESULT CDriver::get_Description(BSTR* val) {
  return AnswerText(*this, "get_Description",
                    driverIdentity_.description + " [Compiled for 64-bit.]", val);
}
HRESULT CDriver::get_Revision(BSTR* val) {
  return AnswerText(*this, "get_Revision", driverIdentity_.revision, val);
}
HRESULT CDriver::get_Vendor(BSTR* val) {
  return AnswerText(*this, "get_Vendor", driverIdentity_.vendor, val);
}
HRESULT CDriver::get_Identifier(BSTR* val) {
  return AnswerText(*this, "get_Identifier", driverIdentity_.identifier, val);
}
HRESULT CDriver::get_GroupCapabilities(BSTR* val) {
  return AnswerText(*this, "get_GroupCapabilities", driverIdentity_.groupCapabilities, val);
}
HRESULT CDriver::get_SupportedInstrumentModels(BSTR* val) {
  return AnswerText(*this, "get_SupportedInstrumentModels",
                    driverIdentity_.supportedInstrumentModels, val);
}
HRESULT CDriver::get_SpecificationMajorVersion(LONG* val) {
  return AnswerNumber(*this, "get_SpecificationMajorVersion", specificationMajorVersion_, val);
}
HRESULT CDriver::get_SpecificationMinorVersion(LONG* val) {
  return AnswerNumber(*this, "get_SpecificationMinorVersion", specificationMinorVersion_, val);
}
// With no instrument to ask in simulation, the driver's own vendor stands in for the manufacturer.
HRESULT CDriver::get_InstrumentManufacturer(BSTR* val) {
  return AnswerText(*this, "get_InstrumentManufacturer",
                    flags_.simulate ? driverIdentity_.vendor : instrumentManufacturer_, val);
}
// Has no simulation branch: the model can come from the driver setup or the initial settings, so
// it may be known without an instrument.
HRESULT CDriver::get_InstrumentModel(BSTR* val) {
  return AnswerText(*this, "get_InstrumentModel", instrumentModel_, val);
}
// In simulation a driver revision of "1.2" is answered as "Sim1.2", which lets a caller tell it
// from a real firmware revision.
HRESULT CDriver::get_InstrumentFirmwareRevision(BSTR* val) {
  return AnswerText(*this, "get_InstrumentFirmwareRevision",
                    flags_.simulate ? "Sim" + driverIdentity_.revision : instrumentFirmwareRevision_,
                    val);
}
// This property and the next two stop at the first NUL, so characters stored after one do not
// reach the caller.
HRESULT CDriver::get_LogicalName(BSTR* val) {
  return AnswerText(*this, "get_LogicalName", UpToNul(logicalName_), val);
}
HRESULT CDriver::get_IoResourceDescriptor(BSTR* val) {
  return AnswerText(*this, "get_IoResourceDescriptor", UpToNul(ioResourceDescriptor_), val);
}
HRESULT CDriver::get_DriverSetup(BSTR* val) {
  return AnswerText(*this, "get_DriverSetup", UpToNul(driverSetup_), val);
}

HRESULT CDriver::get_Cache(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_Cache", flags_.cache, val);
}
HRESULT CDriver::get_InterchangeCheck(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_InterchangeCheck", flags_.interchangeCheck, val);
}
HRESULT CDriver::get_QueryInstrumentStatus(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_QueryInstrumentStatus", flags_.queryInstrumentStatus, val);
}
HRESULT CDriver::get_RangeCheck(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_RangeCheck", flags_.rangeCheck, val);
}
HRESULT CDriver::get_RecordCoercions(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_RecordCoercions", flags_.recordCoercions, val);
}
HRESULT CDriver::get_Simulate(VARIANT_BOOL* val) {
  return AnswerFlag(*this, "get_Simulate", flags_.simulate, val);
}

// Any value but VARIANT_FALSE counts as true, so a caller's 1 works as well as -1. Turning the
// cache off also drops what it holds; otherwise values from before could be answered once it is
// turned on again.
HRESULT CDriver::put_Cache(VARIANT_BOOL val) {
  flags_.cache = val != VARIANT_FALSE;
  if (!flags_.cache) InvalidateAllAttributes();
  return S_OK;
}

// The refusal comes before the assignment, so a failed call leaves the flag as it was. Turning the
// check off is accepted even where it is not supported.
HRESULT CDriver::put_InterchangeCheck(VARIANT_BOOL val) {
  if (val != VARIANT_FALSE && !interchangeCheckSupported_)
    return GetErrorReporter()->ReportEnumValueNotSupported("VARIANT_TRUE", "val",
                                                           "put_InterchangeCheck", "");
  flags_.interchangeCheck = val != VARIANT_FALSE;
  return S_OK;
}

// Turning the polling on answers the result of ClearStatus, and the flag is already set by then,
// so it stays on if that call fails. Simulation skips the call because there is no instrument to
// reach.
HRESULT CDriver::put_QueryInstrumentStatus(VARIANT_BOOL val) {
  flags_.queryInstrumentStatus = val != VARIANT_FALSE;
  if (flags_.queryInstrumentStatus && !flags_.simulate) return ClearStatus();
  return S_OK;
}

HRESULT CDriver::put_RangeCheck(VARIANT_BOOL val) {
  flags_.rangeCheck = val != VARIANT_FALSE;
  return S_OK;
}

HRESULT CDriver::put_RecordCoercions(VARIANT_BOOL val) {
  flags_.recordCoercions = val != VARIANT_FALSE;
  return S_OK;
}

// A driver initialized in simulation cannot leave it, and the flag is unchanged after the refusal.
// One initialized without it may switch simulation on and off again.
HRESULT CDriver::put_Simulate(VARIANT_BOOL val) {
  if (initialFlags_.simulate && val == VARIANT_FALSE)
    return GetErrorReporter()->ReportSimulationStateFixed("");
  flags_.simulate = val != VARIANT_FALSE;
  return S_OK;
}

// Before a root node exists there is nothing cached, so the call succeeds without doing anything.
HRESULT CDriver::InvalidateAllAttributes() {
  if (GetRootNode() != nullptr) GetRootNode()->InvalidateCacheTree();
  return S_OK;
}

HRESULT CDriver::ClearInterchangeWarnings() {
  return GetErrorReporter()->ReportMethodNotSupported("ClearInterchangeWarnings", "");
}

// The target is set to null before the refusal, so a caller that frees it after the error does not
// free an uninitialized pointer.
HRESULT CDriver::GetNextInterchangeWarning(BSTR* val) {
  if (val == nullptr)
    return GetErrorReporter()->ReportNullPointer("GetNextInterchangeWarning", "pbstrWarning", "");
  *val = nullptr;
  return GetErrorReporter()->ReportMethodNotSupported("GetNextInterchangeWarning", "");
}

HRESULT CDriver::ResetInterchangeCheck() {
  return GetErrorReporter()->ReportMethodNotSupported("ResetInterchangeCheck", "");
}

// The target is checked before TakeOldest, so a call with a null pointer takes no record and then
// gets its error from AnswerText. With recording off or no record list, the answer is an empty
// text and S_OK.
HRESULT CDriver::GetNextCoercionRecord(BSTR* val) {
  std::string record;
  if (val != nullptr && flags_.recordCoercions && coercionRecords_) record = coercionRecords_->TakeOldest();
  return AnswerText(*this, "GetNextCoercionRecord", record, val);
}

HRESULT CDriver::AttachToExistingCSession() {
  return GetErrorReporter()->ReportMethodNotSupported("AttachToExistingCSession", "");
}

// Writes 0 before refusing, so the caller's variable is defined even when the returned error is
// ignored.
HRESULT CDriver::get_NativeCHandle(LONG* val) {
  if (val == nullptr) return GetErrorReporter()->ReportNullPointer("get_NativeCHandle", "val", "");
  *val = 0;
  return GetErrorReporter()->ReportPropertyNotSupported("get_NativeCHandle", "");
}
