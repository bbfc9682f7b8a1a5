// The IVI standard root folder, as the IVI shared components register it.
#include <vector>

#include "core/trace/trace_writer.h"
#include "platform/registry.h"

std::string CTraceWriter::IviStandardRootDir() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, KEY_READ, &key) != static_cast<LSTATUS>(ERROR_SUCCESS))
    return {};
  std::string folder;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueEx(key, "IviStandardRootDir", nullptr, &type, nullptr, &size) ==
          static_cast<LSTATUS>(ERROR_SUCCESS) &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // An expandable string is used as stored.
    std::vector<BYTE> data(size);
    if (RegQueryValueEx(key, "IviStandardRootDir", nullptr, &type, data.data(), &size) ==
            static_cast<LSTATUS>(ERROR_SUCCESS) &&
        size > 0 && size <= data.size() && data[size - 1] == 0)
      folder.assign(reinterpret_cast<const char*>(data.data()), size - 1);
  }
  RegCloseKey(key);
  return folder;
}
