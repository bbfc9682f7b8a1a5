/*
 * Answers lookups in the maps that configuration fills, keeps the stack of running members, polls
 * the instrument for errors and converts enum values to and from command tokens. Lookups fold the
 * key to the case their map is stored in and fall back to an empty string, the given name or
 * false. An enum conversion starts from the innermost running member, whose key selects a
 * converter, and then passes the current instrument model to that converter. Call-context access
 * takes the driver's lock even when a running member holds it, so the lock must let one thread
 * take it repeatedly.
 */
#include "core/driver.h"

#include <new>

#include "core/error_reporter.h"
#include "platform/ascii.h"
#include "platform/number_text.h"

namespace {

// The pointer refers into the map, so it is good only until that entry is erased. The maps compare
// with std::less<>, which lets a string_view search without building a std::string.
template <class Map>
const typename Map::mapped_type* Find(const Map& map, std::string_view key) {
  const auto found = map.find(key);
  return found != map.end() ? &found->second : nullptr;
}

// An initial setting converted to `vt`; false when missing or not convertible.
bool ConvertSetting(const std::map<std::string, Variant, std::less<>>& settings,
                    std::string_view name, VARTYPE vt, Variant& out) {
  // Boolean settings are stored as VT_I2, so a stored -1 reaches a VT_BOOL request as VARIANT_TRUE
  // through this conversion.
  const Variant* setting = Find(settings, ascii::UpperCopy(name));
  return setting != nullptr && SUCCEEDED(VariantChangeType(&out, setting, 0, vt));
}

}  // namespace

CDriver::CDriver() : traceWriter_(std::make_unique<CTraceWriter>()) {
  MakeDriverLink();
}

CDriver::~CDriver() = default;

HRESULT CDriver::FinalConstruct() {
  // Runs before the queue is made, so a capacity set by the hook takes effect. The queue is made
  // even if the hook fails.
  const HRESULT hr = OnFinalConstruct();
  coercionRecords_ = std::make_unique<CoercionRecordQueue>(coercionRecordCapacity_);
  return hr;
}

void CDriver::FinalRelease() {
  {
    std::lock_guard hold(DriverLock());
    // The qualified call runs this class's Close, not an override from a derived class.
    if (initialized_) CDriver::Close();
    // What a failed Initialize left, too.
    ReleaseChildren(*this);
  }
  // Both calls run after the block above has given up the lock.
  OnFinalRelease();
  CNode::FinalRelease();
}

std::string CDriver::GetInstrumentModel() {
  // Stays empty until Initialize has opened the session, even if configuration has already chosen
  // a model.
  return initialized_ ? instrumentModel_ : std::string();
}

std::string CDriver::GetInitOption(std::string_view name) {
  const std::string* value = Find(initOptions_, ascii::LowerCopy(name));
  // A missing option and one set to empty text give the same answer.
  return value != nullptr ? *value : std::string();
}

std::string CDriver::GetDriverSetupOption(std::string_view name) {
  const std::string* value = Find(driverSetupOptions_, ascii::LowerCopy(name));
  return value != nullptr ? *value : std::string();
}

bool CDriver::GetInitialSettingBoolean(std::string_view name, bool* value) {
  Variant converted;
  // On false the caller's value is left untouched, so it can be preset with a default.
  if (!ConvertSetting(initialSettings_, name, VT_BOOL, converted)) return false;
  *value = converted.boolVal != VARIANT_FALSE;
  return true;
}

bool CDriver::GetInitialSettingReal(std::string_view name, double* value) {
  Variant converted;
  if (!ConvertSetting(initialSettings_, name, VT_R8, converted)) return false;
  *value = converted.dblVal;
  return true;
}

bool CDriver::GetInitialSettingInteger(std::string_view name, int32_t* value) {
  Variant converted;
  // The conversion rounds, so a Real setting of 2.6 reads as 3.
  if (!ConvertSetting(initialSettings_, name, VT_I4, converted)) return false;
  *value = converted.lVal;
  return true;
}

bool CDriver::GetInitialSettingString(std::string_view name, std::string* value) {
  const Variant* setting = Find(initialSettings_, ascii::UpperCopy(name));
  if (setting == nullptr || setting->vt != VT_BSTR) return false;  // strings only, no conversion
  *value = BstrToUtf8(setting->bstrVal);
  return true;
}

bool CDriver::GetInitialSetting(std::string_view name, VARIANT* value) {
  const Variant* setting = Find(initialSettings_, ascii::UpperCopy(name));
  // VariantCopy clears the destination first, so the caller must pass an initialized VARIANT and
  // clear the copy afterwards.
  return setting != nullptr && SUCCEEDED(VariantCopy(value, setting));
}

std::string CDriver::ResolveVirtualName(std::string_view name) {
  const std::string* physical = Find(virtualToPhysical_, ascii::UpperCopy(name));
  std::string resolved = physical != nullptr ? *physical : std::string(name);
  const size_t separator = resolved.find("!!");
  // Drops everything through the first "!!", so "Channel!!CH1" becomes "CH1". This applies equally
  // to a name that had no mapping.
  if (separator != std::string::npos) resolved.erase(0, separator + 2);
  return resolved;
}

std::string CDriver::GetVirtualName(std::string_view physicalName) {
  const std::string* name = Find(physicalToVirtual_, ascii::UpperCopy(physicalName));
  return name != nullptr ? *name : std::string(physicalName);
}

