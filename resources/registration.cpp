/*
 * Keeps the registry scripts and the class names as constant tables and hands out views of them.
 * One class script serves each class in the name table: the entry found by class name supplies the
 * texts for %PROGID%, %VIPROGID% and %DESCRIPTION%. Placeholders are returned unreplaced, and
 * nothing here touches the registry.
 */
#include "resources/registration.h"

namespace {

// Row order carries the tree: the level 2 value belongs to the nearest level 1 key above it, the
// library's file name, and not to %APPID%. The "AppID" key itself is shared with other servers, so
// it must survive unregistration.
constexpr ScriptRow kAppIdRows[] = {
    {0, ScriptRowKind::Key, KeyRemoval::NoRemove, "AppID", ""},
    {1, ScriptRowKind::Key, KeyRemoval::Remove, "%APPID%", kServerName},
    {1, ScriptRowKind::Key, KeyRemoval::Remove, kServerFileName, ""},
    {2, ScriptRowKind::Value, KeyRemoval::Remove, "AppID", "%APPID%"},
};

// No "TypeLib" subkey: the library carries no type library here.
constexpr ScriptRow kClassRows[] = {
    {0, ScriptRowKind::Key, KeyRemoval::Remove, "%PROGID%", "%DESCRIPTION%"},
    {1, ScriptRowKind::Key, KeyRemoval::Remove, "CLSID", "%CLSID%"},
    {0, ScriptRowKind::Key, KeyRemoval::Remove, "%VIPROGID%", "%DESCRIPTION%"},
    {1, ScriptRowKind::Key, KeyRemoval::Remove, "CLSID", "%CLSID%"},
    {1, ScriptRowKind::Key, KeyRemoval::Remove, "CurVer", "%PROGID%"},
    {0, ScriptRowKind::Key, KeyRemoval::NoRemove, "CLSID", ""},
    {1, ScriptRowKind::Key, KeyRemoval::ForceRemove, "%CLSID%", "%DESCRIPTION%"},
    {2, ScriptRowKind::Key, KeyRemoval::Remove, "ProgID", "%PROGID%"},
    {2, ScriptRowKind::Key, KeyRemoval::Remove, "VersionIndependentProgID", "%VIPROGID%"},
    {2, ScriptRowKind::Key, KeyRemoval::Remove, "InprocServer32", "%MODULE%"},
    {3, ScriptRowKind::Value, KeyRemoval::Remove, "ThreadingModel", kThreadingModel},
    {2, ScriptRowKind::Value, KeyRemoval::Remove, "AppID", "%APPID%"},
};

// The versioned name is the version-independent one plus ".1"; keep the two in step.
constexpr ClassRegistration kClasses[] = {
    {"VarndelTolboOutputPhase", "VarndelTolbo.OutputPhase.1", "VarndelTolbo.OutputPhase",
     "VarndelTolboOutputPhase Class"},
    {"VarndelTolboStep", "VarndelTolbo.Step.1", "VarndelTolbo.Step", "VarndelTolboStep Class"},
    {"VarndelTolboWaveformBank", "VarndelTolbo.WaveformBank.1", "VarndelTolbo.WaveformBank",
     "VarndelTolboWaveformBank Class"},
    {"VarndelTolbo", "VarndelTolbo.VarndelTolbo.1", "VarndelTolbo.VarndelTolbo",
     "VarndelTolbo Class"},
};

}  // namespace

std::span<const ScriptRow> AppIdScript() { return kAppIdRows; }

std::span<const ScriptRow> ClassScript() { return kClassRows; }

// Compares the whole name, case included. The entry returned is static and is not the caller's to
// free.
const ClassRegistration* FindClassRegistration(std::string_view className) {
  for (const ClassRegistration& entry : kClasses)
    if (entry.className == className) return &entry;
  return nullptr;
}
