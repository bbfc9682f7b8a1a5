#include "sequence/sequence_slots.h"

#include <array>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/member_template.h"
#include "core/message_ids.h"
#include "core/node.h"
#include "core/timed_exchange.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"

namespace {

// The state words of the execution-state reply; "CONT" is a command, never
// a state.
constexpr std::array<std::pair<std::string_view, VarndelTolboProgramStateEnum>, 3> kStateWords{{
    {"STOP", VarndelTolboProgramStateStop},
    {"RUN", VarndelTolboProgramStateRun},
    {"PAUS", VarndelTolboProgramStatePause},
}};

// The session of a node that still has a driver; message 12 otherwise.
HRESULT SessionOf(CNode& node, IIoSession** session) {
  *session = node.GetIoSession();
  return *session != nullptr ? S_OK : member_detail::ReportNotInitialized(node);
}

// Drops what is left of the reply so the next query reads its own. A failure
// here is no failure of the member: its error object goes.
void DiscardRestOfReply(IIoSession& session) {
  if (FAILED(session.FlushRead(kKeepTimeout))) SetErrorInfo(0, nullptr);
}

}  // namespace

HRESULT ClearProgram(CNode& root) { return WriteCommandWithTimeout(root, kProgramClearTimeoutMs); }

HRESULT QueryProgramExecutionState(CNode& root, VarndelTolboProgramStateEnum* state, double* elapsedStepTime,
                                   LONG* repetitionNumber, LONG* stepNumber) {
  if (root.GetSimulate()) {
    *state = VarndelTolboProgramStateStop;
    *elapsedStepTime = 0.0;
    *repetitionNumber = 0;
    *stepNumber = -1;
    return S_OK;
  }
  IIoSession* session = nullptr;
  HRESULT hr = SessionOf(root, &session);
  if (FAILED(hr)) return hr;
  std::string word;
  hr = session->QueryfNoPoll(":PROG:EXEC?", "%$C[^,],%lf,%ld,%d", &word, elapsedStepTime, repetitionNumber,
                             stepNumber);
  // A reply that does not read as the state is an unexpected response, as
  // a state word that names no state is; the session described it.
  if (hr == E_UNEXPECTED) return LookUpMessageId(msg::kUnexpectedResponse).hr;
  if (FAILED(hr)) return hr;
  DiscardRestOfReply(*session);
  for (const auto& [text, value] : kStateWords) {
    if (word == text) {
      *state = value;
      return S_OK;
    }
  }
  return root.GetErrorReporter()->ReportUnexpectedResponse(word);
}

HRESULT QueryStepJump(CNode& step, int32_t stepNumber, VARIANT_BOOL* enable, LONGLONG* jumpStep,
                      LONGLONG* count) {
  if (step.GetSimulate()) {
    *enable = VARIANT_TRUE;
    *jumpStep = 0;
    *count = 9999;
    return S_OK;
  }
  IIoSession* session = nullptr;
  HRESULT hr = SessionOf(step, &session);
  if (FAILED(hr)) return hr;
  int32_t flag = 0;
  int32_t jump = 0;
  int32_t repeats = 0;
  hr = session->QueryfNoPoll(":PROG:EDIT:JUMP? %d", "%d,%ld,%ld", stepNumber, &flag, &jump, &repeats);
  if (FAILED(hr)) return hr;
  DiscardRestOfReply(*session);
  // The numbers widen into the whole of each output.
  *enable = flag != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  *jumpStep = jump;
  *count = repeats;
  return S_OK;
}

BSTR CopyName(BSTR name) {
  if (name == nullptr) return nullptr;
  BSTR copy = SysAllocStringLen(name, SysStringLen(name));
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}
