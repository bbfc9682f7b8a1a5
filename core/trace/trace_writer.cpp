/*
 * Builds an indented XML trace as text and hands it to the file in pieces, each with the closing
 * text that makes the file well-formed at that point. Start creates the file with its header and
 * root element; element and attribute calls then go through Emit into pending_, and Commit appends
 * that to the file. openElements_ is the stack from which indentation and closing text are
 * derived, so it has to match the emitted text at every commit. Mirrored text is collected
 * separately until NotifyTraceListeners passes it on.
 */
#include "core/trace/trace_writer.h"

#include "core/trace/xml_text.h"
#include "platform/os/clock.h"
#include "platform/os/path.h"
#include "platform/os/process.h"

namespace {

// Pending text beyond this size goes to the file at once.
constexpr size_t kCommitThreshold = 64 * 1024;
// Default names taken in the same second get "_2" up to this number.
constexpr int kMaxDefaultNameSuffix = 9999;
constexpr uint32_t kErrorFileExists = 80;

}  // namespace

CTraceWriter::CTraceWriter() : processId_(os::CurrentProcessId()) {}

CTraceWriter::~CTraceWriter() {
  try {
    EndFile();
  } catch (...) {
    // Nothing can be reported from here; the file is closed below.
  }
}

void CTraceWriter::SetTrace(bool on) {
  if (!on) Stop();
  trace_ = on;
}

HRESULT CTraceWriter::Start(std::string_view driverName) {
  driverName_ = driverName;
  startProblem_.clear();
  HRESULT hr = listeners_.Discover();
  if (FAILED(hr)) return hr;
  // A close that no record carried out ends the earlier file now.
  if (closePending_) Stop();
  if (!trace_) return S_OK;
  if (state_ == TraceState::Recording) return E_UNEXPECTED;
  // A file kept open after the size limit is ended before the next one.
  Stop();

  const std::time_t now = os::CurrentTime();
  // A file with a configured name is replaced when it exists; a generated name never overwrites
  // one.
  if (!traceName_.empty()) {
    hr = CreateTraceFile(TraceFileName(), os::CreateMode::Replace);
  } else {
    std::string path;
    hr = DefaultTraceFileName(driverName_, now, &path);
    if (SUCCEEDED(hr)) hr = CreateDefaultNamedFile(path);
  }
  if (FAILED(hr)) return hr;
  creationTime_ = now;
  state_ = TraceState::Recording;
  return S_OK;
}

void CTraceWriter::Stop() {
  EndFile();
  closePending_ = false;
  state_ = TraceState::NewFileNeeded;
}

// The root stays on the stack as long as the file is open, so a size of 1 means that no record is
// open. With 2 or more the close stays pending for a later call.
void CTraceWriter::CloseIfPending() {
  // A nested record ending must not cut the outer record short.
  if (!closePending_ || openElements_.size() > 1) return;
  Stop();
}

HRESULT CTraceWriter::CreateDefaultNamedFile(const std::string& path) {
  HRESULT hr = CreateTraceFile(path, os::CreateMode::Exclusive);
  const std::string stem = path.substr(0, path.size() - os::FindExtension(path).size());
  // After "x.xml" the names tried are "x_2.xml", "x_3.xml" and so on. Only an existing file leads
  // to another try; any other failure is returned at once.
  for (int suffix = 2; hr == HRESULT_FROM_WIN32(kErrorFileExists) && suffix <= kMaxDefaultNameSuffix; ++suffix)
    hr = CreateTraceFile(stem + "_" + std::to_string(suffix) + ".xml", os::CreateMode::Exclusive);
  return hr;
}

HRESULT CTraceWriter::CreateTraceFile(const std::string& path, os::CreateMode mode) {
  pending_.clear();
  listenerText_.clear();
  openElements_.clear();
  startTagOpen_ = false;
  WriteFileHeader();
  pending_ += StartTag(kRootElement);
  // The root has no children yet, so its end is "/>" and the new file holds a single empty root
  // element.
  MakeEndText();
  std::string problem;
  const HRESULT hr = file_.Create(path, mode, pending_, endText_, &problem);
  pending_.clear();
  if (FAILED(hr)) {
    // Without a file the root must not stay on the stack, or it would count as an open element.
    openElements_.clear();
    startTagOpen_ = false;
    startProblem_ = "The trace file '" + path + "' " + problem + ".";
    return hr;
  }
  startProblem_.clear();
  filePath_ = path;
  ++fileNumber_;
  return S_OK;
}

void CTraceWriter::WriteFileHeader() {
  pending_ += "<?xml version=\"1.0\"?>\r\n";
  // The resolved path is stored back, so GetTraceTransform returns it from then on and the next
  // file starts from it.
  if (traceTransform_.empty())
    traceTransform_ = StylesheetPath("trace.xslt");
  else if (os::IsFileSpec(traceTransform_))
    traceTransform_ = StylesheetPath(traceTransform_);
  if (!os::PathExists(traceTransform_)) return;
  const std::string target = os::IsRelativePath(traceTransform_)
                                 ? os::CombinePath(os::CurrentDirectory(), traceTransform_)
                                 : traceTransform_;
  std::string instruction = "<?xml-stylesheet type=\"text/xsl\" href=\"file://";
  trace_xml::AppendAttributeText(instruction, target, true);
  instruction += "\"?>\r\n";
  pending_ += instruction;
}

