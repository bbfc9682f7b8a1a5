// A driver for the output-phase tests: created, initialized against the
// emulator or in simulation, and closed and released at the end. Members are
// reached through the interfaces of the root and of the three phase items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outputphase/interfaces.h"
#include "platform/com_ptr.h"
#include "tests/support/error_text.h"

namespace phase_test {

class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  HRESULT Initialize(const std::string& resource, const std::string& options = "");
  HRESULT InitializeSimulated() { return Initialize("TCPIP0::nowhere::1::SOCKET", "Simulate=true"); }
  HRESULT Close();
  HRESULT Reset();

  // The root's interface I (number 0) or phase `number`'s (1 to 3); null
  // when the object does not answer it.
  template <class I>
  ComPtr<I> Get(int number) {
    ComPtr<I> itf;
    IUnknown* object = Object(number).Get();
    if (object != nullptr)
      object->QueryInterface(IidOf<I>, reinterpret_cast<void**>(itf.ReleaseAndGetAddressOf()));
    return itf;
  }
  // The root object (0) or the item of phase `number`.
  ComPtr<IUnknown> Object(int number);

 private:
  ComPtr<IUnknown> root_;
};

// The description of the thread's error object, taken from it; empty when
using vatolbo::test::TakeErrorDescription;

// Result texts: reals in their shortest form, enums and integers in
// decimal, arrays as "[a,b]".
std::string Text(double value);
std::string Text(int16_t value);
std::string Text(int32_t value);
std::string Text(SAFEARRAY* array);  // destroys the array
std::string FailureText(HRESULT hr);

// A member call that answers its result as text: the value read, "ok" for a
// setter, or the failure.
using Call = std::function<std::string(Driver&)>;

template <class I, class V>
Call Getter(int number, HRESULT (I::*get)(V*)) {
  return [=](Driver& driver) {
    V value{};
    const HRESULT hr = (driver.Get<I>(number).Get()->*get)(&value);
    return hr == S_OK ? Text(value) : FailureText(hr);
  };
}

template <class I, class V>
Call Setter(int number, HRESULT (I::*put)(V), V value) {
  return [=](Driver& driver) {
    const HRESULT hr = (driver.Get<I>(number).Get()->*put)(value);
    return hr == S_OK ? std::string("ok") : FailureText(hr);
  };
}

}  // namespace phase_test
