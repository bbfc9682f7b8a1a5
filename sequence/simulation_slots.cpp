#include "sequence/simulation_slots.h"

#include <string>

#include "core/member_template.h"
#include "core/node.h"

HRESULT QuerySimulationExecutionState(CNode& root, VarndelTolboSimulationStateEnum* state, LONG* loop) {
  if (root.GetSimulate()) {
    *state = VarndelTolboSimulationStateStop;
    *loop = 0;
    return S_OK;
  }
  IIoSession* session = root.GetIoSession();
  if (session == nullptr) return member_detail::ReportNotInitialized(root);
  // The word takes what the reply holds, however long; a reply without one
  // leaves it empty.
  std::string word;
  const HRESULT hr = session->Queryf(":SIM:EXEC?", "%$C[^,],%ld", &word, loop);
  if (FAILED(hr)) return hr;
  *state = word == "RUN" ? VarndelTolboSimulationStateRun : VarndelTolboSimulationStateStop;
  return S_OK;
}
