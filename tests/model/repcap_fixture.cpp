/*
 * Creates a driver root for the tests, hangs a tree of items under it and takes that tree apart
 * again. BuildItemTree leaves one reference for each item in the root's child lists, and
 * ReleaseItemTree gives those back, so call the two in pairs while the root is alive.
 */
#include "tests/model/repcap_fixture.h"

#include <cstdlib>

#include "model/model_vocabulary.h"
#include "core/repcap_info.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"

RootPtr MakeRepCapRoot() {
  RootPtr root;
  if (FAILED(CreateComObject<RepCapTestRoot>(&root))) std::abort();
  return root;
}

std::vector<std::string> PhysicalNames(const CRepCapInfo& row) {
  std::vector<std::string> names;
  // A row ends at an empty string, not at a null pointer, so the test reads the first character.
  for (const char* const* name = row.physicalNames; **name != '\0'; ++name) names.emplace_back(*name);
  return names;
}

void BuildItemTree(CNode& root) {
  root.SetRoot(&root);
  for (const CRepCapInfo* const* row = root.GetRepCapTable(); *row != nullptr; ++row) {
    ChildList list{(*row)->className, {}};
    int32_t index = 0;
    for (const std::string& name : PhysicalNames(**row)) {
      CNode* item = (*row)->createItem();
      if (item == nullptr) std::abort();
      item->AddRef();
      item->SetRepCapIdentity(name, index++);
      item->SetRoot(&root);
      item->SetParent(&root);
      item->ResetState();
      list.items.push_back(item);
    }
    root.Children().push_back(std::move(list));
  }
}

void ReleaseItemTree(CNode& root) {
  for (ChildList& list : root.Children())
    for (CNode* item : list.items) {
      // Unlink before Release: a test may hold its own reference, and its item must not point at a
      // root that can go first.
      item->SetRoot(nullptr);
      item->SetParent(nullptr);
      item->Release();
    }
  root.Children().clear();
  root.SetRoot(nullptr);
}

