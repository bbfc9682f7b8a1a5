// The arguments of a format, read in the order the format needs them.
//
// Two front ends feed one cursor:
//  - a C argument list (`va_list*`), for the session's V-forms: the caller's
//    types must match the format, as with vprintf;
//  - a type-checked pack of C++ arguments (`PackFormatArgs`), for command
//    composition and every C++ caller: each argument keeps its type, and a
//    missing argument or one whose type the conversion cannot take gives
//    E_INVALIDARG instead of undefined behaviour.
//
// Value arguments: 32-bit integers (every integral or enum type of up to 32
// bits, promoted as C promotes them), 64-bit integers (any integral type),
// doubles (float or double). Everything else travels as a typed pointer:
// narrow texts as `const char*`, string objects as `const std::string*`
// (a `std::string` given to the pack is stored by address), BSTRs and
// SAFEARRAY pointers (owning wrappers that convert to them are taken too),
// element pointers of arrays and blocks, and the read side's targets
// (`int32_t*` for '#' widths and counts, then the target).
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/types.h"

struct SAFEARRAY;

namespace format_args_detail {

template <class T>
struct TypeKey {
  static constexpr char id = 0;
};

// Pointee types are compared without cv qualifiers, one level deep also for
// pointers to pointers (`char**` matches `const char* const*`).
template <class T>
struct Normalized {
  using type = std::remove_cv_t<T>;
};
template <class T>
struct Normalized<T*> {
  using type = std::remove_cv_t<T>*;
};
template <class T>
struct Normalized<T* const> : Normalized<T*> {};
template <class T>
struct Normalized<T* volatile> : Normalized<T*> {};
template <class T>
struct Normalized<T* const volatile> : Normalized<T*> {};

template <class T>
constexpr const void* KeyOf() {
  return &TypeKey<typename Normalized<T>::type>::id;
}

}  // namespace format_args_detail

// One argument of the type-checked front end.
struct FormatArg {
  enum class Kind : uint8_t { Null, Int32, Int64, Double, Pointer };
  Kind kind = Kind::Null;
  bool pointsToConst = false;
  const void* pointee = nullptr;  // type key of the pointee, for Pointer
  union {
    int64_t i;
    double d;
    const void* p;
  };

  FormatArg() : i(0) {}

  template <class T>
  static FormatArg From(const T& value);
};

template <class T>
FormatArg FormatArg::From(const T& value) {
  using U = std::remove_cv_t<T>;
  FormatArg a;
  if constexpr (std::is_same_v<U, std::nullptr_t>) {
    a.kind = Kind::Null;
  } else if constexpr (std::is_same_v<U, bool> || std::is_integral_v<U> || std::is_enum_v<U>) {
    static_assert(sizeof(U) <= 8, "integer arguments are at most 64 bits");
    a.kind = sizeof(U) <= 4 ? Kind::Int32 : Kind::Int64;
    if constexpr (std::is_enum_v<U>) {
      a.i = static_cast<int64_t>(static_cast<std::underlying_type_t<U>>(value));
    } else {
      a.i = static_cast<int64_t>(value);
    }
  } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
    a.kind = Kind::Double;
    a.d = static_cast<double>(value);
  } else if constexpr (std::is_same_v<U, long double>) {
    static_assert(!std::is_same_v<U, long double>, "a long double is never a format argument");
  } else if constexpr (std::is_array_v<U>) {
    return From(static_cast<const std::remove_extent_t<U>*>(value));
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_pointer_t<U>;
    a.kind = value ? Kind::Pointer : Kind::Null;
    a.pointsToConst = std::is_const_v<P>;
    a.pointee = format_args_detail::KeyOf<P>();
    a.p = static_cast<const void*>(value);
  } else if constexpr (std::is_same_v<U, std::string>) {
    return From(&value);
  } else if constexpr (std::is_class_v<U> && std::is_convertible_v<const U&, BSTR>) {
    return From(static_cast<BSTR>(value));  // an owning BSTR wrapper
  } else if constexpr (std::is_class_v<U> && std::is_convertible_v<const U&, SAFEARRAY*>) {
    return From(static_cast<SAFEARRAY*>(value));  // an owning SAFEARRAY wrapper
  } else {
    static_assert(std::is_pointer_v<U>, "unsupported format argument type");
  }
  return a;
}

template <class... A>
std::array<FormatArg, sizeof...(A)> PackFormatArgs(const A&... args) {
  return {FormatArg::From(args)...};
}

class ArgCursor {
 public:
  // C argument list; the list advances past every argument taken.
  explicit ArgCursor(va_list* list) : list_(list) {}
  // Type-checked pack; it must outlive the cursor.
  ArgCursor(const FormatArg* args, size_t count) : args_(args), count_(count) {}
  template <size_t N>
  explicit ArgCursor(const std::array<FormatArg, N>& pack) : args_(pack.data()), count_(N) {}

  HRESULT NextInt(int32_t* value) {
    if (list_) {
      *value = va_arg(*list_, int);
      return S_OK;
    }
    const FormatArg* a = Take();
    if (!a || a->kind != FormatArg::Kind::Int32) return E_INVALIDARG;
    *value = static_cast<int32_t>(static_cast<uint32_t>(a->i));
    return S_OK;
  }

  HRESULT NextInt64(int64_t* value) {
    if (list_) {
      *value = static_cast<int64_t>(va_arg(*list_, long long));
      return S_OK;
    }
    const FormatArg* a = Take();
    if (!a || (a->kind != FormatArg::Kind::Int32 && a->kind != FormatArg::Kind::Int64)) return E_INVALIDARG;
    *value = a->i;
    return S_OK;
  }

  HRESULT NextDouble(double* value) {
    if (list_) {
      *value = va_arg(*list_, double);
      return S_OK;
    }
    const FormatArg* a = Take();
    if (!a || a->kind != FormatArg::Kind::Double) return E_INVALIDARG;
    *value = a->d;
    return S_OK;
  }

  // A pointer to T (T may be const: then a pointer to const or non-const T
  // is taken; a non-const T refuses a pointer to const). A null pointer is
  // delivered as null; the conversion decides whether it may be.
  template <class T>
  HRESULT NextPointer(T** value) {
    if (list_) {
      *value = va_arg(*list_, T*);
      return S_OK;
    }
    const FormatArg* a = Take();
    if (!a) return E_INVALIDARG;
    if (a->kind == FormatArg::Kind::Null) {
      *value = nullptr;
      return S_OK;
    }
    if (a->kind != FormatArg::Kind::Pointer || a->pointee != format_args_detail::KeyOf<T>() ||
        (a->pointsToConst && !std::is_const_v<T>)) {
      return E_INVALIDARG;
    }
    *value = static_cast<T*>(const_cast<void*>(a->p));
    return S_OK;
  }

  // Arguments of the type-checked front end not taken yet (0 for a C list).
  size_t Remaining() const { return count_ - next_; }

 private:
  const FormatArg* Take() { return next_ < count_ ? &args_[next_++] : nullptr; }

  va_list* list_ = nullptr;
  const FormatArg* args_ = nullptr;
  size_t count_ = 0;
  size_t next_ = 0;
};
