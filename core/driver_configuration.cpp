// Turning the resource name and the option string into the configuration:
// the IVI Configuration Store first, the option string over it.
#include <charconv>
#include <limits>
#include <map>

#include "core/config_store.h"
#include "core/driver.h"
#include "core/option_text.h"
#include "platform/ascii.h"
#include "platform/bstr.h"

namespace {

// One setting as a VARIANT of its kind; nothing for the kinds not read.
// A value that does not read as its kind is a malformed store.
std::optional<HRESULT> SettingValue(const ConfigSetting& setting, Variant& value) {
  const std::string_view type = setting.type;
  if (ascii::EqualsNoCase(type, "Boolean")) {
    const std::optional<bool> on = ParseOptionFlag(setting.value);
    // The code only marks failure; loadSettings replaces it with a file format report that names
    // the setting.
    if (!on) return E_POINTER;
    // VT_I2 rather than VT_BOOL: GetInitialSetting hands out this type, and the typed getters
    // convert it.
    value.vt = VT_I2;
    value.iVal = *on ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (ascii::EqualsNoCase(type, "Integer")) {
    const std::string_view text = ascii::Trim(setting.value);
    int64_t number = 0;
    // from_chars does not accept a leading plus, so it is stepped over and "+5" reads as 5.
    const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), number);
    // The whole text must be used, so "12x" is refused. Parsing in 64 bits lets 2147483648 be read
    // first and then refused as too large for 32 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
      return E_POINTER;
    value = Variant::FromI4(static_cast<int32_t>(number));
  } else if (ascii::EqualsNoCase(type, "Real")) {
    const std::string_view text = ascii::Trim(setting.value);
    double number = 0;
    const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    // from_chars ignores the locale, so the decimal separator is a point on every machine. A
    // number outside the range of double comes back as an error and is refused.
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return E_POINTER;
    value = Variant::FromR8(number);
  } else if (ascii::EqualsNoCase(type, "String")) {
    value = Variant::FromUtf8(setting.value);
  } else {
    // Distinct from a failure: loadSettings skips such a setting and carries on.
    return std::nullopt;
  }
  return S_OK;
}

using NameMap = std::map<std::string, std::string, std::less<>>;

// Fills the two virtual-name maps of a session; false, with nothing made,
// when its names stand for more than the store allows (the ranges come from
// a file, so they are counted first).
bool MapVirtualNames(const ConfigDriverSession& session, NameMap& virtualToPhysical,
                     NameMap& physicalToVirtual) {
  if (CountVirtualNames(session.virtualNames) > CConfigStore::kMaxVirtualNames) return false;
  // Keys are folded to upper case while values keep their spelling. If a name occurs twice, the
  // later entry replaces the earlier one.
  auto map = [&](const std::string& virtualName, const std::string& physicalName) {
    virtualToPhysical[ascii::UpperCopy(virtualName)] = physicalName;
    physicalToVirtual[ascii::UpperCopy(physicalName)] = virtualName;
  };
  for (const ConfigVirtualName& name : session.virtualNames) {
    if (name.ranges.empty()) map(name.name, name.mapTo);
    // Each index is shifted to start at the physical index. With min 1, max 3 and a starting index
    // of 5, "CH" mapped to "Out" gives CH1 to Out5 and CH3 to Out7. A range whose min exceeds its
    // max adds nothing.
    for (const ConfigVirtualRange& range : name.ranges)
      for (int64_t i = range.min; i <= range.max; ++i)
        map(name.name + std::to_string(i),
            name.mapTo + std::to_string(i + range.startingPhysicalIndex - range.min));
  }
  return true;
}

}  // namespace

