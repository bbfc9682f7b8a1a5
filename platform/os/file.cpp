#include "platform/os/file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/os/cancellation.h"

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

namespace {

// open() that retries when interrupted.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Closes a descriptor when the scope ends.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

HRESULT ReadRegularFile(const std::string& path, size_t maxBytes, std::string* text,
                        std::string* problem) {
  const cancellation::CHeldOff heldOff;  // opens, reads and closes
  text->clear();
  problem->clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    *problem = "cannot be opened (" + ErrnoText(error) + ")";
    return HResultFromErrno(error);
  }
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    *problem = "cannot be read (" + ErrnoText(error) + ")";
    return HResultFromErrno(error);
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = "is not a regular file";
    return E_ACCESSDENIED;
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
    *problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    return E_OUTOFMEMORY;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The file may grow while it is read: never past the limit.
  char piece[16384];
  while (true) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      *problem = "cannot be read (" + ErrnoText(error) + ")";
      text->clear();
      return HResultFromErrno(error);
    }
    if (n == 0) break;
    if (text->size() + static_cast<size_t>(n) > maxBytes) {
      *problem = "is larger than " + std::to_string(maxBytes) + " bytes";
      text->clear();
      return E_OUTOFMEMORY;
    }
    text->append(piece, static_cast<size_t>(n));
  }
  return S_OK;
}

