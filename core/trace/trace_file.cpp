#include "core/trace/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/cancellation.h"

namespace {

constexpr const char* kExiting = "was not created: the process is exiting";
constexpr uint32_t kErrorSharingViolation = 32;

std::string Because(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

// Why a file whose writer's lock was refused is not written.
std::string Refusal(os::WriterLock lock, pid_t holder) {
  if (lock == os::WriterLock::kHeldByWriter) return "is being written by another session";
  // A record lock of another program, a reader's most likely.
  if (holder == 0) return "is locked by another program";
  return "is locked by another program (process " + std::to_string(holder) + ")";
}

// Lets a file of this process go: its writer's lock first, so that no copy
// of the descriptor a child forked meanwhile keeps it held.
void LetGo(int fd) {
  os::ReleaseWriterLock(fd);
  ::close(fd);
}

// A descriptor open for the trace, with what went wrong when there is none.
struct OpenedFile {
  int fd = -1;
  bool holdsWhole = false;  // made with the empty trace in it
  bool made = false;        // made here: it goes again on failure
  HRESULT hr = S_OK;
  std::string problem;
};

OpenedFile Failure(HRESULT hr, std::string problem) { return {-1, false, false, hr, std::move(problem)}; }
OpenedFile Failure(const char* what, int error) {
  return Failure(os::HResultFromErrno(error), Because(what, error));
}

// A new file named `path` that appears holding `first` and `end`, locked:
// made with no name, written, then linked into place. fd -1 with hr S_OK
// when the file system or the name does not allow it (*linkError: EEXIST
// when the name exists); the caller then makes it the plain way.
OpenedFile CreateHolding(const std::string& path, std::string_view first, std::string_view end,
                         int* linkError) {
  *linkError = 0;
  const int fd = os::OpenUnnamedFile(path);
  if (fd < 0) return {};
  if (FAILED(os::WriteAt(fd, first, end, 0))) {
    const int error = errno;
    ::close(fd);
    return Failure("cannot be written", error);
  }
  (void)os::TakeWriterLock(fd);  // a file nobody else has open
  *linkError = os::LinkUnnamedFile(fd, path);
  if (*linkError != 0) {
    ::close(fd);
    return {};
  }
  return {fd, true, true, S_OK, {}};
}

// A file made for the trace, exclusively: none of the name must exist.
OpenedFile CreateNew(const std::string& path, std::string_view first, std::string_view end) {
  int linkError = 0;
  OpenedFile opened = CreateHolding(path, first, end, &linkError);
  if (opened.fd >= 0 || FAILED(opened.hr)) return opened;
  if (linkError == EEXIST) return Failure("cannot be created", EEXIST);
  const int fd = os::OpenNewFile(path);
  if (fd < 0) return Failure("cannot be created", errno);
  (void)os::TakeWriterLock(fd);
  return {fd, false, true, S_OK, {}};
}

// The file of that name, written over in place, or made when missing.
OpenedFile OpenInPlace(const std::string& path, std::string_view first, std::string_view end) {
  bool notRegular = false;
  int fd = os::OpenInPlace(path, false, &notRegular);
  if (fd < 0 && !notRegular) {
    if (errno != ENOENT && errno != ENOTDIR) return Failure("cannot be opened for writing", errno);
    int linkError = 0;
    OpenedFile opened = CreateHolding(path, first, end, &linkError);
    if (opened.fd >= 0 || FAILED(opened.hr)) return opened;
    // Made meanwhile, or a symbolic link that points nowhere: as it stands.
    fd = os::OpenInPlace(path, true, &notRegular);
    if (fd < 0 && !notRegular) return Failure("cannot be created", errno);
  }
  if (notRegular) return Failure(E_ACCESSDENIED, "is not a regular file");
  pid_t holder = 0;
  const os::WriterLock lock = os::TakeWriterLock(fd, &holder);
  if (lock == os::WriterLock::kTaken) return {fd, false, false, S_OK, {}};
  ::close(fd);  // nothing of it changed
  return Failure(HRESULT_FROM_WIN32(kErrorSharingViolation), Refusal(lock, holder));
}

}  // namespace

HRESULT CTraceFile::Create(const std::string& path, os::CreateMode mode, std::string_view first,
                           std::string& end, std::string* problem) {
  Close();
  const cancellation::CHeldOff heldOff;
  const bool inPlace = mode == os::CreateMode::Replace;
  if (inPlace && os::IsSpecialFile(path)) {
    *problem = "is not a regular file";
    return E_ACCESSDENIED;
  }
  // Made before the slot is held: a held slot allocates nothing.
  std::string whole;
  whole.reserve(first.size() + end.size());
  whole.append(first).append(end);

  trace_at_exit::FileSlot* slot = trace_at_exit::FileSlot::Claim();
  if (slot == nullptr) {
    *problem = kExiting;
    return E_ABORT;
  }
  // Ended at any instant from here on, the file is a whole, empty trace
  // (`whole` comes back empty).
  slot->Publish(0, whole);
  OpenedFile opened;
  {
    // The file is never without its slot, nor its descriptor unlisted.
    const trace_at_exit::CListingHeld listing;
    opened = inPlace ? OpenInPlace(path, first, end) : CreateNew(path, first, end);
    if (opened.fd >= 0) slot->SetDescriptor(opened.fd);
  }
  HRESULT hr = opened.hr;
  *problem = std::move(opened.problem);
  const int fd = opened.fd;
  if (SUCCEEDED(hr) && !slot->HeldHere()) {
    // Exit took the slot over before it knew the file: it is left alone.
    hr = E_ABORT;
    *problem = kExiting;
  } else if (SUCCEEDED(hr) && !opened.holdsWhole) {
    if (const int error = slot->WriteEnd(); error != 0) {
      hr = os::HResultFromErrno(error);
      *problem = Because("cannot be written", error);
    }
  }
  if (FAILED(hr)) {
    const trace_at_exit::CListingHeld listing;
    slot->Free();
    if (fd >= 0) {
      // A file made here goes; one written over in place is left empty.
      if (opened.made)
        ::unlink(path.c_str());
      else if (hr != E_ABORT)
        (void)::ftruncate(fd, 0);
      LetGo(fd);
    }
    return hr;
  }
  slot->Publish(first.size(), end);
  slot->Release();
  slot_ = slot;
  fd_ = fd;
  sizeLimit_ = os::FileSizeLimit();
  ended_ = false;
  return S_OK;
}

HRESULT CTraceFile::Append(std::string_view text, std::string& end) {
  if (fd_ < 0) return E_HANDLE;
  if (ended_) return S_FALSE;
  const cancellation::CHeldOff heldOff;
  if (!slot_->Hold()) {
    ended_ = true;  // ended at exit
    return S_FALSE;
  }
  const uint64_t size = slot_->Size();
  const uint64_t lastEnd = slot_->EndSize();
  const HRESULT hr = os::WriteAt(fd_, text, end, static_cast<int64_t>(size), sizeLimit_);
  if (SUCCEEDED(hr)) {
    // An end shorter than the last leaves nothing of that one behind.
    if (text.size() + end.size() < lastEnd)
      (void)::ftruncate(fd_, static_cast<off_t>(size + text.size() + end.size()));
    slot_->Publish(size + text.size(), end);
  } else {
    // What did not fit is cut back to the last end. Later text would not
    // match what the file holds: it takes none.
    (void)slot_->WriteEnd();
    ended_ = true;
  }
  slot_->Release();
  return hr;
}

void CTraceFile::Close() {
  if (fd_ < 0) return;
  const cancellation::CHeldOff heldOff;
  const trace_at_exit::CListingHeld listing;
  // In a forked child the file is the parent's: its lock stays.
  if (slot_->Free())
    LetGo(fd_);
  else
    ::close(fd_);
  fd_ = -1;
  slot_ = nullptr;
}

HRESULT CTraceFile::Sync() {
  if (fd_ < 0) return E_HANDLE;
  const cancellation::CHeldOff heldOff;
  return ::fsync(fd_) == 0 ? S_OK : os::HResultFromErrno(errno);
}

HRESULT CTraceFile::Size(int64_t* size) const {
  if (fd_ < 0) return E_HANDLE;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return os::HResultFromErrno(errno);
  *size = static_cast<int64_t>(st.st_size);
  return S_OK;
}
