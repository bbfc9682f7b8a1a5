// The IVI Configuration Store as this driver reads it: an XML file (layout
// in docs/config-store.md) loaded into plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

struct ConfigSetting {
  std::string name;   // as written
  std::string type;   // "Boolean", "Integer", "Real", "String", or anything else (skipped)
  std::string value;  // as written
};

struct ConfigVirtualRange {
  int64_t min = 0;
  int64_t max = 0;
  int64_t startingPhysicalIndex = 0;
};

struct ConfigVirtualName {
  std::string name;
  std::string mapTo;
  std::vector<ConfigVirtualRange> ranges;
};

// How many names the virtual names map: one for a name without ranges,
// max - min + 1 for each range (none for an empty one).
int64_t CountVirtualNames(const std::vector<ConfigVirtualName>& names);

struct ConfigSoftwareModule {
  std::string name;
  // Pairs of physical name and repeated-capability name.
  std::vector<std::pair<std::string, std::string>> physicalNames;
  std::optional<std::vector<ConfigSetting>> initialSettings;
};

struct ConfigDriverSession {
  std::string name;
  std::optional<std::string> ioResourceDescriptor;  // absent: no hardware asset
  bool cache = true;
  bool interchangeCheck = false;
  bool queryInstrStatus = false;
  bool rangeCheck = true;
  bool recordCoercions = false;
  bool simulate = false;
  std::string driverSetup;
  std::string softwareModule;  // empty: none
  std::vector<ConfigVirtualName> virtualNames;
  std::optional<std::vector<ConfigSetting>> initialSettings;
};

class CConfigStore {
 public:
  // The store file: IVI_CONFIG_STORE, else
  // <IVI standard root>/Data/IviConfigurationStore.xml; empty when neither
  // is known.
  static std::string Location();
  // A store file larger than this is refused.
  static constexpr size_t kMaxFileBytes = 64 << 20;
  // At most this many virtual names, all ranges of a session together.
  static constexpr int64_t kMaxVirtualNames = 100000;

  enum class LoadResult {
    kLoaded,
    kNone,     // no file of that name, or a file that is not a store
    kRefused,  // the name denotes no regular file, or too large a one
  };
  // Loads the file. A refused file is neither read nor waited on;
  // *problem then says why, naming the file.
  LoadResult Load(const std::string& path, std::string* problem);

  // The session of that session name or logical name, or null.
  const ConfigDriverSession* FindDriverSession(std::string_view name) const;
  const ConfigSoftwareModule* FindSoftwareModule(std::string_view name) const;

 private:
  std::vector<ConfigDriverSession> sessions_;
  std::vector<std::pair<std::string, std::string>> logicalNames_;  // name, session
  std::vector<ConfigSoftwareModule> modules_;
};