HRESULT ReplaceFile(const std::string& path, std::string_view bytes, std::string* problem) {
  const cancellation::CHeldOff heldOff;
  problem->clear();
  if (IsSpecialFile(path)) {
    *problem = "is not a regular file";
    return E_ACCESSDENIED;
  }
  // A fresh name beside the file; an existing one (planted or left over)
  // is never opened.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kFreshNameAttempts && fd < 0; ++attempt) {
    temp = FreshNameBeside(path);
    fd = OpenNewFile(temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    *problem = "cannot be written: no temporary file beside it (" + ErrnoText(error) + ")";
    return HResultFromErrno(error);
  }
  HRESULT hr = WriteAt(fd, bytes, 0);
  ::close(fd);
  if (SUCCEEDED(hr) && ::rename(temp.c_str(), path.c_str()) != 0) hr = HResultFromErrno(errno);
  if (FAILED(hr)) {
    ::unlink(temp.c_str());
    *problem = "cannot be written";
  }
  return hr;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int OpenNewFile(const std::string& path) {
  return OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
}

int OpenInPlace(const std::string& path, bool create, bool* notRegular) {
  *notRegular = false;
  const int fd =
      OpenRetrying(path.c_str(), O_WRONLY | (create ? O_CREAT : 0) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *notRegular = true;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int OpenUnnamedFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return OpenRetrying(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
}

int LinkUnnamedFile(int fd, const std::string& path) {
  // linkat never follows a symbolic link at the new name.
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  // Without /proc, the descriptor itself (a privileged process only).
  if (error == ENOENT && ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return error;
}

namespace {

struct flock WholeFile(short type) {
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  return whole;
}

// What holds the lock that refused ours: another writer's lock (an
// exclusive lock of an open file over the whole file, as TakeWriterLock
// takes), or a lock of another kind. F_UNLCK when it went meanwhile.
WriterLock HolderOf(int fd, pid_t* holder, bool* gone) {
  struct flock met = WholeFile(F_WRLCK);
  *gone = false;
  if (::fcntl(fd, F_OFD_GETLK, &met) != 0) return WriterLock::kHeldByWriter;
  if (met.l_type == F_UNLCK) {
    *gone = true;
    return WriterLock::kTaken;
  }
  // A lock of an open file reports no process.
  const bool writers = met.l_type == F_WRLCK && met.l_pid == -1 && met.l_start == 0 && met.l_len == 0;
  if (writers) return WriterLock::kHeldByWriter;
  if (holder != nullptr) *holder = met.l_pid > 0 ? met.l_pid : 0;
  return WriterLock::kHeldByOther;
}

}  // namespace

WriterLock TakeWriterLock(int fd, pid_t* holder) {
  if (holder != nullptr) *holder = 0;
  // A lock of the open file, not of the process: another open file of this
  // process is refused too.
  constexpr int kAttempts = 8;  // the lock met may go between two looks
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct flock whole = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return WriterLock::kTaken;
    if (errno == EINVAL) {
      // No locks of open files: flock's, which only writers that take them meet.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return WriterLock::kHeldByWriter;
      return WriterLock::kTaken;
    }
    if (errno != EAGAIN && errno != EACCES) return WriterLock::kTaken;  // no locks kept here
    bool gone = false;
    const WriterLock held = HolderOf(fd, holder, &gone);
    if (!gone) return held;
  }
  return WriterLock::kHeldByWriter;
}

void ReleaseWriterLock(int fd) {
  struct flock whole = WholeFile(F_UNLCK);
  if (::fcntl(fd, F_OFD_SETLK, &whole) != 0 && errno == EINVAL) (void)::flock(fd, LOCK_UN);
}

std::string FreshNameBeside(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000);
}

namespace {

// Holds SIGXFSZ off the thread for a scope. A write past the file size
// limit then fails with EFBIG, and the signal it raised waits on the
// thread: TakeRaised takes it, unless one was waiting already.
class CFileSizeSignalHeldOff {
 public:
  CFileSizeSignalHeldOff() {
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGXFSZ);
    sigset_t old;
    if (::pthread_sigmask(SIG_BLOCK, &signal_, &old) != 0) return;
    blockedHere_ = sigismember(&old, SIGXFSZ) == 0;
    sigset_t pending;
    // Held off already: one may be waiting, which is not the write's.
    waitingBefore_ = !blockedHere_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  ~CFileSizeSignalHeldOff() {
    const int error = errno;
    if (blockedHere_) ::pthread_sigmask(SIG_UNBLOCK, &signal_, nullptr);
    errno = error;
  }
  CFileSizeSignalHeldOff(const CFileSizeSignalHeldOff&) = delete;
  CFileSizeSignalHeldOff& operator=(const CFileSizeSignalHeldOff&) = delete;

  // After a write failed with EFBIG.
  void TakeRaised() const {
    if (waitingBefore_) return;
    const int error = errno;
    const timespec none{0, 0};
    while (::sigtimedwait(&signal_, nullptr, &none) < 0 && errno == EINTR) {
    }
    errno = error;
  }

 private:
  sigset_t signal_;
  bool blockedHere_ = false;
  bool waitingBefore_ = false;
};

HRESULT WriteAtHeldOff(int fd, std::string_view bytes, int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return HResultFromErrno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return S_OK;
}

HRESULT WriteAtHeldOff(int fd, std::string_view first, std::string_view second, int64_t offset) {
  while (!first.empty()) {
    iovec pieces[2] = {{const_cast<char*>(first.data()), first.size()},
                       {const_cast<char*>(second.data()), second.size()}};
    const ssize_t n = ::pwritev(fd, pieces, 2, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return HResultFromErrno(errno);
    }
    offset += n;
    const size_t done = static_cast<size_t>(n);
    if (done < first.size()) {
      first.remove_prefix(done);
      continue;
    }
    second.remove_prefix(done - first.size());
    first = {};
  }
  return WriteAtHeldOff(fd, second, offset);
}

}  // namespace

HRESULT WriteAt(int fd, std::string_view bytes, int64_t offset) { return WriteAt(fd, bytes, {}, offset); }

HRESULT WriteAt(int fd, std::string_view first, std::string_view second, int64_t offset) {
  const CFileSizeSignalHeldOff signal;
  const HRESULT hr = WriteAtHeldOff(fd, first, second, offset);
  if (FAILED(hr) && errno == EFBIG) signal.TakeRaised();
  return hr;
}

HRESULT WriteAt(int fd, std::string_view first, std::string_view second, int64_t offset, uint64_t sizeLimit) {
  const uint64_t endsAt = static_cast<uint64_t>(offset) + first.size() + second.size();
  if (endsAt <= sizeLimit) return WriteAtHeldOff(fd, first, second, offset);
  return WriteAt(fd, first, second, offset);
}

uint64_t FileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace os
