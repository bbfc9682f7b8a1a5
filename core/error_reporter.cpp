/*
 * Turns a message id and its inserts into the calling thread's COM error object and an HRESULT to
 * return. The reporting calls run into ReportDetailV, which formats the text, appends the detail
 * and passes it to SetErrorInfoFromMessage; there the id supplies the result and help context, and
 * the call context supplies the interface. If a message cannot be formatted, a fallback text is
 * set in its place and the result is DISP_E_EXCEPTION. TakeThreadErrorDescription works the other
 * way, reading the pending object's text and removing it from the thread.
 */
#include "core/error_reporter.h"

#include <cstdio>
#include <vector>

#include "core/insert_text.h"
#include "core/message_text.h"
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "resources/message_table.h"

namespace {

constexpr size_t kFallbackCapacity = 500;  // bytes, terminator included

std::string FallbackText(MessageId id, uint32_t reason) {
  char buffer[kFallbackCapacity];
  const std::string reasonText(SystemErrorText(reason));
  const int n = std::snprintf(buffer, sizeof buffer,
                              "Internal Error: Unable to retrieve and format error message from "
                              "message table.\nResource ID = %u\nLanguage ID = %d\nReason = '%s'",
                              static_cast<unsigned>(id), 0, reasonText.c_str());
  if (n < 0) return {};
  // snprintf returns the length the full text would need, not what it wrote: with n at 600 the
  // buffer holds 499 characters and the terminator, so the length is capped there.
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// A report must not come back as S_OK, or the caller would take the call for a success; other
// codes pass unchanged.
HRESULT ResultOf(HRESULT hr) { return hr == S_OK ? DISP_E_EXCEPTION : hr; }

// The ProgID under which the driver's class is registered; empty when the
// registry does not name one.
std::u16string ProgIdOfClass(REFCLSID clsid) {
  std::string progId;
  const std::string key = "CLSID\\" + GuidToString(clsid) + "\\ProgID";
  if (RegGetString(HKEY_CLASSES_ROOT, key.c_str(), "", &progId) != 0) return {};
  return Utf8ToUtf16(progId);
}

}  // namespace

CErrorReporter::CErrorReporter(REFCLSID driverClsid, ICallContextProvider* provider)
    : driverClsid_(driverClsid), provider_(provider) {}

// Takes the text as it stands, without the message table, so the object carries no interface id
// and no help context.
HRESULT CErrorReporter::SetErrorDescription(HRESULT hr, std::string_view text) {
  SetErrorObject(GUID_NULL, text, 0);
  return ResultOf(hr);
}

HRESULT CErrorReporter::Report(MessageId id, std::initializer_list<std::string_view> inserts) {
  return ReportV(id, MessageInserts(inserts.begin(), inserts.size()));
}

HRESULT CErrorReporter::ReportV(MessageId id, MessageInserts inserts) {
  return ReportDetailV(id, {}, inserts);
}

HRESULT CErrorReporter::ReportDetail(MessageId id, std::string_view detail,
                                     std::initializer_list<std::string_view> inserts) {
  return ReportDetailV(id, detail, MessageInserts(inserts.begin(), inserts.size()));
}

HRESULT CErrorReporter::ReportDetailV(MessageId id, std::string_view detail,
                                      MessageInserts inserts) {
  std::string text;
  const HRESULT hr = FormatErrorMessage(id, inserts, text);
  // The fallback error object is already set at this point, so the detail is dropped and the
  // result just passed on.
  if (FAILED(hr)) return hr;
  if (!detail.empty()) text.append("\r\n").append(detail);
  return SetErrorInfoFromMessage(id, text);
}

HRESULT CErrorReporter::FormatErrorMessage(MessageId id, MessageInserts inserts,
                                           std::string& text) {
  std::string expanded;
  const char* stored = FindMessageText(id);
  // Zero means the text was expanded; any other value is the reason shown in the fallback text.
  const uint32_t failure =
      stored != nullptr ? ExpandMessageText(stored, inserts, expanded) : kMessageNotFound;
  if (failure != 0) {
    SetErrorObject(GUID_NULL, FallbackText(id, failure), 0);
    return DISP_E_EXCEPTION;
  }
  // Assigned on success only, so the caller's string is untouched after a failure.
  text = std::string(ascii::Trim(expanded));
  return S_OK;
}

HRESULT CErrorReporter::SetErrorInfoFromMessage(MessageId id, std::string_view text) {
  // The listener runs before the error object is set, so one it causes to be set itself is
  // replaced by this report's.
  if (id == msg::kUnexpectedResponse && refusalListener_ != nullptr) refusalListener_->OnReplyRefused();
  const MessageIdInfo info = LookUpMessageId(id);
  const CallContext* context = provider_ != nullptr ? provider_->GetCallContext() : nullptr;
  SetErrorObject(context != nullptr ? context->iid : GUID_NULL, text, info.helpContext);
  return ResultOf(info.hr);
}

// Without a provider or a running member the name is empty, not an error. The view does not own
// the name, so copy it if it must outlast the context.
std::string_view CErrorReporter::CurrentMethod() {
  const CallContext* context = provider_ != nullptr ? provider_->GetCallContext() : nullptr;
  return context != nullptr ? std::string_view(context->memberName) : std::string_view();
}

std::string TakeThreadErrorDescription() {
  ComPtr<IErrorInfo> pending;
  // GetErrorInfo hands over the object and clears the thread's slot. It answers S_FALSE, a success
  // code, when there is none, hence the comparison with S_OK instead of a FAILED test.
  if (GetErrorInfo(0, pending.ReleaseAndGetAddressOf()) != S_OK || !pending) return {};
  BSTR description = nullptr;
  std::string text;
  if (SUCCEEDED(pending->GetDescription(&description))) text = BstrToUtf8(description);
  SysFreeString(description);
  return text;
}

// Works on a best-effort basis: if no object can be created, the thread keeps the one it had, and
// the reporting call still returns its HRESULT.
void CErrorReporter::SetErrorObject(REFIID iid, std::string_view text, uint32_t helpContext) {
  ComPtr<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(created.ReleaseAndGetAddressOf())) || !created) return;
  // The setters of ICreateErrorInfo take pointers to non-const text, so the strings are held in
  // local buffers instead of being passed as constants.
  std::u16string description = Utf8ToUtf16(text);
  created->SetGUID(iid);
  std::u16string source = ProgIdOfClass(driverClsid_);
  if (!source.empty()) created->SetSource(source.data());
  if (helpContext != 0) {
    std::u16string helpFile(kHelpFile);
    created->SetHelpFile(helpFile.data());
    created->SetHelpContext(helpContext);
  }
  created->SetDescription(description.data());
  ComPtr<IErrorInfo> info;
  // SetErrorInfo takes its own reference, so the local pointers can release theirs on return.
  if (SUCCEEDED(QueryInterfaceAs(created.Get(), info.ReleaseAndGetAddressOf()))) SetErrorInfo(0, info.Get());
}
