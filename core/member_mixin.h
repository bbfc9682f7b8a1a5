// The class templates that implement declared interfaces (see
// core/member_declaration.h):
//
//   VATOLBO_MEMBER_MIXIN(OutputPhaseMembers, IVarndelTolboOutputPhase);
//
// writes `template <class Node> class OutputPhaseMembers`, whose members run
// the member template with their rows and call their implementation slots,
// virtuals named `<Interface>_<member>` that the final class Node may
// override. A slot's default is its row's: a command written or queried,
// E_NOTIMPL, S_OK, the object's own sub-interface, the slot of another row
// (ForwardTo), or none (Own: Node must write it, or the class does not
// compile).
//
// VATOLBO_CORE_MEMBER_MIXIN does the same for interfaces whose slots call the
// driver core's operation of the member's name (the IVI inherent members).
#pragma once

#include <type_traits>

#include "core/ivi_interfaces.h"
#include "core/member_declaration.h"
#include "core/member_template.h"

// The object's own interface I, one reference added: the answer of the
// sub-interface getters. E_POINTER for a null out-pointer, E_NOINTERFACE (and
// null) when the object does not have it.
template <class I>
HRESULT QueryOwnInterface(IUnknown& self, I** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  return self.QueryInterface(IidOf<I>, reinterpret_cast<void**>(out));
}

// Names a row's implementation slot for the forwarding calls; each mixin
// defines CallSlot(SlotOf<&row>, node, args...) for its rows.
template <const MemberRow* Row>
struct SlotOf {};

template <class Node>
class IviDriverMembers;

// The six IIviDriver members inside an interface I derived from it,
// answered by the root's IIviDriver bodies (same call context, same trace).
template <class Node, class I>
class IviDriverForwarding : public I {
 public:
#define VT_FORWARD_TO_ROOT(J, verb, ...) VT_FORWARD_TO_ROOT_##verb(J, __VA_ARGS__)
#define VT_FORWARD_TO_ROOT_GET(J, Name, T, ...) \
  HRESULT get_##Name(T* val) override { return Root().get_##Name(val); }
#define VT_FORWARD_TO_ROOT_PUT(J, Name, T, ...) \
  HRESULT put_##Name(T val) override { return Root().put_##Name(val); }
#define VT_FORWARD_TO_ROOT_CALL(J, Name, sig, ...) \
  HRESULT Name(VT_PARAMS(sig)) override { return Root().Name(VT_ARGS(sig)); }
  IIviDriver_MEMBERS(VT_FORWARD_TO_ROOT, IIviDriver)
#undef VT_FORWARD_TO_ROOT
#undef VT_FORWARD_TO_ROOT_GET
#undef VT_FORWARD_TO_ROOT_PUT
#undef VT_FORWARD_TO_ROOT_CALL

 private:
  IviDriverMembers<Node>& Root() { return static_cast<Node&>(*this); }
};

// What a mixin of interface I derives from: I, or for an interface derived
// from IIviDriver, I with the six IIviDriver members forwarded.
template <class Node, class I>
using MixinInterfaceBase =
    std::conditional_t<std::is_base_of_v<IIviDriver, I> && !std::is_same_v<I, IIviDriver>,
                       IviDriverForwarding<Node, I>, I>;

template <class Node, class I>
class MemberMixinBase : public MixinInterfaceBase<Node, I> {
 protected:
  Node& Self() { return static_cast<Node&>(*this); }

  template <const MemberRow& Row, class Slot, class... A>
  HRESULT Run(Slot slot, A... args) {
    return RunMember<Row>(Self(), slot, args...);
  }

  // The slot's default body, as the row says.
  template <const MemberRow& Row, class... A>
  HRESULT Default(A... args) {
    if constexpr (Row.slot == SlotDefault::SubInterface) {
      return QueryOwnInterface(*static_cast<I*>(this), args...);
    } else if constexpr (Row.slot == SlotDefault::Forward) {
      return CallSlot(SlotOf<Row.forward>{}, Self(), args...);
    } else {
      return RunDefaultSlot<Row>(Self(), args...);
    }
  }

  // The slot's default of a root's inherent member: `operation` on the
  // driver core, or the row's default.
  template <const MemberRow& Row, class Operation, class... A>
  HRESULT CoreDefault(Operation operation, A... args) {
    if constexpr (Row.slot == SlotDefault::CoreOperation) {
      return operation(static_cast<CDriver&>(Self()), args...);
    } else {
      return Default<Row>(args...);
    }
  }

  // A slot whose row says Own must be written by the class.
  template <const MemberRow& Row, class Written, class Inherited>
  static constexpr void CheckOwnSlot() {
    static_assert(Row.slot != SlotDefault::Own || !std::is_same_v<Written, Inherited>,
                  "the class writes this member's implementation slot");
  }
};

// Members.
#define VT_BODY(I, verb, ...) VT_BODY_##verb(I, __VA_ARGS__)
#define VT_BODY_GET(I, Name, T, ...)                                                 \
  HRESULT get_##Name(T* val) override {                                              \
    return this->template Run<MemberRows<I>::get_##Name>(&Mixin_::I##_get_##Name, val); \
  }
#define VT_BODY_PUT(I, Name, T, ...)                                                 \
  HRESULT put_##Name(T val) override {                                               \
    return this->template Run<MemberRows<I>::put_##Name>(&Mixin_::I##_put_##Name, val); \
  }
