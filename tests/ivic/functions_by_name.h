// The attribute functions by name as the library defines them
// (ivic/fixed_id_list.h), each with its Get and Set function behind a
// reader and a writer that carry the value as a double.
#pragma once

#include <optional>
#include <string_view>

#include "include/vatolbo.h"
#include "ivic/attribute_row.h"
#include "ivic/fixed_id_list.h"

// Turns the library's list of fixed-id attribute functions into a constexpr table that code can
// loop over. Each list entry goes through one row macro, whose pasted tokens choose the type tag,
// the selector flag and the lambdas that call the Get and Set functions. Values travel as double
// whatever the attribute's type, so a ViInt64 beyond 2^53 in magnitude may be rounded. A null read
// or write must be checked for before the call.
struct FunctionByName {
  std::string_view name;
  ViAttr id;
  AttributeType type;
  // When false, read and write ignore the selector they are given.
  bool selector;
  // Null where the function does not exist.
  std::optional<double> (*read)(ViSession vi, ViConstString selector);  // nullopt unless VI_SUCCESS
  ViStatus (*write)(ViSession vi, ViConstString selector, double value);
};

namespace functions_by_name_detail {

// A type without a specialization below is tagged Session, so a new value type needs its own or it
// is mislabelled silently.
template <class C>
constexpr AttributeType kTypeOf = AttributeType::Session;
template <>
inline constexpr AttributeType kTypeOf<ViInt32> = AttributeType::Int32;
template <>
inline constexpr AttributeType kTypeOf<ViInt64> = AttributeType::Int64;
template <>
inline constexpr AttributeType kTypeOf<ViReal64> = AttributeType::Real64;
template <>
inline constexpr AttributeType kTypeOf<ViBoolean> = AttributeType::Boolean;

}  // namespace functions_by_name_detail

// clang-format off
#define VATOLBO_TEST_CALL_Session(Fn, vi, selector, value) Fn(vi, value)
// Takes the same four arguments as the Session form, which drops the selector, so one reader and
// one writer body serve both signatures.
#define VATOLBO_TEST_CALL_Selector(Fn, vi, selector, value) Fn(vi, selector, value)
#define VATOLBO_TEST_IS_SELECTOR_Session false
#define VATOLBO_TEST_IS_SELECTOR_Selector true

#define VATOLBO_TEST_READER(Name, Type, Selects)                                                       \
  [](ViSession vi, [[maybe_unused]] ViConstString selector) -> std::optional<double> {                \
    Type value{};                                                                                       \
    if (VATOLBO_TEST_CALL_##Selects(vatolbo_Get##Name, vi, selector, &value) != VI_SUCCESS)             \
      return std::nullopt;                                                                              \
    return static_cast<double>(value);                                                                  \
  }
// The cast drops a fraction for integer types (2.7 is written as 2); the value must fit Type.
#define VATOLBO_TEST_WRITER(Name, Type, Selects)                                                       \
  [](ViSession vi, [[maybe_unused]] ViConstString selector, double value) -> ViStatus {                \
    return VATOLBO_TEST_CALL_##Selects(vatolbo_Set##Name, vi, selector, static_cast<Type>(value));      \
  }
// Expands to two initializers, in the order of the struct's read and write.
#define VATOLBO_TEST_ACCESS_Get(Name, Type, Selects) VATOLBO_TEST_READER(Name, Type, Selects), nullptr
#define VATOLBO_TEST_ACCESS_Set(Name, Type, Selects) nullptr, VATOLBO_TEST_WRITER(Name, Type, Selects)
#define VATOLBO_TEST_ACCESS_GetSet(Name, Type, Selects) \
  VATOLBO_TEST_READER(Name, Type, Selects), VATOLBO_TEST_WRITER(Name, Type, Selects)

// For example, (Foo, ViReal64, FOO, Get, Session) gives {"Foo", VATOLBO_ATTR_FOO, Real64, false, a
// reader calling vatolbo_GetFoo, nullptr}.
#define VATOLBO_TEST_FUNCTION_BY_NAME(Name, Type, Id, Functions, Selects)                           \
  {#Name, VATOLBO_ATTR_##Id, functions_by_name_detail::kTypeOf<Type>, VATOLBO_TEST_IS_SELECTOR_##Selects, \
   VATOLBO_TEST_ACCESS_##Functions(Name, Type, Selects)},

// The helper macros are expanded here, so they can be undefined right after.
inline constexpr FunctionByName kFunctionsByName[] = {VATOLBO_FIXED_ID_FUNCTIONS(VATOLBO_TEST_FUNCTION_BY_NAME)};
// clang-format on

#undef VATOLBO_TEST_CALL_Session
#undef VATOLBO_TEST_CALL_Selector
#undef VATOLBO_TEST_IS_SELECTOR_Session
#undef VATOLBO_TEST_IS_SELECTOR_Selector
#undef VATOLBO_TEST_READER
#undef VATOLBO_TEST_WRITER
#undef VATOLBO_TEST_ACCESS_Get
#undef VATOLBO_TEST_ACCESS_Set
#undef VATOLBO_TEST_ACCESS_GetSet
#undef VATOLBO_TEST_FUNCTION_BY_NAME
