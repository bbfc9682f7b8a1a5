/*
 * Reads the store's XML into plain vectors and answers lookups by name from them. Load copies what
 * it needs out of a parsed document that lives only during the call. It resolves a session's
 * hardware asset to a resource descriptor at once, while logical names and software modules stay
 * names until a Find method is asked. Those methods return pointers into the vectors, which a
 * further Load appends to and so may invalidate.
 */
#include "core/config_store.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>

#include "core/option_text.h"
#include "core/trace/trace_writer.h"
#include "platform/os/file.h"

namespace {

// Gives the fallback both for a missing attribute and for text that ParseOptionFlag yields no
// value for.
bool FlagAttribute(const pugi::xml_node& node, const char* name, bool fallback) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return fallback;
  return ParseOptionFlag(attribute.value()).value_or(fallback);
}

// A 32-bit integer attribute held in 64 bits (so index arithmetic on it
// cannot overflow); 0 when it is not one, held to the 32-bit range.
int64_t Int64Attribute(const pugi::xml_node& node, const char* name) {
  const std::string_view text = node.attribute(name).value();
  int64_t value = 0;
  const char* begin = text.data();
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
  if (!text.empty() && text.front() == '+') ++begin;
  // The result code is not needed: text without a leading number, or a number beyond 64 bits,
  // leaves the 0 in place. 3000000000 parses and is then clamped to 2147483647.
  std::from_chars(begin, text.data() + text.size(), value);
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// Keeps a missing block (nullopt) apart from a block without settings (an empty vector).
std::optional<std::vector<ConfigSetting>> ReadSettings(const pugi::xml_node& owner) {
  const pugi::xml_node block = owner.child("ConfigurableInitialSettings");
  if (!block) return std::nullopt;
  std::vector<ConfigSetting> settings;
  for (const pugi::xml_node& setting : block.children("Setting"))
    settings.push_back({setting.attribute("name").value(), setting.attribute("type").value(),
                        setting.attribute("value").value()});
  return settings;
}

}  // namespace

std::string CConfigStore::Location() {
  // A variable that is set but empty counts as unset.
  if (const char* named = std::getenv("IVI_CONFIG_STORE"); named != nullptr && *named != '\0')
    return named;
  const std::string root = CTraceWriter::IviStandardRootDir();
  if (root.empty()) return {};
  std::string path = root;
  if (path.back() != '/') path += '/';
  return path + "Data/IviConfigurationStore.xml";
}

// Ranges 0 to 3 and 5 to 5 give 4 + 1 = 5; a name whose ranges are all empty adds nothing. Load
// holds bounds to 32 bits, so one range adds at most 2^32 and the sum over a file within
// kMaxFileBytes stays inside 64 bits.
int64_t CountVirtualNames(const std::vector<ConfigVirtualName>& names) {
  int64_t count = 0;
  for (const ConfigVirtualName& name : names) {
    if (name.ranges.empty()) ++count;
    for (const ConfigVirtualRange& range : name.ranges)
      if (range.max >= range.min) count += range.max - range.min + 1;
  }
  return count;
}

