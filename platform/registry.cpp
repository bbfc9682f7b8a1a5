#include "platform/registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/number_text.h"

namespace {

struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return ascii::CompareNoCase(a, b) < 0; }
};

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;  // the raw bytes
};

struct Node {
  std::string name;
  std::map<std::string, std::shared_ptr<Node>, NoCaseLess> children;
  std::map<std::string, Value, NoCaseLess> values;
  bool deleted = false;
};
using NodePtr = std::shared_ptr<Node>;
using Path = std::vector<std::string>;

enum class KeyKind { kMachineRoot, kUserRoot, kClassesRoot, kNode, kClassesView };

constexpr const char* kMachineName = "HKEY_LOCAL_MACHINE";
constexpr const char* kUserName = "HKEY_CURRENT_USER";

}  // namespace

struct RegistryKey {
  KeyKind kind;
  NodePtr node;  // kNode
  Path path;     // kClassesView: below Software\Classes
};

namespace {

RegistryKey g_classes_root{KeyKind::kClassesRoot, nullptr, {}};
RegistryKey g_current_user{KeyKind::kUserRoot, nullptr, {}};
RegistryKey g_local_machine{KeyKind::kMachineRoot, nullptr, {}};

Path Split(const char* subKey) {
  Path path;
  if (!subKey) return path;
  std::string_view rest(subKey);
  while (!rest.empty()) {
    const auto cut = rest.find('\\');
    const std::string_view part = rest.substr(0, cut);
    if (!part.empty()) path.emplace_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return path;
}

Path Join(const Path& a, const Path& b) {
  Path r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

NodePtr Walk(NodePtr node, const Path& path) {
  for (const auto& part : path) {
    if (!node) return nullptr;
    auto it = node->children.find(part);
    node = it == node->children.end() ? nullptr : it->second;
  }
  return node;
}

NodePtr WalkCreate(NodePtr node, const Path& path, bool* created) {
  *created = false;
  for (const auto& part : path) {
    auto& slot = node->children[part];
    if (!slot) {
      slot = std::make_shared<Node>();
      slot->name = part;
      *created = true;
    }
    node = slot;
  }
  return node;
}

void MarkDeleted(Node& node) {
  node.deleted = true;
  for (auto& [name, child] : node.children) MarkDeleted(*child);
}

const Path& ClassesPath() {
  static const Path path{"Software", "Classes"};
  return path;
}

// --- file format ---------------------------------------------------------
// [HKEY_LOCAL_MACHINE\Software\Classes]   a key (written for every key)
// sz name=text                            values of the key above
// dword name=1234
// hex(3) name=00ff                        any other type, as hex bytes
// Bytes below 0x20, '%' and the separators of a field are written as %XX.

std::string Escape(std::string_view text, std::string_view specials) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '%' || specials.find(c) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = ascii::HexValue(text[i + 1]), lo = ascii::HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

const char* TypeWord(DWORD type) {
  switch (type) {
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_MULTI_SZ: return "multi_sz";
    case REG_DWORD: return "dword";
    case REG_QWORD: return "qword";
    default: return nullptr;
  }
}

void WriteNode(std::string& out, const std::string& path, const Node& node) {
  out += '[' + path + "]\n";
  for (const auto& [key, v] : node.values) {
    std::string data;
    if (IsText(v.type)) {
      std::string_view text = v.data;
      if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
      data = Escape(text, "");
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
      uint32_t x;
      std::memcpy(&x, v.data.data(), 4);
      data = std::to_string(x);
    } else if (v.type == REG_QWORD && v.data.size() == 8) {
      uint64_t x;
      std::memcpy(&x, v.data.data(), 8);
      data = std::to_string(x);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      for (unsigned char b : v.data) {
        data.push_back(kHex[b >> 4]);
        data.push_back(kHex[b & 0xF]);
      }
      out += "hex(" + std::to_string(v.type) + ") " + Escape(v.name, "=") + "=" + data + "\n";
      continue;
    }
    out += std::string(TypeWord(v.type)) + " " + Escape(v.name, "=") + "=" + data + "\n";
  }
  for (const auto& [key, child] : node.children) WriteNode(out, path + "\\" + Escape(child->name, "\\]"), *child);
}

bool ParseValueLine(std::string_view line, Value* v) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view word = line.substr(0, space);
  line.remove_prefix(space + 1);
  const auto eq = line.find('=');
  if (eq == std::string_view::npos || !Unescape(line.substr(0, eq), &v->name)) return false;
  const std::string_view data = line.substr(eq + 1);
  auto number = [&](uint64_t max, std::size_t bytes) {
    const auto p = number_text::ParseUInt64(data.data(), data.data() + data.size());
    if (p.end != data.data() + data.size() || p.range || p.value > max || data.empty() || data[0] == '-') return false;
    v->data.assign(bytes, '\0');
    std::memcpy(v->data.data(), &p.value, bytes);  // little-endian host
    return true;
  };
  for (DWORD t : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    if (word == TypeWord(t)) {
      v->type = t;
      if (!Unescape(data, &v->data)) return false;
      v->data.push_back('\0');
      return true;
    }
  }
  if (word == "dword") {
    v->type = REG_DWORD;
    return number(0xFFFFFFFFu, 4);
  }
  if (word == "qword") {
    v->type = REG_QWORD;
    return number(~uint64_t{0}, 8);
  }
  if (word.size() > 5 && word.substr(0, 4) == "hex(" && word.back() == ')') {
    const auto t = number_text::ParseUInt32(word.data() + 4, word.data() + word.size() - 1);
    if (t.end != word.data() + word.size() - 1 || t.range || data.size() % 2) return false;
    v->type = t.value;
    v->data.clear();
    for (std::size_t i = 0; i < data.size(); i += 2) {
      const int hi = ascii::HexValue(data[i]), lo = ascii::HexValue(data[i + 1]);
      if (hi < 0 || lo < 0) return false;
      v->data.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
  }
  return false;
}

class Registry {
 public:
  std::mutex mutex;

  NodePtr Machine() {
    Load();
    return machine_;
  }
  NodePtr User() {
    Load();
    return user_;
  }

  void Reload() {
    if (machine_) MarkDeleted(*machine_);
    if (user_) MarkDeleted(*user_);
    machine_.reset();
    user_.reset();
    loaded_ = false;
    Load();
  }

  // Writes the tree back to the file, when there is one.
  LSTATUS Save() {
    if (file_.empty()) return ERROR_SUCCESS;
    std::string text = "# vatolbo registry\n";
    WriteNode(text, kMachineName, *machine_);
    WriteNode(text, kUserName, *user_);
    const std::string temp = file_ + ".tmp" + std::to_string(::getpid());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      if (!out) {
        std::remove(temp.c_str());
        return ERROR_CANTWRITE;
      }
    }
    if (std::rename(temp.c_str(), file_.c_str()) != 0) {
      std::remove(temp.c_str());
      return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
  }

  bool IsOpen(HKEY key) const { return handles_.count(key) != 0; }
  HKEY Open(RegistryKey key) {
    auto* h = new RegistryKey(std::move(key));
    handles_.insert(h);
    return h;
  }
  bool Close(HKEY key) {
    if (!handles_.erase(key)) return false;
    delete key;
    return true;
  }

 private:
  void Load() {
    if (loaded_) return;
    loaded_ = true;
    machine_ = std::make_shared<Node>();
    machine_->name = kMachineName;
    user_ = std::make_shared<Node>();
    user_->name = kUserName;
    bool created;
    WalkCreate(machine_, ClassesPath(), &created);  // as on any installed system
    const char* file = std::getenv("VATOLBO_REGISTRY");
    file_ = file ? file : "";
    if (file_.empty()) return;
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    NodePtr current;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        current = nullptr;
        if (line.back() != ']') continue;
        Path path = Split(line.substr(1, line.size() - 2).c_str());
        if (path.empty()) continue;
        NodePtr root = path[0] == kMachineName ? machine_ : path[0] == kUserName ? user_ : nullptr;
        if (!root) continue;
        path.erase(path.begin());
        bool ok = true;
        for (auto& part : path) {
          std::string plain;
          ok = ok && Unescape(part, &plain);
          part = plain;
        }
        if (ok) current = WalkCreate(root, path, &created);
        continue;
      }
      Value v;
      if (current && ParseValueLine(line, &v)) current->values[v.name] = v;
    }
  }

  bool loaded_ = false;
  std::string file_;
  NodePtr machine_, user_;
  std::unordered_set<HKEY> handles_;
};

Registry& Reg() {
  static Registry* registry = new Registry;  // lives as long as the process
  return *registry;
}

// What a handle stands for: one node, or the classes view at a path.
struct Place {
  NodePtr node;   // a plain key
  bool view = false;
  Path path;      // view: below Software\Classes
};

LSTATUS Resolve(HKEY key, Place* place) {
  Registry& r = Reg();
  if (key == HKEY_LOCAL_MACHINE) {
    place->node = r.Machine();
  } else if (key == HKEY_CURRENT_USER) {
    place->node = r.User();
  } else if (key == HKEY_CLASSES_ROOT) {
    place->view = true;
  } else if (key && r.IsOpen(key)) {
    if (key->kind == KeyKind::kNode) {
      if (key->node->deleted) return ERROR_KEY_DELETED;
      place->node = key->node;
    } else {
      place->view = true;
      place->path = key->path;
    }
  } else {
    return ERROR_INVALID_HANDLE;
  }
  return ERROR_SUCCESS;
}

NodePtr UserClasses(const Path& path) { return Walk(Reg().User(), Join(ClassesPath(), path)); }
NodePtr MachineClasses(const Path& path) { return Walk(Reg().Machine(), Join(ClassesPath(), path)); }

// The nodes a place reads from, in priority order (the user's classes
// before the machine's).
std::vector<NodePtr> Sources(const Place& place) {
  std::vector<NodePtr> nodes;
  if (!place.view) {
    nodes.push_back(place.node);
    return nodes;
  }
  if (auto u = UserClasses(place.path)) nodes.push_back(u);
  if (auto m = MachineClasses(place.path)) nodes.push_back(m);
  return nodes;
}

// Resolves key + subKey to an existing place.
LSTATUS Find(HKEY key, const char* subKey, Place* place) {
  LSTATUS st = Resolve(key, place);
  if (st != ERROR_SUCCESS) return st;
  const Path sub = Split(subKey);
  if (place->view) {
    place->path = Join(place->path, sub);
    return Sources(*place).empty() ? LSTATUS(ERROR_FILE_NOT_FOUND) : LSTATUS(ERROR_SUCCESS);
  }
  place->node = Walk(place->node, sub);
  return place->node ? LSTATUS(ERROR_SUCCESS) : LSTATUS(ERROR_FILE_NOT_FOUND);
}

HKEY HandleFor(const Place& place) {
  if (place.view) return Reg().Open(RegistryKey{KeyKind::kClassesView, nullptr, place.path});
  return Reg().Open(RegistryKey{KeyKind::kNode, place.node, {}});
}

// Names of the children (or values) of all sources, first source winning.
template <class Map>
std::map<std::string, const typename Map::mapped_type*, NoCaseLess> Union(const std::vector<NodePtr>& nodes,
                                                                           Map Node::*member) {
  std::map<std::string, const typename Map::mapped_type*, NoCaseLess> all;
  for (const auto& n : nodes)
    for (const auto& [name, item] : (*n).*member) all.emplace(name, &item);
  return all;
}

LSTATUS CopyName(const std::string& name, char* out, DWORD* cch) {
  if (!out || !cch) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *cch) {
    *cch = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS CopyData(const Value& v, DWORD* type, BYTE* data, DWORD* cbData) {
  if (type) *type = v.type;
  if (!cbData) return data ? LSTATUS(ERROR_INVALID_PARAMETER) : LSTATUS(ERROR_SUCCESS);
  const auto size = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*cbData < size) {
      *cbData = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), size);
  }
  *cbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RemoveChild(const NodePtr& parent, const std::string& name, bool onlyLeaf) {
  auto it = parent->children.find(name);
  if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
  if (onlyLeaf && !it->second->children.empty()) return ERROR_ACCESS_DENIED;
  MarkDeleted(*it->second);
  parent->children.erase(it);
  return ERROR_SUCCESS;
}

