// A driver as users hold it: created, initialized on an instrument (a
// resource name) or in simulation, its interfaces and items at hand, and
// closed at the end.
#pragma once

#include <string>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "outputphase/interfaces.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "sequence/interfaces.h"
#include "sequence/waveform_bank_interfaces.h"

namespace bench {

class InitializedDriver {
 public:
  explicit InitializedDriver(const std::string& resource, const std::string& options = "") {
    if (FAILED(CreateComObject<VarndelTolbo>(&root_))) return;
    const BStr name = BStr::FromUtf8(resource);
    const BStr optionText = BStr::FromUtf8(options);
    if (FAILED(root_->AsIviDriver().Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText)))
      root_ = nullptr;
  }
  ~InitializedDriver() {
    if (root_) root_->AsIviDriver().Close();
  }
  InitializedDriver(const InitializedDriver&) = delete;
  InitializedDriver& operator=(const InitializedDriver&) = delete;

  bool ok() const { return static_cast<bool>(root_); }
  VarndelTolbo& root() { return *root_; }

  // An interface of the root, null when it has none.
  template <class I>
  ComPtr<I> Root() {
    ComPtr<I> found;
    if (root_) root_->QueryInterface(IidOf<I>, found.ReleaseAndGetVoidAddressOf());
    return found;
  }

  // An item by name from its collection, null when there is none: an
  // output phase ("OutputPhase1"), a step ("Step0"), a waveform bank ("Bank4").
  ComPtr<IVarndelTolboOutputPhase> OutputPhase(const std::string& name) {
    return Item<IVarndelTolboOutputPhase>(Root<IVarndelTolboOutputPhases>(), name);
  }
  ComPtr<IVarndelTolboStep> Step(const std::string& name) {
    ComPtr<IVarndelTolboSteps> steps;
    if (const ComPtr<IVarndelTolboProgram> program = Root<IVarndelTolboProgram>())
      program->get_Steps(steps.ReleaseAndGetAddressOf());
    return Item<IVarndelTolboStep>(steps, name);
  }
  ComPtr<IVarndelTolboWaveformBank> WaveformBank(const std::string& name) {
    return Item<IVarndelTolboWaveformBank>(Root<IVarndelTolboWaveformBanks>(), name);
  }

 private:
  template <class I, class Collection>
  static ComPtr<I> Item(const ComPtr<Collection>& collection, const std::string& name) {
    ComPtr<I> item;
    if (collection) collection->get_Item(BStr::FromUtf8(name), item.ReleaseAndGetAddressOf());
    return item;
  }

  ComPtr<ComObject<VarndelTolbo>> root_;
};

}  // namespace bench
