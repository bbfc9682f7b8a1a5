// The three families of driver method functions, each one adapter over a
// COM member and the C arguments that feed its parameters
// (ivic/method_arguments.h):
//
//   Direct<&IFoo::Member>        the member of the session's driver object
//   AllItems<Resolver, &IFoo::M> every item the selector names, in order,
//                                up to the first non-zero status
//   FirstItem<Resolver, &IFoo::M> the first item of a selector without
//                                ranges; every name must resolve
//
// Every family tests the output pointers in parameter order, then the
// array sizes, before it reaches for the driver. Every reference, array and
// string taken during a call is released on every path.
#pragma once

#include <tuple>
#include <utility>

#include "include/vatolbo.h"
#include "ivic/driver_call.h"
#include "ivic/item_resolver.h"
#include "ivic/method_arguments.h"

namespace method_detail {

template <class Member>
struct MemberTraits;
template <class I, class... Params>
struct MemberTraits<HRESULT (I::*)(Params...)> {
  using Interface = I;
  using ParamList = std::tuple<Params...>;
  static constexpr size_t kArity = sizeof...(Params);
};

template <auto Member>
using InterfaceOf = typename MemberTraits<decltype(Member)>::Interface;

ViStatus SelectsNothing(ViSession vi);

template <class... A>
ViStatus CheckArguments([[maybe_unused]] ViSession vi, [[maybe_unused]] const char* function,
                        const A&... args) {
  ViStatus status = VI_SUCCESS;
  ((status = status == VI_SUCCESS ? CheckPointer(vi, args) : status), ...);
  ((status = status == VI_SUCCESS ? CheckSize(vi, function, args) : status), ...);
  return status;
}

// One call of the member on itf with every argument converted; the outputs
// are written back in parameter order.
template <auto Member, class... A, size_t... Is>
ViStatus InvokeWith(ViSession vi, InterfaceOf<Member>* itf, std::index_sequence<Is...>, const A&... args) {
  using Params = typename MemberTraits<decltype(Member)>::ParamList;
  std::tuple<Argument<std::tuple_element_t<Is, Params>, A>...> converted{args...};
  ViStatus status = CallMember(vi, itf, Member, std::get<Is>(converted).Com()...);
  ((status = std::get<Is>(converted).Store(vi, status)), ...);
  return status;
}

template <auto Member, class... A>
ViStatus Invoke(ViSession vi, InterfaceOf<Member>* itf, const A&... args) {
  static_assert(MemberTraits<decltype(Member)>::kArity == sizeof...(A),
                "one C argument (or group) for each parameter of the member");
  return InvokeWith<Member>(vi, itf, std::index_sequence_for<A...>{}, args...);
}

template <class Resolver, auto Member>
constexpr void CheckResolver() {
  static_assert(std::is_same_v<typename Resolver::KeptInterface, InterfaceOf<Member>>,
                "the resolver keeps another interface than the member's");
}

}  // namespace method_detail

// The member on the session's driver object.
template <auto Member, class... A>
ViStatus Direct(ViSession vi, const char* function, const A&... args) {
  using I = method_detail::InterfaceOf<Member>;
  ViStatus status = method_detail::CheckArguments(vi, function, args...);
  if (status != VI_SUCCESS) return status;
  ComPtr<I> itf;
  status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return method_detail::Invoke<Member>(vi, itf.Get(), args...);
}

// The member on every item the selector names, ranges allowed. A selector
// that names nothing is refused like a badly formed one.
template <class Resolver, auto Member, class... A>
ViStatus AllItems(ViSession vi, const char* function, ViConstString selector, const A&... args) {
  method_detail::CheckResolver<Resolver, Member>();
  ViStatus status = method_detail::CheckArguments(vi, function, args...);
  if (status != VI_SUCCESS) return status;
  ItemList<typename Resolver::KeptInterface> items;
  status = Resolver::Resolve(vi, selector, true, items);
  if (status != VI_SUCCESS) return status;
  if (items.empty()) return method_detail::SelectsNothing(vi);
  for (size_t i = 0; status == VI_SUCCESS && i < items.size(); ++i)
    status = method_detail::Invoke<Member>(vi, items[i].Get(), args...);
  return status;
}

// The member on the first item of a selector without ranges; a later name
// that does not resolve fails the call before anything is sent.
template <class Resolver, auto Member, class... A>
ViStatus FirstItem(ViSession vi, const char* function, ViConstString selector, const A&... args) {
  method_detail::CheckResolver<Resolver, Member>();
  ViStatus status = method_detail::CheckArguments(vi, function, args...);
  if (status != VI_SUCCESS) return status;
  ItemList<typename Resolver::KeptInterface> items;
  status = Resolver::Resolve(vi, selector, false, items);
  if (status != VI_SUCCESS) return status;
  if (items.empty()) return method_detail::SelectsNothing(vi);
  return method_detail::Invoke<Member>(vi, items.front().Get(), args...);
}
