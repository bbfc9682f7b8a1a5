// The generic bodies of the driver's COM members. A member is one row of
// data (core/member_row.h) and one line of code:
//
//   inline constexpr MemberRow kVoltageLevelPut = PropertyPutRow(
//       IidOf<IFoo>, "IFoo", "put_VoltageLevel", "VOLT %.*g", true, SlotDefault::Write);
//
//   HRESULT put_VoltageLevel(double val) override {
//     return RunMember<kVoltageLevelPut>(Self(), &FooMembers::IFoo_put_VoltageLevel, val);
//   }
//   virtual HRESULT IFoo_put_VoltageLevel(double val) {
//     return RunDefaultSlot<kVoltageLevelPut>(Self(), val);
//   }
//
// RunMember takes the driver lock and the call context, refuses the call
// before Initialize, clears the error object, checks and presets the
// outputs, traces the call (parameter records only while the trace records),
// answers from the simulation store or composes and pushes the command, and
// calls the implementation slot; clean-up runs on every path and an
// exception becomes the member's HRESULT inside the trace's scope.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/driver.h"
#include "core/hresult_exception.h"
#include "core/member_row.h"
#include "core/node.h"
#include "core/simulation_store.h"
#include "core/trace/method_trace.h"
#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/errorinfo.h"

struct SAFEARRAY;

namespace member_detail {

// Outputs are pointers, except a BSTR and a SAFEARRAY given as inputs.
template <class A>
inline constexpr bool kIsOutput =
    std::is_pointer_v<A> && !std::is_same_v<A, BSTR> && !std::is_same_v<A, SAFEARRAY*> &&
    !std::is_same_v<A, const char*>;

template <class A>
inline constexpr bool kIsInterfaceOutput =
    std::is_pointer_v<A> && std::is_pointer_v<std::remove_pointer_t<A>> &&
    std::is_base_of_v<IUnknown, std::remove_pointer_t<std::remove_pointer_t<A>>>;

// Message 12 and 22 without a reporter (an item whose driver was closed)
// still answer their HRESULTs.
HRESULT ReportNotInitialized(CNode& node);
HRESULT ReportNullPointer(CNode& node, std::string_view member, std::string_view parameter);

template <const MemberRow& Row, size_t I, class A>
HRESULT CheckOutput(CNode& node, A arg) {
  if constexpr (kIsOutput<A>) {
    if (arg == nullptr) return ReportNullPointer(node, Row.memberName, Row.params[I].name);
  }
  return S_OK;
}

template <const MemberRow& Row, class... A, size_t... I>
HRESULT CheckOutputs(CNode& node, std::index_sequence<I...>, A... args) {
  HRESULT hr = S_OK;
  ((hr = FAILED(hr) ? hr : CheckOutput<Row, I>(node, args)), ...);
  return hr;
}

// Getters (and the methods whose row says so) start from zero or null; a
// pure BSTR output always starts null, so nothing reads a caller's garbage.
template <const MemberRow& Row, class A>
void PresetOutput(A arg) {
  if constexpr (kIsOutput<A>) {
    using V = std::remove_pointer_t<A>;
    if constexpr (std::is_same_v<V, BSTR>) {
      *arg = nullptr;
    } else if constexpr (std::is_pointer_v<V> || std::is_arithmetic_v<V> || std::is_enum_v<V>) {
      if (Row.presetOutputs) *arg = V{};
    }
  }
}

template <class A>
MethodTraceParameter TraceParameter(const ParamSpec& spec, A arg) {
  if constexpr (std::is_same_v<A, VARIANT_BOOL>) {
    return spec.as == TraceAs::Int16 ? MethodTraceParameter::Int16(spec.name, arg)
                                     : MethodTraceParameter(spec.name, arg);
  } else if constexpr (std::is_same_v<A, VARIANT_BOOL*>) {
    return spec.as == TraceAs::Int16 ? MethodTraceParameter::Int16Out(spec.name, arg)
                                     : MethodTraceParameter(spec.name, arg);
  } else if constexpr (std::is_enum_v<A>) {
    return MethodTraceParameter(spec.name, static_cast<LONG>(arg));
  } else if constexpr (std::is_pointer_v<A> && std::is_enum_v<std::remove_pointer_t<A>>) {
    static_assert(sizeof(std::remove_pointer_t<A>) == sizeof(LONG));
    return MethodTraceParameter(spec.name, reinterpret_cast<LONG*>(arg));
  } else if constexpr (std::is_same_v<A, float>) {
    return MethodTraceParameter(spec.name, static_cast<DOUBLE>(arg));
  } else if constexpr (kIsInterfaceOutput<A>) {
    return MethodTraceParameter::InterfaceOut(spec.name, reinterpret_cast<IUnknown**>(arg));
  } else {
    return MethodTraceParameter(spec.name, arg);
  }
}

// The simulated answer of a value never set.
template <class V>
V SimulatedDefault(TraceAs as) {
  if constexpr (std::is_same_v<V, VARIANT_BOOL>) {
    return as == TraceAs::Int16 ? V{0} : VARIANT_TRUE;
  } else {
    return V{};
  }
}

template <const MemberRow& Row, class A>
HRESULT Simulate(CNode& node, std::string_view key, A arg) {
  CSimulationStore& store = node.SimulationStore();
  if constexpr (kIsOutput<A>) {
    using V = std::remove_pointer_t<A>;
    if constexpr (std::is_same_v<V, BSTR>) {
      SimulatedGet(store, key, arg);
    } else {
      SimulatedGet<V>(store, key, arg, SimulatedDefault<V>(Row.params[0].as));
    }
  } else {
    SimulatedPut<A>(store, key, arg);
  }
  return S_OK;
}

// The inputs of a call, in order, as a tuple.
template <class A>
auto InputOf(A arg) {
  if constexpr (kIsOutput<A>) {
    return std::tuple<>();
  } else {
    return std::tuple<A>(arg);
  }
}

// The item's number for its commands; a node without one has none.
template <class Node>
int32_t CommandNumberOf(Node& node) {
  if constexpr (requires { node.CommandNumber(); }) {
    return node.CommandNumber();
  } else {
    return 0;
  }
}

template <const MemberRow& Row, class Node, class... A>
HRESULT Compose(Node& node, std::string* text, A... args) {
  IEnumFormatter* enums = node.GetRootNode() != nullptr ? node.GetDriver() : nullptr;
  auto inputs = std::tuple_cat(InputOf(args)...);
  auto all = [&] {
    if constexpr (Row.number == ItemNumber::First) {
      return std::tuple_cat(std::make_tuple(CommandNumberOf(node)), inputs);
    } else if constexpr (Row.number == ItemNumber::Last) {
      return std::tuple_cat(inputs, std::make_tuple(CommandNumberOf(node)));
    } else {
      return inputs;
    }
  }();
  return std::apply(
      [&](const auto&... values) {
        return CFormattedIo::FormatToString(text, enums, Row.command, values...);
      },
      all);
}

template <const MemberRow& Row, class Node, class Slot, class... A>
HRESULT Body(Node& node, const CallContext& context, Slot slot, A... args) {
  if constexpr (Row.keepsValue) {
    static_assert(sizeof...(A) == 1, "a member that keeps a value has one parameter");
    if (node.GetSimulate()) return Simulate<Row>(node, context.memberKey, args...);
  }
  if constexpr (Row.command != nullptr) {
    std::string text;
    const HRESULT hr = Compose<Row>(node, &text, args...);
    CPushedCommand pushed(node, std::move(text), Row.reply);
    if (FAILED(hr)) return hr;
    return std::invoke(slot, node, args...);
  } else {
    return std::invoke(slot, node, args...);
  }
}

}  // namespace member_detail

