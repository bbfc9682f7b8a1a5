#include "sequence/simulation_slots.h"

#include <string_view>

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
  // The word goes into its 16 bytes (the '#' argument): a longer word fails
  // at the ',' the read then expects. A reply without a word leaves it
  // empty.
  char word[kStateWordBytes] = {};
  int32_t room = kStateWordBytes;
  const HRESULT hr = session->Queryf(":SIM:EXEC?", "%#[^,],%ld", &room, word, loop);
  if (FAILED(hr)) return hr;
  *state = std::string_view(word) == "RUN" ? VarndelTolboSimulationStateRun : VarndelTolboSimulationStateStop;
  return S_OK;
}
