#include "core/trace/method_trace.h"

#include <charconv>
#include <cstdio>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"

namespace {

constexpr std::string_view kMethodElement = "Method";
constexpr std::string_view kParameterElement = "Parameter";

// The execution time as printf's "%e".
std::string Seconds(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6).ptr;
  return std::string(text, end);
}

std::string HexResult(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// The description of the thread's error object, which stays set for the
// caller of the member.
std::string ThreadErrorDescription(bool* present) {
  ComPtr<IErrorInfo> info;
  *present = GetErrorInfo(0, info.ReleaseAndGetAddressOf()) == S_OK && info;
  if (!*present) return {};
  BStr description;
  const HRESULT hr = info->GetDescription(description.Receive());
  SetErrorInfo(0, info.Get());
  return SUCCEEDED(hr) ? description.ToUtf8() : std::string();
}

void WriteParameters(CTraceWriter& writer, const std::vector<MethodTraceParameter>& parameters, bool in) {
  for (const auto& p : parameters) {
    if (in ? !p.IsIn() : !p.IsOut()) continue;
    writer.StartElement(kParameterElement, true);
    p.Write(writer);
    writer.EndElement(true);
  }
}

}  // namespace

void CMethodTrace::ClosePending(CTraceWriter* writer) noexcept {
  try {
    writer->CloseIfPending();
  } catch (...) {
    // Nothing may leave the member through its trace.
  }
}

void CMethodTrace::Begin(std::string_view interfaceName, std::string_view methodName) {
  active_ = true;
  openElementsAtEntry_ = writer_->GetOpenElementCount();
  fileNumber_ = writer_->GetFileNumber();
  try {
    WriteEntryRecord(interfaceName, methodName);
  } catch (...) {
    // Out of memory: keep the file balanced, then let the member fail.
    active_ = false;
    writer_->EndElementsDownTo(openElementsAtEntry_, true);
    writer_->Commit();
    throw;
  }
}

void CMethodTrace::WriteEntryRecord(std::string_view interfaceName, std::string_view methodName) {
  CTraceWriter& writer = *writer_;
  writer.StartElement(kMethodElement, true);
  writer.WriteAttribute("Name", methodName);
  writer.WriteAttribute("Interface", interfaceName);
  os::LocalTime now;
  if (os::LocalTimeNow(&now)) {
    char time[48];
    std::snprintf(time, sizeof time, "%d:%d:%d:%d", now.fields.tm_hour, now.fields.tm_min, now.fields.tm_sec,
                  now.milliseconds);
    writer.WriteAttribute("StartTime", time);
  }
  writer.WriteAttribute("Thread", std::to_string(os::CurrentThreadId()));
  startCounter_ = os::MonotonicCounter();
  writer.WriteAttribute("Timestamp", std::to_string(startCounter_));
  WriteParameters(writer, parameters_, true);
  writer.Commit();
}

HRESULT CMethodTrace::RecordedResult() const {
  const HRESULT hr = result_ ? *result_ : S_OK;
  // An exception passing through the trace fails the member whatever the
  // result variable holds.
  if (SUCCEEDED(hr) && std::uncaught_exceptions() > exceptionsAtEntry_) return E_FAIL;
  return hr;
}

void CMethodTrace::WriteExitRecord() {
  CTraceWriter& writer = *writer_;
  const double seconds = static_cast<double>(os::MonotonicCounter() - startCounter_) /
                         static_cast<double>(os::MonotonicFrequency());
  WriteParameters(writer, parameters_, false);

  const HRESULT hr = RecordedResult();
  writer.StartElement("HRESULT", true);
  writer.WriteAttribute("Value", HexResult(hr));
  if (FAILED(hr)) {
    bool present = false;
    const std::string message = ThreadErrorDescription(&present);
    if (present) writer.WriteAttribute("Message", message);
  }
  writer.EndElement(true);

  writer.StartElement("Execution", true);
  writer.WriteAttribute("ExecutionTime", Seconds(seconds));
  writer.EndElement(true);

  writer.EndElement(true);  // Method
  // Only an outermost record goes to the listeners; a nested one is part of
  // the record around it.
  if (writer.GetOpenElementCount() == 1) writer.NotifyTraceListeners();
  writer.Commit();
}

CMethodTrace::~CMethodTrace() {
  if (!writer_) return;
  try {
    // The record continues only in the file it began in.
    if (active_ && writer_->GetFileNumber() == fileNumber_ &&
        writer_->GetOpenElementCount() > openElementsAtEntry_) {
      try {
        WriteExitRecord();
      } catch (...) {
        // Out of memory while the call ends: drop the rest of the record.
        writer_->EndElementsDownTo(openElementsAtEntry_, true);
        writer_->Commit();
      }
    }
    if (active_) writer_->CheckSaveInterval();
    if (writer_->IsClosePending()) writer_->CloseIfPending();
  } catch (...) {
    // Nothing may leave the member through its trace.
  }
}
