// One COM member of the driver described as data. A member is declared once
// in its interface's list (core/member_declaration.h); the declaration's
// row builder (RowBuilders below) says what the member sends and reads, and
// MakeRow completes the row from the member's signature, checking at compile
// time that the command fits the inputs and the reply fits the outputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "format/format_fit.h"
#include "platform/types.h"

struct SAFEARRAY;

// What the implementation slot of a member does until a class overrides it.
enum class SlotDefault : uint8_t {
  Write,           // sends the pushed command
  Query,           // sends the pushed command, reads the reply into the outputs
  NotImplemented,  // E_NOTIMPL without error information
  Ok,              // S_OK, nothing sent
  SubInterface,    // the same object through the interface of the output
  Forward,         // the slot of another member of the same object
  CoreOperation,   // the driver core's operation of the member's name
  Own,             // the class always supplies its body
};

// How a parameter appears in the method trace when its C++ type alone does
// not say it (VARIANT_BOOL and 16-bit integers share one type).
enum class TraceAs : uint8_t { Natural, Int16 };

struct ParamSpec {
  std::string_view name;
  TraceAs as = TraceAs::Natural;
  bool output = false;  // the member writes through it (out or in/out)
  // A pointer the member only reads (an array passed as SAFEARRAY**): traced
  // as the array it points to, under "*name" unless null-checked.
  bool inputPointer = false;
  bool nullChecked = false;  // refused with message 22 when null
};

inline constexpr size_t kMaxMemberParams = 16;
// The most models a row can name as refusing the member.
inline constexpr size_t kMaxRefusingModels = 8;
// In a row's argument lists: the item's number instead of a parameter.
inline constexpr int8_t kItemNumberArg = -1;

// A reference to a parameter by name, or to the item's number, in the
// declarations' Args and ReplyInto lists.
struct ArgRef {
  const char* name = nullptr;
  constexpr ArgRef() = default;
  constexpr ArgRef(const char* parameter) : name(parameter) {}  // NOLINT: names read as references
};
inline constexpr ArgRef kItemNumber{"#item"};

enum class MemberVerb : uint8_t { Get, Put, Call };

struct MemberRow {
  IID iid{};
  std::string_view interfaceName;
  std::string_view memberName;  // with "get_"/"put_" for properties
  // Command format; null: the member pushes nothing and calls its slot
  // directly.
  const char* command = nullptr;
  // Reply format pushed beside the command; null: command only.
  const char* reply = nullptr;
  SlotDefault slot = SlotDefault::Own;
  // Keeps a value: while simulating, a property answers from the node's
  // simulation store and neither composes a command nor calls its slot.
  bool keepsValue = false;
  // The simulated answer of an integer, enum or boolean never set: TRUE for
  // a VARIANT_BOOL, 0 for the rest unless the declaration says otherwise.
  int64_t unset = 0;
  bool unsetGiven = false;
  // Refuses the call with message 12 before Initialize.
  bool checkInitialized = true;
  // Sets the outputs to zero or null after the pointer checks (getters and
  // the methods whose declaration asks). BSTR outputs are always preset.
  bool presetOutputs = false;
  // The row whose slot a Forward slot calls.
  const MemberRow* forward = nullptr;
  // Models that refuse the member with message 44, asked in this order once
  // the call is traced, before the simulation branch.
  std::array<const char*, kMaxRefusingModels> refusingModels{};
  uint8_t refusingModelCount = 0;

  // Parameters in declaration order.
  std::array<ParamSpec, kMaxMemberParams> params{};
  uint8_t paramCount = 0;
  // The command's arguments: parameter positions, or kItemNumberArg.
  std::array<int8_t, kMaxMemberParams> commandArgs{};
  uint8_t commandArgCount = 0;
  // The outputs the reply is read into, as parameter positions.
  std::array<int8_t, kMaxMemberParams> replyArgs{};
  uint8_t replyArgCount = 0;

  // What the declaration said, resolved by MakeRow.
  enum class Number : uint8_t { None, First, Last };
  Number number = Number::None;
  std::array<ArgRef, kMaxMemberParams> argRefs{};
  uint8_t argRefCount = 0;
  bool argsGiven = false;  // Args was said, perhaps with no argument at all
  std::array<ArgRef, kMaxMemberParams> replyRefs{};
  uint8_t replyRefCount = 0;
  std::array<ArgRef, 4> inputPointerRefs{};
  std::array<bool, 4> inputPointerChecked{};
  uint8_t inputPointerCount = 0;

