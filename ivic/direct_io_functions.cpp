// vatolbo_viRead and vatolbo_viWrite: raw bytes through the system
// interface. The bytes of a reply beyond the caller's Count are kept with
// the session and served by the next read, before the instrument is asked
// again; a write drops them, so a read after a write answers that write.
#include <algorithm>
#include <cstring>
#include <limits>

#include "include/vatolbo.h"
#include "ivic/export_guard.h"
#include "ivic/method_families.h"
#include "ivic/pending_reads.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"

namespace {

constexpr const char* kRead = "vatolbo_viRead";
constexpr const char* kWrite = "vatolbo_viWrite";

// Copies up to `count` bytes of the reply into buffer and keeps the rest;
// -1 when the reply cannot be read as bytes.
int64_t SplitReply(ViSession vi, SAFEARRAY* reply, ViByte* buffer, int64_t count) {
  LONG lower = 0;
  LONG upper = -1;
  if (SafeArrayGetDim(reply) != 1 || SafeArrayGetElemsize(reply) != 1 ||
      FAILED(SafeArrayGetLBound(reply, 1, &lower)) || FAILED(SafeArrayGetUBound(reply, 1, &upper)))
    return -1;
  const int64_t total = std::max<int64_t>(0, int64_t{upper} - lower + 1);
  const int64_t copied = buffer != nullptr ? std::min(count, total) : 0;
  SafeArrayDataLock data(reply);
  if (FAILED(data.Status())) return -1;
  const ViByte* bytes = data.Data<ViByte>();
  if (copied > 0) std::memcpy(buffer, bytes, static_cast<size_t>(copied));
  KeepPendingBytes(vi, bytes + copied, total - copied);
  return FAILED(data.Unlock()) ? -1 : copied;
}

// The session's read ends with how it completed (the terminator, or the
// count reached): a read that delivered its bytes, not a failure.
bool IsCompletedRead(HRESULT hr) { return hr == S_OK || hr == VISA_S_TERM_CHAR || hr == VISA_S_MAX_CNT; }

ViStatus ReadImpl(ViSession vi, ViInt32 count, ViByte* buffer, ViInt64* returnCount) {
  using method_detail::NegativeSize;
  if (returnCount == nullptr) return method_detail::NullPointer(vi, "ReturnCount");
  if (count < 0) return NegativeSize(vi, kRead, "Count", count);
  ComPtr<IVarndelTolboSystem> system;
  ViStatus status = FetchDriverInterface(vi, &system);
  if (status != VI_SUCCESS) return status;

  bool hadBytes = false;
  const int64_t taken = TakePendingBytes(vi, buffer, count, &hadBytes);
  if (hadBytes) {
    if (buffer == nullptr) return FailWithoutStatus(vi, method_detail::NullArrayText("Buffer"));
    *returnCount = taken;
    return VI_SUCCESS;
  }

  SafeArray reply;
  const HRESULT hr = FreshCall([&] { return system->ReadBytes(reply.Receive()); });
  status = IsCompletedRead(hr) ? VI_SUCCESS : HResultToViStatus(vi, hr);
  if (status < 0) return status;
  const int64_t copied = reply ? SplitReply(vi, reply.Get(), buffer, count) : 0;
  if (buffer == nullptr || copied < 0) {
    if (status != VI_SUCCESS) return status;  // a warning stays
    return FailWithoutStatus(vi, buffer == nullptr ? method_detail::NullArrayText("Buffer")
                                                   : method_detail::UncopiedArrayText("Buffer"));
  }
  *returnCount = copied;
  return status;
}

ViStatus WriteImpl(ViSession vi, ViInt64 count, ViByte* buffer, ViInt64* returnCount) {
  const method_detail::Out<ViInt64> written{returnCount, "ReturnCount"};
  const method_detail::ArrayIn<ViByte, ViInt64> bytes{std::min<ViInt64>(count, std::numeric_limits<ViInt32>::max()),
                                                      buffer, "Count"};
  const ViStatus status = method_detail::CheckArguments(vi, kWrite, bytes, written);
  if (status != VI_SUCCESS) return status;
  DropPendingBytes(vi);
  return Direct<&IVarndelTolboSystem::WriteBytes>(vi, kWrite, bytes, written);
}

}  // namespace

extern "C" {

ViStatus vatolbo_viRead(ViSession Vi, ViInt32 Count, ViByte Buffer[], ViInt64* ReturnCount) {
  return GuardedExport(Vi, [&] { return ReadImpl(Vi, Count, Buffer, ReturnCount); });
}

ViStatus vatolbo_viWrite(ViSession Vi, ViInt64 Count, ViByte Buffer[], ViInt64* ReturnCount) {
  return GuardedExport(Vi, [&] { return WriteImpl(Vi, Count, Buffer, ReturnCount); });
}

}  // extern "C"
