// Where the trace file and its stylesheet lie.
#include "core/trace/trace_writer.h"
#include "platform/ascii.h"
#include "platform/os/clock.h"
#include "platform/os/module_info.h"
#include "platform/os/path.h"

namespace {

constexpr std::string_view kTraceExtension = ".xml";
constexpr std::string_view kStylesheetExtension = ".xslt";
constexpr std::string_view kComponentsFolder = "Components";
constexpr std::string_view kSharedComponentsVendor = "Quorvane";

// Adds the extension when the name has none; a name with another extension
// keeps it.
std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  // The comparison ignores case, so "run.XML" is returned unchanged.
  if (ascii::EqualsNoCase(os::FindExtension(name), extension)) return std::string(name);
  return os::AddExtension(name, extension);
}

}  // namespace

std::string CTraceWriter::TraceFileName() const {
  const std::string name = WithDefaultExtension(traceName_, kTraceExtension);
  // A relative name is resolved against the directory that is current at the time of the call.
  if (os::IsRelativePath(name)) return os::CombinePath(os::CurrentDirectory(), name);
  return name;
}

// For a driver "abc" at 14:07:09 local time the name starts with "abc_" and ends in
// "_14-07-09.xml". Two calls within one second give the same name, which CreateDefaultNamedFile
// resolves with a suffix. *path is set only on success.
HRESULT CTraceWriter::DefaultTraceFileName(std::string_view driverName, std::time_t time, std::string* path) {
  std::string stamp;
  if (!os::FormatLocalTime(time, "%Y-%m-%d_%H-%M-%S", &stamp)) return E_INVALIDARG;
  std::string name(driverName);
  name += '_';
  name += stamp;
  name += kTraceExtension;
  *path = os::CombinePath(os::CurrentDirectory(), name);
  return S_OK;
}

std::string CTraceWriter::StylesheetPath(std::string_view name) const {
  return os::CombinePath(StylesheetFolder(), WithDefaultExtension(name, kStylesheetExtension));
}

std::string CTraceWriter::StylesheetFolder() {
  const std::string components = os::CombinePath(IviStandardRootDir(), kComponentsFolder);
  const std::string vendorFolder = os::CombinePath(components, os::kModuleCompanyName);
  // The module's own company folder wins when it exists. The shared folder below is returned
  // without a check, so a caller has to test the final path, as WriteFileHeader does.
  if (os::PathExists(vendorFolder)) return vendorFolder;
  return os::CombinePath(components, kSharedComponentsVendor);
}