// Deletes the subkey `sub` of place (from every source of a view).
LSTATUS DeleteSubkey(const Place& base, const Path& sub, bool onlyLeaf) {
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  Place parent = base;
  const Path parentPath(sub.begin(), sub.end() - 1);
  if (parent.view) {
    parent.path = Join(parent.path, parentPath);
  } else if (!(parent.node = Walk(parent.node, parentPath))) {
    return ERROR_FILE_NOT_FOUND;
  }
  const auto parents = Sources(parent);
  if (onlyLeaf) {
    for (const auto& p : parents) {
      auto it = p->children.find(sub.back());
      if (it != p->children.end() && !it->second->children.empty()) return ERROR_ACCESS_DENIED;
    }
  }
  bool found = false;
  for (const auto& p : parents) found |= RemoveChild(p, sub.back(), onlyLeaf) == ERROR_SUCCESS;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS SaveAfter(LSTATUS st) {
  if (st != ERROR_SUCCESS) return st;
  return Reg().Save();
}

}  // namespace

HKEY const HKEY_CLASSES_ROOT = &g_classes_root;
HKEY const HKEY_CURRENT_USER = &g_current_user;
HKEY const HKEY_LOCAL_MACHINE = &g_local_machine;

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD /*reserved*/, char* /*keyClass*/, DWORD /*options*/,
                       REGSAM /*sam*/, void* /*security*/, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(Reg().mutex);
  Place place;
  LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const Path sub = Split(subKey);
  bool created = false;
  if (place.view) {
    place.path = Join(place.path, sub);
    if (Sources(place).empty()) {
      // A new class key goes where its parent lives for the user, else to
      // the machine.
      const bool toUser = place.path.size() > 1 && UserClasses(Path(place.path.begin(), place.path.end() - 1));
      WalkCreate(toUser ? Reg().User() : Reg().Machine(), Join(ClassesPath(), place.path), &created);
    }
  } else {
    place.node = WalkCreate(place.node, sub, &created);
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = HandleFor(place);
  return created ? Reg().Save() : LSTATUS(ERROR_SUCCESS);
}

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD /*options*/, REGSAM /*sam*/, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Find(key, subKey, &place);
  if (st == ERROR_SUCCESS) *result = HandleFor(place);
  return st;
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard lock(Reg().mutex);
  return Reg().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                      DWORD cbData) {
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  if ((type == REG_DWORD && cbData != 4) || (type == REG_QWORD && cbData != 8)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const auto sources = Sources(place);
  if (sources.empty()) return ERROR_KEY_DELETED;
  Value v;
  v.name = valueName ? valueName : "";
  v.type = type;
  if (cbData) v.data.assign(reinterpret_cast<const char*>(data), cbData);
  if (IsText(type) && (v.data.empty() || v.data.back() != '\0')) v.data.push_back('\0');
  sources.front()->values[v.name] = v;
  return Reg().Save();
}

LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                        DWORD* cbData) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const std::string name = valueName ? valueName : "";
  for (const auto& node : Sources(place)) {
    auto it = node->values.find(name);
    if (it != node->values.end()) return CopyData(it->second, type, data, cbData);
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteValue(HKEY key, const char* valueName) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  bool found = false;
  for (const auto& node : Sources(place)) found |= node->values.erase(valueName ? valueName : "") > 0;
  return found ? Reg().Save() : LSTATUS(ERROR_FILE_NOT_FOUND);
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  return SaveAfter(DeleteSubkey(place, Split(subKey), true));
}

