// The trace of one COM call: a "Method" record in the trace file.
//
// A member opens it after its call checks and keeps it until it returns:
//
//   HRESULT hr = S_OK;
//   {
//     CMethodTrace trace(GetTraceWriter(), context, &hr, MethodTraceParameter("val", val));
//     hr = CMethodTrace::Run([&] { return Body(); });  // an exception becomes hr
//   }  // exit record with the out values, hr and the execution time
//
// Whether the call is recorded is decided once, at construction. An
// inactive trace costs the state test; the parameter records are plain
// values that allocate nothing, and are kept only by an active trace.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "core/call_context.h"
#include "core/hresult_exception.h"
#include "core/trace/method_trace_parameter.h"
#include "core/trace/trace_writer.h"
#include "platform/os/cancellation.h"

class CMethodTrace {
 public:
  static constexpr size_t kMaxParameters = 25;

  template <class... Parameters>
  CMethodTrace(CTraceWriter* writer, std::string_view interfaceName, std::string_view methodName,
               const HRESULT* result, const Parameters&... parameters)
      : writer_(writer), result_(result) {
    static_assert(sizeof...(Parameters) <= kMaxParameters, "a member traces at most 25 parameters");
    if (!IsActive(writer)) return;
    exceptionsAtEntry_ = std::uncaught_exceptions();
    parameters_.reserve(sizeof...(Parameters));
    (parameters_.push_back(parameters), ...);
    Begin(interfaceName, methodName);
  }

  template <class... Parameters>
  CMethodTrace(CTraceWriter* writer, const CallContext& context, const HRESULT* result,
               const Parameters&... parameters)
      : CMethodTrace(writer, context.interfaceName, context.memberName, result, parameters...) {}

  // Exit record, flush check, listener call and a requested close.
  ~CMethodTrace();
  CMethodTrace(const CMethodTrace&) = delete;
  CMethodTrace& operator=(const CMethodTrace&) = delete;

  // The cheap test a member makes before it builds anything for the trace.
  static bool IsActive(const CTraceWriter* writer) { return writer && writer->IsRecording(); }
  bool Active() const { return active_; }

  // What an inactive trace does when its call ends, without building one:
  // a close requested meanwhile is carried out.
  static void EndUnrecorded(CTraceWriter* writer) noexcept {
    if (writer->IsClosePending()) ClosePending(writer);
  }

  // Runs the member's body; an exception it raises becomes its HRESULT, so
  // the record shows the failure. A cancelled thread's unwind passes.
  template <class Body>
  static HRESULT Run(Body&& body) {
    try {
      return body();
    } catch (...) {
      if (cancellation::Unwinding()) throw;
      return HResultOfCurrentException();
    }
  }

 private:
  [[gnu::noinline]] static void ClosePending(CTraceWriter* writer) noexcept;
  void Begin(std::string_view interfaceName, std::string_view methodName);
  void WriteEntryRecord(std::string_view interfaceName, std::string_view methodName);
  void WriteExitRecord();
  HRESULT RecordedResult() const;

  CTraceWriter* writer_;
  const HRESULT* result_;
  std::vector<MethodTraceParameter> parameters_;
  bool active_ = false;
  int exceptionsAtEntry_ = 0;
  size_t openElementsAtEntry_ = 0;
  uint64_t fileNumber_ = 0;
  uint64_t startCounter_ = 0;
};
