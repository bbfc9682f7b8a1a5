// Register-based memory I/O of the VISA-COM session over VISA-COM's
// IRegister and ISharedRegister, each present only when the resource
// offers it. Every refusal is reported before anything reaches VISA-COM.
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "session/visa_code_maps.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

// Also the answer to operations refused on every session, when the resource has no register
// interface at all; see Refuse.
constexpr std::string_view kNoRegisters = "The VISA-COM session does not support register-based operations.";
constexpr std::string_view kNoSharedMemory =
    "The VISA-COM session does not support shared memory register-based operations.";
constexpr std::string_view kNo64Bit = "The VISA-COM session does not support 64-bit register-based operations.";
constexpr std::string_view kNoMoveAsync = "The VISA-COM session does not support the MoveAsync operation.";

// The VISA-COM register interfaces of the session and its reporter.
struct Registers {
  // These pointers are borrowed from the session without AddRef. A Registers is built on the stack
  // for one call and must not be kept beyond it. `registers` and `shared` may each be null
  // independently of the other.
  IErrorReporter* reporter;
  IRegister* registers;
  ISharedRegister* shared;

  // Has to succeed before `registers` is dereferenced; At makes this check for the accesses that
  // go through it.
  HRESULT RequireRegisters() const { return registers ? S_OK : reporter->ReportIoError(kNoRegisters); }
  HRESULT RequireShared() const { return shared ? S_OK : reporter->ReportIoError(kNoSharedMemory); }

  // VISA-COM takes offsets as a signed LONG, so the largest accepted is 0x7FFFFFFF. 0x80000000
  // would turn negative in the cast and is refused instead, with *out left alone. AllocateMemory
  // uses the same limit for its size.
  HRESULT CheckOffset(uint64_t offset, LONG* out) const {
    if (offset > 0x7FFFFFFFu)
      return reporter->ReportIoError("Address space offset is greater than the 32-bit maximum value supported by "
                                     "VISA-COM.");
    *out = static_cast<LONG>(offset);
    return S_OK;
  }
  HRESULT MapSpace(VisaAddressSpace space, SHORT* out) const {
    // The space is a table position: code 4 gives 10. The result is a SHORT, as the VISA-COM
    // register calls take it, unlike the LONG used for offsets and widths.
    const auto visa = VisaAddressSpaceOf(space);
    if (!visa) return reporter->ReportIoError("Unsupported VISA address space.");
    *out = *visa;
    return S_OK;
  }
  HRESULT MapWidth(VisaDataWidth width, LONG* out) const {
    // The result is the element width in bytes: codes 0, 1 and 2 give 1, 2 and 4. Code 3 is past
    // the table, so a 64-bit width is refused here.
    const auto visa = VisaDataWidthOf(width);
    if (!visa) return reporter->ReportIoError("Unsupported VISA data width.");
    *out = *visa;
    return S_OK;
  }

  // The common order after the null check: registers present, offset,
  // address space; then call(visaSpace, visaOffset).
  template <class Call>
  HRESULT At(VisaAddressSpace space, uint64_t offset, Call call) const {
    // The order decides which report a call with several bad arguments gets. With no register
    // interface, a bad offset or space is not mentioned. `call` runs only after the three checks
    // pass, so it may use `registers` without testing it.
    if (const HRESULT hr = RequireRegisters(); FAILED(hr)) return hr;
    LONG visaOffset = 0;
    SHORT visaSpace = 0;
    if (const HRESULT hr = CheckOffset(offset, &visaOffset); FAILED(hr)) return hr;
    if (const HRESULT hr = MapSpace(space, &visaSpace); FAILED(hr)) return hr;
    return call(visaSpace, visaOffset);
  }

  // For operations that no VISA-COM session can do. The absence of registers is named first;
  // `whenPresent` is used only when the resource has registers but lacks this one operation.
  HRESULT Refuse(std::string_view whenPresent) const {
    return reporter->ReportIoError(registers ? whenPresent : kNoRegisters);
  }
};