LSTATUS RegDeleteTree(HKEY key, const char* subKey) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const Path sub = Split(subKey);
  if (!sub.empty()) return SaveAfter(DeleteSubkey(place, sub, false));
  // No subkey: empty the key itself.
  for (const auto& node : Sources(place)) {
    for (auto& [name, child] : node->children) MarkDeleted(*child);
    node->children.clear();
    node->values.clear();
  }
  return Reg().Save();
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* /*reserved*/, char* /*keyClass*/,
                     DWORD* cchClass, void* /*lastWriteTime*/) {
  if (cchClass) *cchClass = 0;
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const auto all = Union(Sources(place), &Node::children);
  if (index >= all.size()) return ERROR_NO_MORE_ITEMS;
  auto it = all.begin();
  std::advance(it, index);
  return CopyName((*it->second)->name, name, cchName);
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* cchName, DWORD* /*reserved*/, DWORD* type,
                     BYTE* data, DWORD* cbData) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const auto all = Union(Sources(place), &Node::values);
  if (index >= all.size()) return ERROR_NO_MORE_ITEMS;
  auto it = all.begin();
  std::advance(it, index);
  const LSTATUS named = CopyName(it->second->name, name, cchName);
  if (named != ERROR_SUCCESS) return named;
  return CopyData(*it->second, type, data, cbData);
}

