// A driver for the sequence tests: created, initialized against the emulator
// or in simulation, and closed and released at the end. The program and
// steps interfaces are the root's; each step item has its step interface.
#pragma once

#include <string>

#include "platform/com_ptr.h"
#include "sequence/interfaces.h"
#include "tests/support/error_text.h"

class CNode;
class CVisaComSession;

namespace sequence_test {

using vatolbo::test::TakeErrorDescription;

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

  // The root's interface I; null when the root does not answer it.
  template <class I>
  ComPtr<I> Root() {
    ComPtr<I> itf;
    root_->QueryInterface(IidOf<I>, reinterpret_cast<void**>(itf.ReleaseAndGetAddressOf()));
    return itf;
  }
  IVarndelTolboProgram& Program() { return *program_.Get(); }
  // The step item of step `number` (0 to 599), or null.
  ComPtr<IVarndelTolboStep> Step(int number);
  // The root's instrument session (open only while connected).
  CVisaComSession& Session();
  // The root and step `number` as nodes, for their simulation stores.
  CNode& RootNode();
  CNode& StepNode(int number);

 private:
  ComPtr<IUnknown> root_;
  ComPtr<IVarndelTolboProgram> program_;
};

}  // namespace sequence_test
