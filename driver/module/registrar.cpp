/*
 * Applies a registration script row by row, either creating registry keys and values or taking
 * them away. Each row carries a level, and a stack of open keys turns that level into the parent
 * key the row works under, so a key's row must come before the rows below it. Names and texts have
 * their placeholders filled in just before use. The first failing row ends the run, and the keys
 * opened so far are closed on the way out.
 */
#include "driver/module/registrar.h"

#include <vector>

namespace {

// A Windows status becomes a failure HRESULT: ERROR_ACCESS_DENIED, 5, gives 0x80070005.
HRESULT FromStatus(LSTATUS status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<uint32_t>(status));
}

bool IsMissing(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND; }

// Closes the keys a script run opened, one per level.
class OpenKeys {
 public:
  explicit OpenKeys(HKEY root) : keys_{root} {}
  // Starts at 1 because slot 0 holds the root, which the caller opened and closes.
  ~OpenKeys() { CloseFrom(1); }
  // A copy would close the same handles a second time.
  OpenKeys(const OpenKeys&) = delete;
  OpenKeys& operator=(const OpenKeys&) = delete;

  // The key of level `level - 1`, the parent of a row at `level`; null when
  // that key was not opened (skipped or missing).
  HKEY ParentOf(int level) const {
    const size_t index = static_cast<size_t>(level);
    return index < keys_.size() ? keys_[index] : nullptr;
  }
  // Files `key` (may be null) as the key of a row at `level`, closing the
  // keys of that level and deeper.
  void Set(int level, HKEY key) {
    // A row's own key sits one slot above its parent: a level 0 key goes into slot 1, where
    // ParentOf(1) finds it. Setting a second level 0 key first closes the previous one and
    // everything beneath it.
    const size_t index = static_cast<size_t>(level) + 1;
    CloseFrom(index);
    while (keys_.size() < index) keys_.push_back(nullptr);
    keys_.push_back(key);
  }

 private:
  void CloseFrom(size_t index) {
    for (size_t i = index; i < keys_.size(); ++i)
      if (keys_[i] != nullptr) RegCloseKey(keys_[i]);
    if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index), keys_.end());
  }
  std::vector<HKEY> keys_;
};

HRESULT SetString(HKEY key, const char* valueName, const std::string& text) {
  // The size includes the terminating null, as REG_SZ data requires.
  return FromStatus(RegSetValueEx(key, valueName, 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1)));
}

HRESULT RegisterRow(OpenKeys& keys, const ScriptRow& row,
                    std::span<const ScriptReplacement> replacements) {
  HKEY parent = keys.ParentOf(row.level);
  if (parent == nullptr) return E_UNEXPECTED;  // a row below a level that has no key
  const std::string name = ExpandScriptText(row.name, replacements);
  const std::string text = ExpandScriptText(row.text, replacements);
  // A value row leaves the stack alone, so the rows after it can still use the same parent.
  if (row.kind == ScriptRowKind::Value) return SetString(parent, name.c_str(), text);

  if (row.removal == KeyRemoval::ForceRemove) {
    // Clears old subkeys and values that the script would not overwrite. A key that does not exist
    // yet is no failure.
    const LSTATUS removed = RegDeleteTree(parent, name.c_str());
    if (removed != ERROR_SUCCESS && !IsMissing(removed)) return FromStatus(removed);
  }
  HKEY key = nullptr;
  const LSTATUS created =
      RegCreateKeyEx(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) return FromStatus(created);
  keys.Set(row.level, key);
  // Text on a key row is the key's default value, named by the empty string; with no text, none is
  // written.
  return text.empty() ? S_OK : SetString(key, "", text);
}

HRESULT UnregisterRow(OpenKeys& keys, const ScriptRow& row,
                      std::span<const ScriptReplacement> replacements) {
  HKEY parent = keys.ParentOf(row.level);
  // Below a key that is gone (removed whole, or never there): nothing left.
  if (parent == nullptr) {
    // Passes the gap on, so deeper rows also find no parent instead of a key left from an earlier
    // branch.
    if (row.kind == ScriptRowKind::Key) keys.Set(row.level, nullptr);
    return S_OK;
  }
  const std::string name = ExpandScriptText(row.name, replacements);
  if (row.kind == ScriptRowKind::Value) {
    const LSTATUS status = RegDeleteValue(parent, name.c_str());
    return IsMissing(status) ? S_OK : FromStatus(status);
  }
  if (row.removal != KeyRemoval::NoRemove) {
    // Filed as null before the delete: this closes handles still open at this level or deeper, and
    // makes the rows below count as done.
    keys.Set(row.level, nullptr);
    const LSTATUS status = RegDeleteTree(parent, name.c_str());
    return IsMissing(status) ? S_OK : FromStatus(status);
  }
  HKEY key = nullptr;
  const LSTATUS opened = RegOpenKeyEx(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (opened != ERROR_SUCCESS && !IsMissing(opened)) return FromStatus(opened);
  // A NoRemove key stays and is opened only so that the rows below it can be handled; if it is
  // missing, they are skipped.
  keys.Set(row.level, opened == ERROR_SUCCESS ? key : nullptr);
  return S_OK;
}

}  // namespace

std::string ExpandScriptText(std::string_view text, std::span<const ScriptReplacement> replacements) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '%') {
      for (const ScriptReplacement& r : replacements) {
        // The first matching name in list order wins. The inserted value is not scanned again, so
        // a '%' inside a path stays as it is.
        if (text.substr(i, r.name.size()) == r.name) {
          out += r.value;
          i += r.name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

HRESULT RunRegistrationScript(HKEY root, std::span<const ScriptRow> script,
                              std::span<const ScriptReplacement> replacements, bool registering) {
  // Each run has its own stack, whose destructor also closes the keys on the early return below.
  OpenKeys keys(root);
  for (const ScriptRow& row : script) {
    const HRESULT hr = registering ? RegisterRow(keys, row, replacements)
                                   : UnregisterRow(keys, row, replacements);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
