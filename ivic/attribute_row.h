// One IVI-C attribute as data: its id, its C type, the COM property behind
// it and the two callbacks the typed attribute functions dispatch to. Rows
// are written in ivic/attribute_rows.cpp, one line each; the builders below
// check at compile time that the accessors belong to the row's interface
// and that their value fits the row's COM value.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/member_row.h"
#include "include/vatolbo.h"
#include "ivic/item_resolver.h"
#include "platform/types.h"

// The C type of an attribute (IVI-C type codes).
enum class AttributeType : int32_t { Int32 = 1, Int64 = 2, Real64 = 3, Boolean = 4, Session = 5, String = 6 };

// The type of the COM property's value.
enum class ComValue : uint8_t {
  VariantBool,  // VARIANT_BOOL, read as 1 or 0, written non-zero as VARIANT_TRUE
  I2,           // 16-bit integer, sign-extended
  UI1,          // 8-bit unsigned integer, zero-extended
  I4,           // 32-bit integer
  Enum,         // a driver enum, 32 bits
  I8,           // 64-bit integer
  R8,           // double
  Bstr,         // text
};

// How the getter reaches its value.
enum class GetterFamily : uint8_t {
  None,                 // write-only
  Root,                 // a property of the driver object
  RootLateValueTest,    // the same, the value pointer tested after the read
  RootNoSessionNeeded,  // the same; VI_NULL reads a driver object made for the call
  InherentString,       // one of the inherent string bodies
  Item,                 // the first item the selector names
  ItemString,           // the same, a text
};

constexpr AttributeType AttributeTypeOf(ComValue value) {
  switch (value) {
    case ComValue::VariantBool:
      return AttributeType::Boolean;
    case ComValue::I8:
      return AttributeType::Int64;
    case ComValue::R8:
      return AttributeType::Real64;
    case ComValue::Bstr:
      return AttributeType::String;
    case ComValue::I2:
    case ComValue::UI1:
    case ComValue::I4:
    case ComValue::Enum:
      break;
  }
  return AttributeType::Int32;
}

// The caller's buffer of a text getter.
struct StringBuffer {
  ViInt32 size = 0;
  ViChar* buffer = nullptr;
};

// What a getter writes into (Out) and a setter receives (In), by C type.
template <AttributeType T>
struct AttributeValue;
template <>
struct AttributeValue<AttributeType::Int32> {
  using Out = ViInt32*;
  using In = ViInt32;
};
template <>
struct AttributeValue<AttributeType::Int64> {
  using Out = ViInt64*;
  using In = ViInt64;
};
template <>
struct AttributeValue<AttributeType::Real64> {
  using Out = ViReal64*;
  using In = ViReal64;
};
template <>
struct AttributeValue<AttributeType::Boolean> {
  using Out = ViBoolean*;
  using In = ViBoolean;
};
template <>
struct AttributeValue<AttributeType::Session> {
  using Out = ViSession*;
  using In = ViSession;
};
template <>
struct AttributeValue<AttributeType::String> {
  using Out = StringBuffer;
  using In = ViConstString;
};

struct AttributeRow;
template <AttributeType T>
using AttributeGetter = ViStatus (*)(const AttributeRow& row, ViSession vi, ViConstString repCapIdentifier,
                                     typename AttributeValue<T>::Out value);
template <AttributeType T>
using AttributeSetter = ViStatus (*)(const AttributeRow& row, ViSession vi, ViConstString repCapIdentifier,
                                     typename AttributeValue<T>::In value);

// One callback of each C type; a row fills at most the one of its type.
template <template <AttributeType> class Callback>
struct CallbackSet {
  Callback<AttributeType::Int32> int32 = nullptr;
  Callback<AttributeType::Int64> int64 = nullptr;
  Callback<AttributeType::Real64> real64 = nullptr;
  Callback<AttributeType::Boolean> boolean = nullptr;
  Callback<AttributeType::Session> session = nullptr;
  Callback<AttributeType::String> string = nullptr;

  template <AttributeType T>
  constexpr Callback<T>& Of() {
    return Select<T>(*this);
  }
  template <AttributeType T>
  constexpr Callback<T> Of() const {
    return Select<T>(*this);
  }
  constexpr bool Any() const {
    return int32 != nullptr || int64 != nullptr || real64 != nullptr || boolean != nullptr || session != nullptr ||
           string != nullptr;
  }

 private:
  template <AttributeType T, class Self>
  static constexpr auto& Select(Self& self) {
    if constexpr (T == AttributeType::Int32) return self.int32;
    if constexpr (T == AttributeType::Int64) return self.int64;
    if constexpr (T == AttributeType::Real64) return self.real64;
    if constexpr (T == AttributeType::Boolean) return self.boolean;
    if constexpr (T == AttributeType::Session) return self.session;
    if constexpr (T == AttributeType::String) return self.string;
  }
};

