// Register-based memory I/O of the VISA-COM session over VISA-COM's
// IRegister and ISharedRegister, each present only when the resource
// offers it. Every refusal is reported before anything reaches VISA-COM.
#include <cstring>
#include <string>

#include "session/visa_code_maps.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

constexpr std::string_view kNoRegisters = "The VISA-COM session does not support register-based operations.";
constexpr std::string_view kNoSharedMemory =
    "The VISA-COM session does not support shared memory register-based operations.";
constexpr std::string_view kNo64Bit = "The VISA-COM session does not support 64-bit register-based operations.";
constexpr std::string_view kNoMoveAsync = "The VISA-COM session does not support the MoveAsync operation.";

// The VISA-COM register interfaces of the session and its reporter.
struct Registers {
  IErrorReporter* reporter;
  IRegister* registers;
  ISharedRegister* shared;

  HRESULT RequireRegisters() const { return registers ? S_OK : reporter->ReportIoError(kNoRegisters); }
  HRESULT RequireShared() const { return shared ? S_OK : reporter->ReportIoError(kNoSharedMemory); }

  HRESULT CheckOffset(uint64_t offset, LONG* out) const {
    if (offset > 0x7FFFFFFFu)
      return reporter->ReportIoError("Address space offset is greater than the 32-bit maximum value supported by "
                                     "VISA-COM.");
    *out = static_cast<LONG>(offset);
    return S_OK;
  }
  HRESULT MapSpace(VisaAddressSpace space, SHORT* out) const {
    const auto visa = VisaAddressSpaceOf(space);
    if (!visa) return reporter->ReportIoError("Unsupported VISA address space.");
    *out = *visa;
    return S_OK;
  }
  HRESULT MapWidth(VisaDataWidth width, LONG* out) const {
    const auto visa = VisaDataWidthOf(width);
    if (!visa) return reporter->ReportIoError("Unsupported VISA data width.");
    *out = *visa;
    return S_OK;
  }

  // The common order after the null check: registers present, offset,
  // address space; then call(visaSpace, visaOffset).
  template <class Call>
  HRESULT At(VisaAddressSpace space, uint64_t offset, Call call) const {
    if (const HRESULT hr = RequireRegisters(); FAILED(hr)) return hr;
    LONG visaOffset = 0;
    SHORT visaSpace = 0;
    if (const HRESULT hr = CheckOffset(offset, &visaOffset); FAILED(hr)) return hr;
    if (const HRESULT hr = MapSpace(space, &visaSpace); FAILED(hr)) return hr;
    return call(visaSpace, visaOffset);
  }

  HRESULT Refuse(std::string_view whenPresent) const {
    return reporter->ReportIoError(registers ? whenPresent : kNoRegisters);
  }
};

// What differs between the block move widths.
template <class T>
struct MoveWidth;
template <>
struct MoveWidth<uint8_t> {
  static constexpr auto in = &IRegister::MoveIn8;
  static constexpr auto out = &IRegister::MoveOut8;
  static constexpr const char* inName = "MoveIn8";
  static constexpr const char* outName = "MoveOut8";
};
template <>
struct MoveWidth<uint16_t> {
  static constexpr auto in = &IRegister::MoveIn16;
  static constexpr auto out = &IRegister::MoveOut16;
  static constexpr const char* inName = "MoveIn16";
  static constexpr const char* outName = "MoveOut16";
};
template <>
struct MoveWidth<uint32_t> {
  static constexpr auto in = &IRegister::MoveIn32;
  static constexpr auto out = &IRegister::MoveOut32;
  static constexpr const char* inName = "MoveIn32";
  static constexpr const char* outName = "MoveOut32";
};

template <class T>
HRESULT MoveInArray(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) {
  if (array == nullptr) return RefuseNullPointer(r.reporter, MoveWidth<T>::inName, "ppsaBuf");
  return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*MoveWidth<T>::in)(s, o, count, array); });
}

template <class T>
HRESULT MoveInHolder(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count,
                     TypedSafeArray<T>& holder) {
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  SafeArray moved;
  if (const HRESULT hr = MoveInArray<T>(r, space, offset, count, moved.Receive()); FAILED(hr)) return hr;
  if (const HRESULT hr = holder.Destroy(); FAILED(hr)) return hr;
  return holder.Attach(moved.Detach());
}

