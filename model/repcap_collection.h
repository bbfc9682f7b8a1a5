// The collection cores behind every repeated-capability collection of the
// root: an item by name, the number of items, a name by 1-based index. They
// work on the root's child list that the tree builder filled and run inside
// a member of the root, under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/repcap.h"
#include "platform/ascii.h"
#include "platform/bstr.h"

// The item whose physical name (after trimming, and after mapping a virtual
// name configured for the driver) equals `name` without regard to case, as
// TInterface with a reference for the caller. The call owns `name` and frees
// it on every path. An unknown name reports message 36; *item stays null on
// failure.
template <class TItem, class TInterface>
HRESULT GetRepCapItem(CNode& root, BSTR name, TInterface** item) {
  const BStr owned = BStr::Attaching(name);
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  const std::string text = BstrToUtf8(owned);
  const std::string_view trimmed = ascii::Trim(text);
  const std::vector<CNode*>* items = root.FindChildren(TItem::kClassName);
  if (items == nullptr) return E_UNEXPECTED;

  CNode* found = nullptr;
  if (items->size() == 1 && trimmed.empty()) {
    found = items->front();
  } else {
    const std::string physical = root.ResolveVirtualName(trimmed);
    for (CNode* node : *items) {
      const std::string* nodeName = node->GetRepCapPhysicalName();
      if (nodeName != nullptr && ascii::EqualsNoCase(*nodeName, physical)) {
        found = node;
        break;
      }
    }
  }
  if (found == nullptr) return root.GetErrorReporter()->ReportUnknownPhysicalSelector("");
  return found->QueryInterface(IidOf<TInterface>, reinterpret_cast<void**>(item));
}

// The number of TItem items.
template <class TItem>
HRESULT GetRepCapCount(CNode& root, int32_t* count) {
  if (count == nullptr) return E_POINTER;
  const std::vector<CNode*>* items = root.FindChildren(TItem::kClassName);
  if (items == nullptr) return E_UNEXPECTED;
  *count = static_cast<int32_t>(items->size());
  return S_OK;
}

// The name of item `index` (1-based) as the driver's configuration names it
// (the physical name when nothing is configured), in a new BSTR the caller
// frees. An index outside 1 to the count reports message 8 for the running
// member's parameter "Index"; *name is then left as it was.
template <class TItem>
HRESULT GetRepCapName(CNode& root, int32_t index, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  const std::vector<CNode*>* items = root.FindChildren(TItem::kClassName);
  if (items == nullptr) return E_UNEXPECTED;
  if (index < 1 || static_cast<uint64_t>(index) > items->size())
    return root.GetErrorReporter()->ReportCurrentInvalidValueInteger("Index", index, "%d", "");
  const std::string* physical = (*items)[static_cast<size_t>(index) - 1]->GetRepCapPhysicalName();
  if (physical == nullptr) return E_UNEXPECTED;
  const std::string qualified = root.GetQualifiedVirtualName(TItem::kRepCapName, *physical);
  BSTR text = SysAllocStringUtf8(qualified);
  if (text == nullptr) return E_OUTOFMEMORY;
  *name = text;
  return S_OK;
}
