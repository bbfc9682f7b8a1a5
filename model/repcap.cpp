/*
 * Answers driver-wide calls by asking the root of the node tree, and builds the item's dotted path
 * from its parent's path.
 */
#include "model/repcap.h"

void CRepCap::SetRepCapIdentity(std::string_view physicalName, int32_t index) {
  m_physicalName = physicalName;
  m_index = index;
}

CDriver* CRepCap::GetCallContextOwner() {
  CNode* root = GetRootNode();
  return root != nullptr ? root->GetCallContextOwner() : nullptr;
}

std::string CRepCap::GetNodePath() {
  if (!m_nodePath.empty()) return m_nodePath;
  CNode* parent = GetParentNode();
  // Unlinked: the physical name, and nothing kept for later.
  if (parent == nullptr) return GetClassName() + "[" + m_physicalName + "]";
  std::string path = parent->GetNodePath();
  if (!path.empty()) path += '.';
  path += GetClassName();
  path += '[';
  path += GetVirtualName(m_physicalName);
  path += ']';
  // Once kept, this text is returned even after the item is unlinked or its identity changes, so
  // SetRepCapIdentity must come before the first path request on a linked item.
  m_nodePath = path;
  return path;
}

HRESULT CRepCap::PollInstrumentErrors() {
  CDriver* owner = GetCallContextOwner();
  return owner != nullptr ? owner->PollInstrumentErrors() : S_OK;
}

const CallContext* CRepCap::GetCallContext() {
  CDriver* owner = GetCallContextOwner();
  return owner != nullptr ? owner->GetCallContext() : nullptr;
}