LSTATUS RegFlushKey(HKEY key) {
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  return st == ERROR_SUCCESS ? Reg().Save() : st;
}

LSTATUS RegGetString(HKEY key, const char* subKey, const char* valueName, std::string* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  HKEY sub;
  LSTATUS st = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, &sub);
  if (st != ERROR_SUCCESS) return st;
  DWORD type = 0, size = 0;
  st = RegQueryValueEx(sub, valueName, nullptr, &type, nullptr, &size);
  std::string data(size, '\0');
  // The value may change between the two reads; retry while it grows.
  while (st == ERROR_SUCCESS || st == ERROR_MORE_DATA) {
    size = static_cast<DWORD>(data.size());
    st = RegQueryValueEx(sub, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (st != ERROR_MORE_DATA) break;
    data.resize(size);
  }
  RegCloseKey(sub);
  if (st != ERROR_SUCCESS) return st;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  data.resize(size);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  *out = std::move(data);
  return ERROR_SUCCESS;
}

LSTATUS RegGetDword(HKEY key, const char* subKey, const char* valueName, DWORD* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  HKEY sub;
  LSTATUS st = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, &sub);
  if (st != ERROR_SUCCESS) return st;
  DWORD type = 0, value = 0, size = sizeof value;
  st = RegQueryValueEx(sub, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(sub);
  if (st == ERROR_MORE_DATA || (st == ERROR_SUCCESS && (type != REG_DWORD || size != 4))) return ERROR_UNSUPPORTED_TYPE;
  if (st == ERROR_SUCCESS) *out = value;
  return st;
}

