// One COM member of the driver described as data. Every generated member is
// a row of this kind fed to the generic bodies of core/member_template.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/types.h"

// What the implementation slot of a member does until a class overrides it.
enum class SlotDefault : uint8_t {
  Write,            // sends the pushed command
  Query,            // sends the pushed command, reads the reply into the one output
  QueryPair,        // the same into two outputs
  QueryAfterInput,  // the same into the outputs after one input
  NotImplemented,   // E_NOTIMPL without error information
  Ok,               // S_OK, nothing sent
  Own,              // the class always supplies its body
};

// How a parameter appears in the method trace when its C++ type alone does
// not say it (VARIANT_BOOL and 16-bit integers share one type).
enum class TraceAs : uint8_t { Natural, Int16 };

struct ParamSpec {
  std::string_view name;
  TraceAs as = TraceAs::Natural;
};

// Where an item's number (output phase index + 1, step index, ...) goes among
// the command's arguments.
enum class ItemNumber : uint8_t { None, First, Last };

inline constexpr size_t kMaxMemberParams = 16;

struct MemberRow {
  IID iid;
  std::string_view interfaceName;
  std::string_view memberName;  // with "get_"/"put_" for properties
  // Command format; null: the member pushes nothing and calls its slot
  // directly.
  const char* command = nullptr;
  // Reply format pushed beside the command; null: command only.
  const char* reply = nullptr;
  // Keeps a value: while simulating, a property answers from the node's
  // simulation store and neither composes a command nor calls its slot.
  bool keepsValue = false;
  // Refuses the call with message 12 before Initialize.
  bool checkInitialized = true;
  // Sets the outputs to zero or null after the pointer checks (property
  // getters and a few methods). BSTR outputs are always preset.
  bool presetOutputs = false;
  SlotDefault slot = SlotDefault::Own;
  ItemNumber number = ItemNumber::None;
  // Names (for messages and the trace) in declaration order.
  std::array<ParamSpec, kMaxMemberParams> params{};
};

// Row builders for the common shapes. `command`/`reply` may be null.
constexpr MemberRow PropertyGetRow(IID iid, std::string_view itf, std::string_view member,
                                   const char* command, const char* reply, bool keepsValue,
                                   SlotDefault slot, TraceAs as = TraceAs::Natural) {
  MemberRow row{iid, itf, member, command, reply, keepsValue, true, true, slot};
  row.params[0] = {"val", as};
  return row;
}

constexpr MemberRow PropertyPutRow(IID iid, std::string_view itf, std::string_view member,
                                   const char* command, bool keepsValue, SlotDefault slot,
                                   TraceAs as = TraceAs::Natural) {
  MemberRow row{iid, itf, member, command, nullptr, keepsValue, true, false, slot};
  row.params[0] = {"val", as};
  return row;
}

// A row with changed fields, for the few members off the common shape.
constexpr MemberRow WithoutInitCheck(MemberRow row) {
  row.checkInitialized = false;
  return row;
}
constexpr MemberRow WithNumber(MemberRow row, ItemNumber number) {
  row.number = number;
  return row;
}
// Names the parameters of a method, in declaration order.
constexpr MemberRow WithParams(MemberRow row, std::initializer_list<std::string_view> names) {
  size_t i = 0;
  for (std::string_view name : names) row.params[i++] = {name};
  return row;
}