  // Modifiers of the declarations.
  constexpr MemberRow Kept() const {
    MemberRow r = *this;
    r.keepsValue = true;
    return r;
  }
  // The value a kept integer, enum or boolean answers before any put.
  constexpr MemberRow Unset(int64_t value) const {
    MemberRow r = *this;
    r.unset = value;
    r.unsetGiven = true;
    return r;
  }
  constexpr MemberRow NoInitCheck() const {
    MemberRow r = *this;
    r.checkInitialized = false;
    return r;
  }
  constexpr MemberRow PresetOutputs() const {
    MemberRow r = *this;
    r.presetOutputs = true;
    return r;
  }
  // The instrument models (exact names) on which the member is refused.
  template <class... M>
  constexpr MemberRow RefusedOn(M... models) const {
    static_assert(sizeof...(M) > 0 && sizeof...(M) <= kMaxRefusingModels, "one to kMaxRefusingModels models");
    MemberRow r = *this;
    r.refusingModels = {static_cast<const char*>(models)...};
    r.refusingModelCount = sizeof...(M);
    return r;
  }
  // The item's number (output phase index + 1, step number, ...) before or
  // after the inputs in the command.
  constexpr MemberRow ItemFirst() const {
    MemberRow r = *this;
    r.number = Number::First;
    return r;
  }
  constexpr MemberRow ItemLast() const {
    MemberRow r = *this;
    r.number = Number::Last;
    return r;
  }
  // The command's arguments in the command's order, by parameter name or
  // kItemNumber; without it, the inputs in declaration order. `Args()`: the
  // command takes none of the inputs (they are traced and reach the slot).
  template <class... R>
  constexpr MemberRow Args(R... refs) const {
    MemberRow r = *this;
    r.argRefs = {ArgRef(refs)...};
    r.argRefCount = sizeof...(R);
    r.argsGiven = true;
    return r;
  }
  // A pointer parameter the member only reads: not an output, no null test,
  // traced as the array it points to under "*name".
  constexpr MemberRow InputPointer(const char* name) const { return WithInputPointer(name, false); }
  // The same, refused with message 22 when null and traced under its name.
  constexpr MemberRow CheckedInputPointer(const char* name) const { return WithInputPointer(name, true); }
  // The outputs in the reply's order; without it, declaration order.
  template <class... R>
  constexpr MemberRow ReplyInto(R... refs) const {
    MemberRow r = *this;
    r.replyRefs = {ArgRef(refs)...};
    r.replyRefCount = sizeof...(R);
    return r;
  }

  constexpr bool IsOutput(size_t i) const { return params[i].output; }

 private:
  constexpr MemberRow WithInputPointer(const char* name, bool checked) const {
    MemberRow r = *this;
    r.inputPointerRefs[r.inputPointerCount] = ArgRef(name);
    r.inputPointerChecked[r.inputPointerCount++] = checked;
    return r;
  }
};

// Errors of a declaration, reported by name at compile time.
namespace member_row_error {
void CommandFormatDoesNotFitInputs();
void ReplyFormatDoesNotFitOutputs();
void UnknownParameterName();
void SlotNeedsACommand();
void SlotNeedsAReply();
void SlotSendsNothing();
void KeptValueNeedsOneParameter();
void ForwardNeedsATarget();
void TooManyParameters();
}  // namespace member_row_error

// The row builders the declarations use; a declaration starts with one and
// adds the modifiers of MemberRow.
struct RowBuilders {
  // Sends the command.
  static constexpr MemberRow Send(const char* command) { return Slot(SlotDefault::Write, command); }
  // Sends the command and reads the reply into the outputs.
  static constexpr MemberRow Query(const char* command, const char* reply) {
    return Slot(SlotDefault::Query, command, reply);
  }
  static constexpr MemberRow NotImplemented() { return Slot(SlotDefault::NotImplemented); }
  static constexpr MemberRow Ok() { return Slot(SlotDefault::Ok); }
  // A getter of another interface of the same object; answers at any time.
  static constexpr MemberRow SubInterface() { return Slot(SlotDefault::SubInterface).NoInitCheck(); }
  // Pushes its own command (if any) and calls the slot of `target`, a row of
  // the same object with the same signature.
  static constexpr MemberRow ForwardTo(const MemberRow* target, const char* command = nullptr,
                                       const char* reply = nullptr) {
    MemberRow row = Slot(SlotDefault::Forward, command, reply);
    row.forward = target;
    return row;
  }
  // No target: refused here, since comparing a row's address with null is
  // no constant expression under the undefined-behaviour sanitizer.
  template <class Null>
    requires std::is_null_pointer_v<Null>
  static constexpr MemberRow ForwardTo(Null, const char* = nullptr, const char* = nullptr) {
    member_row_error::ForwardNeedsATarget();
    return {};
  }
  // The driver core's operation of the same name answers.
  static constexpr MemberRow CoreOperation() { return Slot(SlotDefault::CoreOperation); }
  // The class writes the slot; the command and reply, when given, are pushed
  // for it.
  static constexpr MemberRow Own(const char* command = nullptr, const char* reply = nullptr) {
    return Slot(SlotDefault::Own, command, reply);
  }

