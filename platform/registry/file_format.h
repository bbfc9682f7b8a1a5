// The text form of the registry file:
//
//   # vatolbo registry
//   [HKEY_LOCAL_MACHINE\Software\Classes]   a key (written for every key)
//   sz name=text                            values of the key above
//   dword name=1234
//   hex(3) name=00ff                        any other type, as hex bytes
//
// Bytes below 0x20, 0x7F, '%' and the separators of a field are written as
// %XX. Reading skips damaged lines and keeps the rest.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/key_tree.h"

namespace registry_file {

inline constexpr std::string_view kMachineName = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kUserName = "HKEY_CURRENT_USER";

// The file text of the two roots.
std::string Format(const registry_tree::Node& machine, const registry_tree::Node& user);
// Adds the keys and values of `text` to the two roots.
void Parse(std::string_view text, const registry_tree::NodePtr& machine,
           const registry_tree::NodePtr& user);

}  // namespace registry_file