void CTraceWriter::Emit(std::string_view text, bool mirror) {
  pending_ += text;
  if (mirror && !listeners_.empty()) listenerText_ += text;
  // This commit can fall in the middle of a record. StartTag and EndElement therefore update
  // openElements_ before their text is emitted, and an attribute is emitted whole, so the end text
  // fits wherever the piece stops.
  if (pending_.size() >= kCommitThreshold) Commit();
}

void CTraceWriter::Commit() {
  if (pending_.empty()) return;
  // A failing write cannot make a call fail; the text is dropped.
  if (file_.IsOpen()) {
    MakeEndText();
    (void)file_.Append(pending_, endText_);
  }
  pending_.clear();
}

void CTraceWriter::MakeEndText() {
  endText_.clear();
  // Runs from the innermost element to the root. Only the innermost can be without children,
  // because StartTag marks the parent when it opens a child.
  for (size_t depth = openElements_.size(); depth-- > 0;)
    AppendClosingText(endText_, openElements_[depth], depth);
}

void CTraceWriter::AppendClosingText(std::string& text, const OpenElement& element, size_t depth) {
  // The start tag of a childless element has not received its ">" yet, so "/>" completes it on the
  // same line.
  if (!element.hasChildren) {
    text += "/>\r\n";
    return;
  }
  text.append(depth, '\t');
  text += "</";
  text += element.name;
  text += ">\r\n";
}

std::string CTraceWriter::StartTag(std::string_view name) {
  std::string text;
  // The parent's start tag is left open for attributes until its first child arrives, which
  // supplies the missing ">" here.
  if (startTagOpen_) {
    text = ">\r\n";
    openElements_.back().hasChildren = true;
  }
  // Counted before the push: the root gets no tab, its children get one.
  text.append(openElements_.size(), '\t');
  text += '<';
  text += name;
  openElements_.push_back({std::string(name), false});
  startTagOpen_ = true;
  return text;
}

void CTraceWriter::StartElement(std::string_view name, bool mirror) {
  if (!file_.IsOpen()) return;
  Emit(StartTag(name), mirror);
}

void CTraceWriter::WriteAttribute(std::string_view name, std::string_view value) {
  // Once a child was started or the element ended, an attribute has no tag to go into and is
  // dropped.
  if (!startTagOpen_ || !file_.IsOpen()) return;
  std::string text;
  text.reserve(name.size() + value.size() + 4);
  text += ' ';
  text += name;
  text += "=\"";
  trace_xml::AppendAttributeText(text, value);
  text += '"';
  Emit(text, true);
}

void CTraceWriter::EndElement(bool mirror) {
  if (openElements_.empty()) return;
  const OpenElement element = std::move(openElements_.back());
  openElements_.pop_back();
  startTagOpen_ = false;
  std::string text;
  // After the pop the stack size is the depth of the element just removed, which gives its end tag
  // the indentation of its start tag.
  AppendClosingText(text, element, openElements_.size());
  Emit(text, mirror);
}

void CTraceWriter::EndElementsDownTo(size_t count, bool mirror) {
  while (openElements_.size() > count) EndElement(mirror);
}

void CTraceWriter::EndFile() {
  if (file_.IsOpen()) {
    // Has to run before openElements_ is cleared, since the end text is built from it. With
    // nothing pending, the file already ends with the text of the last append.
    Commit();
    file_.Close();  // the commit above ended what is open
  }
  pending_.clear();
  listenerText_.clear();
  openElements_.clear();
  startTagOpen_ = false;
}

void CTraceWriter::NotifyTraceListeners() {
  // The text of a nested record begins with the ">" of its parent's tag, a line break and tabs;
  // listeners get it from the first "<" on.
  const size_t start = listenerText_.find('<');
  if (!listeners_.empty() && start != std::string::npos)
    listeners_.Notify(processId_, driverName_, std::string_view(listenerText_).substr(start));
  listenerText_.clear();
}

void CTraceWriter::CheckSaveInterval() {
  if (!file_.IsOpen()) return;
  const std::time_t now = os::CurrentTime();
  const int64_t elapsedSeconds = static_cast<int64_t>(now) - static_cast<int64_t>(lastFlushTime_);
  // A clock set back counts as an interval reached.
  if (elapsedSeconds >= 0 && elapsedSeconds / 60 < traceSaveInterval_) return;
  Commit();
  (void)file_.Sync();
  int64_t size = 0;
  // The size is compared only when the interval is reached, so a file can grow past the limit in
  // between. A negative maximum means no limit.
  if (SUCCEEDED(file_.Size(&size)) && traceSizeMax_ >= 0 && size > traceSizeMax_ &&
      state_ == TraceState::Recording)
    state_ = TraceState::SizeLimitReached;
  lastFlushTime_ = now;
}
