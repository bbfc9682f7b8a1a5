// The base of the output-phase interface mixins: interface I of class T,
// whose members are rows of `Rows`. A member body and a slot default are one
// line each:
//
//   HRESULT get_VoltageLevel(double* val) override {
//     return this->template Run<"get_VoltageLevel">(&Mixin::IVarndelTolboOutputPhase_get_VoltageLevel, val);
//   }
//   virtual HRESULT IVarndelTolboOutputPhase_get_VoltageLevel(double* val) {
//     return this->template Default<"get_VoltageLevel">(val);
//   }
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/member_template.h"
#include "outputphase/member_rows.h"

// A member name as a template argument.
template <size_t N>
struct MemberName {
  char text[N];
  consteval MemberName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view View() const { return {text, N - 1}; }
};

// The object's own interface I, one reference added: the answer of the
// sub-interface getters. E_POINTER for a null out-pointer, E_NOINTERFACE (and
// null) when the object does not have it.
template <class I>
HRESULT QueryOwnInterface(IUnknown& self, I** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  return self.QueryInterface(IidOf<I>, reinterpret_cast<void**>(out));
}

template <class T, class I, const auto& Rows>
class MemberMixin : public I {
 protected:
  template <MemberName M>
  static constexpr const MemberRow& kRow = Rows[outputphase_rows::RowIndex(Rows, IidOf<I>, M.View())];

  T& Self() { return static_cast<T&>(*this); }

  // The member through the template of every COM member, ending in `slot`.
  template <MemberName M, class Slot, class... A>
  HRESULT Run(Slot slot, A... args) {
    return RunMember<kRow<M>>(Self(), slot, args...);
  }
  // The slot's default body, as the row says.
  template <MemberName M, class... A>
  HRESULT Default(A... args) {
    return RunDefaultSlot<kRow<M>>(Self(), args...);
  }
  // A sub-interface getter's slot: the same object seen through Sub.
  template <class Sub>
  HRESULT Own(Sub** out) {
    return QueryOwnInterface<Sub>(*static_cast<I*>(this), out);
  }
};
