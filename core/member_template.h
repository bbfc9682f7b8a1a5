// The generic bodies of the driver's COM members. A member is one row of
// data (core/member_row.h), generated with its interface from one
// declaration (core/member_declaration.h).
//
// RunMember takes the driver lock and the call context, refuses the call
// before Initialize, clears the error object, checks and presets the
// outputs, traces the call (parameter records only while the trace records),
// refuses it on the models its row names, answers from the simulation store
// or composes and pushes the command, and calls the implementation slot;
// clean-up runs on every path and an exception becomes the member's HRESULT
// inside the trace's scope.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/composed_commands.h"
#include "core/driver.h"
#include "core/hresult_exception.h"
#include "core/member_row.h"
#include "core/node.h"
#include "core/simulation_store.h"
#include "core/trace/method_trace.h"
#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/built_at_load.h"
#include "platform/errorinfo.h"
#include "platform/os/cancellation.h"

namespace member_detail {

template <class A>
inline constexpr bool kIsOutput = member_row_detail::kIsOutputType<A>;

template <class A>
inline constexpr bool kIsInterfaceOutput =
    std::is_pointer_v<A> && std::is_pointer_v<std::remove_pointer_t<A>> &&
    std::is_base_of_v<IUnknown, std::remove_pointer_t<std::remove_pointer_t<A>>>;

// Message 12 and 22 without a reporter (an item whose driver was closed)
// still answer their HRESULTs.
HRESULT ReportNotInitialized(CNode& node);
HRESULT ReportNullPointer(CNode& node, std::string_view member, std::string_view parameter);
// Message 44 naming the member.
HRESULT ReportModelRefusal(CNode& node, std::string_view member);
// True when a caller's text would end or split the instrument message: it
// holds NUL or a character of the session's write terminator.
bool BreaksMessage(CNode& node, BSTR text);

template <const MemberRow& Row, size_t I, class A>
HRESULT CheckOutput(CNode& node, A arg) {
  if constexpr (kIsOutput<A>) {
    constexpr ParamSpec param = Row.params[I];
    if ((param.output || param.nullChecked) && arg == nullptr)
      return ReportNullPointer(node, Row.memberName, param.name);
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
template <const MemberRow& Row, size_t I, class A>
void PresetOutput(A arg) {
  if constexpr (kIsOutput<A> && Row.params[I].output) {
    using V = std::remove_pointer_t<A>;
    if constexpr (std::is_same_v<V, BSTR>) {
      *arg = nullptr;
    } else if constexpr (std::is_pointer_v<V> || std::is_arithmetic_v<V> || std::is_enum_v<V>) {
      if (Row.presetOutputs) *arg = V{};
    }
  }
}

// The name an input pointer is traced under: "*name", or the name itself
// for one that is null-checked.
template <const MemberRow& Row, size_t I>
inline constexpr auto kPointeeTraceName = [] {
  constexpr std::string_view name = Row.params[I].name;
  std::array<char, 1 + name.size()> text{'*'};
  std::copy(name.begin(), name.end(), text.begin() + 1);
  return text;
}();

template <const MemberRow& Row, size_t I>
std::string_view PointeeTraceName() {
  if constexpr (Row.params[I].nullChecked) {
    return Row.params[I].name;
  } else {
    const auto& text = kPointeeTraceName<Row, I>;
    return std::string_view(text.data(), text.size());
  }
}

template <const MemberRow& Row, size_t I, class A>
MethodTraceParameter TraceParameter(A arg) {
  const ParamSpec& spec = Row.params[I];
  if constexpr (std::is_same_v<A, SAFEARRAY**> && Row.params[I].inputPointer) {
    return MethodTraceParameter(PointeeTraceName<Row, I>(), arg != nullptr ? *arg : nullptr);
  } else if constexpr (std::is_same_v<A, VARIANT_BOOL>) {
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

// The member's key, "Interface.Member" (CallContext::MakeMemberKey), as
// compile-time text.
template <const MemberRow& Row>
inline constexpr auto kMemberKey = [] {
  constexpr std::string_view interfaceName = Row.interfaceName;
  constexpr std::string_view memberName = CallContext::MemberKeyName(Row.memberName);
  std::array<char, interfaceName.size() + 1 + memberName.size()> text{};
  auto end = std::copy(interfaceName.begin(), interfaceName.end(), text.begin());
  *end++ = '.';
  std::copy(memberName.begin(), memberName.end(), end);
  return text;
}();

template <const MemberRow& Row>
constexpr std::string_view MemberKey() {
  return std::string_view(kMemberKey<Row>.data(), kMemberKey<Row>.size());
}

// The member's slot in the simulation stores.
template <const MemberRow& Row>
size_t SimulationSlot() {
  static const size_t slot = SimulationSlotOf(MemberKey<Row>());
  (void)BuiltAtLoad<&SimulationSlot<Row>>::kCalled;
  return slot;
}

template <const MemberRow& Row, class A>
HRESULT Simulate(CNode& node, A arg) {
  const SimulationKey key{MemberKey<Row>(), SimulationSlot<Row>()};
  CSimulationStore& store = node.SimulationStore();
  if constexpr (kIsOutput<A>) {
    using V = std::remove_pointer_t<A>;
    if constexpr (std::is_same_v<V, BSTR>) {
      SimulatedGet(store, key, arg);
    } else if constexpr (std::is_floating_point_v<V>) {
      SimulatedGet<V>(store, key, arg, V{});
    } else {
      SimulatedGet<V>(store, key, arg, static_cast<V>(Row.unset));
    }
  } else {
    SimulatedPut<A>(store, key, arg);
  }
  return S_OK;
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

// The command's argument `I` of the row: a parameter or the item's number.
template <const MemberRow& Row, size_t I, class Node, class Args>
decltype(auto) CommandArg(Node& node, const Args& args) {
  constexpr int8_t at = Row.commandArgs[I];
  if constexpr (at == kItemNumberArg) {
    return CommandNumberOf(node);
  } else {
    return std::get<static_cast<size_t>(at)>(args);
  }
}

// Refuses a command input no instrument accepts: a number that is not
// finite, a text that would end or split the message.
template <const MemberRow& Row, size_t I, class Node, class Args>
HRESULT CheckCommandArg(Node& node, const Args& args) {
  constexpr int8_t at = Row.commandArgs[I];
  if constexpr (at != kItemNumberArg) {
    using V = std::tuple_element_t<static_cast<size_t>(at), Args>;
    const std::string_view name = Row.params[static_cast<size_t>(at)].name;
    const V& value = std::get<static_cast<size_t>(at)>(args);
    if constexpr (std::is_floating_point_v<V>) {
      if (!std::isfinite(value)) return node.ReportInvalidReal64(Row.memberName, name, value);
    } else if constexpr (std::is_same_v<V, BSTR>) {
      if (BreaksMessage(node, value)) return node.ReportInvalidBstr(Row.memberName, name, value);
    }
  }
  return S_OK;
}

template <const MemberRow& Row, class Node, class... A>
HRESULT ComposeEachTime(Node& node, std::string* text, A... args) {
  const std::tuple<A...> all(args...);
  return [&]<size_t... I>(std::index_sequence<I...>) {
    HRESULT hr = S_OK;
    ((hr = FAILED(hr) ? hr : CheckCommandArg<Row, I>(node, all)), ...);
    if (FAILED(hr)) return hr;
    IEnumFormatter* enums = node.GetRootNode() != nullptr ? node.GetDriver() : nullptr;
    return CFormattedIo::FormatToString(text, enums, Row.command, CommandArg<Row, I>(node, all)...);
  }(std::make_index_sequence<Row.commandArgCount>());
}

template <const MemberRow& Row, class Node, class... A>
HRESULT Compose(Node& node, std::string* text, A... args) {
  if constexpr (kComposedPerItem<Row>) {
    const int32_t number = CommandNumberOf(node);
    if (const std::string* kept = ComposedCommands<Row>::Find(number)) {
      *text = *kept;
      return S_OK;
    }
    const HRESULT hr = ComposeEachTime<Row>(node, text, args...);
    if (SUCCEEDED(hr)) ComposedCommands<Row>::Keep(number, *text);
    return hr;
  } else {
    return ComposeEachTime<Row>(node, text, args...);
  }
}

// Message 44 when the current instrument model is one the row names.
template <const MemberRow& Row, class Node>
HRESULT RefuseModels(Node& node) {
  for (size_t i = 0; i < Row.refusingModelCount; ++i)
    if (node.IsCurrentModel(Row.refusingModels[i])) return ReportModelRefusal(node, Row.memberName);
  return S_OK;
}

// The driver-wide answers a member needs: from the driver running it, which
// is what an item asks on its behalf, or from the node itself without one.
inline CTraceWriter* TraceWriterOf(CNode& node, CDriver* driver) {
  return driver != nullptr ? driver->GetTraceWriter() : node.GetTraceWriter();
}
inline bool SimulateOf(CNode& node, CDriver* driver) {
  return driver != nullptr ? driver->GetSimulate() : node.GetSimulate();
}

template <const MemberRow& Row, class Node, class Slot, class... A>
HRESULT Body(Node& node, CDriver* driver, Slot slot, A... args) {
  if constexpr (Row.refusingModelCount > 0) {
    if (const HRESULT hr = RefuseModels<Row>(node); FAILED(hr)) return hr;
  }
  if constexpr (Row.keepsValue) {
    if (SimulateOf(node, driver)) return Simulate<Row>(node, args...);
  }
  if constexpr (Row.command != nullptr) {
    std::string text;
    const HRESULT hr = Compose<Row>(node, &text, args...);
    if (FAILED(hr)) return hr;
    CPushedCommand pushed(node, std::move(text), Row.reply);
    return std::invoke(slot, node, args...);
  } else {
    return std::invoke(slot, node, args...);
  }
}

}  // namespace member_detail

// The member's call context, a constant.
template <const MemberRow& Row>
const CallContext& MemberContext() {
  static constexpr CallContext context{Row.iid, Row.interfaceName, Row.memberName, member_detail::MemberKey<Row>()};
  return context;
}

// One COM member call on `node` through its implementation slot `slot` (a
// pointer to a member function of the node's class taking `args`). A
// cancelled thread's unwind passes.
template <const MemberRow& Row, class Node, class Slot, class... A>
HRESULT RunMember(Node& node, Slot slot, A... args) {
  static_assert(sizeof...(A) == Row.paramCount);
  try {
    const CallContext& context = MemberContext<Row>();
    CMemberScope scope(node, context);
    if (Row.checkInitialized && !node.GetInitialized()) return member_detail::ReportNotInitialized(node);
    SetErrorInfo(0, nullptr);
    HRESULT hr = member_detail::CheckOutputs<Row>(node, std::index_sequence_for<A...>(), args...);
    if (FAILED(hr)) return hr;
    [&]<size_t... I>(std::index_sequence<I...>) {
      (member_detail::PresetOutput<Row, I>(args), ...);
    }(std::index_sequence_for<A...>());

    auto body = [&]() -> HRESULT {
      return member_detail::Body<Row>(node, scope.Driver(), slot, args...);
    };
    CTraceWriter* writer = member_detail::TraceWriterOf(node, scope.Driver());
    if (CMethodTrace::IsActive(writer)) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        CMethodTrace trace(writer, context, &hr, member_detail::TraceParameter<Row, I>(args)...);
        hr = CMethodTrace::Run(body);
      }(std::index_sequence_for<A...>());
    } else if (writer == nullptr) {
      hr = CMethodTrace::Run(body);  // no trace at all: nothing to begin or end
    } else {
      hr = CMethodTrace::Run(body);
      CMethodTrace::EndUnrecorded(writer);
    }
    return hr;
  } catch (...) {
    if (cancellation::Unwinding()) throw;
    return HResultOfCurrentException();
  }
}

// The default body of a member's implementation slot on `node`, for the
// slot kinds that need nothing of the interface.
template <const MemberRow& Row, class Node, class... A>
HRESULT RunDefaultSlot(Node& node, A... args) {
  if constexpr (Row.slot == SlotDefault::Write) {
    return node.DefaultWrite(args...);
  } else if constexpr (Row.slot == SlotDefault::Query) {
    const std::tuple<A...> all(args...);
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return node.QueryCommand(kKeepTimeout, std::get<static_cast<size_t>(Row.replyArgs[I])>(all)...);
    }(std::make_index_sequence<Row.replyArgCount>());
  } else if constexpr (Row.slot == SlotDefault::NotImplemented) {
    return CNode::ReturnNotImplemented(args...);
  } else if constexpr (Row.slot == SlotDefault::Ok) {
    return CNode::ReturnOk(args...);
  } else {
    // Own slots are overridden (the mixins check it); the others are taken
    // by the mixin before this.
    return E_NOTIMPL;
  }
}