std::string CDriver::GetQualifiedVirtualName(std::string_view repCapName,
                                             std::string_view physicalName) {
  // Unlike the other name lookups this one keeps the case, because the qualified names are stored
  // as the store spells them.
  std::string key(repCapName);
  key.append("!!").append(physicalName);
  // A configured qualified name is answered as the qualified text itself.
  if (Find(qualifiedNames_, key) != nullptr) return key;
  return std::string(physicalName);
}

const CallContext* CDriver::GetCallContext() {
  std::lock_guard hold(DriverLock());
  return callContexts_.Top();
}

void CDriver::PushCallContextLocking(CallContextStack::Frame& frame, const CallContext& context) {
  std::lock_guard hold(DriverLock());
  // The stack works with the caller's own frame object, so that object must outlive its time on
  // the stack.
  callContexts_.Push(frame, context);
}

void CDriver::PopCallContextLocking(CallContextStack::Frame& frame) {
  std::lock_guard hold(DriverLock());
  callContexts_.Remove(frame);
}

HRESULT CDriver::PollInstrumentErrors() {
  if (!flags_.queryInstrumentStatus) return S_OK;
  IIoSession* session = GetIoSession();
  HRESULT hr = session->WriteStringNoPoll(std::string("*ESR?"), true, kKeepTimeout);
  if (SUCCEEDED(hr)) {
    std::string reply;
    hr = session->ReadStringNoPoll(&reply, kKeepTimeout);
    // Read as atoi reads it; a number past the 64-bit range on either side
    // is no register's value.
    const auto status = number_text::ParseInt64(reply);
    // The mask takes bits 2 to 5, the error bits of the standard event status register. A reply of
    // 32 gives 32 and is reported; 129 gives 0 and passes.
    if (SUCCEEDED(hr) && !status.range && (status.value & 0x3C) == 0) return hr;
  }
  // Only a failed exchange clears the session. A readable reply with error bits goes straight to
  // the report.
  if (FAILED(hr)) session->Clear();
  return GetErrorReporter()->ReportInstrumentError("");
}

const IEnumCommandConverter* CDriver::RunningConverter(std::string_view typeName) {
  const CallContext* running = GetCallContext();
  if (running == nullptr || vocabulary_ == nullptr) return nullptr;
  // Both the type and the member key must match, since the same enum type can have different rows
  // for different members.
  for (const FoundConverter& found : foundConverters_)
    if (found.converter != nullptr && found.typeName == typeName && found.memberKey == running->memberKey)
      return found.converter;
  const IEnumCommandConverter* converter = vocabulary_->GetEnumCommandConverter(typeName, running->memberKey);
  // A miss is not remembered, so the vocabulary is asked again next time.
  if (converter == nullptr) return nullptr;
  FoundConverter& slot = foundConverters_[nextFoundConverter_];
  // Empties the slot before its keys change. If an assignment throws halfway, the mixed keys
  // cannot match a later search.
  slot.converter = nullptr;
  try {
    slot.memberKey.assign(running->memberKey);
    slot.typeName.assign(typeName);
  } catch (const std::bad_alloc&) {
    return converter;  // found, not kept
  }
  slot.converter = converter;
  // Slots are reused in turn, 0, 1, 2, 3 and then 0 again, so the oldest entry is replaced. A
  // failed fill does not advance the index.
  nextFoundConverter_ = (nextFoundConverter_ + 1) % foundConverters_.size();
  return converter;
}

HRESULT CDriver::ConverterForConversion(std::string_view typeName, const void* out,
                                        const IEnumCommandConverter** converter) {
  // The pointer is only tested here; the callers write through it after this succeeds.
  if (out == nullptr) return E_INVALIDARG;
  if (GetCallContext() == nullptr) return E_FAIL;  // no member runs: no rows to choose
  *converter = RunningConverter(typeName);
  if (*converter != nullptr) return S_OK;
  return GetErrorReporter()->ReportUnrecoverableFailure("Unrecognized enum name '" +
                                                        std::string(typeName) + "'.");
}

HRESULT CDriver::FormatEnumValue(std::string_view typeName, int32_t value, std::string* token) {
  const IEnumCommandConverter* converter = nullptr;
  const HRESULT hr = ConverterForConversion(typeName, token, &converter);
  if (FAILED(hr)) return hr;
  if (converter->GetCommand(GetInstrumentModel(), value, *token)) return S_OK;
  return GetErrorReporter()->ReportCurrentInvalidValueInteger("nVal", value, "%d", "");
}

HRESULT CDriver::ParseEnumValue(std::string_view typeName, std::string_view token,
                                int32_t* value) {
  const IEnumCommandConverter* converter = nullptr;
  const HRESULT hr = ConverterForConversion(typeName, value, &converter);
  if (FAILED(hr)) return hr;
  if (converter->GetValue(GetInstrumentModel(), token, *value)) return S_OK;
  // A token without a row is reported as an unexpected response, whereas FormatEnumValue reports
  // an unknown number as an invalid value.
  return GetErrorReporter()->ReportUnexpectedResponse("Unexpected value '" + std::string(token) +
                                                      "' for enum '" + std::string(typeName) +
                                                      "'.");
}

int32_t CDriver::GetMaxEnumCommandLength(std::string_view typeName) {
  const IEnumCommandConverter* converter = RunningConverter(typeName);
  // Zero covers no running member, no rows for the type and a length that is not positive, so the
  // result is never negative.
  if (converter == nullptr) return 0;
  const int length = converter->GetMaxCommandLength();
  return length > 0 ? length : 0;
}

void CDriver::ResetNodeStates(CNode& node) {
  node.ResetState();
  for (ChildList& list : node.Children())
    for (CNode* item : list.items) ResetNodeStates(*item);
}
