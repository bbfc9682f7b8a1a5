// Arbitrary configuration store files, then Initialize in simulation. The
// first byte picks the resource name (a session, a logical name, a plain
// descriptor); the rest is the file. Nothing may crash, leak or hang; a
// refused store is refused with a description, and an accepted one closes
// cleanly.
//
// Trace keys are defused ("trace" becomes "tr_ce") so that no input names a
// file to write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

constexpr const char* kResources[] = {"PS1", "PS1Session", "GPIB0::1::INSTR", "Modelled", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("store-fuzz-" + std::to_string(::getpid()) + ".xml"))
          .string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << Defused(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  setenv("IVI_CONFIG_STORE", path.c_str(), 1);
  ComPtr<ComObject<VarndelTolbo>> driver;
  if (FAILED(CreateComObject<VarndelTolbo>(&driver))) std::abort();
  const BStr resource = BStr::FromUtf8(kResources[data[0] % std::size(kResources)]);
  const BStr options = BStr::FromUtf8("Simulate=true");
  const HRESULT hr = driver->AsIviDriver().Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options);
  const std::string description = vatolbo::test::TakeErrorDescription();
  if (FAILED(hr) && description.empty()) std::abort();
  if (SUCCEEDED(hr) && FAILED(driver->AsIviDriver().Close())) std::abort();
  unsetenv("IVI_CONFIG_STORE");
  return 0;
}
