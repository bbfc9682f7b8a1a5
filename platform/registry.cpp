// The Reg* operations: handles, the classes view and the lock, over the
// key tree (registry/key_tree.h) kept in its file (registry/file_format.h).
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"
#include "platform/os/file.h"
#include "platform/os/fork_safety.h"
#include "platform/registry/file_format.h"
#include "platform/registry/key_tree.h"

using registry_tree::Node;
using registry_tree::NodePtr;
using registry_tree::Path;
using registry_tree::Value;
using registry_tree::IsText;
using registry_tree::Join;
using registry_tree::MarkDeleted;
using registry_tree::NoCaseLess;
using registry_tree::Split;
using registry_tree::Walk;
using registry_tree::WalkCreate;

namespace {

enum class KeyKind { kMachineRoot, kUserRoot, kClassesRoot, kNode, kClassesView };

// A registry file larger than this is refused.
constexpr size_t kMaxFileBytes = 64 << 20;

}  // namespace

// What a handle points at. The three roots are just this: made at compile
// time and trivially destructible, so they stay valid while the process
// exits. An opened key is an OpenKey.
struct RegistryKey {
  KeyKind kind;
};

namespace {

// The shared pointer keeps a removed node alive, so Resolve can still read its deleted flag. A
// view handle holds no node, only a path that is looked up again at each use.
struct OpenKey : RegistryKey {
  NodePtr node;  // kNode
  Path path;     // kClassesView: below Software\Classes
};

constinit RegistryKey g_classes_root{KeyKind::kClassesRoot};
constinit RegistryKey g_current_user{KeyKind::kUserRoot};
constinit RegistryKey g_local_machine{KeyKind::kMachineRoot};

// Both halves of the classes view put this path in front of their own: {"CLSID"} is looked up as
// Software\Classes\CLSID.
const Path& ClassesPath() {
  static const NeverDestroyed<Path> path(Path{"Software", "Classes"});
  (void)BuiltAtLoad<&ClassesPath>::kCalled;
  return *path;
}

// Holds the tree, the file name and the open handles behind one mutex. The methods do not take the
// mutex; the caller must hold it. It is not recursive, so a Reg* function that calls another one
// must do so without holding it.
class Registry {
 public:
  std::mutex mutex;
  // Must stay below mutex: members are initialised in declaration order and this one is built from
  // it.
  const fork_safety::Registration forkGuard{mutex, fork_safety::Level::kTable};

  NodePtr Machine() {
    Load();
    return machine_;
  }
  NodePtr User() {
    Load();
    return user_;
  }

  // Nodes are marked before the roots are dropped because open handles may keep them alive;
  // without the mark such a handle would go on using a detached tree. handles_ is left alone, so
  // stale handles can still be closed. Both roots are null if nothing was loaded yet.
  void Reload() {
    if (machine_) MarkDeleted(*machine_);
    if (user_) MarkDeleted(*user_);
    machine_.reset();
    user_.reset();
    loaded_ = false;
    Load();
  }

  // Writes the tree back to the file, when there is one. A refused file
  // is never written.
  LSTATUS Save() {
    // Does not call Load itself, so it relies on the caller having reached the tree first, through
    // Machine, User or a node handle.
    if (file_.empty()) return ERROR_SUCCESS;
    // The tree in memory lacks whatever the refused file holds, so writing it out would replace
    // that content.
    if (!problem_.empty()) return ERROR_CANTWRITE;
    std::string problem;
    // The whole tree is written for each change. A failure does not undo the change in memory, so
    // ERROR_CANTWRITE means changed here but not on disk.
    if (FAILED(os::ReplaceFile(file_, registry_file::Format(*machine_, *user_), &problem)))
      return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
  }

  const std::string& Problem() {
    Load();
    return problem_;
  }

  // Looks up the pointer value without dereferencing it, so an unknown handle is rejected before
  // its memory is read.
  bool IsOpen(HKEY key) const { return handles_.count(key) != 0; }
  HKEY Open(OpenKey key) {
    // The set stands for ownership of this allocation; it is freed in Close.
    auto* h = new OpenKey(std::move(key));
    handles_.insert(h);
    return h;
  }
  bool Close(HKEY key) {
    // Erasing first makes a second close of the same handle return false instead of deleting
    // twice.
    if (!handles_.erase(key)) return false;
    // RegistryKey has no virtual destructor, so the cast back to OpenKey is what makes node and
    // path get destroyed.
    delete static_cast<OpenKey*>(key);
    return true;
  }

 private:
  void Load() {
    if (loaded_) return;
    // Set before the file is read, so a refused file is not tried again on each call; only Reload
    // clears it.
    loaded_ = true;
    machine_ = std::make_shared<Node>();
    machine_->name = registry_file::kMachineName;
    user_ = std::make_shared<Node>();
    user_->name = registry_file::kUserName;
    bool created;
    WalkCreate(machine_, ClassesPath(), &created);  // as on any installed system
    const char* file = std::getenv("VATOLBO_REGISTRY");
    file_ = file ? file : "";
    problem_.clear();
    if (file_.empty()) return;
    std::string text, problem;
    const HRESULT hr = os::ReadRegularFile(file_, kMaxFileBytes, &text, &problem);
    if (SUCCEEDED(hr)) {
      // Parse adds to the nodes already there, so Software\Classes stays even if the file does not
      // list it.
      registry_file::Parse(text, machine_, user_);
    } else if (hr != HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
      problem_ = "The registry file '" + file_ + "' " + problem + ".";
    }
  }

