/*
 * Splits key paths into parts and follows or builds them through nested maps that ignore case.
 * Walk only looks, while WalkCreate fills the gaps, and MarkDeleted flags a whole subtree for
 * those who still hold its nodes.
 */
#include "platform/registry/key_tree.h"

#include "platform/ascii.h"
#include "platform/registry.h"

namespace registry_tree {

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return ascii::CompareNoCase(a, b) < 0;
}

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
  // Checked before anything is added, so a refusal leaves the tree unchanged: depth 510 plus three
  // parts is 513, over 512.
  if (node->depth + path.size() > kMaxDepth) return nullptr;
  for (const auto& part : path) {
    // Inserts an empty slot for a new name, filled at once below. An existing key keeps its first
    // spelling.
    auto& slot = node->children[part];
    if (!slot) {
      slot = std::make_shared<Node>();
      slot->name = part;
      slot->depth = node->depth + 1;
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

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace registry_tree
