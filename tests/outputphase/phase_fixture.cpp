/*
 * Creates the root driver object and hands out the root or a phase item by number. It also turns
 * results into the strings the tests compare. Initialize, Close and Reset go through the root's
 * interfaces, while Object looks the phases up among the root's children on each call. Getter and
 * Setter in the header build on both halves: they fetch an interface, call the member, then use
 * Text or FailureText.
 */
#include "tests/outputphase/phase_fixture.h"

#include <charconv>
#include <cstdio>

#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"

namespace phase_test {

namespace {
// The downcast is valid because the constructor stores the IUnknown base of an IIviDriver pointer.
// An IUnknown taken from another interface of the object would break it.
VarndelTolbo& RootOf(const ComPtr<IUnknown>& root) {
  return VarndelTolbo::FromIviDriver(*static_cast<IIviDriver*>(root.Get()));
}
}  // namespace

Driver::Driver() {
  ComPtr<IIviDriver> driver;
  if (SUCCEEDED(CreateComInstance<VarndelTolbo>(nullptr, IidOf<IIviDriver>,
                                                reinterpret_cast<void**>(driver.ReleaseAndGetAddressOf()))))
    root_ = ComPtr<IUnknown>(static_cast<IUnknown*>(driver.Get()));
}

Driver::~Driver() {
  // A test may already have closed the driver, so this result is dropped.
  if (root_) Close();
}

HRESULT Driver::Initialize(const std::string& resource, const std::string& options) {
  BSTR name = SysAllocStringUtf8(resource);
  BSTR optionText = SysAllocStringUtf8(options);
  const HRESULT hr = Get<IIviDriver>(0)->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
  SysFreeString(name);
  SysFreeString(optionText);
  return hr;
}

HRESULT Driver::Close() { return Get<IIviDriver>(0)->Close(); }

HRESULT Driver::Reset() { return Get<IIviDriverUtility>(0)->Reset(); }

ComPtr<IUnknown> Driver::Object(int number) {
  if (number == 0) return root_;
  std::vector<CNode*>* phases = RootOf(root_).FindChildren("VarndelTolboOutputPhase");
  // Numbers are 1-based: phase 3 is element 2, and 0 was answered above.
  if (phases == nullptr || number < 1 || static_cast<size_t>(number) > phases->size()) return nullptr;
  return ComPtr<IUnknown>(static_cast<IUnknown*>((*phases)[static_cast<size_t>(number - 1)]));
}

std::string Text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// VARIANT_BOOL is 16 bits wide and lands here, so VARIANT_TRUE reads "-1".
std::string Text(int16_t value) { return std::to_string(value); }

std::string Text(int32_t value) { return std::to_string(value); }

std::string Text(SAFEARRAY* array) {
  if (array == nullptr) return "null";
  // The bound is inclusive, so -1 gives "[]" when it can't be read.
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  void* data = nullptr;
  std::string text = "[";
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    for (LONG i = 0; i <= upper; ++i) text += (i ? "," : "") + Text(static_cast<double*>(data)[i]);
    SafeArrayUnaccessData(array);
  }
  SafeArrayDestroy(array);
  return text + "]";
}

std::string FailureText(HRESULT hr) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "hr=0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

}  // namespace phase_test
