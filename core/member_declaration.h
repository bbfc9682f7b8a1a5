// Interfaces whose members are declared once.
//
// An interface's members are one list, `<Interface>_MEMBERS(X, I)`, in
// vtable order (C and COM callers call members by position), one line per
// member: verb, name, signature, and the row builder that says what it sends
// and reads (core/member_row.h):
//
//   #define IFoo_MEMBERS(X, I)     (lines continued with a backslash)
//     X(I, CALL, Apply, ((LONG, Mode), (double*, Result)), Query("APPL %d", "%lf"))
//     X(I, GET, Level, double, Query("LEV?", "%lf").Kept())
//     X(I, PUT, Level, double, Send("LEV %0.15lg").Kept())
//
// GET declares `get_Level(double* val)`, PUT `put_Level(double val)`, CALL a
// method with the parameters given as (type, name) pairs.
//
// VATOLBO_INTERFACE(IFoo, IUnknown, "{GUID}") then declares the interface
// with its pure virtuals and its rows, `MemberRows<IFoo>::get_Level`, checked
// at compile time against the signatures. VATOLBO_MEMBER_MIXIN(FooMembers,
// IFoo) (core/member_mixin.h) writes the class template that implements
// every member through the member template and gives each an overridable
// implementation slot `IFoo_get_Level`.
#pragma once

#include "core/member_row.h"
#include "platform/guid.h"
#include "platform/unknown.h"

#define VT_CAT(a, b) VT_CAT_I(a, b)
#define VT_CAT_I(a, b) a##b
#define VT_EXPAND(...) __VA_ARGS__

