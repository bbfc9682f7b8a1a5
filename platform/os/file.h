// A file written through POSIX calls: creation rules, complete writes,
// flush to disk and size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace os {

// Maps an errno value to the HRESULT of the matching Win32 error.
HRESULT HResultFromErrno(int error);

enum class CreateMode {
  Replace,    // create anew, truncating a file of the same name
  Exclusive,  // fail with ERROR_FILE_EXISTS when the name exists
};

// Reads the whole of a regular file of at most `maxBytes` bytes. A name that
// denotes anything else (a folder, a FIFO, a device, a socket) is refused
// without being read or waited on. Gives S_OK;
// HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when nothing has that name;
// otherwise a failure, with *problem saying why ("is not a regular file").
HRESULT ReadRegularFile(const std::string& path, size_t maxBytes, std::string* text,
                        std::string* problem);

// Replaces the file `path` by one holding `bytes`: they are written to a new
// file beside it (created exclusively, never through a symbolic link) that is
// then renamed over the name. A name that denotes anything but a regular file
// is refused and left as it is. *problem says why on failure.
HRESULT ReplaceFile(const std::string& path, std::string_view bytes, std::string* problem);

class PosixFile {
 public:
  PosixFile() = default;
  ~PosixFile();
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;

  // Creates a regular file for writing. A name that denotes anything but a
  // regular file (a folder, a FIFO, a device, a socket) is refused with
  // E_ACCESSDENIED and is never opened for writing or truncated. On failure
  // *problem (when given) says why ("is not a regular file").
  HRESULT Create(const std::string& path, CreateMode mode, std::string* problem = nullptr);

  bool IsOpen() const { return fd_ >= 0; }
  // Writes every byte, retrying short and interrupted writes.
  HRESULT Write(std::string_view bytes);
  HRESULT Sync();
  HRESULT Size(int64_t* size) const;
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace os
