/*
 * Gives the nodes of the driver tree their shared behaviour: links to root and lock, model
 * queries, instrument commands, error reports and cache invalidation. A member pushes its command
 * text, and a reply format if it scans a reply, before it calls a write or query method here;
 * these read the top of the stacks and hand it to the I/O session. Boolean replies take a longer
 * path, through the converter that the vocabulary gives for the running member's key. Error
 * shortcuts end in the driver's error reporter, whose HRESULT they return.
 */
#include "core/node.h"

#include <cstdarg>

#include "core/driver.h"
#include "core/error_reporter.h"
#include "platform/bstr.h"
#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

// The lock is copied only while the node has none, so unlinking with null or moving to another
// root leaves the first lock in place. If the root has no lock yet, a later call can still supply
// one.
void CNode::SetRoot(CNode* root) {
  root_ = root;
  if (root != nullptr && !link_) link_ = root->link_;
}

void CNode::SetParent(CNode* parent) { parent_ = parent; }

const IModelVocabulary* CNode::ModelVocabulary() {
  CDriver* driver = GetDriver();
  return driver != nullptr ? driver->GetModelVocabulary() : nullptr;
}

bool CNode::IsModelSupported() {
  const IModelVocabulary* vocabulary = ModelVocabulary();
  return GetInitialized() && vocabulary != nullptr && vocabulary->IsModelInModelTable(GetInstrumentModel());
}

bool CNode::IsFeatureSupported(std::string_view family) {
  return GetInitialized() && IsModelInFamily(GetInstrumentModel(), family);
}

bool CNode::IsModel(std::string_view model) {
  return GetInitialized() && GetInstrumentModel() == model;
}

// Takes the model from the caller, so unlike the queries above it needs no initialized driver,
// only a vocabulary.
bool CNode::IsModelInFamily(std::string_view model, std::string_view family) {
  const IModelVocabulary* vocabulary = ModelVocabulary();
  return vocabulary != nullptr && vocabulary->IsModelInModelFamily(model, family);
}

HRESULT CNode::PrintfCommand(int32_t, ...) { return WriteThenEnd(true); }

HRESULT CNode::WriteCommand() {
  return GetIoSession()->WriteString(TopCommand(), true, kKeepTimeout);
}

HRESULT CNode::PrintfCommandNoFlush(int32_t, ...) { return WriteThenEnd(false); }

HRESULT CNode::WriteCommandNoPoll() {
  return GetIoSession()->WriteStringNoPoll(TopCommand(), true, kKeepTimeout);
}

// A failed write returns before FlushWrite, so the message is not ended in that case. Both
// variants reach FlushWrite after a successful write, including the one that passes false to the
// write itself.
HRESULT CNode::WriteThenEnd(bool flushAndPoll) {
  IIoSession* session = GetIoSession();
  const HRESULT hr = flushAndPoll ? session->WriteString(TopCommand(), true, kKeepTimeout)
                                  : session->WriteStringNoPoll(TopCommand(), false, kKeepTimeout);
  if (FAILED(hr)) return hr;
  return session->FlushWrite(true, kKeepTimeout);
}

// The timeout covers both the write and the read. It is also the last named parameter, from which
// va_start finds the targets; these must be pointers that fit the pushed reply format in number
// and type, which the compiler cannot check.
HRESULT CNode::QueryCommand(int32_t timeout, ...) {
  IIoSession* session = GetIoSession();
  HRESULT hr = session->WriteStringNoPoll(TopCommand(), true, timeout);
  if (FAILED(hr)) return hr;
  va_list targets;
  va_start(targets, timeout);
  hr = session->VScanf(TopResponseFormat(), &targets, timeout);
  va_end(targets);
  return hr;
}

HRESULT CNode::ReportError(MessageId id, std::initializer_list<std::string_view> inserts) {
  return GetErrorReporter()->ReportV(id, MessageInserts(inserts.begin(), inserts.size()));
}

HRESULT CNode::ReportErrorDetail(MessageId id, std::string_view detail,
                                 std::initializer_list<std::string_view> inserts) {
  return GetErrorReporter()->ReportDetailV(id, detail,
                                           MessageInserts(inserts.begin(), inserts.size()));
}

HRESULT CNode::ReportInvalidByte(std::string_view method, std::string_view parameter,
                                 uint8_t value) {
  return ReportInvalidInt32(method, parameter, value);
}

HRESULT CNode::ReportInvalidInt16(std::string_view method, std::string_view parameter,
                                  int16_t value) {
  return ReportInvalidInt32(method, parameter, value);
}

// Byte and 16-bit values arrive here widened without loss. The calls are virtual, so an override
// of this method also changes how those are reported.
HRESULT CNode::ReportInvalidInt32(std::string_view method, std::string_view parameter,
                                  int32_t value) {
  return GetErrorReporter()->ReportInvalidValueInteger(method, parameter, value, "%d", "");
}

