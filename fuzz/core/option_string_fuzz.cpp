// Arbitrary option strings, DriverSetup part included, through Initialize
// in simulation. The first byte says whether Simulate=true leads the
// string; the rest is the string. Nothing may crash, leak or hang; a refused
// string is refused with a description, and an accepted one closes cleanly.
//
// Trace keys are defused ("trace" becomes "tr_ce") so that no input names a
// file to write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "tests/support/error_text.h"

namespace {

std::string Defused(std::string text) {
  const std::string lower = ascii::LowerCopy(text);
  for (size_t at = 0; (at = lower.find("trace", at)) != std::string::npos; ++at) text[at + 2] = '_';
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string options = Defused(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (data[0] & 1) options = "Simulate=true, " + options;
  ComPtr<ComObject<VarndelTolbo>> driver;
  if (FAILED(CreateComObject<VarndelTolbo>(&driver))) std::abort();
  // A resource that is never opened: a string that switches Simulate off
  // is refused at the resource.
  const BStr resource = BStr::FromUtf8("GPIB0::1::INSTR");
  const BStr text = BStr::FromUtf8(options);
  const HRESULT hr = driver->AsIviDriver().Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, text);
  const std::string description = vatolbo::test::TakeErrorDescription();
  if (FAILED(hr) && description.empty()) std::abort();
  if (SUCCEEDED(hr) && FAILED(driver->AsIviDriver().Close())) std::abort();
  return 0;
}