 private:
  static constexpr MemberRow Slot(SlotDefault slot, const char* command = nullptr, const char* reply = nullptr) {
    MemberRow row;
    row.slot = slot;
    row.command = command;
    row.reply = reply;
    return row;
  }
};

// The rows of interface I, one static member per member named like it, and
// kAll in declaration order (core/member_declaration.h generates them).
template <class I>
struct MemberRows;

namespace member_row_detail {

// Outputs are pointers, except a BSTR and a SAFEARRAY given as inputs.
template <class A>
inline constexpr bool kIsOutputType = std::is_pointer_v<A> && !std::is_same_v<A, BSTR> &&
                                      !std::is_same_v<A, SAFEARRAY*> && !std::is_same_v<A, const char*>;

// The declared spelling without pointer marks and blanks ("VARIANT_BOOL*"
// is "VARIANT_BOOL").
constexpr std::string_view BaseSpelling(std::string_view spelling) {
  while (!spelling.empty() && (spelling.back() == '*' || spelling.back() == ' ')) spelling.remove_suffix(1);
  while (!spelling.empty() && spelling.front() == ' ') spelling.remove_prefix(1);
  if (spelling.starts_with("const ")) spelling.remove_prefix(6);
  return spelling;
}

template <class V>
constexpr FitArg FitArgOf(std::string_view spelling) {
  using U = std::remove_cv_t<V>;
  FitArg arg;
  arg.typeName = BaseSpelling(spelling);
  if constexpr (std::is_enum_v<U>) {
    arg.kind = FitArg::Kind::Enum;
    arg.size = sizeof(U);
  } else if constexpr (std::is_same_v<U, VARIANT_BOOL>) {
    arg.kind = arg.typeName == "VARIANT_BOOL" ? FitArg::Kind::Boolean : FitArg::Kind::Integer;
    arg.size = sizeof(U);
  } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool>) {
    arg.kind = FitArg::Kind::Integer;
    arg.size = sizeof(U);
  } else if constexpr (std::is_same_v<U, double>) {
    arg.kind = FitArg::Kind::Real64;
  } else if constexpr (std::is_same_v<U, float>) {
    arg.kind = FitArg::Kind::Real32;
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    arg.kind = FitArg::Kind::Text;
  } else if constexpr (std::is_same_v<U, BSTR>) {
    arg.kind = FitArg::Kind::WideText;
  } else if constexpr (std::is_same_v<U, SAFEARRAY*>) {
    arg.kind = FitArg::Kind::SafeArray;
  }
  return arg;
}

// What a parameter gives the command (its value) or the reply (its pointee).
template <class A>
constexpr FitArg ValueFit(std::string_view spelling) {
  if constexpr (kIsOutputType<A>) {
    return FitArgOf<std::remove_pointer_t<A>>(spelling);
  } else {
    return FitArgOf<A>(spelling);
  }
}

inline constexpr FitArg kItemNumberFit{FitArg::Kind::Integer, 4, "int"};

}  // namespace member_row_detail

// Completes a declared row from the member's signature `void(A...)`.
template <class Signature>
struct RowMaker;

template <class... A>
struct RowMaker<void(A...)> {
  static constexpr size_t kCount = sizeof...(A);