template <class T>
HRESULT MoveInBuffer(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, T* buffer) {
  if (buffer == nullptr) return RefuseNullPointer(r.reporter, MoveWidth<T>::inName, "pBuf");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  SafeArray moved;
  if (const HRESULT hr = MoveInArray<T>(r, space, offset, count, moved.Receive()); FAILED(hr)) return hr;
  const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  HRESULT result = S_OK;
  {
    SafeArrayDataLock lock(moved);
    // An array shorter than asked for is not read past its end.
    if (FAILED(lock.Status()) || SafeArrayElementCount(moved) < wanted) {
      if (wanted != 0) std::memset(buffer, 0, wanted * sizeof(T));
      result = r.reporter->ReportIoError(std::string(MoveWidth<T>::inName) +
                                         " function failed to copy data into the user buffer.");
    } else if (wanted != 0) {
      std::memcpy(buffer, lock.Data<const T>(), wanted * sizeof(T));
    }
  }
  const HRESULT destroyed = SafeArrayDestroy(moved.Detach());
  return FAILED(result) ? result : destroyed;
}

template <class T>
HRESULT MoveOutArray(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) {
  if (array == nullptr) return RefuseNullPointer(r.reporter, MoveWidth<T>::outName, "psaBuf");
  return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*MoveWidth<T>::out)(s, o, count, &array); });
}

template <class T>
HRESULT MoveOutHolder(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count,
                      TypedSafeArray<T>& holder) {
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return MoveOutArray<T>(r, space, offset, count, holder.Get());
}

template <class T>
HRESULT MoveOutBuffer(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, const T* buffer) {
  if (buffer == nullptr) return RefuseNullPointer(r.reporter, MoveWidth<T>::outName, "pBuf");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  const std::string name = MoveWidth<T>::outName;
  SafeArray array(count < 0 ? nullptr
                            : SafeArrayCreateVector(TypedSafeArray<T>::kElementType, 0, static_cast<ULONG>(count)));
  if (!array) return r.reporter->ReportIoError(name + " could not allocate SAFEARRAY.");
  SafeArrayDataLock lock(array);
  if (FAILED(lock.Status())) return r.reporter->ReportIoError(name + " could not copy data to SAFEARRAY.");
  if (count != 0) std::memcpy(lock.Data<T>(), buffer, static_cast<size_t>(count) * sizeof(T));
  if (const HRESULT hr = lock.Unlock(); FAILED(hr)) return hr;
  if (const HRESULT hr = MoveOutArray<T>(r, space, offset, count, array); FAILED(hr)) return hr;
  return SafeArrayDestroy(array.Detach());
}

}  // namespace

HRESULT CVisaComSession::In8(VisaAddressSpace space, uint64_t offset, uint8_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (value == nullptr) return RefuseNullPointer(r.reporter, "In8", "puVal");
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->In8(s, o, value); });
}

HRESULT CVisaComSession::In16(VisaAddressSpace space, uint64_t offset, int16_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (value == nullptr) return RefuseNullPointer(r.reporter, "In16", "psVal");
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->In16(s, o, value); });
}

HRESULT CVisaComSession::In32(VisaAddressSpace space, uint64_t offset, int32_t* value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (value == nullptr) return RefuseNullPointer(r.reporter, "In32", "plVal");
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->In32(s, o, value); });
}

HRESULT CVisaComSession::In64(VisaAddressSpace, uint64_t, int64_t*) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::Out8(VisaAddressSpace space, uint64_t offset, uint8_t value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->Out8(s, o, value); });
}

HRESULT CVisaComSession::Out16(VisaAddressSpace space, uint64_t offset, int16_t value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->Out16(s, o, value); });
}

HRESULT CVisaComSession::Out32(VisaAddressSpace space, uint64_t offset, int32_t value) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.At(space, offset, [&](SHORT s, LONG o) { return r.registers->Out32(s, o, value); });
}

