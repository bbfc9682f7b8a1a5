// A driver root with its configuration open to tests, and the item tree built
// from the root's declarations the way Initialize builds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/varndeltolbo.h"
#include "driver/item_classes.h"
#include "platform/com_object.h"
#include "tests/support/error_text.h"

class RepCapTestRoot : public VarndelTolbo {
 public:
  void SetInitialized(bool on, std::string model = "TOL1000BO") {
    initialized_ = on;
    instrumentModel_ = std::move(model);
  }
  OperationFlags& Flags() { return flags_; }
  // A user's name for a physical name, as the configuration store gives it.
  void AddVirtualName(const std::string& virtualName, const std::string& physicalName) {
    virtualToPhysical_[ascii::UpperCopy(virtualName)] = physicalName;
    physicalToVirtual_[ascii::UpperCopy(physicalName)] = virtualName;
  }
  void AddQualifiedName(std::string_view repCapName, std::string_view physicalName, std::string name) {
    qualifiedNames_[std::string(repCapName) + "!!" + std::string(physicalName)] = std::move(name);
  }
};

using RootPtr = ComPtr<ComObject<RepCapTestRoot>>;

RootPtr MakeRepCapRoot();

// Creates the items of every row of the root's declaration table, names and
// links them and files them under their class names.
void BuildItemTree(CNode& root);
// Unlinks every item and drops the root's references, as Close does.
void ReleaseItemTree(CNode& root);

// The physical names of a declaration row, up to the empty string.
std::vector<std::string> PhysicalNames(const CRepCapInfo& row);

using vatolbo::test::TakeErrorDescription;
