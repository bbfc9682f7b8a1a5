// Repeated-capability names and the virtual names of a configuration store:
// the input configures a driver session and asks for items by name. Lines
// of the input, by their first character:
//   V name<TAB>mapTo[<TAB>min<TAB>max<TAB>start]...   a virtual name
//   P name<TAB>rcName                                 a qualified physical name
//   Q name                                            an item asked for by name
//   I index                                           an item's name by index
// Nothing may crash, leak or hang; every refusal carries a description.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/ivi_interfaces.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "model/repcap_collection.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "tests/support/error_text.h"

namespace {

// Yields at least one piece, an empty one for empty text, so fields[0] below exists even for a
// line of one character. Empty pieces are kept: "a\t\tb" gives "a", "" and "b". The pieces point
// into the caller's bytes and copy nothing.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t cut = text.find(separator);
    // Without a separator cut is npos, and substr(0, npos) takes all that is left as the last
    // piece.
    parts.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return parts;
    text.remove_prefix(cut + 1);
  }
}

std::string Text(std::string_view view) { return std::string(view); }

void Fail() { std::abort(); }

// A refusal must say why.
void ExpectDescribedOnFailure(HRESULT hr) {
  const std::string description = vatolbo::test::TakeErrorDescription();
  // A refusal as such is an accepted outcome; just a failure without text stops the run. FAILED
  // tests the sign, so S_FALSE counts as success.
  if (FAILED(hr) && description.empty()) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once per process and overwritten by each input. The process id in the name keeps fuzzers
  // running side by side off each other's file.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("repcap-fuzz-" + std::to_string(::getpid()) + ".xml"))
          .string();
  pugi::xml_document store;
  pugi::xml_node root = store.append_child("IviConfigurationStore");
  pugi::xml_node session = root.append_child("DriverSessions").append_child("DriverSession");
  session.append_attribute("name") = "Fuzz";
  session.append_attribute("simulate") = "true";
  session.append_attribute("softwareModule") = "vatolbo";
  session.append_attribute("driverSetup") = "Model=TOL3000BOA2";
  pugi::xml_node virtualNames = session.append_child("VirtualNames");
  pugi::xml_node module = root.append_child("SoftwareModules").append_child("SoftwareModule");
  module.append_attribute("name") = "vatolbo";
  pugi::xml_node physicalNames = module.append_child("PhysicalNames");

  std::vector<std::string> queries, indices;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::string_view line : Split(input, '\n')) {
    // Keeps line[0] below in bounds.
    if (line.empty()) continue;
    const char kind = line[0];
    const std::vector<std::string_view> fields = Split(line.substr(1), '\t');
    if (kind == 'V') {
      pugi::xml_node name = virtualNames.append_child("VirtualName");
      // A string_view has no terminating zero, so a temporary string supplies one; it lives to the
      // end of the statement, by when pugixml has copied the value.
      name.append_attribute("name") = Text(fields[0]).c_str();
      name.append_attribute("mapTo") = fields.size() > 1 ? Text(fields[1]).c_str() : "";
      // Takes complete triples only: with 5 fields, i = 2 passes since 4 < 5; with 4 fields it
      // does not, and the leftovers are dropped.
      for (size_t i = 2; i + 2 < fields.size(); i += 3) {
        pugi::xml_node range = name.append_child("VirtualRange");
        range.append_attribute("min") = Text(fields[i]).c_str();
        range.append_attribute("max") = Text(fields[i + 1]).c_str();
        range.append_attribute("startingPhysicalIndex") = Text(fields[i + 2]).c_str();
      }
    } else if (kind == 'P') {
      pugi::xml_node name = physicalNames.append_child("PhysicalName");
      name.append_attribute("name") = Text(fields[0]).c_str();
      name.append_attribute("rcName") = fields.size() > 1 ? Text(fields[1]).c_str() : "";
    } else if (kind == 'Q') {
      queries.push_back(Text(line.substr(1)));
    } else if (kind == 'I') {
      indices.push_back(Text(line.substr(1)));
    }
  }
  // Has to be on disk, with the variable set, before Initialize runs below.
  if (!store.save_file(path.c_str())) Fail();
  setenv("IVI_CONFIG_STORE", path.c_str(), 1);

  ComPtr<ComObject<VarndelTolbo>> driver;
  if (FAILED(CreateComObject<VarndelTolbo>(&driver))) Fail();
  // Matches the name attribute of the session written above.
  const BStr resource = BStr::FromUtf8("Fuzz");
  const BStr options = BStr::FromUtf8("");
  const HRESULT initialized = driver->AsIviDriver().Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options);
  ExpectDescribedOnFailure(initialized);
  // Arbitrary names may make the store unacceptable, so a described refusal ends the input here
  // without a crash.
  if (SUCCEEDED(initialized)) {
    CNode& node = *driver.Get();
    for (const std::string& query : queries) {
      (void)node.ResolveVirtualName(query);
      (void)node.GetVirtualName(query);
      (void)node.GetQualifiedVirtualName("OutputPhase", query);
      ComPtr<IVarndelTolboOutputPhase> item;
      ExpectDescribedOnFailure(GetRepCapItem<VarndelTolboOutputPhase>(
          node, SysAllocStringUtf8(query), item.ReleaseAndGetAddressOf()));
    }
    for (const std::string& index : indices) {
      // Starts null, so SysFreeString gets a defined argument even if the call fails without
      // setting it.
      BSTR name = nullptr;
      const HRESULT hr = GetRepCapName<VarndelTolboOutputPhase>(node, std::atoi(index.c_str()), &name);
      ExpectDescribedOnFailure(hr);
      SysFreeString(name);
    }
    if (FAILED(driver->AsIviDriver().Close())) Fail();
  }
  // The environment belongs to the process, which goes on to the next input.
  unsetenv("IVI_CONFIG_STORE");
  return 0;
}
