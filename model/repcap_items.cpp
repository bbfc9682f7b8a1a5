/*
 * Builds the physical-name lists of the three item kinds on first use and returns the same
 * pointers on later calls, so callers must not free them.
 */
#include "model/repcap_items.h"

#include <string>
#include <vector>

#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

namespace {

// A numbered physical-name list: prefix followed by first..last, then the
// empty string that ends it. Built once, never destroyed.
class NumberedNames {
 public:
  NumberedNames(std::string_view prefix, int first, int last) {
    for (int number = first; number <= last; ++number) m_names.push_back(std::string(prefix) + std::to_string(number));
    // Pointers are taken only after the last name is added, because growing m_names could move the
    // strings and leave earlier pointers dangling. Steps 0 to 599 give 600 names and, with the end
    // mark, 601 pointers.
    for (const std::string& name : m_names) m_list.push_back(name.c_str());
    m_list.push_back("");
  }
  const char* const* List() const { return m_list.data(); }

 private:
  std::vector<std::string> m_names;
  std::vector<const char*> m_list;
};

}  // namespace

const char* const* OutputPhasePhysicalNames() {
  static const NeverDestroyed<NumberedNames> names("OutputPhase", 1, 3);
  (void)BuiltAtLoad<&OutputPhasePhysicalNames>::kCalled;
  return names->List();
}

const char* const* StepPhysicalNames() {
  static const NeverDestroyed<NumberedNames> names("Step", 0, 599);
  (void)BuiltAtLoad<&StepPhysicalNames>::kCalled;
  return names->List();
}

const char* const* WaveformBankPhysicalNames() {
  static const NeverDestroyed<NumberedNames> names("Bank", 0, 256);
  (void)BuiltAtLoad<&WaveformBankPhysicalNames>::kCalled;
  return names->List();
}