// What differs between the register widths: the VISA-COM members and the
// names a refusal gives. 64-bit registers have no VISA-COM members.
template <int Bits>
struct Width;
// Each supported width binds member pointers, so the templates below are written once and call,
// for instance, (registers->*kIn)(...). The names are those a null-pointer report shows, so they
// have to match the public method and its parameter.
template <>
struct Width<8> {
  static constexpr bool kSupported = true;
  static constexpr auto kIn = &IRegister::In8;
  static constexpr auto kOut = &IRegister::Out8;
  static constexpr auto kMoveIn = &IRegister::MoveIn8;
  static constexpr auto kMoveOut = &IRegister::MoveOut8;
  static constexpr std::string_view kInName = "In8";
  static constexpr std::string_view kValueName = "puVal";
  static constexpr std::string_view kMoveInName = "MoveIn8";
  static constexpr std::string_view kMoveOutName = "MoveOut8";
};
// The value names differ between widths, psVal here against puVal for 8 bits, because the reports
// name the parameter of that particular method.
template <>
struct Width<16> {
  static constexpr bool kSupported = true;
  static constexpr auto kIn = &IRegister::In16;
  static constexpr auto kOut = &IRegister::Out16;
  static constexpr auto kMoveIn = &IRegister::MoveIn16;
  static constexpr auto kMoveOut = &IRegister::MoveOut16;
  static constexpr std::string_view kInName = "In16";
  static constexpr std::string_view kValueName = "psVal";
  static constexpr std::string_view kMoveInName = "MoveIn16";
  static constexpr std::string_view kMoveOutName = "MoveOut16";
};
// The widest set with VISA-COM members; a further supported width needs the same eight members
// next to kSupported.
template <>
struct Width<32> {
  static constexpr bool kSupported = true;
  static constexpr auto kIn = &IRegister::In32;
  static constexpr auto kOut = &IRegister::Out32;
  static constexpr auto kMoveIn = &IRegister::MoveIn32;
  static constexpr auto kMoveOut = &IRegister::MoveOut32;
  static constexpr std::string_view kInName = "In32";
  static constexpr std::string_view kValueName = "plVal";
  static constexpr std::string_view kMoveInName = "MoveIn32";
  static constexpr std::string_view kMoveOutName = "MoveOut32";
};
// Holds the flag alone. Code that names kIn or the other members must stay in the discarded branch
// of an `if constexpr` on kSupported, or the 64-bit instantiations would not compile.
template <>
struct Width<64> {
  static constexpr bool kSupported = false;
};

// One register read.
template <int Bits, class V>
HRESULT ReadRegister(const Registers& r, VisaAddressSpace space, uint64_t offset, V* value) {
  using W = Width<Bits>;
  // For 64 bits the refusal comes before any look at the arguments, so a null pointer there is
  // reported as a missing 64-bit operation, not as a null pointer.
  if constexpr (!W::kSupported) {
    return r.Refuse(kNo64Bit);
  } else {
    // Checked before At, so a null pointer is reported even when the resource has no registers.
    if (value == nullptr) return RefuseNullPointer(r.reporter, W::kInName, W::kValueName);
    // The lambda receives the translated space and offset, and VISA-COM writes straight into the
    // caller's variable.
    return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*W::kIn)(s, o, value); });
  }
}

// One register write.
template <int Bits, class V>
HRESULT WriteRegister(const Registers& r, VisaAddressSpace space, uint64_t offset, V value) {
  using W = Width<Bits>;
  // The same split as in ReadRegister. A write passes its value by copy, so there is no pointer to
  // check and At makes all the checks.
  if constexpr (!W::kSupported) {
    return r.Refuse(kNo64Bit);
  } else {
    return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*W::kOut)(s, o, value); });
  }
}

