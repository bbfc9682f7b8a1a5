// A client of the status registers and the system interfaces: reads the
// status byte and the QUEStionable condition, sets the standard event
// enable, AC coupling and the terminal mode, asks for the wiring, and talks
// raw to the instrument ("*IDN?") through the direct I/O members; every
// interface is reached from the driver's entry interface IVarndelTolbo.
//
//   vatolbo-status-example [resource]
//
// Without a resource the driver simulates: enable registers and settings are
// kept by the driver, registers only an instrument changes read 0, and direct
// I/O, which needs an instrument, is refused.
#include <cstdio>
#include <string>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "examples/example_support.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "status/entry_interface.h"

namespace {

// The entry interface's getter `get` (every interface here is one of the
// root's); null when it fails.
template <class I>
ComPtr<I> Interface(IVarndelTolbo* driver, HRESULT (IVarndelTolbo::*get)(I**)) {
  ComPtr<I> itf;
  if (!Check("entry getter", (driver->*get)(itf.ReleaseAndGetAddressOf()))) itf = nullptr;
  return itf;
}

const char* ModeName(VarndelTolboVoltageTerminalModeEnum mode) {
  return mode == VarndelTolboVoltageTerminalModeSTerm ? "STerm" : "OTerm";
}

// The status registers through the status entry interface.
bool ShowStatus(IVarndelTolbo* driver) {
  ComPtr<IVarndelTolboStatus> status = Interface(driver, &IVarndelTolbo::get_Status);
  if (!status) return false;
  ComPtr<IVarndelTolboStatusStatusByte> statusByte;
  ComPtr<IVarndelTolboStatusStandardEvent> standardEvent;
  ComPtr<IVarndelTolboStatusQuestionable> questionable;
  bool ok = Check("get_StatusByte", status->get_StatusByte(statusByte.ReleaseAndGetAddressOf())) &&
            Check("get_StandardEvent", status->get_StandardEvent(standardEvent.ReleaseAndGetAddressOf())) &&
            Check("get_Questionable", status->get_Questionable(questionable.ReleaseAndGetAddressOf()));
  if (!ok) return false;
  BYTE stb = 0, enable = 0;
  SHORT condition = 0;
  ok = Check("put_EnableRegister", standardEvent->put_EnableRegister(0x3C)) && ok;
  if (Check("get_EnableRegister", standardEvent->get_EnableRegister(&enable)))
    std::printf("  %-28s %u\n", "standard event enable", enable);
  else
    ok = false;
  if (Check("get_ConditionRegister", statusByte->get_ConditionRegister(&stb)))
    std::printf("  %-28s %u\n", "status byte", stb);
  else
    ok = false;
  if (Check("get_ConditionRegister", questionable->get_ConditionRegister(&condition)))
    std::printf("  %-28s %d\n", "QUEStionable condition", condition);
  else
    ok = false;
  return ok;
}

// AC coupling, terminal mode and wiring through the configuration interface.
bool ShowConfiguration(IVarndelTolbo* driver) {
  ComPtr<IVarndelTolboSystem> system = Interface(driver, &IVarndelTolbo::get_System);
  if (!system) return false;
  ComPtr<IVarndelTolboSystemConfiguration> configuration;
  if (!Check("get_Configuration", system->get_Configuration(configuration.ReleaseAndGetAddressOf()))) return false;
  bool ok = Check("put_ACCouplingState", configuration->put_ACCouplingState(VARIANT_FALSE));
  ok = Check("put_AdjustVoltageTerminalMode",
             configuration->put_AdjustVoltageTerminalMode(VarndelTolboVoltageTerminalModeSTerm)) &&
       ok;
  VARIANT_BOOL coupling = VARIANT_TRUE;
  VarndelTolboVoltageTerminalModeEnum mode = VarndelTolboVoltageTerminalModeOTerm;
  if (Check("get_ACCouplingState", configuration->get_ACCouplingState(&coupling)) &&
      Check("get_AdjustVoltageTerminalMode", configuration->get_AdjustVoltageTerminalMode(&mode)))
    std::printf("  %-28s %s, terminal mode %s\n", "AC coupling", coupling ? "on" : "off", ModeName(mode));
  else
    ok = false;
  // Some models have no wiring setting; the refusal names the member.
  LONG wiring = 0;
  const HRESULT hr = configuration->get_Wiring(&wiring);
  if (SUCCEEDED(hr))
    std::printf("  %-28s %d\n", "wiring", wiring);
  else
    std::printf("  %-28s %s\n", "wiring", Describe(hr).c_str());
  LONG timeout = 0;
  if (Check("get_IOTimeout", system->get_IOTimeout(&timeout)))
    std::printf("  %-28s %d ms\n", "I/O timeout", timeout);
  else
    ok = false;
  return ok;
}

// "*IDN?" written and its reply read straight on the session.
bool ShowDirectIo(IVarndelTolbo* driver, bool simulate) {
  ComPtr<IVarndelTolboSystem> system = Interface(driver, &IVarndelTolbo::get_System);
  if (!system) return false;
  const BStr query = BStr::FromUtf8("*IDN?\n");
  const HRESULT hr = system->WriteString(query);
  if (simulate) {
    std::printf("  %-28s %s\n", "direct I/O", Describe(hr).c_str());
    return FAILED(hr);
  }
  BStr reply;
  if (!Check("WriteString", hr) || !Check("ReadString", system->ReadString(reply.Receive()))) return false;
  std::string text = reply.ToUtf8();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::printf("  %-28s %s\n", "*IDN? answered", text.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string resource = argc > 1 ? argv[1] : "";
  const bool simulate = resource.empty();

  ComPtr<IVarndelTolbo> driver;
  if (!Check("creating the driver", CreateComInstance<VarndelTolbo>(
                                        nullptr, IidOf<IVarndelTolbo>, driver.ReleaseAndGetVoidAddressOf())))
    return 1;
  const BStr name = BStr::FromUtf8(simulate ? "GPIB0::1::INSTR" : resource);
  const BStr options = BStr::FromUtf8(simulate ? "Simulate=true" : "");
  if (!Check("Initialize", driver->Initialize(name, VARIANT_TRUE, VARIANT_FALSE, options))) return 1;

  std::printf("Status registers\n");
  bool ok = ShowStatus(driver.Get());
  std::printf("System configuration\n");
  ok = ShowConfiguration(driver.Get()) && ok;
  std::printf("Direct I/O\n");
  ok = ShowDirectIo(driver.Get(), simulate) && ok;
  ok = Check("Close", driver->Close()) && ok;
  return ok ? 0 : 1;
}