  bool loaded_ = false;
  std::string file_;
  std::string problem_;  // why the file was refused; empty when it was not
  NodePtr machine_, user_;
  std::unordered_set<HKEY> handles_;
};

Registry& Reg() {
  static NeverDestroyed<Registry> registry;  // reads nothing until its first use
  (void)BuiltAtLoad<&Reg>::kCalled;
  return *registry;
}

// What a handle stands for: one node, or the classes view at a path.
struct Place {
  NodePtr node;   // a plain key
  bool view = false;
  Path path;      // view: below Software\Classes
};

// Fills either node or view and path, and expects a freshly constructed Place. For
// HKEY_CLASSES_ROOT the path stays empty, which is the top of the view. The roots are recognised
// by address, before the handle set is consulted.
LSTATUS Resolve(HKEY key, Place* place) {
  Registry& r = Reg();
  if (key == HKEY_LOCAL_MACHINE) {
    place->node = r.Machine();
  } else if (key == HKEY_CURRENT_USER) {
    place->node = r.User();
  } else if (key == HKEY_CLASSES_ROOT) {
    place->view = true;
  } else if (key && r.IsOpen(key)) {
    const auto* open = static_cast<const OpenKey*>(key);
    if (open->kind == KeyKind::kNode) {
      // Only node handles can answer this. A view handle whose key has gone shows up later as an
      // empty Sources list.
      if (open->node->deleted) return ERROR_KEY_DELETED;
      place->node = open->node;
    } else {
      place->view = true;
      place->path = open->path;
    }
  } else {
    return ERROR_INVALID_HANDLE;
  }
  return ERROR_SUCCESS;
}

// Null when the user has no such class key; the lookup is made in the current tree each time.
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
  // Either half may be missing, so a view gives two, one or no nodes. Callers take an empty list
  // to mean that the key does not exist.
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
  // Walk returns its start node for an empty path, so a null or empty subKey finds the key itself.
  place->node = Walk(place->node, sub);
  return place->node ? LSTATUS(ERROR_SUCCESS) : LSTATUS(ERROR_FILE_NOT_FOUND);
}

// Makes a new handle on each call: opening one key twice gives two handles, and each needs its own
// RegCloseKey.
HKEY HandleFor(const Place& place) {
  if (place.view) return Reg().Open(OpenKey{{KeyKind::kClassesView}, nullptr, place.path});
  return Reg().Open(OpenKey{{KeyKind::kNode}, place.node, {}});
}

// Names of the children (or values) of all sources, first source winning.
template <class Map>
std::map<std::string, const typename Map::mapped_type*, NoCaseLess> Union(const std::vector<NodePtr>& nodes,
                                                                           Map Node::*member) {
  // emplace leaves an existing entry alone, which is how the first source wins: "clsid" from the
  // user hides "CLSID" from the machine. The pointers reach into the nodes' own maps, so use the
  // result while the lock is held.
  std::map<std::string, const typename Map::mapped_type*, NoCaseLess> all;
  for (const auto& n : nodes)
    for (const auto& [name, item] : (*n).*member) all.emplace(name, &item);
  return all;
}

// With 5 bytes stored and a buffer of 3, *cbData becomes 5, nothing is copied and ERROR_MORE_DATA
// is returned. With data null the same size is reported as success. Leaving out cbData is accepted
// only when data is null too.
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
  // Must come before the erase, which may free the node. Handles to it or to keys below it learn
  // of the deletion through this mark.
  MarkDeleted(*it->second);
  parent->children.erase(it);
  return ERROR_SUCCESS;
}

// Deletes the subkey `sub` of place (from every source of a view).
LSTATUS DeleteSubkey(const Place& base, const Path& sub, bool onlyLeaf) {
  // An empty path has no last part, and the end() - 1 and back() below depend on one.
  if (sub.empty()) return ERROR_INVALID_PARAMETER;
  Place parent = base;
  // For {A, B, C} this is {A, B}, and C is the child to remove from each parent found there.
  const Path parentPath(sub.begin(), sub.end() - 1);
  if (parent.view) {
    parent.path = Join(parent.path, parentPath);
  } else if (!(parent.node = Walk(parent.node, parentPath))) {
    return ERROR_FILE_NOT_FOUND;
  }
  const auto parents = Sources(parent);
  // All sources are checked before any is changed. Otherwise a leaf on the user's side would be
  // removed before the machine's copy, which has subkeys, refused.
  if (onlyLeaf) {
    for (const auto& p : parents) {
      auto it = p->children.find(sub.back());
      if (it != p->children.end() && !it->second->children.empty()) return ERROR_ACCESS_DENIED;
    }
  }
  bool found = false;
  // |= does not short-circuit, so the child is removed from every parent even after the first
  // success.
  for (const auto& p : parents) found |= RemoveChild(p, sub.back(), onlyLeaf) == ERROR_SUCCESS;
  return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS SaveAfter(LSTATUS st) {
  if (st != ERROR_SUCCESS) return st;
  return Reg().Save();
}

}  // namespace

