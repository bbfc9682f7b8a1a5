#include "platform/os/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace os {

namespace {

constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorFilenameTooLong = 206;

}  // namespace

HRESULT HResultFromErrno(int error) {
  switch (error) {
    case 0: return S_OK;
    case ENOENT:
    case ENOTDIR: return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return E_ACCESSDENIED;
    case EEXIST: return HRESULT_FROM_WIN32(kErrorFileExists);
    case ENOSPC:
    case EDQUOT: return HRESULT_FROM_WIN32(kErrorDiskFull);
    case ENAMETOOLONG: return HRESULT_FROM_WIN32(kErrorFilenameTooLong);
    case EMFILE:
    case ENFILE: return HRESULT_FROM_WIN32(kErrorTooManyOpenFiles);
    case ENOMEM: return E_OUTOFMEMORY;
    case EINVAL: return E_INVALIDARG;
    default: return E_FAIL;
  }
}

PosixFile::~PosixFile() { Close(); }

PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HRESULT PosixFile::Create(const std::string& path, CreateMode mode) {
  Close();
  // Refuse special files before opening them: opening a FIFO for writing
  // blocks, and opening a device may act on it.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return E_ACCESSDENIED;

  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (mode == CreateMode::Exclusive) flags |= O_EXCL;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return HResultFromErrno(errno);

  // The name may have been replaced between the check and the open.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return E_ACCESSDENIED;
  }
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return HResultFromErrno(error);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return S_OK;
}

HRESULT PosixFile::Write(std::string_view bytes) {
  if (fd_ < 0) return E_HANDLE;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return HResultFromErrno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return S_OK;
}

HRESULT PosixFile::Sync() {
  if (fd_ < 0) return E_HANDLE;
  return ::fsync(fd_) == 0 ? S_OK : HResultFromErrno(errno);
}

HRESULT PosixFile::Size(int64_t* size) const {
  if (fd_ < 0) return E_HANDLE;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return HResultFromErrno(errno);
  *size = static_cast<int64_t>(st.st_size);
  return S_OK;
}

void PosixFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace os
