/*
 * Reaches a driver's look-up version by dynamic_cast, which also answers null for a null pointer.
 */
#include "core/item_lookup_version.h"

#include "core/driver.h"

const CItemLookupVersion* ItemLookupVersionOf(IUnknown* driver) {
  const CDriver* root = dynamic_cast<const CDriver*>(driver);
  return root != nullptr ? &root->ItemLookupVersion() : nullptr;
}