CConfigStore::LoadResult CConfigStore::Load(const std::string& path, std::string* problem) {
  problem->clear();
  if (path.empty()) return LoadResult::kNone;
  std::string text, why;
  const HRESULT read = os::ReadRegularFile(path, kMaxFileBytes, &text, &why);
  // A missing file is an ordinary case and leaves *problem empty; other read failures are reported
  // as a refusal.
  if (read == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) return LoadResult::kNone;
  if (FAILED(read)) {
    *problem = "The IVI Configuration Store '" + path + "' " + why + ".";
    return LoadResult::kRefused;
  }
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size())) return LoadResult::kNone;
  const pugi::xml_node store = document.child("IviConfigurationStore");
  if (!store) return LoadResult::kNone;

  // Filled before the sessions, which look their asset up here. std::less<> allows a lookup by
  // string_view, and of assets with the same name the last one wins.
  std::map<std::string, std::string, std::less<>> assets;
  for (const pugi::xml_node& asset : store.child("HardwareAssets").children("HardwareAsset"))
    assets[asset.attribute("name").value()] = asset.attribute("ioResourceDescriptor").value();

  // A missing section gives a null node, whose children are an empty range, so no section is
  // required.
  for (const pugi::xml_node& node : store.child("SoftwareModules").children("SoftwareModule")) {
    ConfigSoftwareModule module;
    module.name = node.attribute("name").value();
    for (const pugi::xml_node& physical : node.child("PhysicalNames").children("PhysicalName"))
      module.physicalNames.emplace_back(physical.attribute("name").value(),
                                        physical.attribute("rcName").value());
    module.initialSettings = ReadSettings(node);
    modules_.push_back(std::move(module));
  }

  for (const pugi::xml_node& node : store.child("DriverSessions").children("DriverSession")) {
    ConfigDriverSession session;
    session.name = node.attribute("name").value();
    if (const pugi::xml_attribute asset = node.attribute("hardwareAsset")) {
      const auto found = assets.find(std::string_view(asset.value()));
      // An unknown asset name leaves the descriptor absent, as if no asset were named; a known
      // asset without a descriptor gives an empty text instead.
      if (found != assets.end()) session.ioResourceDescriptor = found->second;
    }
    // Each flag passes its own initial value as the fallback, so an absent attribute keeps the
    // default from the struct.
    session.cache = FlagAttribute(node, "cache", session.cache);
    session.interchangeCheck = FlagAttribute(node, "interchangeCheck", session.interchangeCheck);
    session.queryInstrStatus = FlagAttribute(node, "queryInstrStatus", session.queryInstrStatus);
    session.rangeCheck = FlagAttribute(node, "rangeCheck", session.rangeCheck);
    session.recordCoercions = FlagAttribute(node, "recordCoercions", session.recordCoercions);
    session.simulate = FlagAttribute(node, "simulate", session.simulate);
    session.driverSetup = node.attribute("driverSetup").value();
    session.softwareModule = node.attribute("softwareModule").value();
    for (const pugi::xml_node& virtualNode : node.child("VirtualNames").children("VirtualName")) {
      ConfigVirtualName name{virtualNode.attribute("name").value(),
                             virtualNode.attribute("mapTo").value(), {}};
      for (const pugi::xml_node& range : virtualNode.children("VirtualRange"))
        name.ranges.push_back({Int64Attribute(range, "min"), Int64Attribute(range, "max"),
                               Int64Attribute(range, "startingPhysicalIndex")});
      session.virtualNames.push_back(std::move(name));
    }
    session.initialSettings = ReadSettings(node);
    sessions_.push_back(std::move(session));
  }

  for (const pugi::xml_node& node : store.child("LogicalNames").children("LogicalName"))
    logicalNames_.emplace_back(node.attribute("name").value(), node.attribute("session").value());
  return LoadResult::kLoaded;
}

const ConfigDriverSession* CConfigStore::FindDriverSession(std::string_view name) const {
  std::string_view sessionName = name;
  // The loop runs to the end, so the last matching logical name wins, and it takes precedence over
  // a session of the same name. Comparing with `name` makes this a single step: a logical name
  // that leads to another logical name is not followed.
  for (const auto& [logical, session] : logicalNames_)
    if (logical == name) sessionName = session;
  // The first session of the name is taken; a logical name whose session does not exist ends in
  // null.
  for (const ConfigDriverSession& session : sessions_)
    if (session.name == sessionName) return &session;
  return nullptr;
}

const ConfigSoftwareModule* CConfigStore::FindSoftwareModule(std::string_view name) const {
  for (const ConfigSoftwareModule& module : modules_)
    if (module.name == name) return &module;
  return nullptr;
}