  static consteval MemberRow Make(MemberRow row, IID iid, std::string_view itf, std::string_view member,
                                  MemberVerb verb, std::array<std::string_view, kCount> names,
                                  std::array<std::string_view, kCount> spellings) {
    using namespace member_row_detail;
    if (kCount > kMaxMemberParams) member_row_error::TooManyParameters();
    row.iid = iid;
    row.interfaceName = itf;
    row.memberName = member;
    row.paramCount = static_cast<uint8_t>(kCount);
    if (verb == MemberVerb::Get) row.presetOutputs = true;

    constexpr std::array<bool, kCount> outputs{kIsOutputType<A>...};
    constexpr std::array<bool, kCount> int16{std::is_same_v<std::remove_cv_t<A>, int16_t> ||
                                             std::is_same_v<std::remove_cv_t<A>, int16_t*>...};
    for (size_t i = 0; i < kCount; ++i) {
      const bool boolean = BaseSpelling(spellings[i]) == "VARIANT_BOOL";
      row.params[i] = {names[i], int16[i] && !boolean ? TraceAs::Int16 : TraceAs::Natural, outputs[i]};
    }
    if (!row.unsetGiven && kCount == 1 && BaseSpelling(spellings[0]) == "VARIANT_BOOL") row.unset = VARIANT_TRUE;
    std::array<bool, kCount> outputsNow = outputs;
    for (size_t i = 0; i < row.inputPointerCount; ++i) {
      const int8_t at = Find(row.inputPointerRefs[i].name, names);
      if (at == kItemNumberArg || !outputs[static_cast<size_t>(at)]) member_row_error::UnknownParameterName();
      ParamSpec& param = row.params[static_cast<size_t>(at)];
      param.output = false;
      param.inputPointer = true;
      param.nullChecked = row.inputPointerChecked[i];
      outputsNow[static_cast<size_t>(at)] = false;
    }

    ResolveCommandArgs(row, names, outputsNow);
    ResolveReplyArgs(row, names, outputsNow);
    CheckSlot(row);
    if (row.keepsValue && kCount != 1) member_row_error::KeptValueNeedsOneParameter();

    const std::array<FitArg, kCount> typed = Fits(spellings, std::index_sequence_for<A...>());
    if (row.command != nullptr) {
      std::array<FitArg, kMaxMemberParams> inputs{};
      for (size_t i = 0; i < row.commandArgCount; ++i)
        inputs[i] = row.commandArgs[i] == kItemNumberArg ? kItemNumberFit : typed[static_cast<size_t>(row.commandArgs[i])];
      if (WriteFormatMisfit(row.command, std::span<const FitArg>(inputs.data(), row.commandArgCount)) !=
          FormatMisfit::None)
        member_row_error::CommandFormatDoesNotFitInputs();
    }
    if (row.reply != nullptr && (row.slot != SlotDefault::Own || row.replyRefCount > 0)) {
      std::array<FitArg, kMaxMemberParams> targets{};
      for (size_t i = 0; i < row.replyArgCount; ++i) targets[i] = typed[static_cast<size_t>(row.replyArgs[i])];
      if (ReadFormatMisfit(row.reply, std::span<const FitArg>(targets.data(), row.replyArgCount)) !=
          FormatMisfit::None)
        member_row_error::ReplyFormatDoesNotFitOutputs();
    }
    return row;
  }

 private:
  template <size_t... I>
  static constexpr std::array<FitArg, kCount> Fits(const std::array<std::string_view, kCount>& spellings,
                                                   std::index_sequence<I...>) {
    return {member_row_detail::ValueFit<A>(spellings[I])...};
  }

  static constexpr int8_t Find(std::string_view name, const std::array<std::string_view, kCount>& names) {
    if (name == kItemNumber.name) return kItemNumberArg;
    for (size_t i = 0; i < kCount; ++i)
      if (names[i] == name) return static_cast<int8_t>(i);
    member_row_error::UnknownParameterName();
    return 0;
  }

  static constexpr void ResolveCommandArgs(MemberRow& row, const std::array<std::string_view, kCount>& names,
                                           const std::array<bool, kCount>& outputs) {
    uint8_t n = 0;
    if (row.argsGiven) {
      for (size_t i = 0; i < row.argRefCount; ++i) row.commandArgs[n++] = Find(row.argRefs[i].name, names);
    } else {
      if (row.number == MemberRow::Number::First) row.commandArgs[n++] = kItemNumberArg;
      for (size_t i = 0; i < kCount; ++i)
        if (!outputs[i]) row.commandArgs[n++] = static_cast<int8_t>(i);
      if (row.number == MemberRow::Number::Last) row.commandArgs[n++] = kItemNumberArg;
    }
    row.commandArgCount = n;
  }

  static constexpr void ResolveReplyArgs(MemberRow& row, const std::array<std::string_view, kCount>& names,
                                         const std::array<bool, kCount>& outputs) {
    uint8_t n = 0;
    if (row.replyRefCount > 0) {
      for (size_t i = 0; i < row.replyRefCount; ++i) {
        const int8_t at = Find(row.replyRefs[i].name, names);
        if (at == kItemNumberArg || !outputs[static_cast<size_t>(at)]) member_row_error::UnknownParameterName();
        row.replyArgs[n++] = at;
      }
    } else {
      for (size_t i = 0; i < kCount; ++i)
        if (outputs[i]) row.replyArgs[n++] = static_cast<int8_t>(i);
    }
    row.replyArgCount = n;
  }

  static constexpr void CheckSlot(const MemberRow& row) {
    switch (row.slot) {
      case SlotDefault::Write:
        if (row.command == nullptr) member_row_error::SlotNeedsACommand();
        if (row.reply != nullptr) member_row_error::SlotSendsNothing();
        break;
      case SlotDefault::Query:
        if (row.command == nullptr) member_row_error::SlotNeedsACommand();
        if (row.reply == nullptr) member_row_error::SlotNeedsAReply();
        break;
      case SlotDefault::NotImplemented:
      case SlotDefault::Ok:
      case SlotDefault::SubInterface:
      case SlotDefault::CoreOperation:
        if (row.command != nullptr || row.reply != nullptr) member_row_error::SlotSendsNothing();
        break;
      case SlotDefault::Forward:  // ForwardTo refuses a missing target
        break;
      case SlotDefault::Own:
        break;
    }
  }
};