#define VT_BODY_CALL(I, Name, sig, ...)                                                         \
  HRESULT Name(VT_PARAMS(sig)) override {                                                       \
    return this->template Run<MemberRows<I>::Name>(&Mixin_::I##_##Name VT_ARGS_AFTER(sig)); \
  }

// Implementation slots with their rows' defaults.
#define VT_SLOT(I, verb, ...) VT_SLOT_##verb(I, __VA_ARGS__)
#define VT_SLOT_GET(I, Name, T, ...) \
  virtual HRESULT I##_get_##Name(T* val) { return this->template Default<MemberRows<I>::get_##Name>(val); }
#define VT_SLOT_PUT(I, Name, T, ...) \
  virtual HRESULT I##_put_##Name(T val) { return this->template Default<MemberRows<I>::put_##Name>(val); }
#define VT_SLOT_CALL(I, Name, sig, ...)                                   \
  virtual HRESULT I##_##Name(VT_PARAMS(sig)) {                            \
    return this->template Default<MemberRows<I>::Name>(VT_ARGS(sig));     \
  }

// Implementation slots that call the driver core's operation of the name
// (rows that say CoreOperation) or take their rows' defaults.
#define VT_CORE_SLOT(I, verb, ...) VT_CORE_SLOT_##verb(I, __VA_ARGS__)
#define VT_CORE_SLOT_GET(I, Name, T, ...)                                                   \
  virtual HRESULT I##_get_##Name(T* val) {                                                  \
    return this->template CoreDefault<MemberRows<I>::get_##Name>(                           \
        [](auto& core, auto... a) { return core.get_##Name(a...); }, val);                  \
  }
#define VT_CORE_SLOT_PUT(I, Name, T, ...)                                                   \
  virtual HRESULT I##_put_##Name(T val) {                                                   \
    return this->template CoreDefault<MemberRows<I>::put_##Name>(                           \
        [](auto& core, auto... a) { return core.put_##Name(a...); }, val);                  \
  }
#define VT_CORE_SLOT_CALL(I, Name, sig, ...)                                                \
  virtual HRESULT I##_##Name(VT_PARAMS(sig)) {                                              \
    return this->template CoreDefault<MemberRows<I>::Name>(                                 \
        [](auto& core, auto... a) { return core.Name(a...); } VT_ARGS_AFTER(sig));          \
  }

// The forwarding entry of each slot.
#define VT_SLOT_ENTRY(I, verb, ...) VT_SLOT_ENTRY_##verb(I, __VA_ARGS__)
#define VT_SLOT_ENTRY_GET(I, Name, T, ...)                                                   \
  friend HRESULT CallSlot(SlotOf<&MemberRows<I>::get_##Name>, Node& self, T* val) {          \
    return self.I##_get_##Name(val);                                                         \
  }
#define VT_SLOT_ENTRY_PUT(I, Name, T, ...)                                                   \
  friend HRESULT CallSlot(SlotOf<&MemberRows<I>::put_##Name>, Node& self, T val) {           \
    return self.I##_put_##Name(val);                                                         \
  }
#define VT_SLOT_ENTRY_CALL(I, Name, sig, ...)                                                \
  friend HRESULT CallSlot(SlotOf<&MemberRows<I>::Name>, Node& self VT_PARAMS_AFTER(sig)) {   \
    return self.I##_##Name(VT_ARGS(sig));                                                    \
  }
#define VT_PARAMS_AFTER(sig) VT_AFTER_COMMA(VT_PARAMS(sig))
#define VT_ARGS_AFTER(sig) VT_AFTER_COMMA(VT_ARGS(sig))
#define VT_AFTER_COMMA(...) __VA_OPT__(, ) __VA_ARGS__

// The Own-slot checks.
#define VT_CHECK(I, verb, ...) VT_CHECK_##verb(I, __VA_ARGS__)
#define VT_CHECK_GET(I, Name, ...) VT_CHECK_SLOT(MemberRows<I>::get_##Name, I##_get_##Name)
#define VT_CHECK_PUT(I, Name, ...) VT_CHECK_SLOT(MemberRows<I>::put_##Name, I##_put_##Name)
#define VT_CHECK_CALL(I, Name, ...) VT_CHECK_SLOT(MemberRows<I>::Name, I##_##Name)
#define VT_CHECK_SLOT(row, slot) \
  this->template CheckOwnSlot<row, decltype(&Node::slot), decltype(&Mixin_::slot)>();

#define VT_MIXIN_PART(I)              \
  I##_MEMBERS(VT_BODY, I)             \
  I##_MEMBERS(VT_SLOT, I)             \
  I##_MEMBERS(VT_SLOT_ENTRY, I)
#define VT_MIXIN_CHECKS(I) I##_MEMBERS(VT_CHECK, I)
#define VT_CORE_MIXIN_PART(I) \
  I##_MEMBERS(VT_BODY, I)     \
  I##_MEMBERS(VT_CORE_SLOT, I)

// The mixin of interface I (and of the base interface whose members I
// inherits, when given).
#define VATOLBO_MEMBER_MIXIN(Mixin, I, ...)                            \
  template <class Node>                                                \
  class Mixin : public MemberMixinBase<Node, I> {                      \
    using Mixin_ = Mixin;                                              \
                                                                       \
   public:                                                             \
    Mixin() { VT_MIXIN_CHECKS(I) __VA_OPT__(VT_MIXIN_CHECKS(__VA_ARGS__)) } \
    VT_MIXIN_PART(I)                                                   \
    __VA_OPT__(VT_MIXIN_PART(__VA_ARGS__))                             \
  }

#define VATOLBO_CORE_MEMBER_MIXIN(Mixin, I, ...)        \
  template <class Node>                                 \
  class Mixin : public MemberMixinBase<Node, I> {       \
    using Mixin_ = Mixin;                               \
                                                        \
   public:                                              \
    VT_CORE_MIXIN_PART(I)                               \
    __VA_OPT__(VT_CORE_MIXIN_PART(__VA_ARGS__))         \
  }