// A block move in, into a new SAFEARRAY.
template <int Bits>
HRESULT MoveInArray(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) {
  using W = Width<Bits>;
  // Tests the place that receives the array, not an array: VISA-COM creates the array and stores
  // it through this pointer. The count goes on unchecked, so its range is VISA-COM's to judge.
  if (array == nullptr) return RefuseNullPointer(r.reporter, W::kMoveInName, "ppsaBuf");
  return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*W::kMoveIn)(s, o, count, array); });
}

// A block move in, by shape: a typed holder, a SAFEARRAY or a buffer.
template <int Bits, class Data>
HRESULT MoveIn(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, Data data) {
  using W = Width<Bits>;
  // The branch order matters. SAFEARRAY** is itself a pointer, so it has to be recognized before
  // the general pointer case, which would otherwise take it for a buffer of SAFEARRAY pointers.
  if constexpr (!W::kSupported) {
    return r.Refuse(kNo64Bit);
  } else if constexpr (std::is_same_v<Data, SAFEARRAY**>) {
    return MoveInArray<Bits>(r, space, offset, count, data);
  } else if constexpr (std::is_pointer_v<Data>) {
    using T = std::remove_pointer_t<Data>;
    // A raw buffer cannot be handed to VISA-COM, so the data arrives in a temporary SAFEARRAY and
    // is copied from there. The caller's buffer must have room for `count` elements of T.
    if (data == nullptr) return RefuseNullPointer(r.reporter, W::kMoveInName, "pBuf");
    if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
    SafeArray moved;
    if (const HRESULT hr = MoveInArray<Bits>(r, space, offset, count, moved.Receive()); FAILED(hr)) return hr;
    // A negative count becomes 0 here, so neither the copy nor the clearing below can see a huge
    // size_t.
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    HRESULT result = S_OK;
    {
      // The block ends the lock before SafeArrayDestroy, which fails on a locked array.
      SafeArrayDataLock lock(moved);
      // An array shorter than asked for is not read past its end.
      if (FAILED(lock.Status()) || SafeArrayElementCount(moved) < wanted) {
        // On failure the requested range is cleared, so the caller does not take old content for
        // register data. With count 8 and a 16-bit T, an array of 6 elements clears 16 bytes and
        // is reported; none of the 6 is handed over.
        if (wanted != 0) std::memset(data, 0, wanted * sizeof(T));
        result = r.reporter->ReportIoError(std::string(W::kMoveInName) +
                                           " function failed to copy data into the user buffer.");
      } else if (wanted != 0) {
        // An array longer than asked for is accepted, but only `wanted` elements are copied, so
        // the buffer is not overrun.
        std::memcpy(data, lock.Data<const T>(), wanted * sizeof(T));
      }
    }
    // Destroyed explicitly rather than left to `moved`, so that a failure can be returned. Detach
    // gives up ownership first, which avoids a second release. A copy failure outranks the result
    // of the destroy.
    const HRESULT destroyed = SafeArrayDestroy(moved.Detach());
    return FAILED(result) ? result : destroyed;
  } else {  // a typed holder
    if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
    // The move fills a local array first, so a refused or failed transfer leaves the holder with
    // its previous content.
    SafeArray moved;
    if (const HRESULT hr = MoveInArray<Bits>(r, space, offset, count, moved.Receive()); FAILED(hr)) return hr;
    // The holder's old array goes before the new one is attached. If destroying it fails, `moved`
    // still owns the new array, because Detach has not run yet.
    if (const HRESULT hr = data.Destroy(); FAILED(hr)) return hr;
    return data.Attach(moved.Detach());
  }
}

// A block move out of a SAFEARRAY.
template <int Bits>
HRESULT MoveOutArray(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) {
  using W = Width<Bits>;
  // Here the array itself is tested, since the data has to exist already; MoveInArray tests the
  // place for a new one.
  if (array == nullptr) return RefuseNullPointer(r.reporter, W::kMoveOutName, "psaBuf");
  // VISA-COM takes a SAFEARRAY**, so the address of this function's own parameter is passed. The
  // caller's pointer cannot be changed through it.
  return r.At(space, offset, [&](SHORT s, LONG o) { return (r.registers->*W::kMoveOut)(s, o, count, &array); });
}