// The widening to double is exact, so the report shows the float's real value: 0.1f prints as
// 0.100000001490116 with "%.15g", where the double 0.1 prints as 0.1.
HRESULT CNode::ReportInvalidReal32(std::string_view method, std::string_view parameter,
                                   float value) {
  return ReportInvalidReal64(method, parameter, value);
}

HRESULT CNode::ReportInvalidReal64(std::string_view method, std::string_view parameter,
                                   double value) {
  return GetErrorReporter()->ReportInvalidValueReal(method, parameter, value, "%.15g", "");
}

HRESULT CNode::ReportInvalidString(std::string_view method, std::string_view parameter,
                                   std::string_view value) {
  return GetErrorReporter()->ReportInvalidValue(method, parameter, value, "");
}

HRESULT CNode::ReportInvalidBstr(std::string_view method, std::string_view parameter,
                                 BSTR value) {
  return ReportInvalidString(method, parameter, BstrToUtf8(value));
}

HRESULT CNode::ReportIoError() {
  return GetErrorReporter()->ReportIoError(TakeThreadErrorDescription());
}

HRESULT CNode::ReportIoTimeout() {
  return GetErrorReporter()->ReportIoTimeout(TakeThreadErrorDescription());
}

// Clears the result first, so a caller sees 0 after any later failure. ParseEnumResponse called
// directly leaves the old value there instead.
HRESULT CNode::ReadEnumResponse(VARIANT_BOOL* result, int32_t timeout) {
  if (result == nullptr) return E_POINTER;
  *result = 0;
  return ParseEnumResponse(result, timeout);
}

HRESULT CNode::ParseEnumResponse(VARIANT_BOOL* result, int32_t timeout) {
  if (result == nullptr) return E_POINTER;
  IIoSession* session = GetIoSession();
  // The caller's timeout applies to the read alone; the write keeps the session's setting.
  HRESULT hr = session->WriteStringNoPoll(TopCommand(), true, kKeepTimeout);
  if (FAILED(hr)) return hr;
  std::string reply;
  hr = session->ReadString(&reply, timeout);
  if (FAILED(hr)) return hr;
  CDriver* owner = GetCallContextOwner();
  const CallContext* running = owner != nullptr ? owner->GetCallContext() : nullptr;
  // By now the command has been sent and its reply read, so this failure does not mean that the
  // instrument was left untouched.
  if (running == nullptr) return E_FAIL;  // no member runs: no rows to choose
  const IModelVocabulary* vocabulary = owner->GetModelVocabulary();
  const IEnumCommandConverter* converter =
      vocabulary != nullptr ? vocabulary->GetEnumCommandConverter("VARIANT_BOOL", running->memberKey) : nullptr;
  int32_t value = 0;
  // The converter gives VARIANT_BOOL values sign-extended, so true arrives as -1 and survives the
  // narrowing cast. A missing converter ends in the same report as an unknown token.
  if (converter != nullptr && converter->GetValue(GetInstrumentModel(), reply, value)) {
    *result = static_cast<VARIANT_BOOL>(value);
    return S_OK;
  }
  return GetErrorReporter()->ReportUnexpectedResponse(
      "Method " + std::string(running->memberKey) + " received unrecognized string '" + reply + "'.");
}

void CNode::InvalidateCacheTree() {
  simulationStore_.InvalidateAll();
  for (ChildList& list : children_)
    for (CNode* item : list.items) item->InvalidateCacheTree();
}

// Null means that no list has this exact name; a list without items gives a pointer to an empty
// vector. The pointer holds only until the child lists themselves are added to or removed.
std::vector<CNode*>* CNode::FindChildren(std::string_view className) {
  for (ChildList& list : children_)
    if (list.className == className) return &list.items;
  return nullptr;
}

namespace {

// Top returns a reference, so its empty case needs a string that outlives the call; a local one
// would dangle.
const std::string& EmptyText() {
  static const NeverDestroyed<std::string> empty;
  (void)BuiltAtLoad<&EmptyText>::kCalled;
  return *empty;
}

}  // namespace

// The reference points into the stack and must not be used after a push or pop on it.
const std::string& CNode::Top(const std::vector<std::string>& stack) {
  return stack.empty() ? EmptyText() : stack.back();
}

// Calling pop_back on an empty vector is undefined, so an unmatched pop throws instead.
// CPushedCommand catches this in its destructor, where an escaping exception would end the
// process.
void CNode::Pop(std::vector<std::string>& stack) {
  if (stack.empty()) ThrowHResult(E_FAIL);
  stack.pop_back();
}
