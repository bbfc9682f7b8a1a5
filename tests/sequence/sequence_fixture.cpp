#include "tests/sequence/sequence_fixture.h"

#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"

namespace sequence_test {

namespace {
VarndelTolbo& RootOf(const ComPtr<IUnknown>& root) {
  return VarndelTolbo::FromIviDriver(*static_cast<IIviDriver*>(root.Get()));
}
}  // namespace

Driver::Driver() {
  ComPtr<IIviDriver> driver;
  if (SUCCEEDED(CreateComInstance<VarndelTolbo>(nullptr, IidOf<IIviDriver>,
                                                reinterpret_cast<void**>(driver.ReleaseAndGetAddressOf()))))
    root_ = ComPtr<IUnknown>(static_cast<IUnknown*>(driver.Get()));
  program_ = Root<IVarndelTolboProgram>();
}

Driver::~Driver() {
  if (RootOf(root_).GetInitialized()) Close();
}

HRESULT Driver::Initialize(const std::string& resource, const std::string& options) {
  const BStr name = BStr::FromUtf8(resource);
  const BStr optionText = BStr::FromUtf8(options);
  return Root<IIviDriver>()->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
}

HRESULT Driver::Close() { return Root<IIviDriver>()->Close(); }

HRESULT Driver::Reset() { return Root<IIviDriverUtility>()->Reset(); }

ComPtr<IVarndelTolboStep> Driver::Step(int number) {
  ComPtr<IVarndelTolboStep> step;
  std::vector<CNode*>* steps = RootOf(root_).FindChildren("VarndelTolboStep");
  if (steps == nullptr || number < 0 || static_cast<size_t>(number) >= steps->size()) return step;
  (*steps)[static_cast<size_t>(number)]->QueryInterface(IidOf<IVarndelTolboStep>,
                                                        reinterpret_cast<void**>(step.ReleaseAndGetAddressOf()));
  return step;
}

CVisaComSession& Driver::Session() { return *RootOf(root_).GetVisaComSession(); }

CNode& Driver::RootNode() { return RootOf(root_); }

CNode& Driver::StepNode(int number) {
  return *RootOf(root_).FindChildren("VarndelTolboStep")->at(static_cast<size_t>(number));
}

}  // namespace sequence_test