// A block move out, by shape: a typed holder, a SAFEARRAY or a buffer.
template <int Bits, class Data>
HRESULT MoveOut(const Registers& r, VisaAddressSpace space, uint64_t offset, int32_t count, Data data) {
  using W = Width<Bits>;
  // Chooses by shape in the same order as MoveIn, with SAFEARRAY* ahead of other pointers. Here
  // the buffer is const, so const is stripped to get the element type T for the temporary array.
  if constexpr (!W::kSupported) {
    return r.Refuse(kNo64Bit);
  } else if constexpr (std::is_same_v<Data, SAFEARRAY*>) {
    return MoveOutArray<Bits>(r, space, offset, count, data);
  } else if constexpr (std::is_pointer_v<Data>) {
    using T = std::remove_const_t<std::remove_pointer_t<Data>>;
    if (data == nullptr) return RefuseNullPointer(r.reporter, W::kMoveOutName, "pBuf");
    // Asked here although At asks again: without registers the call ends before an array is
    // allocated and filled.
    if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
    const std::string name(W::kMoveOutName);
    // A negative count skips the allocation and is reported as a failed one. A count of 0 gives an
    // empty array, and the move still goes to VISA-COM. T selects the VARTYPE, so the array's
    // element size matches the copy below.
    SafeArray array(count < 0 ? nullptr
                              : SafeArrayCreateVector(TypedSafeArray<T>::kElementType, 0, static_cast<ULONG>(count)));
    if (!array) return r.reporter->ReportIoError(name + " could not allocate SAFEARRAY.");
    SafeArrayDataLock lock(array);
    if (FAILED(lock.Status())) return r.reporter->ReportIoError(name + " could not copy data to SAFEARRAY.");
    // Copies bytes, not elements: 5 elements of a 32-bit T are 20 bytes. The cast comes before the
    // multiplication, which is then done in size_t.
    if (count != 0) std::memcpy(lock.Data<T>(), data, static_cast<size_t>(count) * sizeof(T));
    // This lock has no block of its own, so it is released by hand before the array is lent to
    // VISA-COM and later destroyed. A failed unlock ends the call before the transfer.
    if (const HRESULT hr = lock.Unlock(); FAILED(hr)) return hr;
    if (const HRESULT hr = MoveOutArray<Bits>(r, space, offset, count, array); FAILED(hr)) return hr;
    // The result of the destroy is the result of the call, so a success code other than S_OK from
    // the move is not passed on; the SAFEARRAY and holder forms do return it.
    return SafeArrayDestroy(array.Detach());
  } else {  // a typed holder
    // Puts missing registers ahead of a null array for a holder, while the SAFEARRAY form reports
    // the null first. The holder keeps its array, as Get() only lends it.
    if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
    return MoveOutArray<Bits>(r, space, offset, count, data.Get());
  }
}

}  // namespace

// The body of every register operation: the open check, then `call` on the
// session's register interfaces `r`.
#define VATOLBO_ON_REGISTERS(call)                                      \
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;       \
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()}; \
  return call

