// The arguments of a driver method function, one C argument (or a group of
// them: an array with its sizes, a text buffer with its size) for each
// parameter of the COM member it calls. Each kind knows its checks before
// the call, the COM value it hands the member, and what it writes back:
//
//   scalar          in: ViBoolean as VARIANT_BOOL, ViInt32 as an enum,
//                   the rest as is
//   ViConstString   in: a BSTR, freed after the call
//   Out             out: null-tested first; the member's local starts from
//                   the caller's value and is stored when the call did not fail
//   ArrayOut        out: the actual size null-tested, the buffer size
//                   refused when negative; the member's list read stores
//                   no more elements than the buffer takes, and they are
//                   copied
//   ArrayIn         in: the count refused when negative; a zero-based
//                   one-dimensional array over the caller's elements, no
//                   copy, for every call
//   TextOut         out: the IVI-C copy rule
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "format/list_room.h"
#include "include/vatolbo.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"
#include "ivic/vi_strings.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "platform/variant.h"

namespace method_detail {

template <class C>
struct Out {
  C* pointer;
  const char* name;
};

template <class E>
struct ArrayOut {
  ViInt32 bufferSize;
  E* array;
  ViInt32* actualSize;
  const char* bufferSizeName;
  const char* actualSizeName;
  const char* arrayName;
};

template <class E, class Count>
struct ArrayIn {
  Count count;
  const E* array;
  const char* countName;
};

struct TextOut {
  ViInt32 bufferSize;
  ViChar* buffer;
};

ViStatus NullPointer(ViSession vi, const char* name);
// The causes recorded when an array output cannot be handed out.
std::string NullArrayText(const char* name);
std::string UncopiedArrayText(const char* name);
ViStatus InvalidSize(ViSession vi, const char* function, const char* name, int64_t value);

// The null-pointer test of an argument, in parameter order.
template <class A>
ViStatus CheckPointer(ViSession, const A&) {
  return VI_SUCCESS;
}
template <class C>
ViStatus CheckPointer(ViSession vi, const Out<C>& a) {
  return a.pointer != nullptr ? VI_SUCCESS : NullPointer(vi, a.name);
}
template <class E>
ViStatus CheckPointer(ViSession vi, const ArrayOut<E>& a) {
  return a.actualSize != nullptr ? VI_SUCCESS : NullPointer(vi, a.actualSizeName);
}

// The size test of an argument, after every pointer test.
template <class A>
ViStatus CheckSize(ViSession, const char*, const A&) {
  return VI_SUCCESS;
}
template <class E>
ViStatus CheckSize(ViSession vi, const char* function, const ArrayOut<E>& a) {
  return a.bufferSize >= 0 ? VI_SUCCESS : InvalidSize(vi, function, a.bufferSizeName, a.bufferSize);
}
template <class E, class Count>
ViStatus CheckSize(ViSession vi, const char* function, const ArrayIn<E, Count>& a) {
  return a.count >= 0 ? VI_SUCCESS : InvalidSize(vi, function, a.countName, a.count);
}

// Whether a C value passes for a COM value of type P: the same type, a
// ViBoolean for a VARIANT_BOOL, or a ViInt32 for an enum.
template <class P, class C>
inline constexpr bool kPassesFor =
    std::is_same_v<P, C> || (std::is_same_v<C, ViBoolean> && std::is_same_v<P, VARIANT_BOOL>) ||
    (std::is_same_v<C, ViInt32> && std::is_enum_v<P> && sizeof(P) == sizeof(ViInt32));

template <class P, class C>
P ToCom(C value) {
  static_assert(kPassesFor<P, C>, "the C argument does not fit the member's parameter");
  if constexpr (std::is_same_v<C, ViBoolean>) {
    return ToVariantBool(value);
  } else {
    return static_cast<P>(value);
  }
}

template <class C, class P>
C FromCom(P value) {
  static_assert(kPassesFor<P, C>, "the C output does not fit the member's parameter");
  if constexpr (std::is_same_v<C, ViBoolean>) {
    return value != 0 ? VI_TRUE : VI_FALSE;
  } else {
    return static_cast<C>(value);
  }
}

// The element type of a SAFEARRAY that a C array of E fills or is filled by.
template <class E>
constexpr VARTYPE ElementType() {
  if constexpr (std::is_same_v<E, ViReal64>) return VT_R8;
  else if constexpr (std::is_same_v<E, ViInt32>) return VT_I4;
  else if constexpr (std::is_same_v<E, ViInt16>) return VT_I2;
  else {
    static_assert(std::is_same_v<E, ViByte>, "no array of this element type");
    return VT_UI1;
  }
}

// Copies up to `capacity` elements of a one-dimensional array into `target`
// and answers how many, or -1 when the array cannot be read (bounds, data
// lock, an element of another size).
template <class E>
int64_t CopyOutOfArray(SAFEARRAY* source, E* target, int64_t capacity) {
  LONG lower = 0;
  LONG upper = -1;
  if (SafeArrayGetDim(source) != 1 || SafeArrayGetElemsize(source) != sizeof(E) ||
      FAILED(SafeArrayGetLBound(source, 1, &lower)) || FAILED(SafeArrayGetUBound(source, 1, &upper)))
    return -1;
  const int64_t count = std::min<int64_t>(capacity, std::max<int64_t>(0, int64_t{upper} - lower + 1));
  SafeArrayDataLock data(source);
  if (FAILED(data.Status())) return -1;
  if (count > 0) std::memcpy(target, data.Data<E>(), static_cast<size_t>(count) * sizeof(E));
  return FAILED(data.Unlock()) ? -1 : count;
}

// The COM side of one argument for one call: Com() is what the member
// receives, Store(vi, status) writes the outputs back and answers the
// status.
template <class P, class A>
class Argument {
 public:
  explicit Argument(const A& value) : value_(ToCom<P>(value)) {}
  P Com() { return value_; }
  ViStatus Store(ViSession, ViStatus status) { return status; }

