// A stand-in driver object parked under a session of its own: a collection
// of named items that records every name it is asked for and every value
// put on an item, and whose items can be told to fail. The resolvers and
// the attribute bodies run on it as they will on the driver's collections.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/member_declaration.h"
#include "include/vatolbo.h"
#include "ivic/item_resolver.h"
#include "platform/com_object.h"
#include "platform/global_interface_table.h"

// clang-format off
#define ITestItem_MEMBERS(X, I)                 \
  X(I, GET, Level, double,       Own())         \
  X(I, PUT, Level, double,       Own())         \
  X(I, GET, Word,  SHORT,        Own())         \
  X(I, PUT, Word,  SHORT,        Own())         \
  X(I, GET, Octet, BYTE,         Own())         \
  X(I, PUT, Octet, BYTE,         Own())         \
  X(I, GET, Flag,  VARIANT_BOOL, Own())         \
  X(I, PUT, Flag,  VARIANT_BOOL, Own())         \
  X(I, GET, Label, BSTR,         Own())         \
  X(I, PUT, Label, BSTR,         Own())
#define ITestExtra_MEMBERS(X, I)                \
  X(I, GET, Count, LONG, Own())                 \
  X(I, PUT, Count, LONG, Own())
#define ITestItems_MEMBERS(X, I)                \
  X(I, CALL, get_Item, ((BSTR, Name), (ITestItem**, Item)), Own())
// clang-format on
VATOLBO_INTERFACE(ITestItem, IUnknown, "{5B0F6A51-29C4-4A53-9E0B-2F1C4D9A7E01}");
VATOLBO_INTERFACE(ITestExtra, IUnknown, "{5B0F6A51-29C4-4A53-9E0B-2F1C4D9A7E02}");
VATOLBO_INTERFACE(ITestItems, IUnknown, "{5B0F6A51-29C4-4A53-9E0B-2F1C4D9A7E03}");

// An item's values and what it answers.
struct TestValues {
  double level = 0;
  SHORT word = 0;
  BYTE octet = 0;
  VARIANT_BOOL flag = VARIANT_FALSE;
  std::u16string label;
  LONG count = 0;
  // What every accessor answers; a failure or warning comes with an error
  // object whose description is `description`.
  HRESULT answer = S_OK;
  std::u16string description = u"item refused";
};

// What the collection saw, in order.
struct CollectionLog {
  std::vector<std::string> names;  // asked of get_Item
  std::vector<std::string> puts;   // "<item>.<property>=<value>"
  std::vector<const void*> labels;  // the BSTR each Label put received
};

// The parked driver object: items "OutputPhase1" to "OutputPhase3" (names
// compared exactly), and "Plain", which lacks ITestExtra. The object also
// answers ITestItem itself, under the name "Root".
class RecordingCollection {
 public:
  RecordingCollection();
  ~RecordingCollection();
  RecordingCollection(const RecordingCollection&) = delete;
  RecordingCollection& operator=(const RecordingCollection&) = delete;

  ViSession vi() const { return vi_; }
  CollectionLog& log() { return log_; }
  TestValues& values(const std::string& item) { return values_[item]; }

 private:
  CollectionLog log_;
  std::map<std::string, TestValues> values_;
  ComPtr<IUnknown> driver_;
  ComPtr<IGlobalInterfaceTable> table_;
  DWORD cookie_ = 0;
  ViSession vi_ = VI_NULL;
};

// The resolvers over the parked collection.
using TestItems = ItemResolver<RepCap::OutputPhase, &ITestItems::get_Item>;
using TestExtras = ItemResolver<RepCap::OutputPhase, &ITestItems::get_Item, ITestExtra>;