// The operations of one width: its value type V and block element type T.
#define VATOLBO_DEFINE_REGISTER_WIDTH(bits, V, T)                                                              \
  HRESULT CVisaComSession::In##bits(VisaAddressSpace space, uint64_t offset, V* value) {                         \
    VATOLBO_ON_REGISTERS(ReadRegister<bits>(r, space, offset, value));                                           \
  }                                                                                                              \
  HRESULT CVisaComSession::Out##bits(VisaAddressSpace space, uint64_t offset, V value) {                         \
    VATOLBO_ON_REGISTERS(WriteRegister<bits>(r, space, offset, value));                                          \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveIn##bits(VisaAddressSpace space, uint64_t offset, int32_t count,                  \
                                        TypedSafeArray<T>& holder) {                                             \
    VATOLBO_ON_REGISTERS((MoveIn<bits, TypedSafeArray<T>&>(r, space, offset, count, holder)));                   \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveIn##bits(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY** array) { \
    VATOLBO_ON_REGISTERS(MoveIn<bits>(r, space, offset, count, array));                                          \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveIn##bits(VisaAddressSpace space, uint64_t offset, int32_t count, T* buffer) {     \
    VATOLBO_ON_REGISTERS(MoveIn<bits>(r, space, offset, count, buffer));                                         \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveOut##bits(VisaAddressSpace space, uint64_t offset, int32_t count,                 \
                                         TypedSafeArray<T>& holder) {                                            \
    VATOLBO_ON_REGISTERS((MoveOut<bits, TypedSafeArray<T>&>(r, space, offset, count, holder)));                  \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveOut##bits(VisaAddressSpace space, uint64_t offset, int32_t count, SAFEARRAY* array) { \
    VATOLBO_ON_REGISTERS(MoveOut<bits>(r, space, offset, count, array));                                         \
  }                                                                                                              \
  HRESULT CVisaComSession::MoveOut##bits(VisaAddressSpace space, uint64_t offset, int32_t count, const T* buffer) { \
    VATOLBO_ON_REGISTERS(MoveOut<bits>(r, space, offset, count, buffer));                                        \
  }

// Each line defines the eight methods of one width. Single values are signed for 16, 32 and 64
// bits, while block elements are unsigned. The holder forms name Data as a reference, since
// deduction would copy the holder; their extra parentheses keep the comma between the template
// arguments from splitting the macro argument.
VATOLBO_DEFINE_REGISTER_WIDTH(8, uint8_t, uint8_t)
VATOLBO_DEFINE_REGISTER_WIDTH(16, int16_t, uint16_t)
VATOLBO_DEFINE_REGISTER_WIDTH(32, int32_t, uint32_t)
VATOLBO_DEFINE_REGISTER_WIDTH(64, int64_t, uint64_t)
#undef VATOLBO_DEFINE_REGISTER_WIDTH
#undef VATOLBO_ON_REGISTERS

HRESULT CVisaComSession::Move(VisaAddressSpace sourceSpace, uint64_t sourceOffset, VisaDataWidth sourceWidth,
                             VisaAddressSpace destinationSpace, uint64_t destinationOffset,
                             VisaDataWidth destinationWidth, int32_t count) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  // Move does not go through At, which handles one space and offset, so it makes the register
  // check itself before the pair of each is translated.
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  LONG visaSourceOffset = 0, visaDestinationOffset = 0, visaSourceWidth = 0, visaDestinationWidth = 0;
  SHORT visaSourceSpace = 0, visaDestinationSpace = 0;
  // A chain that stops at the first failure, so one report is made at most: source before
  // destination, and offsets before spaces before widths. A bad destination offset is therefore
  // reported ahead of a bad source space.
  HRESULT hr = r.CheckOffset(sourceOffset, &visaSourceOffset);
  if (SUCCEEDED(hr)) hr = r.CheckOffset(destinationOffset, &visaDestinationOffset);
  if (SUCCEEDED(hr)) hr = r.MapSpace(sourceSpace, &visaSourceSpace);
  if (SUCCEEDED(hr)) hr = r.MapSpace(destinationSpace, &visaDestinationSpace);
  if (SUCCEEDED(hr)) hr = r.MapWidth(sourceWidth, &visaSourceWidth);
  if (SUCCEEDED(hr)) hr = r.MapWidth(destinationWidth, &visaDestinationWidth);
  if (FAILED(hr)) return hr;
  // Each side goes as space, offset and width. The two widths are translated separately and may
  // differ; `count` is passed on without a check.
  return r.registers->Move(visaSourceSpace, visaSourceOffset, visaSourceWidth, visaDestinationSpace,
                           visaDestinationOffset, visaDestinationWidth, count);
}