namespace {
LSTATUS SetIn(HKEY key, const char* subKey, const char* valueName, DWORD type, const void* data, std::size_t size) {
  HKEY sub;
  LSTATUS st = RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr);
  if (st != ERROR_SUCCESS && sub == nullptr) return st;
  const LSTATUS set = RegSetValueEx(sub, valueName, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(sub);
  return set != ERROR_SUCCESS ? set : st;
}
}  // namespace

LSTATUS RegSetString(HKEY key, const char* subKey, const char* valueName, std::string_view text) {
  if (text.size() >= 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
  return SetIn(key, subKey, valueName, REG_SZ, text.data(), text.size());
}

LSTATUS RegSetDword(HKEY key, const char* subKey, const char* valueName, DWORD value) {
  return SetIn(key, subKey, valueName, REG_DWORD, &value, sizeof value);
}

LSTATUS RegListSubkeys(HKEY key, const char* subKey, std::vector<std::string>* names) {
  if (!names) return ERROR_INVALID_PARAMETER;
  names->clear();
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Find(key, subKey, &place);
  if (st != ERROR_SUCCESS) return st;
  for (const auto& [name, child] : Union(Sources(place), &Node::children)) names->push_back((*child)->name);
  return ERROR_SUCCESS;
}

void RegistryReload() {
  std::lock_guard lock(Reg().mutex);
  Reg().Reload();
}
