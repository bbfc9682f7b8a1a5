/*
 * Creates the driver object through its COM factory and keeps a single IUnknown reference, from
 * which every call queries the interface it needs. Connected starts its emulator before
 * initializing the driver on that emulator's resource. It declares the emulator first, so the
 * driver is destroyed first and closes while the emulator still exists.
 */
#include "tests/status/status_fixture.h"

#include <cstdio>

#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"

namespace status_test {

Driver::Driver() {
  ComPtr<IIviDriver> driver;
  if (SUCCEEDED(CreateComInstance<VarndelTolbo>(nullptr, IidOf<IIviDriver>,
                                                reinterpret_cast<void**>(driver.ReleaseAndGetAddressOf()))))
    root_ = ComPtr<IUnknown>(static_cast<IUnknown*>(driver.Get()));
}

Driver::~Driver() {
  // root_ stays null when creation failed, and then there is nothing to close.
  if (root_) Close();
}

HRESULT Driver::Initialize(const std::string& resource, const std::string& options) {
  const BStr name = BStr::FromUtf8(resource);
  const BStr optionText = BStr::FromUtf8(options);
  return Get<IIviDriver>()->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
}

HRESULT Driver::InitializeSimulated(const std::string& model) {
  std::string options = "Simulate=true";
  if (!model.empty()) options += ", DriverSetup=Model=" + model;
  return Initialize("TCPIP0::nowhere::1::SOCKET", options);
}

HRESULT Driver::Close() { return Get<IIviDriver>()->Close(); }

HRESULT Driver::Reset() { return Get<IIviDriverUtility>()->Reset(); }

uint32_t Driver::References() const {
  const uint32_t count = root_->AddRef();
  root_->Release();
  // AddRef counts its own temporary reference: with two held it returns 3, and 3 - 1 is 2.
  return count - 1;
}

IUnknown* IdentityOf(IUnknown* itf) {
  IUnknown* identity = nullptr;
  if (FAILED(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  // The pointer returned is for comparison only; it carries no reference.
  identity->Release();
  return identity;
}

Connected::Connected(const std::string& model, const std::string& options) {
  vatolbo::emulator::EmulatorOptions settings;
  settings.instrument.model = model;
  emulator = std::make_unique<RunningEmulator>(settings);
  // Kept, not checked, because a constructor cannot use ASSERT; each test asserts it first.
  initialized = driver.Initialize(emulator->resource(), options);
  emulator->control().clear_received();
}

std::string FailureText(HRESULT hr) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "hr=0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

}  // namespace status_test
