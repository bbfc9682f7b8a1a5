// The model-table questions the driver core asks, and the vocabulary that
// answers them for the core.
#include "model/model_vocabulary.h"

#include "model/model_table.h"

// The test is on the pointer, not the family text, so a model with an empty family key would still
// count as known.
bool IsModelInModelTable(std::string_view model) { return GetModelTable().FindModel(model) != nullptr; }

bool IsModelInModelFamily(std::string_view model, std::string_view family) {
  return GetModelTable().IsModelInFamily(model, family);
}

namespace {

// Holds no data: each override forwards to the free function of the same name.
class DriverVocabulary final : public IModelVocabulary {
 public:
  IEnumCommandConverter* GetEnumCommandConverter(std::string_view typeName,
                                                 std::string_view memberKey) const override {
    // The leading :: is required. Without it the name would find this member again and the call
    // would recurse without end.
    return ::GetEnumCommandConverter(typeName, memberKey);
  }
  bool IsModelInModelTable(std::string_view model) const override { return ::IsModelInModelTable(model); }
  bool IsModelInModelFamily(std::string_view model, std::string_view family) const override {
    return ::IsModelInModelFamily(model, family);
  }
  const std::string& GetSupportedModelList() const override { return ::GetSupportedModelList(); }
};

}  // namespace

const IModelVocabulary& DriverModelVocabulary() {
  // One shared object serves all callers, so the returned reference stays usable between calls.
  static const DriverVocabulary vocabulary;
  return vocabulary;
}
