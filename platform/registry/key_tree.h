// The registry's tree of keys: nodes with case-blind child and value names.
// No locking here; the registry API holds its lock around every use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace registry_tree {

struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct Value {
  std::string name;
  DWORD type = 0;
  std::string data;  // the raw bytes
};

// Keys nest at most this deep below a root, as on the system this stands
// in for; it also bounds the recursion over the tree.
constexpr size_t kMaxDepth = 512;

struct Node {
  std::string name;
  size_t depth = 0;  // levels below its root
  std::map<std::string, std::shared_ptr<Node>, NoCaseLess> children;
  std::map<std::string, Value, NoCaseLess> values;
  bool deleted = false;  // handles to it answer ERROR_KEY_DELETED
};
using NodePtr = std::shared_ptr<Node>;
using Path = std::vector<std::string>;

// A '\'-separated key path; empty parts are skipped, null is the empty path.
Path Split(const char* subKey);
Path Join(const Path& a, const Path& b);
// The node at `path` below `node`, or null.
NodePtr Walk(NodePtr node, const Path& path);
// The node at `path`, created with its missing parents; *created tells
// whether any key was new. Null (nothing created) when the key would lie
// deeper than kMaxDepth.
NodePtr WalkCreate(NodePtr node, const Path& path, bool* created);
// Marks the node and everything below it deleted.
void MarkDeleted(Node& node);

// True for the types whose data are text ending in NUL.
bool IsText(DWORD type);

}  // namespace registry_tree