// The parameters are unnamed because none is looked at: the call ends in a report whatever they
// hold, and no job id is written.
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
  // COM's true is -1, so the bool is mapped to the VARIANT_BOOL constants instead of being
  // converted to 1.
  return r.registers->put_SourceBigEndian(bigEndian ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CVisaComSession::GetSourceBigEndian(bool* bigEndian) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  // In the getters the null check comes before the register check, so a null pointer is reported
  // even on a resource without registers.
  if (bigEndian == nullptr) return RefuseNullPointer(r.reporter, "GetSourceBigEndian", "pbBigEndian");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  // VARIANT_BOOL is 16 bits wide and bool is not, so VISA-COM fills a local, and *bigEndian is set
  // only after success.
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = r.registers->get_SourceBigEndian(&value);
  if (SUCCEEDED(hr)) *bigEndian = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::SetSourceIncrement(int32_t increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  // The increment is passed on without a range check; the result is VISA-COM's own.
  return r.registers->put_SourceIncrement(increment);
}

HRESULT CVisaComSession::GetSourceIncrement(int32_t* increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (increment == nullptr) return RefuseNullPointer(r.reporter, "GetSourceIncrement", "plIncrement");
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  // Unlike the big-endian getter, this needs no local: the value has the same form on both sides,
  // and VISA-COM writes it directly.
  return r.registers->get_SourceIncrement(increment);
}

// Byte order is set apart for the source and the destination; this call leaves the source setting
// as it is.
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
  // On failure *bigEndian keeps what the caller had there, as `value` is then dropped.
  const HRESULT hr = r.registers->get_DestinationBigEndian(&value);
  if (SUCCEEDED(hr)) *bigEndian = value != VARIANT_FALSE;
  return hr;
}

HRESULT CVisaComSession::SetDestinationIncrement(int32_t increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  // Independent of the source increment, so a transfer that needs both has to set both.
  return r.registers->put_DestinationIncrement(increment);
}

HRESULT CVisaComSession::GetDestinationIncrement(int32_t* increment) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (increment == nullptr) return RefuseNullPointer(r.reporter, "GetDestinationIncrement", "plIncrement");
  // Checked before the dereference below, since the register interface is null when the resource
  // does not offer it.
  if (const HRESULT hr = r.RequireRegisters(); FAILED(hr)) return hr;
  return r.registers->get_DestinationIncrement(increment);
}

HRESULT CVisaComSession::AllocateMemory(uint64_t size, uint64_t* offset) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (offset == nullptr) return RefuseNullPointer(r.reporter, "AllocateMemory", "pullOffset");
  // Memory allocation depends on the shared interface alone; a resource with registers but without
  // shared memory is refused here.
  if (const HRESULT hr = r.RequireShared(); FAILED(hr)) return hr;
  LONG visaSize = 0;
  // The size obeys the offset limit, so 0x7FFFFFFF bytes is the most that can be asked for, and a
  // larger size gets the report worded for offsets.
  if (const HRESULT hr = r.CheckOffset(size, &visaSize); FAILED(hr)) return hr;
  LONG allocated = 0;
  const HRESULT hr = r.shared->AllocateMemory(visaSize, &allocated);
  // Written only on success. The LONG is widened to 64 bits, so an offset of 4096 stays 4096 and
  // can be given back to FreeMemory as it is.
  if (SUCCEEDED(hr)) *offset = static_cast<uint64_t>(int64_t{allocated});
  return hr;
}

HRESULT CVisaComSession::FreeMemory(uint64_t offset) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  const Registers r{Reporter(), register_.Get(), sharedRegister_.Get()};
  if (const HRESULT hr = r.RequireShared(); FAILED(hr)) return hr;
  LONG visaOffset = 0;
  // Takes the offset that AllocateMemory returned, not a size. One above 0x7FFFFFFF cannot be
  // expressed to VISA-COM and is refused before the call.
  if (const HRESULT hr = r.CheckOffset(offset, &visaOffset); FAILED(hr)) return hr;
  return r.shared->FreeMemory(visaOffset);
}
