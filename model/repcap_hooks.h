// The implementation slot of every COM member of the item classes and what it
// does until a class overrides it. Slots follow one another interface by
// interface in the order listed; the slot of a member is named
// "<Interface>_<member>", a property accessor keeping its "get_"/"put_".
#pragma once

#include <optional>
#include <span>
#include <string_view>

enum class HookDefault {
  Write,            // sends the pushed command text
  Query,            // sends the pushed command, reads the reply into the first argument
  QueryAfterInput,  // the same, into the arguments after the first (an input)
  NotImplemented,   // E_NOTIMPL, no error information
  Ok,               // S_OK, nothing sent
  Overridden,       // the class supplies its own body
};

struct HookRow {
  std::string_view interfaceName;
  std::string_view member;
  HookDefault kind;
};

// The slots of one item class ("VarndelTolboOutputPhase", "VarndelTolboStep"
// or "VarndelTolboWaveformBank"); empty for any other name.
std::span<const HookRow> GetItemHooks(std::string_view className);

// The default of one slot, or nothing when the class has no such member.
std::optional<HookDefault> FindItemHook(std::string_view className, std::string_view interfaceName,
                                        std::string_view member);