HRESULT CVisaComSession::Out64(VisaAddressSpace, uint64_t, int64_t) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveIn8(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint8_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveIn8(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInArray<uint8_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveIn8(VisaAddressSpace space, uint64_t offset, int32_t count, uint8_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveIn16(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint16_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveIn16(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInArray<uint16_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveIn16(VisaAddressSpace space, uint64_t offset, int32_t count, uint16_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveIn32(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint32_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveIn32(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInArray<uint32_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveIn32(VisaAddressSpace space, uint64_t offset, int32_t count, uint32_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveInBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveIn64(VisaAddressSpace, uint64_t, int32_t, TypedSafeArray<uint64_t>&) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveIn64(VisaAddressSpace, uint64_t, int32_t, SAFEARRAY**) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveIn64(VisaAddressSpace, uint64_t, int32_t, uint64_t*) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveOut8(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint8_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveOut8(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutArray<uint8_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveOut8(VisaAddressSpace space, uint64_t offset, int32_t count, const uint8_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveOut16(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint16_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveOut16(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutArray<uint16_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveOut16(VisaAddressSpace space, uint64_t offset, int32_t count, const uint16_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveOut32(VisaAddressSpace space, uint64_t offset, int32_t count, TypedSafeArray<uint32_t>& holder) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutHolder(r, space, offset, count, holder);
}

HRESULT CVisaComSession::MoveOut32(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutArray<uint32_t>(r, space, offset, count, array);
}

HRESULT CVisaComSession::MoveOut32(VisaAddressSpace space, uint64_t offset, int32_t count, const uint32_t* buffer) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return MoveOutBuffer(r, space, offset, count, buffer);
}

HRESULT CVisaComSession::MoveOut64(VisaAddressSpace, uint64_t, int32_t, TypedSafeArray<uint64_t>&) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveOut64(VisaAddressSpace, uint64_t, int32_t, SAFEARRAY*) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::MoveOut64(VisaAddressSpace, uint64_t, int32_t, const uint64_t*) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNo64Bit);
}

HRESULT CVisaComSession::Move(VisaAddressSpace sourceSpace, uint64_t sourceOffset, VisaDataWidth sourceWidth,
                             VisaAddressSpace destinationSpace, uint64_t destinationOffset,
                             VisaDataWidth destinationWidth, int32_t count) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  LONG visaSourceOffset = 0, visaDestinationOffset = 0, visaSourceWidth = 0, visaDestinationWidth = 0;
  SHORT visaSourceSpace = 0, visaDestinationSpace = 0;
  HRESULT hr = r.CheckOffset(sourceOffset, &visaSourceOffset);
  if (SUCCEEDED(hr)) hr = r.CheckOffset(destinationOffset, &visaDestinationOffset);
  if (SUCCEEDED(hr)) hr = r.MapSpace(sourceSpace, &visaSourceSpace);
  if (SUCCEEDED(hr)) hr = r.MapSpace(destinationSpace, &visaDestinationSpace);
  if (SUCCEEDED(hr)) hr = r.MapWidth(sourceWidth, &visaSourceWidth);
  if (SUCCEEDED(hr)) hr = r.MapWidth(destinationWidth, &visaDestinationWidth);
  if (FAILED(hr)) return hr;
  return r.registers->Move(visaSourceSpace, visaSourceOffset, visaSourceWidth, visaDestinationSpace,
                           visaDestinationOffset, visaDestinationWidth, count);
}

HRESULT CVisaComSession::MoveAsync(VisaAddressSpace, uint64_t, VisaDataWidth, VisaAddressSpace, uint64_t, VisaDataWidth,
                                  int32_t, int32_t*) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  return r.Refuse(kNoMoveAsync);
}

HRESULT CVisaComSession::SetSourceBigEndian(bool bigEndian) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->put_SourceBigEndian(bigEndian ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVisaComSession::GetSourceBigEndian(bool* bigEndian) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (bigEndian == nullptr) return RefuseNullPointer(r.reporter, "GetSourceBigEndian", "pbBigEndian");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = r.registers->get_SourceBigEndian(&value);
  if (SUCCEEDED(hr)) *bigEndian = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::SetSourceIncrement(int32_t increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->put_SourceIncrement(increment);
}

HRESULT CVisaComSession::GetSourceIncrement(int32_t* increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (increment == nullptr) return RefuseNullPointer(r.reporter, "GetSourceIncrement", "plIncrement");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->get_SourceIncrement(increment);
}

HRESULT CVisaComSession::SetDestinationBigEndian(bool bigEndian) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->put_DestinationBigEndian(bigEndian ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVisaComSession::GetDestinationBigEndian(bool* bigEndian) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (bigEndian == nullptr) return RefuseNullPointer(r.reporter, "GetDestinationBigEndian", "pbBigEndian");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = r.registers->get_DestinationBigEndian(&value);
  if (SUCCEEDED(hr)) *bigEndian = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::SetDestinationIncrement(int32_t increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->put_DestinationIncrement(increment);
}

HRESULT CVisaComSession::GetDestinationIncrement(int32_t* increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (increment == nullptr) return RefuseNullPointer(r.reporter, "GetDestinationIncrement", "plIncrement");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->get_DestinationIncrement(increment);
}

HRESULT CVisaComSession::AllocateMemory(uint64_t size, uint64_t* offset) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (offset == nullptr) return RefuseNullPointer(r.reporter, "AllocateMemory", "pullOffset");
  if (const HRESULT hr = r.RequireShared(); FAILED(hr)) return hr;
  LONG visaSize = 0;
  if (const HRESULT hr = r.CheckOffset(size, &visaSize); FAILED(hr)) return hr;
  LONG allocated = 0;
  const HRESULT hr = r.shared->AllocateMemory(visaSize, &allocated);
  if (SUCCEEDED(hr)) *offset = static_cast<uint64_t>(int64_t{allocated});
  return hr;
}

HRESULT CVisaComSession::FreeMemory(uint64_t offset) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireShared(); FAILED(hr)) return hr;
  LONG visaOffset = 0;
  if (const HRESULT hr = r.CheckOffset(offset, &visaOffset); FAILED(hr)) return hr;
  return r.shared->FreeMemory(visaOffset);
}
