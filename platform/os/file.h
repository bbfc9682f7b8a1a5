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
  // E_ACCESSDENIED and is never opened for writing or truncated.
  HRESULT Create(const std::string& path, CreateMode mode);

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
