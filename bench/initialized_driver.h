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

  // An output-phase item by name ("OutputPhase1"), null when there is none.
  ComPtr<IVarndelTolboOutputPhase> OutputPhase(const char* name) {
    ComPtr<IVarndelTolboOutputPhase> phase;
    const ComPtr<IVarndelTolboOutputPhases> phases = Root<IVarndelTolboOutputPhases>();
    if (phases) phases->get_Item(BStr::FromUtf8(name), phase.ReleaseAndGetAddressOf());
    return phase;
  }

 private:
  ComPtr<ComObject<VarndelTolbo>> root_;
};

}  // namespace bench