// The member's call context, built on its first call.
template <const MemberRow& Row>
const CallContext& MemberContext() {
  static const CallContext context(Row.iid, Row.interfaceName, Row.memberName);
  return context;
}

// One COM member call on `node` through its implementation slot `slot` (a
// pointer to a member function of the node's class taking `args`).
template <const MemberRow& Row, class Node, class Slot, class... A>
HRESULT RunMember(Node& node, Slot slot, A... args) noexcept {
  static_assert(sizeof...(A) <= kMaxMemberParams);
  try {
    const CallContext& context = MemberContext<Row>();
    CMemberScope scope(node, context);
    if (Row.checkInitialized && !node.GetInitialized())
      return member_detail::ReportNotInitialized(node);
    SetErrorInfo(0, nullptr);
    HRESULT hr = member_detail::CheckOutputs<Row>(node, std::index_sequence_for<A...>(), args...);
    if (FAILED(hr)) return hr;
    (member_detail::PresetOutput<Row>(args), ...);

    auto body = [&]() -> HRESULT { return member_detail::Body<Row>(node, context, slot, args...); };
    CTraceWriter* writer = node.GetTraceWriter();
    if (CMethodTrace::IsActive(writer)) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        CMethodTrace trace(writer, context, &hr,
                           member_detail::TraceParameter(Row.params[I], args)...);
        hr = CMethodTrace::Run(body);
      }(std::index_sequence_for<A...>());
    } else {
      CMethodTrace trace(writer, context, &hr);
      hr = CMethodTrace::Run(body);
    }
    return hr;
  } catch (...) {
    return HResultOfCurrentException();
  }
}

// The default body of a member's implementation slot, chosen by its row.
template <const MemberRow& Row, class Node, class... A>
HRESULT RunDefaultSlot(Node& node, A... args) {
  if constexpr (Row.slot == SlotDefault::Write) {
    return node.DefaultWrite(args...);
  } else if constexpr (Row.slot == SlotDefault::Query) {
    return node.DefaultQuery(args...);
  } else if constexpr (Row.slot == SlotDefault::QueryPair) {
    return node.DefaultQueryPair(args...);
  } else if constexpr (Row.slot == SlotDefault::QueryAfterInput) {
    return node.DefaultQueryAfterInput(args...);
  } else if constexpr (Row.slot == SlotDefault::NotImplemented) {
    return CNode::ReturnNotImplemented(args...);
  } else if constexpr (Row.slot == SlotDefault::Ok) {
    return CNode::ReturnOk(args...);
  } else {
    static_assert(Row.slot != SlotDefault::Own, "a member with its own body has no default slot");
    return E_NOTIMPL;
  }
}
