// vatolbo_viRead and vatolbo_viWrite: raw bytes through the driver's
// direct I/O. A write continues the message going out, or starts a new
// command on a clean line; a read gives at most Count bytes, as VISA's
// read does. Bytes that came and were not read, a failed read's included,
// stay with the session for the next read until a new command drops them.
#include <algorithm>
#include <cstring>
#include <limits>

#include "include/vatolbo.h"
#include "ivic/export_guard.h"
#include "ivic/method_families.h"
#include "platform/visa/visa_constants.h"
#include "status/system_interfaces.h"

namespace {

constexpr const char* kRead = "vatolbo_viRead";
constexpr const char* kWrite = "vatolbo_viWrite";

// How the read ended: at the termination character, or at Count bytes
// with the message going on.
ViStatus ReadStatus(ViSession vi, HRESULT hr) {
  if (hr == S_OK || hr == VISA_S_TERM_CHAR) return VI_SUCCESS;
  if (hr == VISA_S_MAX_CNT) return VI_SUCCESS_MAX_CNT;
  return HResultToViStatus(vi, hr);
}

// Copies the reply (at most count bytes) into buffer; -1 when it cannot be
// read as bytes.
int64_t CopyReply(SAFEARRAY* reply, ViByte* buffer, int64_t count) {
  if (SafeArrayGetDim(reply) != 1 || SafeArrayGetElemsize(reply) != 1) return -1;
  const auto total = static_cast<int64_t>(SafeArrayElementCount(reply));
  if (total > count) return -1;
  SafeArrayDataLock data(reply);
  if (FAILED(data.Status())) return -1;
  if (total > 0) std::memcpy(buffer, data.Data<ViByte>(), static_cast<size_t>(total));
  return FAILED(data.Unlock()) ? -1 : total;
}

// The read once its arguments passed: `*handedBack` receives the bytes
// copied into buffer, and stays 0 when the read fails.
ViStatus ReadInto(ViSession vi, ViInt32 count, ViByte* buffer, ViInt64* handedBack) {
  ComPtr<IVarndelTolboDirectRead> reader;
  ViStatus status = FetchDriverInterface(vi, &reader);
  if (status != VI_SUCCESS) return status;

  // Without a buffer nothing is read: the bytes stay for a read that has one.
  SafeArray reply;
  const HRESULT hr = FreshCall([&] { return reader->Read(buffer != nullptr ? count : 0, reply.Receive()); });
  status = ReadStatus(vi, hr);
  if (status < 0) return status;
  const int64_t copied = reply && buffer != nullptr ? CopyReply(reply.Get(), buffer, count) : 0;
  if (buffer == nullptr || copied < 0) {
    if (status != VI_SUCCESS) return status;  // a warning stays
    return FailWithoutStatus(vi, buffer == nullptr ? method_detail::NullArrayText("Buffer")
                                                   : method_detail::UncopiedArrayText("Buffer"));
  }
  *handedBack = copied;
  return status;
}

// ReturnCount is written once, as the call ends, whatever its status.
ViStatus ReadImpl(ViSession vi, ViInt32 count, ViByte* buffer, ViInt64* returnCount) {
  if (returnCount == nullptr) return method_detail::NullPointer(vi, "ReturnCount");
  if (count < 0) return method_detail::InvalidSize(vi, kRead, "Count", count);
  ViInt64 handedBack = 0;
  const ViStatus status = ReadInto(vi, count, buffer, &handedBack);
  *returnCount = handedBack;
  return status;
}

// ReturnCount receives the bytes that went out, a failed write's
// included, once, as the call ends.
ViStatus WriteImpl(ViSession vi, ViInt64 count, ViByte* buffer, ViInt64* returnCount) {
  using method_detail::InvalidSize;
  // All Count bytes go out or the write fails: one write carries at most
  // the most a count of the session holds.
  if (count > std::numeric_limits<ViInt32>::max()) return InvalidSize(vi, kWrite, "Count", count);
  if (returnCount == nullptr) return method_detail::NullPointer(vi, "ReturnCount");
  if (count < 0) return InvalidSize(vi, kWrite, "Count", count);
  ComPtr<IVarndelTolboSystem> system;
  ViStatus status = FetchDriverInterface(vi, &system);
  LONGLONG sent = 0;
  if (status == VI_SUCCESS) {
    // The caller's bytes as they are: no copy stands between the call's
    // start and its deadline.
    const BorrowedByteVector bytes(buffer, static_cast<uint64_t>(count));
    SAFEARRAY* array = bytes.Get();
    status = HResultToViStatus(vi, FreshCall([&] { return system->WriteBytes(&array, &sent); }));
  }
  *returnCount = sent;
  return status;
}

}  // namespace

extern "C" {

ViStatus vatolbo_viRead(ViSession Vi, ViInt32 Count, ViByte Buffer[], ViInt64* ReturnCount) {
  return SessionExport(Vi, [&] { return ReadImpl(Vi, Count, Buffer, ReturnCount); });
}

ViStatus vatolbo_viWrite(ViSession Vi, ViInt64 Count, ViByte Buffer[], ViInt64* ReturnCount) {
  return SessionExport(Vi, [&] { return WriteImpl(Vi, Count, Buffer, ReturnCount); });
}

}  // extern "C"
