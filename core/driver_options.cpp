// The option string, DriverSetup and the initial operation flags.
#include <array>

#include "core/driver.h"
#include "core/ivi_interfaces.h"
#include "core/option_text.h"
#include "platform/ascii.h"
#include "platform/com_ptr.h"

namespace {

// Ties an option name to the flag it sets through a pointer to member, so that parsing and
// applying can both work by table row instead of by a branch per flag.
struct FlagName {
  std::string_view name;
  bool OperationFlags::*flag;
};

// Names are in lower case because ProcessInitOption compares them with a lowered copy of the
// option name. The row order is shared with the setter array of ApplyInitialOperationFlags, which
// pairs the two by index, so a row added or moved here needs the same change there.
constexpr std::array<FlagName, 6> kFlagNames{{
    {"cache", &OperationFlags::cache},
    {"interchangecheck", &OperationFlags::interchangeCheck},
    {"queryinstrstatus", &OperationFlags::queryInstrumentStatus},
    {"rangecheck", &OperationFlags::rangeCheck},
    {"recordcoercions", &OperationFlags::recordCoercions},
    {"simulate", &OperationFlags::simulate},
}};

// "NumPhases:" (exact case) reads as "NumPhases=".
std::string WithNumPhasesPairs(std::string_view setup) {
  std::string text(setup);
  constexpr std::string_view kFrom = "NumPhases:";
  // The replacement keeps the length, so offsets stay valid while the search goes on:
  // "NumPhases:3" becomes "NumPhases=3", and the changed text no longer matches.
  for (size_t at = text.find(kFrom); at != std::string::npos; at = text.find(kFrom, at + 1))
    text[at + kFrom.size() - 1] = '=';
  return text;
}

}  // namespace

// The setup part is handled before the other pairs, and the first failure ends the parse. Flags
// set by pairs before the failing one keep their new values. An empty string succeeds with both
// stored results cleared.
HRESULT CDriver::ParseOptionString(std::string_view options) {
  driverSetup_.clear();
  initOptions_.clear();
  if (options.empty()) return S_OK;
  const DriverSetupSplit split = SplitAtDriverSetup(options);
  if (split.setup) {
    const HRESULT hr = ParseDriverSetup(*split.setup);
    if (FAILED(hr)) return hr;
  }
  // A later pair of a name replaces an earlier one before any is applied.
  for (const auto& [name, value] : SurvivingPairs(SplitOptionPairs(split.options))) {
    const HRESULT hr = ProcessInitOption(name, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CDriver::ParseDriverSetup(std::string_view setup) {
  driverSetupOptions_.clear();
  // Keeps the text as it was given, since get_DriverSetup answers it; the "NumPhases:" rewrite
  // below works on a copy.
  driverSetup_ = setup;
  for (const auto& [key, value] : SurvivingPairs(SplitOptionPairs(WithNumPhasesPairs(setup)))) {
    const HRESULT hr = ProcessDriverSetupOption(key, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// A name that matches no flag is no error here: it is stored under its lowered form for later
// lookup. A flag value that cannot be read returns before the flag or the stored options change.
HRESULT CDriver::ProcessInitOption(std::string_view name, std::string_view value) {
  name = ascii::Trim(name);
  value = ascii::Trim(value);
  if (name.empty()) return ReportInvalidInt32("ProcessInitOption", "strNameIn", 0);
  if (value.empty()) return ReportInvalidInt32("ProcessInitOption", "strValueIn", 0);
  std::string lower = ascii::LowerCopy(name);
  for (const FlagName& row : kFlagNames) {
    if (row.name != lower) continue;
    const std::optional<bool> on = ParseOptionFlag(value);
    if (!on) return GetErrorReporter()->ReportUnknownOptionValue(value, "");
    flags_.*row.flag = *on;
  }
  initOptions_[std::move(lower)] = std::string(value);
  return S_OK;
}

HRESULT CDriver::ProcessDriverSetupOption(std::string_view key, std::string_view value) {
  key = ascii::Trim(key);
  value = ascii::Trim(value);
  std::string lower = ascii::LowerCopy(key);
  HRESULT hr = S_OK;
  CTraceWriter& trace = *traceWriter_;
  // Reports an unreadable value through the captured hr instead of returning, so the function
  // still reaches the store at its end; the trace writer is then left as it was.
  auto flag = [&](void (CTraceWriter::*set)(bool)) {
    const std::optional<bool> on = ParseOptionFlag(value);
    if (on)
      (trace.*set)(*on);
    else
      hr = GetErrorReporter()->ReportUnknownOptionValue(value, "");
  };
  if (lower == "model") {
    instrumentModel_ = value;
  } else if (lower == "trace") {
    flag(&CTraceWriter::SetTrace);
  } else if (lower == "tracename") {
    trace.SetTraceName(value);
  } else if (lower == "tracesizemax") {
    trace.SetTraceSizeMax(LeadingInt32(value));
  } else if (lower == "tracearray") {
    flag(&CTraceWriter::SetTraceArray);
  } else if (lower == "tracearraysizemax") {
    trace.SetTraceArraySizeMax(LeadingInt32(value));
  } else if (lower == "tracesaveinterval") {
    trace.SetTraceSaveInterval(LeadingInt32(value));
  } else if (lower == "tracetransform") {
    trace.SetTraceTransform(value);
  }
  driverSetupOptions_[std::move(lower)] = std::string(value);
  return hr;
}

// A missing setting is no error and leaves the model already held, such as one from the "Model"
// key of the driver setup.
HRESULT CDriver::LoadModelSetting() {
  std::string model;
  if (GetInitialSettingString("model", &model)) instrumentModel_ = std::move(model);
  return S_OK;
}

// Goes through the property setters instead of copying the flags, so that their checks and side
// effects run too, such as dropping cached values when the cache is off. The first setter that
// fails stops the rest.
HRESULT CDriver::ApplyInitialOperationFlags() {
  ComPtr<IIviDriverOperation> operation;
  HRESULT hr = QueryInterfaceAs(static_cast<CNode*>(this), operation.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  auto value = [](bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; };
  // Must stay in the order of kFlagNames: index 0 passes the cache flag to put_Cache, index 5 the
  // simulate flag to put_Simulate.
  const std::array<HRESULT (IIviDriverOperation::*)(VARIANT_BOOL), 6> setters{
      &IIviDriverOperation::put_Cache,         &IIviDriverOperation::put_InterchangeCheck,
      &IIviDriverOperation::put_QueryInstrumentStatus, &IIviDriverOperation::put_RangeCheck,
      &IIviDriverOperation::put_RecordCoercions, &IIviDriverOperation::put_Simulate};
  for (size_t i = 0; i < setters.size() && SUCCEEDED(hr); ++i)
    hr = (operation.Get()->*setters[i])(value(initialFlags_.*kFlagNames[i].flag));
  return hr;
}