// Addresses of constant-initialised objects, so these handles are already set when static
// constructors in other files run.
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
      // If the user has Software\Classes\.txt, a new .txt\shell goes to the user. A new top-level
      // class has a path of size 1 and goes to the machine. Null means the key would lie too deep.
      if (!WalkCreate(toUser ? Reg().User() : Reg().Machine(), Join(ClassesPath(), place.path), &created))
        return ERROR_INVALID_PARAMETER;
    }
  } else {
    place.node = WalkCreate(place.node, sub, &created);
    if (!place.node) return ERROR_INVALID_PARAMETER;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = HandleFor(place);
  // *result is already set here, so when the save fails the caller gets an error together with a
  // handle it must close. SetIn depends on this.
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
  // The roots are not in the handle set and were not allocated, so closing them succeeds and
  // changes nothing.
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard lock(Reg().mutex);
  return Reg().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                      DWORD cbData) {
  // Null data with a zero size is allowed and stores an empty value.
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  if ((type == REG_DWORD && cbData != 4) || (type == REG_QWORD && cbData != 8)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(Reg().mutex);
  Place place;
  const LSTATUS st = Resolve(key, &place);
  if (st != ERROR_SUCCESS) return st;
  const auto sources = Sources(place);
  // Reached by a view handle whose key has gone from both halves; a node place has exactly one
  // source.
  if (sources.empty()) return ERROR_KEY_DELETED;
  Value v;
  v.name = valueName ? valueName : "";
  v.type = type;
  if (cbData) v.data.assign(reinterpret_cast<const char*>(data), cbData);
  // "abc" passed with cbData 3 is stored as 4 bytes, and empty text as a single NUL. The empty
  // test must come first because back() needs a character.
  if (IsText(type) && (v.data.empty() || v.data.back() != '\0')) v.data.push_back('\0');
  // Setting "PATH" over "Path" keeps the old spelling as the map key but stores the new one in
  // Value::name, which is the one written to the file.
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
  // The search goes on past a user key that lacks the value, so the machine's value shows through.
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
  // Erased from each source, since removing only the user's value would uncover the machine's.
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
  // "" and "\" also split to an empty path, so they empty the key just as null does.
  if (!sub.empty()) return SaveAfter(DeleteSubkey(place, sub, false));
  // No subkey: empty the key itself.
  for (const auto& node : Sources(place)) {
    // The key itself is not marked, so its handles keep working; only those to keys below it
    // become stale.
    for (auto& [name, child] : node->children) MarkDeleted(*child);
    node->children.clear();
    node->values.clear();
  }
  return Reg().Save();
}

// Takes no lock of its own, because each call it makes locks the mutex. The value can therefore
// change between calls.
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
    // Each round offers the full buffer. On ERROR_MORE_DATA size holds the length needed, which
    // becomes the next buffer.
    size = static_cast<DWORD>(data.size());
    st = RegQueryValueEx(sub, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    if (st != ERROR_MORE_DATA) break;
    data.resize(size);
  }
  // Closed before st is examined, so the failing paths release the handle too.
  RegCloseKey(sub);
  if (st != ERROR_SUCCESS) return st;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_UNSUPPORTED_TYPE;
  // The value may have shrunk since it was measured; size is what the last read copied.
  data.resize(size);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  *out = std::move(data);
  return ERROR_SUCCESS;
}

namespace {
LSTATUS SetIn(HKEY key, const char* subKey, const char* valueName, DWORD type, const void* data, std::size_t size) {
  HKEY sub;
  LSTATUS st = RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr);
  // A create that could not be saved still yields a handle. The value is then set in memory as
  // well, and the create's error is returned if the set reports none.
  if (st != ERROR_SUCCESS && sub == nullptr) return st;
  const LSTATUS set = RegSetValueEx(sub, valueName, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(sub);
  return set != ERROR_SUCCESS ? set : st;
}
}  // namespace

LSTATUS RegSetString(HKEY key, const char* subKey, const char* valueName, std::string_view text) {
  // Leaves room for the NUL that RegSetValueEx adds: the longest accepted text, 0xFFFFFFFE bytes,
  // becomes 0xFFFFFFFF, which still fits a DWORD.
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
  // Takes the name from the node, in the order of the case-blind map.
  for (const auto& [name, child] : Union(Sources(place), &Node::children)) names->push_back((*child)->name);
  return ERROR_SUCCESS;
}

// The string is copied into the return value while the lock is still held.
std::string RegistryFileProblem() {
  std::lock_guard lock(Reg().mutex);
  return Reg().Problem();
}

void RegistryReload() {
  std::lock_guard lock(Reg().mutex);
  Reg().Reload();
}
