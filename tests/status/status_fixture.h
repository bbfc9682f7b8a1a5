// A driver for the status and system tests: created, initialized against an
// emulator of a chosen model or in simulation, closed and released at the
// end. Every interface of these tests is one of the root's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com_ptr.h"
#include "platform/guid.h"
#include "status/status_interfaces.h"
#include "status/system_interfaces.h"
#include "tests/support/error_text.h"
#include "tests/support/running_emulator.h"

namespace status_test {

using vatolbo::test::RunningEmulator;
using vatolbo::test::TakeErrorDescription;

// A model that has the wiring setting.
inline constexpr const char* kWiredModel = "TOL3000BO2";

class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  HRESULT Initialize(const std::string& resource, const std::string& options = "");
  // Simulation with the default simulation model, or the one given.
  HRESULT InitializeSimulated(const std::string& model = "");
  HRESULT Close();
  HRESULT Reset();

  // The root's interface I (null when it has none).
  template <class I>
  ComPtr<I> Get() {
    ComPtr<I> itf;
    root_->QueryInterface(IidOf<I>, reinterpret_cast<void**>(itf.ReleaseAndGetAddressOf()));
    return itf;
  }
  IUnknown* Root() const { return root_.Get(); }
  // The root's reference count now.
  uint32_t References() const;

 private:
  ComPtr<IUnknown> root_;
};

// The identity of the object behind an interface pointer.
IUnknown* IdentityOf(IUnknown* itf);

// An emulator of `model` and a driver initialized on it; the messages of
// Initialize are forgotten.
struct Connected {
  explicit Connected(const std::string& model = kWiredModel, const std::string& options = "");
  std::unique_ptr<RunningEmulator> emulator;
  Driver driver;
  HRESULT initialized = E_FAIL;
};

// "hr=0x........".
std::string FailureText(HRESULT hr);

}  // namespace status_test
