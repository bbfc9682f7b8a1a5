// What the COM server writes into the registry when it registers: the
// scripts of the application identifier and of each class, as rows, and
// the names of the classes.
//
// A script is a list of rows in tree order. A key row opens a key below
// the key of the nearest row one level up (level 0: below the classes
// root) and sets its default value when the text is not empty; a value row
// sets a named string value of the key one level up. Texts may name the
// replaceable values %MODULE%, %APPID%, %CLSID%, %PROGID%, %VIPROGID% and
// %DESCRIPTION%.
#pragma once

#include <span>
#include <string_view>

enum class ScriptRowKind { Key, Value };

// What unregistration does with a key, and registration with one that is
// there already.
enum class KeyRemoval {
  Remove,       // removed with everything below it at unregistration
  NoRemove,     // never removed itself; only its listed contents are
  ForceRemove,  // removed and written anew at every registration
};

struct ScriptRow {
  int level;
  ScriptRowKind kind;
  KeyRemoval removal;     // key rows only
  std::string_view name;  // key name, or value name of a value row
  std::string_view text;  // default value of a key row, data of a value row
};

// The class of a registration: the names it is registered under.
struct ClassRegistration {
  std::string_view className;
  std::string_view progId;                    // versioned
  std::string_view versionIndependentProgId;
  std::string_view description;
};

// The application identifier of the server and the name it carries.
inline constexpr std::string_view kServerAppId = "{6E0E7A2D-3B83-4E1B-9C41-2F9F5F0C7A11}";
inline constexpr std::string_view kServerName = "VarndelTolboLib";
// The file name of the library, under which the AppID is filed.
inline constexpr std::string_view kServerFileName = "libvatolbo.so";
inline constexpr std::string_view kThreadingModel = "Both";

// Registered first and removed last.
std::span<const ScriptRow> AppIdScript();
// The script of every class, with the class's names replaced in.
std::span<const ScriptRow> ClassScript();
// The names of a class by its class name; null for a class without any.
const ClassRegistration* FindClassRegistration(std::string_view className);
