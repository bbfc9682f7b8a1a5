#include "core/trace/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/cancellation.h"
#include "platform/os/signals.h"

namespace {

constexpr const char* kExiting = "was not created: the process is exiting";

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
  // Ended at any instant from here on, the file is a whole, empty trace.
  slot->Publish(0, whole);
  int fd = -1;
  int error = 0;
  bool notRegular = false;
  {
    const os::CSignalsHeldOff signals;  // the file is never without its slot
    fd = inPlace ? os::OpenInPlace(path, &notRegular) : os::OpenNewFile(path);
    error = errno;
    if (fd >= 0) slot->SetDescriptor(fd);
  }
  HRESULT hr = S_OK;
  if (fd < 0) {
    hr = notRegular ? E_ACCESSDENIED : os::HResultFromErrno(error);
    *problem = notRegular ? "is not a regular file"
                          : "cannot be created (" + std::string(std::strerror(error)) + ")";
  } else if (!slot->HeldHere()) {
    // Exit took the slot over before it knew the file: it is left alone.
    hr = E_ABORT;
    *problem = kExiting;
  } else if ((error = slot->WriteEnd()) != 0) {
    hr = os::HResultFromErrno(error);
    *problem = "cannot be written (" + std::string(std::strerror(error)) + ")";
  }
  if (FAILED(hr)) {
    slot->Free();
    if (fd >= 0) {
      // A file made here goes; one written over in place is left empty.
      if (!inPlace)
        ::unlink(path.c_str());
      else if (hr != E_ABORT)
        (void)::ftruncate(fd, 0);
      ::close(fd);
    }
    return hr;
  }
  slot->Publish(first.size(), end);
  slot->Release();
  slot_ = slot;
  fd_ = fd;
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
  const HRESULT hr = os::WriteAt(fd_, text, end, static_cast<int64_t>(size));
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
  slot_->Free();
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
