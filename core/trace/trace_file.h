// The file of a trace. Each piece of text is written with the text that
// ends the file after it, so that the exit handler can end the file at any
// instant (trace_files_at_exit.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trace/trace_files_at_exit.h"
#include "platform/os/file.h"
#include "platform/types.h"

class CTraceFile {
 public:
  CTraceFile() = default;
  ~CTraceFile() { Close(); }
  CTraceFile(const CTraceFile&) = delete;
  CTraceFile& operator=(const CTraceFile&) = delete;

  // Creates the file holding `first`, which `end` ends (`end` comes back
  // with other text). Replace: the file is made beside the name and put in
  // its place once it holds `first`, so the file of that name is whole at
  // every instant. A name that denotes anything but a regular file is
  // refused with E_ACCESSDENIED; once the process began to exit nothing is
  // created (E_ABORT). *problem says why on failure ("is not a regular
  // file").
  HRESULT Create(const std::string& path, os::CreateMode mode, std::string_view first, std::string& end,
                 std::string* problem);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends `text`, which `end` then ends (swapped as in Create). A failed
  // write leaves the file as it was; a file ended at exit takes nothing.
  HRESULT Append(std::string_view text, std::string& end);
  // Writes the last end given and closes the file.
  void Close();
  HRESULT Sync();
  HRESULT Size(int64_t* size) const;

 private:
  // One attempt to create `name` and, for a replacement, put it in place of
  // `path`; on failure *error is the errno value.
  HRESULT CreateAs(const std::string& path, const std::string& name, bool replace, std::string_view first,
                   std::string& end, int* error);

  trace_at_exit::FileSlot* slot_ = nullptr;
  int fd_ = -1;
};
