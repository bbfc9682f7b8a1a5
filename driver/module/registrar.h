// Runs a registration script (resources/registration.h) against the
// registry: writes it when registering, removes what it wrote when
// unregistering.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "resources/registration.h"

// A replaceable value of a script: "%NAME%" becomes `value`.
struct ScriptReplacement {
  std::string_view name;  // with its percent signs: "%MODULE%"
  std::string value;
};

// The script's texts with every replaceable value put in; a '%' that opens
// no known name stays as it is.
std::string ExpandScriptText(std::string_view text, std::span<const ScriptReplacement> replacements);

// Registering creates the keys and values under `root` (ForceRemove keys
// are removed first). Unregistering removes Remove and ForceRemove keys with
// everything below them and the listed values of NoRemove keys; what is
// missing already counts as removed. Stops at the first failure and returns
// it as an HRESULT.
HRESULT RunRegistrationScript(HKEY root, std::span<const ScriptRow> script,
                              std::span<const ScriptReplacement> replacements, bool registering);
