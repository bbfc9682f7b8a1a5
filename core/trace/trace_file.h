// The file of a trace. Each piece of text is written with the text that
// ends the file after it, so that the file is well-formed after every
// write and the exit handler can end it at any instant
// (trace_files_at_exit.h).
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
  // with other text). A new file appears with that text already in it
  // where the file system allows (made unnamed, then linked into place).
  // Replace writes over the file of that name in place, as the name stands
  // (through a symbolic link, keeping its mode, owner and links); should
  // the process exit meanwhile, it holds `first` and `end` at least.
  // The file's writer's lock is taken before anything of it changes: a
  // file another session writes, in this process or another, or that
  // another program holds a record lock on, is refused and left as it is
  // (HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)); the lock is released
  // whenever the file is let go (Close, a failed Create). A name
  // that denotes anything but a regular file is refused with
  // E_ACCESSDENIED; once the process began to exit nothing is created
  // (E_ABORT). *problem says why on failure ("is not a regular file").
  HRESULT Create(const std::string& path, os::CreateMode mode, std::string_view first, std::string& end,
                 std::string* problem);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends `text`, which `end` then ends (swapped as in Create). A piece
  // that does not fit is cut back: the file ends as it stood and takes
  // nothing more, as does a file ended at exit (S_FALSE).
  HRESULT Append(std::string_view text, std::string& end);
  // Closes the file, which ends as its last write left it.
  void Close();
  HRESULT Sync();
  HRESULT Size(int64_t* size) const;

 private:
  trace_at_exit::FileSlot* slot_ = nullptr;
  int fd_ = -1;
  uint64_t sizeLimit_ = UINT64_MAX;  // the file size limit as the file began
  bool ended_ = false;               // a write failed: nothing more is written
};
