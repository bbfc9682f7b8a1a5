// The one mechanism behind every table function: a list of member keys, each
// with its rows, and one converter per key, built as the library loads.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/enum_converter.h"
#include "platform/ascii.h"
#include "platform/built_at_load.h"
#include "platform/never_destroyed.h"

namespace vatolbo_model {

// A member key and the rows its converter is built from (all models).
template <class T>
struct MemberRows {
  using value_type = T;
  std::string_view key;
  std::span<const CEnumCommandRow<T>> rows;
};

// The entry list of a converter whose one entry serves every model.
template <class T>
std::vector<std::unique_ptr<CEnumCommand<T>>> SingleEntry(std::span<const CEnumCommandRow<T>> rows) {
  std::vector<std::unique_ptr<CEnumCommand<T>>> entries;
  entries.push_back(std::make_unique<CEnumCommand<T>>("", rows));
  return entries;
}

template <auto& Keys>
using MemberValueType = typename std::remove_cvref_t<decltype(Keys[0])>::value_type;

// Each branch owns a function-local converter: built as the library loads
// (or on an earlier first choice), again after a failed build, and never
// destroyed.
template <auto& Keys, std::size_t I>
CEnumCommandConverter<MemberValueType<Keys>>* ConverterBranch() {
  using T = MemberValueType<Keys>;
  static NeverDestroyed<CEnumCommandConverter<T>> converter(SingleEntry<T>(Keys[I].rows));
  (void)BuiltAtLoad<&ConverterBranch<Keys, I>>::kCalled;
  return &*converter;
}

template <auto& Keys>
using BranchFunction = CEnumCommandConverter<MemberValueType<Keys>>* (*)();

// An empty key chooses the first listed key; otherwise the first listed key
// equal without regard to case; no match gives the fallback (or null).
template <auto& Keys>
CEnumCommandConverter<MemberValueType<Keys>>* SelectConverter(std::string_view memberKey,
                                                              BranchFunction<Keys> fallback = nullptr) {
  constexpr std::size_t count = std::size(Keys);
  static constexpr auto branches = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<BranchFunction<Keys>, count>{&ConverterBranch<Keys, I>...};
  }(std::make_index_sequence<count>{});
  if (memberKey.empty()) return branches[0]();
  for (std::size_t i = 0; i < count; ++i)
    if (ascii::EqualsNoCase(memberKey, Keys[i].key)) return branches[i]();
  return fallback != nullptr ? fallback() : nullptr;
}

}  // namespace vatolbo_model
