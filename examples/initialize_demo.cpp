// A client of the driver's inherent interfaces.
//
//   vatolbo-example [resource] [trace-name]
//
// Without a resource the driver simulates; the call trace goes to
// <trace-name>.xml (default: vatolbo-demo-trace in the current folder).
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "examples/example_support.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"

namespace {

// Turns a BSTR property into printable UTF-8. The getter is passed as a member pointer, so one
// function serves the identity and operation interfaces alike. A failed getter yields an error
// text in angle brackets in place of the value, so the listing carries on.
template <class I>
std::string Text(I* itf, HRESULT (I::*getter)(BSTR*)) {
  BSTR value = nullptr;
  if (FAILED((itf->*getter)(&value))) return "<" + Describe(E_FAIL) + ">";
  std::string text = BstrToUtf8(value);
  // The caller owns the returned BSTR, so it is freed once its text has been copied.
  SysFreeString(value);
  return text;
}

// The getter's result is not looked at: a call that fails without writing leaves VARIANT_FALSE and
// prints as "off".
const char* Flag(IIviDriverOperation* operation, HRESULT (IIviDriverOperation::*getter)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  (operation->*getter)(&value);
  return value != VARIANT_FALSE ? "on" : "off";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc > 1 ? argv[1] : "";
  // The name is made absolute so that the last line printed gives the full location. Started in
  // /tmp with "run1", the program reports /tmp/run1.xml.
  const std::string traceName =
      std::filesystem::absolute(argc > 2 ? argv[2] : "vatolbo-demo-trace").string();
  const bool simulate = resource.empty();

  ComPtr<IIviDriver> driver;
  if (!Check("creating the driver", CreateComInstance<VarndelTolbo>(
                                        nullptr, IidOf<IIviDriver>, driver.ReleaseAndGetVoidAddressOf())))
    return 1;

  // Simulating with that name gives "Simulate=true, DriverSetup=Trace=true, TraceName=/tmp/run1".
  // DriverSetup stays last because in an IVI option string the text after it belongs to the
  // driver's own setup.
  std::string options = simulate ? "Simulate=true, " : "";
  options += "DriverSetup=Trace=true, TraceName=" + traceName;
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr optionText = BStr::FromUtf8(options);
  std::printf("Initialize(\"%s\", \"%s\")\n", simulate ? "GPIB0::1::INSTR" : resource.c_str(),
              options.c_str());
  // The two flags ask for an identity query and no reset; the reset is called separately further
  // down.
  if (!Check("Initialize", driver->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, optionText))) return 1;

  ComPtr<IIviDriverIdentity> identity;
  ComPtr<IIviDriverOperation> operation;
  ComPtr<IIviDriverUtility> utility;
  driver->get_Identity(identity.ReleaseAndGetAddressOf());
  driver->get_DriverOperation(operation.ReleaseAndGetAddressOf());
  driver->get_Utility(utility.ReleaseAndGetAddressOf());

  // The template argument is spelled out here because the getter is a member of
  // IIviComponentIdentity while the pointer is an IIviDriverIdentity; deduction would find two
  // different types for I.
  std::printf("Description:          %s\n", Text<IIviComponentIdentity>(identity.Get(), &IIviComponentIdentity::get_Description).c_str());
  std::printf("Revision:             %s\n", Text<IIviComponentIdentity>(identity.Get(), &IIviComponentIdentity::get_Revision).c_str());
  std::printf("Manufacturer:         %s\n", Text(identity.Get(), &IIviDriverIdentity::get_InstrumentManufacturer).c_str());
  std::printf("Model:                %s\n", Text(identity.Get(), &IIviDriverIdentity::get_InstrumentModel).c_str());
  std::printf("Firmware:             %s\n", Text(identity.Get(), &IIviDriverIdentity::get_InstrumentFirmwareRevision).c_str());
  std::printf("Resource descriptor:  %s\n", Text(operation.Get(), &IIviDriverOperation::get_IoResourceDescriptor).c_str());
  std::printf("Flags: Cache %s, InterchangeCheck %s, QueryInstrumentStatus %s, RangeCheck %s, "
              "RecordCoercions %s, Simulate %s\n",
              Flag(operation.Get(), &IIviDriverOperation::get_Cache),
              Flag(operation.Get(), &IIviDriverOperation::get_InterchangeCheck),
              Flag(operation.Get(), &IIviDriverOperation::get_QueryInstrumentStatus),
              Flag(operation.Get(), &IIviDriverOperation::get_RangeCheck),
              Flag(operation.Get(), &IIviDriverOperation::get_RecordCoercions),
              Flag(operation.Get(), &IIviDriverOperation::get_Simulate));

  // From here on failures are collected in ok rather than returned, so Close is still reached.
  bool ok = Check("Reset", utility->Reset());
  LONG result = 0;
  BSTR message = nullptr;
  // Only a failed call clears ok; a nonzero self-test result is printed but leaves the exit status
  // alone.
  if (Check("SelfTest", utility->SelfTest(&result, &message)))
    std::printf("SelfTest:             %d, %s\n", result, BstrToUtf8(message).c_str());
  else
    ok = false;
  SysFreeString(message);
  // Check stands left of && so that Close runs even when ok is already false.
  ok = Check("Close", driver->Close()) && ok;
  std::printf("Trace file:           %s.xml\n", traceName.c_str());
  return ok ? 0 : 1;
}