 private:
  P value_;
};

template <>
class Argument<BSTR, const char*> {
 public:
  explicit Argument(const char* text) : text_(ToBStr(text)) {}
  BSTR Com() { return text_.Get(); }
  ViStatus Store(ViSession, ViStatus status) { return status; }

 private:
  BStr text_;
};

template <class T, class C>
class Argument<T*, Out<C>> {
 public:
  explicit Argument(const Out<C>& out) : out_(out), value_(ToCom<T>(*out.pointer)) {}
  T* Com() { return &value_; }
  ViStatus Store(ViSession, ViStatus status) {
    if (status >= 0) *out_.pointer = FromCom<C>(value_);
    return status;
  }

 private:
  Out<C> out_;
  T value_;
};

// The member's list read into the array stores no more elements than the
// buffer takes (format/list_room.h), for as long as the call lasts.
template <class E>
class Argument<SAFEARRAY**, ArrayOut<E>> {
 public:
  explicit Argument(const ArrayOut<E>& out) : out_(out), room_(array_.Receive(), out.bufferSize) {}
  SAFEARRAY** Com() { return array_.Receive(); }
  // A missing buffer or an unreadable array turns success into the
  // generic failure, recorded with its cause; a warning stays.
  ViStatus Store(ViSession vi, ViStatus status) {
    if (status < 0) return status;
    if (out_.array == nullptr)
      return status == VI_SUCCESS ? FailWithoutStatus(vi, NullArrayText(out_.arrayName)) : status;
    *out_.actualSize = 0;
    if (!array_) return status;
    const int64_t copied = CopyOutOfArray(array_.Get(), out_.array, out_.bufferSize);
    if (copied < 0) return status == VI_SUCCESS ? FailWithoutStatus(vi, UncopiedArrayText(out_.arrayName)) : status;
    *out_.actualSize = static_cast<ViInt32>(copied);
    return status;
  }

 private:
  ArrayOut<E> out_;
  SafeArray array_;
  CListRoomScope room_;
};

// An input array, as the array itself or as a pointer to it: the caller's
// elements as they are, so that a member refuses an array it cannot take
// before anything of it is copied. A member only reads an input array.
// Null for a null pointer; CheckSize refused a negative count before.
template <class E, class Count>
class Argument<SAFEARRAY*, ArrayIn<E, Count>> {
 public:
  explicit Argument(const ArrayIn<E, Count>& in)
      : array_(ElementType<E>(), const_cast<E*>(in.array), static_cast<uint64_t>(in.count)) {}
  SAFEARRAY* Com() { return array_.Get(); }
  ViStatus Store(ViSession, ViStatus status) { return status; }

 protected:
  BorrowedVector array_;
};
template <class E, class Count>
class Argument<SAFEARRAY**, ArrayIn<E, Count>> : Argument<SAFEARRAY*, ArrayIn<E, Count>> {
 public:
  using Argument<SAFEARRAY*, ArrayIn<E, Count>>::Argument;
  using Argument<SAFEARRAY*, ArrayIn<E, Count>>::Store;
  SAFEARRAY** Com() {
    pointer_ = this->array_.Get();
    return &pointer_;
  }

 private:
  SAFEARRAY* pointer_ = nullptr;
};

template <>
class Argument<BSTR*, TextOut> {
 public:
  explicit Argument(const TextOut& out) : out_(out) {}
  BSTR* Com() { return text_.Receive(); }
  ViStatus Store(ViSession, ViStatus status) {
    if (status < 0) return status;
    const ViStatus copied = CopyBstrtToViBuffer(text_, out_.buffer, out_.bufferSize);
    return status != VI_SUCCESS ? status : copied;
  }

 private:
  TextOut out_;
  BStr text_;
};

}  // namespace method_detail

// Argument groups written by their C parameter names.
#define VATOLBO_OUT(Name) ::method_detail::Out<std::remove_pointer_t<decltype(Name)>>{Name, #Name}
#define VATOLBO_ARRAY_OUT(Name)                                                                              \
  ::method_detail::ArrayOut<std::remove_pointer_t<decltype(Name)>>{Name##BufferSize, Name, Name##ActualSize, \
                                                                    #Name "BufferSize", #Name "ActualSize", #Name}
#define VATOLBO_ARRAY_IN(Name, Count) \
  ::method_detail::ArrayIn<std::remove_cv_t<std::remove_pointer_t<decltype(Name)>>, decltype(Count)>{Count, Name, #Count}
#define VATOLBO_TEXT_OUT(Name) ::method_detail::TextOut{Name##BufferSize, Name}
