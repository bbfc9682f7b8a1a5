// Files written through POSIX calls: whole files replaced, complete
// writes, creation rules.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace os {

// Maps an errno value to the HRESULT of the matching Win32 error.
HRESULT HResultFromErrno(int error);

enum class CreateMode {
  Replace,    // write over a file of the same name, in place
  Exclusive,  // fail with ERROR_FILE_EXISTS when the name exists
};

// Reads the whole of a regular file of at most `maxBytes` bytes. A name that
// denotes anything else (a folder, a FIFO, a device, a socket) is refused
// without being read or waited on. Gives S_OK;
// HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when nothing has that name;
// otherwise a failure, with *problem saying why ("is not a regular file").
HRESULT ReadRegularFile(const std::string& path, size_t maxBytes, std::string* text, std::string* problem);

// Replaces the file `path` by one holding `bytes`: they are written to a new
// file beside it (created exclusively, never through a symbolic link) that is
// then renamed over the name. A name that denotes anything but a regular file
// is refused and left as it is. *problem says why on failure.
HRESULT ReplaceFile(const std::string& path, std::string_view bytes, std::string* problem);

// True when `path` exists and denotes anything but a regular file (a
// folder, a FIFO, a device, a socket).
bool IsSpecialFile(const std::string& path);

// Creates `path` for writing, exclusively and never through a symbolic
// link; its descriptor, or -1 with errno set (EEXIST when the name exists).
int OpenNewFile(const std::string& path);

// Opens `path` for writing as the name stands: through a symbolic link,
// an existing file keeping its content, mode, owner and links; with
// `create`, a missing file is made (0644 less the umask). Only a regular
// file is opened (a FIFO is never waited on): anything else gives -1 with
// *notRegular set. Otherwise its descriptor, or -1 with errno set.
int OpenInPlace(const std::string& path, bool create, bool* notRegular);

// A file with no name yet, in the folder `path` would be in (0644 less the
// umask), for writing: once written, LinkUnnamedFile gives it the name, so
// that it appears whole. -1 with errno set when it cannot be made; among
// the reasons, EOPNOTSUPP, EISDIR or EINVAL: the file system has no such
// files.
int OpenUnnamedFile(const std::string& path);
// Gives the file of OpenUnnamedFile the name `path`, never through a
// symbolic link. 0, or the errno value of the failure (EEXIST when the
// name exists).
int LinkUnnamedFile(int fd, const std::string& path);

enum class WriterLock {
  kTaken,           // this open file holds it, or the file system keeps no locks
  kHeldByWriter,    // another open file of the same file holds it: another writer
  kHeldByOther,     // a lock of another kind meets it: a reader's record lock
};
// Takes the writer's lock of the file open for writing as `fd`, without
// waiting: one open file at a time holds it, in this process or another.
// It is an exclusive lock of the open file over the whole file, so it
// meets the POSIX record locks of other programs (fcntl, lockf) on the
// file: one of those held, the lock is refused as kHeldByOther, and
// *holder is its process when known (0 otherwise). flock locks and plain
// readers never meet it. A forked child's copy of the descriptor shares
// the lock: ReleaseWriterLock lets it go whatever copies remain.
WriterLock TakeWriterLock(int fd, pid_t* holder = nullptr);
// Lets the writer's lock taken through `fd` go, for the open file and
// every copy of its descriptor (those of a forked child included). Only
// system calls: safe in a signal's handler and at exit.
void ReleaseWriterLock(int fd);

// A name beside `path` that no file is likely to have: `path` with ".tmp",
// the process id and a random number after it. An existing one (planted or
// left over) is never opened: take another, up to kFreshNameAttempts.
std::string FreshNameBeside(const std::string& path);
inline constexpr int kFreshNameAttempts = 16;

// Writes every byte at `offset`, retrying short and interrupted writes.
// A write past the file size limit fails with EFBIG (errno) and does not
// end the process: SIGXFSZ is held off the thread for the write, and the
// one it raised is taken, unless the thread held it off already. Only
// system calls: no lock, no allocation.
HRESULT WriteAt(int fd, std::string_view bytes, int64_t offset);
// Writes `first` then `second` at `offset` as one write where it can.
HRESULT WriteAt(int fd, std::string_view first, std::string_view second, int64_t offset);
// The same for a file written often: `sizeLimit` is the file size limit as
// FileSizeLimit read it. A write that ends within it cannot raise SIGXFSZ
// and goes out without holding the signal off (two system calls fewer);
// were the limit lowered since, a write past it would raise the signal.
HRESULT WriteAt(int fd, std::string_view first, std::string_view second, int64_t offset, uint64_t sizeLimit);
// The process's file size limit (RLIMIT_FSIZE), in bytes; UINT64_MAX when
// there is none.
uint64_t FileSizeLimit();

}  // namespace os