// The number of arguments, 0 to 16.
#define VT_COUNT(...) \
  VT_COUNT_I(0 __VA_OPT__(, ) __VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define VT_COUNT_I(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N

// M applied to each argument, the results separated by commas.
#define VT_MAP(M, ...) VT_CAT(VT_MAP_, VT_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
#define VT_MAP_0(M, ...)
#define VT_MAP_1(M, a) M(a)
#define VT_MAP_2(M, a, ...) M(a), VT_MAP_1(M, __VA_ARGS__)
#define VT_MAP_3(M, a, ...) M(a), VT_MAP_2(M, __VA_ARGS__)
#define VT_MAP_4(M, a, ...) M(a), VT_MAP_3(M, __VA_ARGS__)
#define VT_MAP_5(M, a, ...) M(a), VT_MAP_4(M, __VA_ARGS__)
#define VT_MAP_6(M, a, ...) M(a), VT_MAP_5(M, __VA_ARGS__)
#define VT_MAP_7(M, a, ...) M(a), VT_MAP_6(M, __VA_ARGS__)
#define VT_MAP_8(M, a, ...) M(a), VT_MAP_7(M, __VA_ARGS__)
#define VT_MAP_9(M, a, ...) M(a), VT_MAP_8(M, __VA_ARGS__)
#define VT_MAP_10(M, a, ...) M(a), VT_MAP_9(M, __VA_ARGS__)
#define VT_MAP_11(M, a, ...) M(a), VT_MAP_10(M, __VA_ARGS__)
#define VT_MAP_12(M, a, ...) M(a), VT_MAP_11(M, __VA_ARGS__)
#define VT_MAP_13(M, a, ...) M(a), VT_MAP_12(M, __VA_ARGS__)
#define VT_MAP_14(M, a, ...) M(a), VT_MAP_13(M, __VA_ARGS__)
#define VT_MAP_15(M, a, ...) M(a), VT_MAP_14(M, __VA_ARGS__)
#define VT_MAP_16(M, a, ...) M(a), VT_MAP_15(M, __VA_ARGS__)

// A method's parameters from its ((type, name), ...) list.
#define VT_PARAMS(sig) VT_MAP(VT_PARAM_DECL, VT_EXPAND sig)
#define VT_ARGS(sig) VT_MAP(VT_PARAM_NAME, VT_EXPAND sig)
#define VT_TYPES(sig) VT_MAP(VT_PARAM_TYPE, VT_EXPAND sig)
#define VT_NAMES(sig) VT_MAP(VT_PARAM_NAME_TEXT, VT_EXPAND sig)
#define VT_SPELLINGS(sig) VT_MAP(VT_PARAM_TYPE_TEXT, VT_EXPAND sig)
#define VT_PARAM_DECL(p) VT_PARAM_DECL_I p
#define VT_PARAM_DECL_I(type, name) type name
#define VT_PARAM_NAME(p) VT_PARAM_NAME_I p
#define VT_PARAM_NAME_I(type, name) name
#define VT_PARAM_TYPE(p) VT_PARAM_TYPE_I p
#define VT_PARAM_TYPE_I(type, name) type
#define VT_PARAM_NAME_TEXT(p) VT_PARAM_NAME_TEXT_I p
#define VT_PARAM_NAME_TEXT_I(type, name) #name
#define VT_PARAM_TYPE_TEXT(p) VT_PARAM_TYPE_TEXT_I p
#define VT_PARAM_TYPE_TEXT_I(type, name) #type

// Pure virtuals.
#define VT_PURE(I, verb, ...) VT_PURE_##verb(I, __VA_ARGS__)
#define VT_PURE_GET(I, Name, T, ...) virtual HRESULT get_##Name(T* val) = 0;
#define VT_PURE_PUT(I, Name, T, ...) virtual HRESULT put_##Name(T val) = 0;
#define VT_PURE_CALL(I, Name, sig, ...) virtual HRESULT Name(VT_PARAMS(sig)) = 0;

// Rows.
#define VT_ROW(I, verb, ...) VT_ROW_##verb(I, __VA_ARGS__)
#define VT_ROW_GET(I, Name, T, ...)                                                                        \
  static constexpr MemberRow get_##Name =                                                                 \
      RowMaker<void(T*)>::Make(__VA_ARGS__, I::iid, #I, "get_" #Name, MemberVerb::Get, {"val"}, {#T});
#define VT_ROW_PUT(I, Name, T, ...)                                                                        \
  static constexpr MemberRow put_##Name =                                                                 \
      RowMaker<void(T)>::Make(__VA_ARGS__, I::iid, #I, "put_" #Name, MemberVerb::Put, {"val"}, {#T});
#define VT_ROW_CALL(I, Name, sig, ...)                                                                     \
  static constexpr MemberRow Name = RowMaker<void(VT_TYPES(sig))>::Make(                                  \
      __VA_ARGS__, I::iid, #I, #Name, MemberVerb::Call, {VT_NAMES(sig)}, {VT_SPELLINGS(sig)});
#define VT_ROW_ADDRESS(I, verb, ...) VT_ROW_ADDRESS_##verb(I, __VA_ARGS__)
#define VT_ROW_ADDRESS_GET(I, Name, ...) &get_##Name,
#define VT_ROW_ADDRESS_PUT(I, Name, ...) &put_##Name,
#define VT_ROW_ADDRESS_CALL(I, Name, ...) &Name,

// The rows of interface I, after its declaration.
#define VATOLBO_MEMBER_ROWS(I)                                                 \
  template <>                                                                  \
  struct MemberRows<I> : RowBuilders {                                         \
    I##_MEMBERS(VT_ROW, I) static constexpr const MemberRow* kAll[] = {        \
        I##_MEMBERS(VT_ROW_ADDRESS, I)};                                       \
  }

// The interface I derived from Base, with the members of I##_MEMBERS, and
// its rows.
#define VATOLBO_INTERFACE(I, Base, guid)          \
  struct I : Base {                               \
    static constexpr IID iid = MakeGuid(guid);    \
    I##_MEMBERS(VT_PURE, I)                       \
                                                  \
   protected:                                     \
    ~I() = default;                               \
  };                                              \
  VATOLBO_MEMBER_ROWS(I)
