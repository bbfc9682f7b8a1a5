// The session's view for register-based instruments: single reads and
// writes at an address-space offset, block moves, byte order and increment
// of block transfers, and shared memory.
#pragma once

#include <cstdint>

#include "platform/safearray.h"
#include "session/typed_safe_array.h"

// Address spaces of the register operations.
enum VisaAddressSpace : int32_t {
  VisaSpaceA16 = 0,
  VisaSpaceA24 = 1,
  VisaSpaceA32 = 2,
  VisaSpaceA64 = 3,
  VisaSpacePxiConfig = 4,
  VisaSpacePxiBar0 = 5,
  VisaSpacePxiBar1 = 6,
  VisaSpacePxiBar2 = 7,
  VisaSpacePxiBar3 = 8,
  VisaSpacePxiBar4 = 9,
  VisaSpacePxiBar5 = 10,
  VisaSpacePxiAllocated = 11,
};

// Element widths of Move and MoveAsync.
enum VisaDataWidth : int32_t {
  VisaWidth8 = 0,
  VisaWidth16 = 1,
  VisaWidth32 = 2,
  VisaWidth64 = 3,
};

// One width's block moves in: typed holder, SAFEARRAY out, buffer.
#define VATOLBO_VISA_MOVE_IN_SHAPES(X, name, T) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, TypedSafeArray<T>&)) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, SAFEARRAY**)) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, T*))
// One width's block moves out: typed holder, SAFEARRAY, buffer.
#define VATOLBO_VISA_MOVE_OUT_SHAPES(X, name, T) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, TypedSafeArray<T>&)) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, SAFEARRAY*)) \
  X(name, (VisaAddressSpace, uint64_t, int32_t, const T*))

// Space, offset and value (out); block moves: space, offset, element
// count, data; Move: source space, offset, width, destination space,
// offset, width, count; AllocateMemory: size, offset out.
#define VATOLBO_VISA_MEMORY_IO_OPERATIONS(X) \
  X(In8, (VisaAddressSpace, uint64_t, uint8_t*)) \
  X(In16, (VisaAddressSpace, uint64_t, int16_t*)) \
  X(In32, (VisaAddressSpace, uint64_t, int32_t*)) \
  X(In64, (VisaAddressSpace, uint64_t, int64_t*)) \
  X(Out8, (VisaAddressSpace, uint64_t, uint8_t)) \
  X(Out16, (VisaAddressSpace, uint64_t, int16_t)) \
  X(Out32, (VisaAddressSpace, uint64_t, int32_t)) \
  X(Out64, (VisaAddressSpace, uint64_t, int64_t)) \
  VATOLBO_VISA_MOVE_IN_SHAPES(X, MoveIn8, uint8_t) \
  VATOLBO_VISA_MOVE_IN_SHAPES(X, MoveIn16, uint16_t) \
  VATOLBO_VISA_MOVE_IN_SHAPES(X, MoveIn32, uint32_t) \
  VATOLBO_VISA_MOVE_IN_SHAPES(X, MoveIn64, uint64_t) \
  VATOLBO_VISA_MOVE_OUT_SHAPES(X, MoveOut8, uint8_t) \
  VATOLBO_VISA_MOVE_OUT_SHAPES(X, MoveOut16, uint16_t) \
  VATOLBO_VISA_MOVE_OUT_SHAPES(X, MoveOut32, uint32_t) \
  VATOLBO_VISA_MOVE_OUT_SHAPES(X, MoveOut64, uint64_t) \
  X(Move, (VisaAddressSpace, uint64_t, VisaDataWidth, VisaAddressSpace, uint64_t, VisaDataWidth, int32_t)) \
  X(MoveAsync, (VisaAddressSpace, uint64_t, VisaDataWidth, VisaAddressSpace, uint64_t, VisaDataWidth, int32_t, \
                int32_t*)) \
  X(SetSourceBigEndian, (bool)) \
  X(GetSourceBigEndian, (bool*)) \
  X(SetDestinationBigEndian, (bool)) \
  X(GetDestinationBigEndian, (bool*)) \
  X(SetSourceIncrement, (int32_t)) \
  X(GetSourceIncrement, (int32_t*)) \
  X(SetDestinationIncrement, (int32_t)) \
  X(GetDestinationIncrement, (int32_t*)) \
  X(AllocateMemory, (uint64_t, uint64_t*)) \
  X(FreeMemory, (uint64_t))

#define VATOLBO_DECLARE_ABSTRACT(name, params) virtual HRESULT name params = 0;

class IVisaMemoryIo {
 public:
  VATOLBO_VISA_MEMORY_IO_OPERATIONS(VATOLBO_DECLARE_ABSTRACT)

 protected:
  ~IVisaMemoryIo() = default;
};

#undef VATOLBO_DECLARE_ABSTRACT

class IVisaComMemoryIo : public virtual IVisaMemoryIo {
 protected:
  ~IVisaComMemoryIo() = default;
};