HRESULT CDriver::LoadConfiguration(BSTR resourceName, BSTR optionString) {
  optionString_ = BstrToUtf8(optionString);
  // Emptied first so that entries from an earlier Initialize cannot mix with the ones loaded now.
  ioResourceDescriptor_.clear();
  logicalName_.clear();
  initOptions_.clear();
  driverSetupOptions_.clear();
  initialSettings_.clear();
  virtualToPhysical_.clear();
  physicalToVirtual_.clear();
  // The starting point when no driver session is found: caching and range checking on, the other
  // flags off. A driver session replaces all six.
  flags_ = OperationFlags{.cache = true, .rangeCheck = true};
  const std::string resource = BstrToUtf8(resourceName);

  auto loadSettings = [&](const std::optional<std::vector<ConfigSetting>>& settings) -> HRESULT {
    // An absent list succeeds at once and skips LoadModelSetting as well.
    if (!settings) return S_OK;
    for (const ConfigSetting& setting : *settings) {
      Variant value;
      const std::optional<HRESULT> read = SettingValue(setting, value);
      if (!read) continue;
      if (FAILED(*read))
        return GetErrorReporter()->ReportInvalidFileFormat(
            "Setting '" + setting.name + "' of the IVI Configuration Store has no " + setting.type +
            " value.");
      // A setting repeated in the list overwrites the earlier value, because names differing only
      // in case or outer spaces share one key.
      initialSettings_[ascii::UpperCopy(ascii::Trim(setting.name))] = std::move(value);
    }
    // Runs after the loop so that the settings are all in the map by then.
    return LoadModelSetting();
  };
  auto loadQualifiedNames = [&](const ConfigSoftwareModule* module) {
    // A driver session may name a module that the store does not find; that leaves the qualified
    // names as they are and is no failure.
    if (module == nullptr) return;
    for (const auto& [physical, repCap] : module->physicalNames) qualifiedNames_[physical] = repCap;
  };

  HRESULT hr = S_OK;
  CConfigStore store;
  std::string problem;
  const CConfigStore::LoadResult loaded = store.Load(CConfigStore::Location(), &problem);
  if (loaded == CConfigStore::LoadResult::kRefused) {
    hr = GetErrorReporter()->ReportCannotOpenFile(problem);
  } else if (loaded == CConfigStore::LoadResult::kNone) {
    // Without a store the resource name can only be the descriptor itself, and the option string
    // is the sole source of changes.
    ioResourceDescriptor_ = resource;
    hr = ParseOptionString(optionString_);
  } else if (const ConfigDriverSession* session = store.FindDriverSession(resource)) {
    // The resource name matched a driver session, so it is a logical name and the descriptor comes
    // from that session.
    logicalName_ = resource;
    if (!MapVirtualNames(*session, virtualToPhysical_, physicalToVirtual_))
      return GetErrorReporter()->ReportInvalidFileFormat(
          "The virtual names of the driver session '" + session->name +
          "' in the IVI Configuration Store stand for more than " +
          std::to_string(CConfigStore::kMaxVirtualNames) + " names.");
    ioResourceDescriptor_ = session->ioResourceDescriptor.value_or("");
    // Filled by position, so this order must follow the members of OperationFlags. Reordering that
    // struct would silently swap flags here, as they are all bool.
    flags_ = OperationFlags{session->cache,      session->interchangeCheck,
                            session->queryInstrStatus, session->rangeCheck,
                            session->recordCoercions,  session->simulate};
    hr = ParseDriverSetup(session->driverSetup);
    if (SUCCEEDED(hr)) hr = loadSettings(session->initialSettings);
    // Comes after the session's setup and settings so that the caller's options have the last
    // word.
    if (SUCCEEDED(hr)) hr = ParseOptionString(optionString_);
    if (SUCCEEDED(hr) && !session->softwareModule.empty())
      loadQualifiedNames(store.FindSoftwareModule(session->softwareModule));
  } else {
    ioResourceDescriptor_ = resource;
    // The name is no driver session, so it serves as the descriptor. With a store present the
    // driver's own module must be found in it, or Initialize fails.
    const ConfigSoftwareModule* module = store.FindSoftwareModule(driverIdentity_.prefix);
    if (module == nullptr) {
      hr = GetErrorReporter()->ReportUnrecoverableFailure(
          "Software module could not be loaded from the IVI Configuration Store.");
    } else {
      hr = loadSettings(module->initialSettings);
      if (SUCCEEDED(hr)) hr = ParseOptionString(optionString_);
      if (SUCCEEDED(hr)) loadQualifiedNames(module);
    }
  }
  // Simulation skips the identification query, so a model is supplied here unless one is already
  // set. It follows the option parsing to see the final flags.
  if (flags_.simulate && instrumentModel_.empty()) instrumentModel_ = driverIdentity_.simulationModel;
  initialFlags_ = flags_;
  return hr;
}