struct AttributeRow {
  ViAttr id = 0;
  AttributeType type = AttributeType::Int32;
  ComValue comValue = ComValue::I4;
  GetterFamily getterFamily = GetterFamily::None;
  RepCap repCap = RepCap::None;
  // The COM property the callbacks reach ("IIviDriverOperation",
  // "RangeCheck"); empty for an attribute that reaches none.
  std::string_view interfaceName;
  std::string_view propertyName;
  // The declarations of its accessors; null where there is none (and for
  // the inherent texts, served by bodies of their own).
  const MemberRow* getMember = nullptr;
  const MemberRow* putMember = nullptr;
  CallbackSet<AttributeGetter> get;  // none: write-only
  CallbackSet<AttributeSetter> set;  // none: read-only

  constexpr bool Readable() const { return get.Any(); }
  constexpr bool Writable() const { return set.Any(); }
};

// Accessors by member pointer: get_X(T*) and put_X(T).
template <class Member>
struct GetAccessor;
template <class Owner, class T>
struct GetAccessor<HRESULT (Owner::*)(T*)> {
  using Interface = Owner;
  using Value = T;
};
template <class Member>
struct PutAccessor;
template <class Owner, class T>
struct PutAccessor<HRESULT (Owner::*)(T)> {
  using Interface = Owner;
  using Value = T;
};

// The interface that declares a member.
template <class Member>
struct DeclaringInterface;
template <class Owner, class... P>
struct DeclaringInterface<HRESULT (Owner::*)(P...)> {
  using Type = Owner;
};
template <class Member>
using DeclaringInterfaceOf = typename DeclaringInterface<Member>::Type;

// The C++ type a COM value column stands for.
template <ComValue V, class T>
constexpr bool kComValueFits = [] {
  using U = std::remove_cv_t<T>;
  if constexpr (V == ComValue::Enum) {
    if constexpr (std::is_enum_v<U>) return std::is_same_v<std::underlying_type_t<U>, int32_t>;
    return false;
  } else if constexpr (V == ComValue::VariantBool) {
    return std::is_same_v<U, VARIANT_BOOL>;
  } else if constexpr (V == ComValue::I2) {
    return std::is_same_v<U, SHORT>;
  } else if constexpr (V == ComValue::UI1) {
    return std::is_same_v<U, BYTE>;
  } else if constexpr (V == ComValue::I4) {
    // An enum the published table carries as a plain 32-bit integer (the DC
    // generation mode) fits too.
    if constexpr (std::is_enum_v<U>) return std::is_same_v<std::underlying_type_t<U>, int32_t>;
    return std::is_same_v<U, LONG>;
  } else if constexpr (V == ComValue::I8) {
    return std::is_same_v<U, LONGLONG>;
  } else if constexpr (V == ComValue::R8) {
    return std::is_same_v<U, double>;
  } else {
    return std::is_same_v<U, BSTR>;
  }
}();

template <auto P>
inline constexpr bool kAbsent = std::is_null_pointer_v<decltype(P)>;

// Compile-time checks of a row: each accessor is a member of Itf (or of an
// interface it derives from) and its value is the COM value V. VARIANT_BOOL
// and SHORT are one C++ type; the members' declarations tell them apart.
template <class Itf, ComValue V, auto Get, auto Put, const MemberRow* GetDecl, const MemberRow* PutDecl>
constexpr bool CheckAttributeAccessors() {
  static_assert(!(kAbsent<Get> && kAbsent<Put>), "an attribute row needs a getter or a setter");
  if constexpr (!kAbsent<Get>) {
    using A = GetAccessor<decltype(Get)>;
    static_assert(std::is_base_of_v<typename A::Interface, Itf>, "the getter is not a member of the row's interface");
    static_assert(kComValueFits<V, typename A::Value>, "the getter's value does not fit the row's COM value");
  }
  if constexpr (!kAbsent<Put>) {
    using A = PutAccessor<decltype(Put)>;
    static_assert(std::is_base_of_v<typename A::Interface, Itf>, "the setter is not a member of the row's interface");
    static_assert(kComValueFits<V, typename A::Value>, "the setter's value does not fit the row's COM value");
  }
  if constexpr (V == ComValue::VariantBool || V == ComValue::I2) {
    constexpr const MemberRow* decl = [] {
      if constexpr (!kAbsent<Get>) return GetDecl;
      else return PutDecl;
    }();
    static_assert((decl->params[0].as == TraceAs::Int16) == (V == ComValue::I2),
                  "the member is declared VARIANT_BOOL where the row says I2, or SHORT where it says VARIANT_BOOL");
  }
  return true;
}
