#include "core/trace/trace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/cancellation.h"
#include "platform/os/signals.h"

HRESULT CTraceFile::Create(const std::string& path, os::CreateMode mode, std::string_view first,
                           std::string& end, std::string* problem) {
  Close();
  const cancellation::CHeldOff heldOff;
  const bool replace = mode == os::CreateMode::Replace;
  if (replace && os::IsSpecialFile(path)) {
    *problem = "is not a regular file";
    return E_ACCESSDENIED;
  }
  int error = 0;
  HRESULT hr = S_OK;
  for (int attempt = 0; attempt < os::kFreshNameAttempts; ++attempt) {
    hr = CreateAs(path, replace ? os::FreshNameBeside(path) : path, replace, first, end, &error);
    // A fresh name that exists after all: another one.
    if (!replace || error != EEXIST) break;
  }
  if (error == ECANCELED)
    *problem = "was not created: the process is exiting";
  else if (FAILED(hr))
    *problem = "cannot be created (" + std::string(std::strerror(error)) + ")";
  return hr;
}

HRESULT CTraceFile::CreateAs(const std::string& path, const std::string& name, bool replace,
                             std::string_view first, std::string& end, int* error) {
  // Made before the slot is held: a held slot allocates nothing.
  std::string whole;
  whole.reserve(first.size() + end.size());
  whole.append(first).append(end);
  std::string pending = replace ? name : std::string();

  trace_at_exit::FileSlot* slot = trace_at_exit::FileSlot::Claim();
  if (slot == nullptr) {
    *error = ECANCELED;
    return E_ABORT;
  }
  // Ended at any instant from here on, the file is a whole document.
  slot->Publish(0, whole);
  int fd = -1;
  {
    const os::CSignalsHeldOff signals;  // the file is never without its slot
    fd = os::OpenNewFile(name);
    *error = errno;
    if (fd >= 0) {
      slot->SetDescriptor(fd);
      if (replace) slot->SetPendingName(pending);
    }
  }
  if (fd < 0) {
    slot->Free();
    return os::HResultFromErrno(*error);
  }
  HRESULT hr = os::WriteAt(fd, first, 0);
  *error = errno;
  if (SUCCEEDED(hr)) {
    slot->Publish(first.size(), end);
    if (replace && ::rename(name.c_str(), path.c_str()) != 0) {
      *error = errno;
      hr = os::HResultFromErrno(*error);
    }
  }
  if (FAILED(hr)) {
    if (replace) ::unlink(name.c_str());
    slot->Free();
    ::close(fd);
    return hr;
  }
  *error = 0;
  slot->ClearPendingName();
  slot->Release();
  slot_ = slot;
  fd_ = fd;
  return S_OK;
}

HRESULT CTraceFile::Append(std::string_view text, std::string& end) {
  if (fd_ < 0) return E_HANDLE;
  const cancellation::CHeldOff heldOff;
  if (!slot_->Hold()) return S_FALSE;  // ended at exit
  const uint64_t size = slot_->Size();
  const HRESULT hr = os::WriteAt(fd_, text, static_cast<int64_t>(size));
  if (SUCCEEDED(hr))
    slot_->Publish(size + text.size(), end);
  else
    (void)::ftruncate(fd_, static_cast<off_t>(size));
  slot_->Release();
  return hr;
}

void CTraceFile::Close() {
  if (fd_ < 0) return;
  const cancellation::CHeldOff heldOff;
  if (slot_->Hold()) slot_->WriteEnd();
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
