// Building, initializing, closing and releasing the tree of items.
#include <utility>

#include "core/driver.h"
#include "core/repcap_info.h"

namespace {

// Releases one item with everything below it.
void ReleaseItem(CNode* item) {
  // The children go first, and this also clears the item's root and parent, so an item that
  // someone else still holds keeps no pointers into the tree.
  CDriver::ReleaseChildren(*item);
  item->Release();
}

void ReleaseItems(std::vector<CNode*>& items) {
  // The list is emptied before the first release, so no item being released can be reached through
  // it.
  for (CNode* item : std::exchange(items, {})) ReleaseItem(item);
}

}  // namespace

// Recurses with CreateRepCapChildren, which calls back here for each new item. Root and parent
// must be set before the table is walked, because the children take their root from this node.
// After a failure, the lists of earlier rows stay attached to the node until ReleaseChildren.
HRESULT CDriver::BuildNodeTree(CNode& node, CNode* root, CNode* parent) {
  node.SetRoot(root);
  node.SetParent(parent);
  node.ResetState();
  HRESULT hr = S_OK;
  for (const CRepCapInfo* const* row = node.GetRepCapTable(); row && *row && SUCCEEDED(hr);
       ++row)
    hr = CreateRepCapChildren(node, **row);
  return hr;
}

HRESULT CDriver::CreateRepCapChildren(CNode& node, const CRepCapInfo& declaration) {
  std::vector<std::string> names;
  for (const char* const* name = declaration.physicalNames; name && *name && **name; ++name)
    names.emplace_back(*name);
  HRESULT hr = node.GetAdditionalPhysicalNames(declaration.className, &names);
  if (FAILED(hr)) return hr;

  std::vector<CNode*> items;
  items.reserve(names.size());
  for (size_t index = 0; index < names.size(); ++index) {
    CNode* item = declaration.createItem ? declaration.createItem() : nullptr;
    if (item == nullptr) {
      hr = E_OUTOFMEMORY;
      break;
    }
    item->AddRef();
    // Listed before its subtree is built, so a failure below releases this item too.
    items.push_back(item);
    item->SetRepCapIdentity(names[index], static_cast<int32_t>(index));
    hr = BuildNodeTree(*item, node.GetRootNode(), &node);
    if (FAILED(hr)) break;
  }
  if (FAILED(hr)) {
    ReleaseItems(items);
    return hr;
  }
  // A class name that already has a list gets the new one in its place, and the old items are
  // released first.
  if (std::vector<CNode*>* filed = node.FindChildren(declaration.className)) {
    ReleaseItems(*filed);
    *filed = std::move(items);
  } else {
    node.Children().push_back(ChildList{declaration.className, std::move(items)});
  }
  return hr;
}

HRESULT CDriver::InitializeChildren(CNode& node) {
  for (ChildList& list : node.Children())
    for (CNode* item : list.items) {
      // An item is initialized before its children; the first failure ends the walk and leaves
      // earlier items initialized.
      HRESULT hr = item->OnInitialize();
      if (SUCCEEDED(hr)) hr = InitializeChildren(*item);
      if (FAILED(hr)) return hr;
    }
  return S_OK;
}

HRESULT CDriver::CloseChildren(CNode& node) {
  for (ChildList& list : node.Children())
    for (CNode* item : list.items) {
      // The reverse of initialization: children close before their item.
      HRESULT hr = CloseChildren(*item);
      if (SUCCEEDED(hr)) hr = item->OnClose();
      if (FAILED(hr)) return hr;
    }
  return S_OK;
}

HRESULT CDriver::ReleaseChildren(CNode& node) {
  std::vector<ChildList> lists = std::exchange(node.Children(), {});
  for (ChildList& list : lists) ReleaseItems(list.items);
  node.SetRoot(nullptr);
  node.SetParent(nullptr);
  return S_OK;
}
