// The trace settings of one driver and the writer of its XML call trace.
//
// The writer has no lock of its own: every caller holds the driver's lock.
// Its file has one (trace_file.h), held only while a piece of text is
// written, so the exit handler ends the file without the driver's lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/trace/trace_file.h"
#include "core/trace/trace_listeners.h"
#include "platform/types.h"

enum class TraceState : int32_t {
  Recording = 0,         // a file is open and calls are recorded
  NewFileNeeded = 1,     // no file; the next Start with Trace on creates one
  SizeLimitReached = 2,  // the file passed TraceSizeMax; open, no more records
};

class CTraceWriter {
 public:
  static constexpr int32_t kDefaultSizeMax = 1000000;
  static constexpr int32_t kDefaultArraySizeMax = 10;
  static constexpr int32_t kDefaultSaveInterval = 1;
  static constexpr std::string_view kRootElement = "TraceRecords";

  CTraceWriter();
  // Ends every open element and the root element, so a file left open by a
  // driver released without Close stays well-formed; then closes it. A file
  // still open when the process exits is ended the same way, as far as its
  // text was committed: a record in flight ends without its result.
  ~CTraceWriter();
  CTraceWriter(const CTraceWriter&) = delete;
  CTraceWriter& operator=(const CTraceWriter&) = delete;

  // Settings from the DriverSetup keys. They keep their values across Close
  // and later Initialize calls.
  bool GetTrace() const { return trace_; }
  // Switching the trace off ends and closes an open file.
  void SetTrace(bool on);
  const std::string& GetTraceName() const { return traceName_; }
  void SetTraceName(std::string_view name) { traceName_ = name; }
  const std::string& GetTraceTransform() const { return traceTransform_; }
  void SetTraceTransform(std::string_view transform) { traceTransform_ = transform; }
  int32_t GetTraceSizeMax() const { return traceSizeMax_; }
  void SetTraceSizeMax(int32_t bytes) { traceSizeMax_ = bytes; }
  bool GetTraceArray() const { return traceArray_; }
  void SetTraceArray(bool on) { traceArray_ = on; }
  int32_t GetTraceArraySizeMax() const { return traceArraySizeMax_; }
  void SetTraceArraySizeMax(int32_t elements) { traceArraySizeMax_ = elements; }
  int32_t GetTraceSaveInterval() const { return traceSaveInterval_; }
  void SetTraceSaveInterval(int32_t minutes) { traceSaveInterval_ = minutes; }

  // Run by Initialize after the option string was applied: keeps the driver
  // name, finds the listeners anew and, with Trace on, creates the file.
  HRESULT Start(std::string_view driverName);
  // Why the last Start could not create its file, naming it; empty when it
  // did or did not try.
  const std::string& GetStartProblem() const { return startProblem_; }
  // Run by Close: the file is closed at the end of the current outermost
  // record, so the record of Close is the last one in the file.
  void RequestClose() { closePending_ = true; }
  // Ends every open element and the root element, closes the file and
  // returns to NewFileNeeded at once (a failed Initialize, Trace switched off).
  void Stop();
  // Run at the end of every trace record: carries out a requested close once
  // no record is open any more.
  void CloseIfPending();

  TraceState GetState() const { return state_; }
  bool IsRecording() const { return state_ == TraceState::Recording; }
  bool IsClosePending() const { return closePending_; }
  const std::string& GetDriverName() const { return driverName_; }
  const std::string& GetFilePath() const { return filePath_; }
  std::time_t GetCreationTime() const { return creationTime_; }
  uint32_t GetProcessId() const { return processId_; }
  // Counts the files created by this writer; a record begun in one file
  // is never continued in another.
  uint64_t GetFileNumber() const { return fileNumber_; }
  size_t GetListenerCount() const { return listeners_.size(); }

  // XML output. Text reaches the file at Commit. Mirrored text is also kept
  // for the listeners while there are any; attributes always follow their
  // element.
  void StartElement(std::string_view name, bool mirror);
  void WriteAttribute(std::string_view name, std::string_view value);
  void EndElement(bool mirror);
  size_t GetOpenElementCount() const { return openElements_.size(); }
  // Ends open elements until only `count` remain.
  void EndElementsDownTo(size_t count, bool mirror);
  void Commit();
  // Hands the collected record to every listener, then forgets it.
  void NotifyTraceListeners();
  // At the save interval: forces the file to disk and compares its size with
  // TraceSizeMax, moving to SizeLimitReached when it is larger.
  void CheckSaveInterval();

  // File names.
  std::string TraceFileName() const;
  static HRESULT DefaultTraceFileName(std::string_view driverName, std::time_t time, std::string* path);
  std::string StylesheetPath(std::string_view name) const;
  static std::string StylesheetFolder();
  static std::string IviStandardRootDir();

 private:
  struct OpenElement {
    std::string name;
    bool hasChildren;
  };

  HRESULT CreateTraceFile(const std::string& path, os::CreateMode mode);
  HRESULT CreateDefaultNamedFile(const std::string& path);
  void WriteFileHeader();
  // Opens the element; the text of its start tag.
  std::string StartTag(std::string_view name);
  // What ends the element at `depth` (the innermost one when it has no
  // children yet).
  static void AppendClosingText(std::string& text, const OpenElement& element, size_t depth);
  // Sets endText_ to what ends every open element, innermost first.
  void MakeEndText();
  void Emit(std::string_view text, bool mirror);
  void EndFile();

  std::string traceName_;
  std::string driverName_;
  std::string traceTransform_;
  bool closePending_ = false;
  std::time_t creationTime_ = 0;
  std::time_t lastFlushTime_ = 0;
  uint32_t processId_;
  TraceState state_ = TraceState::NewFileNeeded;
  bool trace_ = false;
  int32_t traceSizeMax_ = kDefaultSizeMax;
  bool traceArray_ = false;
  int32_t traceArraySizeMax_ = kDefaultArraySizeMax;
  int32_t traceSaveInterval_ = kDefaultSaveInterval;
  bool startTagOpen_ = false;
  CTraceFile file_;
  std::string filePath_;
  std::string startProblem_;
  uint64_t fileNumber_ = 0;
  std::string pending_;
  std::string endText_;  // what ends the text committed with it
  std::string listenerText_;
  std::vector<OpenElement> openElements_;
  TraceListeners listeners_;
};
