// Every member of the output-phase interfaces as one row of data: interface,
// member, command format, reply format, whether it keeps a simulated value,
// the default of its implementation slot, where the phase number goes and
// how its parameters are named and traced. The member key is the interface
// name and the member name without "get_"/"put_"; the simulated value lives
// under it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "core/member_row.h"
#include "outputphase/interfaces.h"

namespace outputphase_rows {

// The identity that is copied into each row. Holding id and name together means that the rows of
// one interface cannot disagree about either.
struct Itf {
  // Compared by RowIndex, so equal member names in different interfaces, such as get_Enable, find
  // their own rows.
  IID iid;
  // First half of the key of a simulated value. The view owns no text; the names below are string
  // literals, which live as long as the program.
  std::string_view name;
};
// Takes the id from the type but the name as typed text. The compiler does not compare the two, so
// a misspelled name still builds and silently changes the member keys.
template <class I>
constexpr Itf ItfOf(std::string_view name) {
  return {IidOf<I>, name};
}
// Nearly all rows under this identity place the phase number last; get_Status is the exception,
// because it composes no command.
inline constexpr Itf kPhase = ItfOf<IVarndelTolboOutputPhase>("IVarndelTolboOutputPhase");
// Used by two rows only, both getters of further interfaces, so nothing is sent or simulated under
// this name.
inline constexpr Itf kStatus = ItfOf<IVarndelTolboOutputPhaseStatus>("IVarndelTolboOutputPhaseStatus");
// Shares all its member names with kQues. A row entered under the wrong one of the two leaves the
// other interface without that member, and its lookup then stops the build.
inline constexpr Itf kOper =
    ItfOf<IVarndelTolboOutputPhaseStatusOperation>("IVarndelTolboOutputPhaseStatusOperation");
inline constexpr Itf kQues =
    ItfOf<IVarndelTolboOutputPhaseStatusQuestionable>("IVarndelTolboOutputPhaseStatusQuestionable");
// The identity with the most varied rows: pair replies, array replies, three-value writes and one
// ordinary property.
inline constexpr Itf kImp = ItfOf<IVarndelTolboOutputPhasesImpedance>("IVarndelTolboOutputPhasesImpedance");
// The only identity whose rows use NoSim, for the two Off properties.
inline constexpr Itf kCtl = ItfOf<IVarndelTolboOutputPhasesPhaseControl>("IVarndelTolboOutputPhasesPhaseControl");
inline constexpr Itf kSst = ItfOf<IVarndelTolboOutputPhasesSoftStart>("IVarndelTolboOutputPhasesSoftStart");

// Whether a property keeps its value while simulating.
enum Sim : bool { NoSim = false, Keeps = true };

// For formats without a phase placeholder. A literal list such as "(@1)" counts as plain text, so
// its rows use this too.
constexpr ItemNumber None = ItemNumber::None;
// With 2.5 on the item with index 0, "CURR %0.15lg, (@%d)" becomes "CURR 2.5, (@1)". The choice
// has to agree with the order of placeholders in the format, since arguments are matched by
// position.
constexpr ItemNumber Phase = ItemNumber::Last;         // "... (@%d)" after the value
// With 16 on the item with index 2, "STAT:OPER:INST:ISUM%d:ENAB %hd" becomes
// "STAT:OPER:INST:ISUM3:ENAB 16". Using Phase here would swap the two numbers and address ISUM16.
constexpr ItemNumber PhaseFirst = ItemNumber::First;   // "...ISUM%d..." before the value
// The same value as the default of Get and Put, so naming it in a row changes nothing and only
// tells the reader the type.
constexpr TraceAs Bool = TraceAs::Natural;              // VARIANT_BOOL: simulated default TRUE
// Has to be given explicitly on the SHORT rows, because leaving it out falls back to Natural. It
// goes with the %hd formats.
constexpr TraceAs Int16 = TraceAs::Int16;               // 16-bit value: simulated default 0

// The member name keeps its "get_" prefix, since it has to equal the text the mixin passes to Run
// and Default. Sim is an unscoped enum over bool, so Keeps and NoSim convert to the plain flag the
// row builder takes while the table stays readable.
constexpr MemberRow Get(Itf itf, std::string_view member, ItemNumber number, const char* command,
                        const char* reply, Sim sim, TraceAs as = TraceAs::Natural) {
  return WithNumber(PropertyGetRow(itf.iid, itf.name, member, command, reply, sim,
                                   SlotDefault::Query, as),
                    number);
}
// There is no reply format, as a setter reads nothing back. The sim choice should equal that of
// the matching getter: both use one key, so a pair that disagreed would store a value nobody
// reads, or read one nobody stores.
constexpr MemberRow Put(Itf itf, std::string_view member, ItemNumber number, const char* command,
                        Sim sim, TraceAs as = TraceAs::Natural) {
  return WithNumber(PropertyPutRow(itf.iid, itf.name, member, command, sim, SlotDefault::Write, as),
                    number);
}
// A getter answering another interface of the same object: no initialized
// test, nothing composed, its own slot.
constexpr MemberRow SubInterface(Itf itf, std::string_view member) {
  // Both formats are null and the sim flag is false because the answer is a pointer to the object
  // itself. The initialized test can be dropped for the same reason: handing out an interface
  // needs no instrument session.
  return WithoutInitCheck(
      PropertyGetRow(itf.iid, itf.name, member, nullptr, nullptr, false, SlotDefault::Own));
}
// For members that are not a single property. The names in params follow the order of the C++
// parameters, inputs before outputs, because they label the arguments by position.
constexpr MemberRow Method(Itf itf, std::string_view member, ItemNumber number, const char* command,
                           const char* reply, SlotDefault slot,
                           std::initializer_list<std::string_view> params) {
  // The five values are positional and fill the leading fields of the row; slot and number follow
  // by name, and what is not set keeps the defaults of MemberRow.
  MemberRow row{itf.iid, itf.name, member, command, reply};
  row.slot = slot;
  row.number = number;
  return WithParams(row, params);
}

// One query whose reply fills the only parameter, as in QueryReactives.
constexpr SlotDefault Q = SlotDefault::Query;
// Parameters all go into the command and nothing is read, so these rows pass nullptr as the reply
// format.
constexpr SlotDefault W = SlotDefault::Write;
// One reply split over two out-parameters: "0;5" read with "%lf;%lf" gives Min 0 and Max 5.
constexpr SlotDefault Q2 = SlotDefault::QueryPair;
// The first parameter goes into the command and the second takes the reply: Fetch writes MeasItem
// into the header, then fills Values.
constexpr SlotDefault QA = SlotDefault::QueryAfterInput;

// clang-format off
// The members of each output-phase item; the phase number is the item's
// index + 1.
inline constexpr MemberRow kPerPhase[] = {
  Method(kPhase, "Fetch",        Phase, "FETC:%{VarndelTolboMeasItemEnum}s? (@%d)",     "%,$Slf", QA, {"MeasItem", "Values"}),
  Method(kPhase, "FetchArray",   Phase, "FETC:ARR:%{VarndelTolboHarmItemEnum}s? (@%d)", "%,$Slf", QA, {"HarmItem", "Values"}),
  Method(kPhase, "Measure",      Phase, "MEAS:%{VarndelTolboMeasItemEnum}s? (@%d)",     "%,$Slf", QA, {"MeasItem", "Values"}),
  Method(kPhase, "MeasureArray", Phase, "MEAS:ARR:%{VarndelTolboHarmItemEnum}s? (@%d)", "%,$Slf", QA, {"HarmItem", "Values"}),
  Get(kPhase, "get_CurrentLimit",           Phase, "CURR? (@%d)",                   "%lf", Keeps),
  Put(kPhase, "put_CurrentLimit",           Phase, "CURR %0.15lg, (@%d)",                  Keeps),
  Get(kPhase, "get_CurrentPeakLower",       Phase, "CURR:PEAK:LOW? (@%d)",          "%lf", Keeps),
  Put(kPhase, "put_CurrentPeakLower",       Phase, "CURR:PEAK:LOW %0.15lg,(@%d)",          Keeps),
  Get(kPhase, "get_CurrentPeakUpper",       Phase, "CURR:PEAK? (@%d)",              "%lf", Keeps),
  Put(kPhase, "put_CurrentPeakUpper",       Phase, "CURR:PEAK %0.15lg,(@%d)",              Keeps),
  Get(kPhase, "get_ImpedanceReac",          Phase, "OUTP:IMP:REAC? (@%d)",          "%lf", Keeps),
  Put(kPhase, "put_ImpedanceReac",          Phase, "OUTP:IMP:REAC %0.15lg, (@%d)",         Keeps),
  Get(kPhase, "get_ImpedanceReal",          Phase, "OUTP:IMP:REAL? (@%d)",          "%lf", Keeps),
  Put(kPhase, "put_ImpedanceReal",          Phase, "OUTP:IMP:REAL %0.15lg, (@%d)",         Keeps),
  SubInterface(kPhase, "get_Status"),
  Get(kPhase, "get_TriggeredVoltageLevel",  Phase, "VOLT:TRIG? (@%d)",              "%lf", Keeps),
  Put(kPhase, "put_TriggeredVoltageLevel",  Phase, "VOLT:TRIG %0.15lg, (@%d)",             Keeps),
  Get(kPhase, "get_VoltageLevel",           Phase, "VOLT? (@%d)",                   "%lf", Keeps),
  Put(kPhase, "put_VoltageLevel",           Phase, "VOLT %0.15lg, (@%d)",                  Keeps),
  Get(kPhase, "get_VoltageOffset",          Phase, "VOLT:OFFS? (@%d)",              "%lf", Keeps),
  Put(kPhase, "put_VoltageOffset",          Phase, "VOLT:OFFS %0.15lg,(@%d)",              Keeps),
  Get(kPhase, "get_TriggeredVoltageOffset", Phase, "VOLT:OFFS:TRIG? (@%d)",         "%lf", Keeps),
  Put(kPhase, "put_TriggeredVoltageOffset", Phase, "VOLT:OFFS:TRIG %0.15lg,(@%d)",         Keeps),
  Get(kPhase, "get_FunctionBank",           Phase, "FUNC:BANK? (@%d)",              "%hd", Keeps, Int16),
  Put(kPhase, "put_FunctionBank",           Phase, "FUNC:BANK %hd, (@%d)",                 Keeps, Int16),

  SubInterface(kStatus, "get_Operation"),
  SubInterface(kStatus, "get_Questionable"),

  // A condition register has no setter, so its simulated value is never
  // set and always answers 0.
  Get(kOper, "get_Condition",          PhaseFirst, "STAT:OPER:INST:ISUM%d:COND?",   "%hd", Keeps, Int16),
  Get(kOper, "get_Enable",             PhaseFirst, "STAT:OPER:INST:ISUM%d:ENAB?",   "%hd", Keeps, Int16),
  Put(kOper, "put_Enable",             PhaseFirst, "STAT:OPER:INST:ISUM%d:ENAB %hd",       Keeps, Int16),
  Get(kOper, "get_NegativeTransition", PhaseFirst, "STAT:OPER:INST:ISUM%d:NTR?",    "%hd", Keeps, Int16),
  Put(kOper, "put_NegativeTransition", PhaseFirst, "STAT:OPER:INST:ISUM%d:NTR %hd",        Keeps, Int16),
  Get(kOper, "get_PositiveTransition", PhaseFirst, "STAT:OPER:INST:ISUM%d:PTR?",    "%hd", Keeps, Int16),
  Put(kOper, "put_PositiveTransition", PhaseFirst, "STAT:OPER:INST:ISUM%d:PTR %hd",        Keeps, Int16),

  Get(kQues, "get_Condition",          PhaseFirst, "STAT:QUES:INST:ISUM%d:COND?",   "%hd", Keeps, Int16),
  Get(kQues, "get_Enable",             PhaseFirst, "STAT:QUES:INST:ISUM%d:ENAB?",   "%hd", Keeps, Int16),
  Put(kQues, "put_Enable",             PhaseFirst, "STAT:QUES:INST:ISUM%d:ENAB %hd",       Keeps, Int16),
  Get(kQues, "get_NegativeTransition", PhaseFirst, "STAT:QUES:INST:ISUM%d:NTR?",    "%hd", Keeps, Int16),
  Put(kQues, "put_NegativeTransition", PhaseFirst, "STAT:QUES:INST:ISUM%d:NTR %hd",        Keeps, Int16),
  Get(kQues, "get_PositiveTransition", PhaseFirst, "STAT:QUES:INST:ISUM%d:PTR?",    "%hd", Keeps, Int16),
  Put(kQues, "put_PositiveTransition", PhaseFirst, "STAT:QUES:INST:ISUM%d:PTR %hd",        Keeps, Int16),
};

// The all-phase members on the driver root; no phase number, any channel
// list is literal text.
inline constexpr MemberRow kAllPhases[] = {
  Method(kImp, "QueryReactivesMinMax", None, "OUTP:IMP:REAC? MIN,(@1);REAC? MAX,(@1)", "%lf;%lf", Q2, {"Min", "Max"}),
  Method(kImp, "QueryReactives",       None, "OUTP:IMP:REAC?",                         "%,$Slf",  Q,  {"Reactives"}),
  Method(kImp, "QueryReals",           None, "OUTP:IMP:REAL?",                         "%,$Slf",  Q,  {"Reals"}),
  Method(kImp, "Reactives",            None, "OUTP:IMP:REAC %0.15lg,(@1);REAC %0.15lg,(@2);REAC %0.15lg,(@3)",    nullptr, W, {"U", "V", "W"}),
  Method(kImp, "Reals",                None, "OUTP:IMP:REAL %0.15lg, (@1);REAL %0.15lg, (@2);REAL %0.15lg, (@3)", nullptr, W, {"U", "V", "W"}),
  Method(kImp, "QueryRealsMinMax",     None, "OUTP:IMP:REAL? MIN,(@1);REAL? MAX,(@1)", "%lf;%lf", Q2, {"Min", "Max"}),
  Get(kImp, "get_Enabled", None, "OUTP:IMP?",                  "%{VARIANT_BOOL}[^\n]", Keeps, Bool),
  Put(kImp, "put_Enabled", None, "OUTP:IMP %{VARIANT_BOOL}s",                          Keeps, Bool),

  Get(kCtl, "get_OffEnabled", None, "OUTP:PHAS:OFF?",                 "%{VARIANT_BOOL}[^\n]", NoSim, Bool),
  Put(kCtl, "put_OffEnabled", None, "OUTP:PHAS:OFF %{VARIANT_BOOL}s",                         NoSim, Bool),
  Get(kCtl, "get_OffLevel",   None, "OUTP:PHAS:OFF:LEV?",             "%lf",                  NoSim),
  Put(kCtl, "put_OffLevel",   None, "OUTP:PHAS:OFF:LEV %0.15lg",                              NoSim),
  Get(kCtl, "get_OnEnabled",  None, "OUTP:PHAS:ON?",                  "%{VARIANT_BOOL}[^\n]", Keeps, Bool),
  Put(kCtl, "put_OnEnabled",  None, "OUTP:PHAS:ON %{VARIANT_BOOL}s",                          Keeps, Bool),
  Get(kCtl, "get_OnLevel",    None, "OUTP:PHAS:ON:LEV?",              "%lf",                  Keeps),
  Put(kCtl, "put_OnLevel",    None, "OUTP:PHAS:ON:LEV %0.15lg",                               Keeps),

  Get(kSst, "get_RiseEnabled", None, "OUTP:SST?",                       "%{VARIANT_BOOL}[^\n]", Keeps, Bool),
  Put(kSst, "put_RiseEnabled", None, "OUTP:SST %{VARIANT_BOOL}s",                               Keeps, Bool),
  Get(kSst, "get_RiseTime",    None, "OUTP:SST:TIME?",                  "%lf",                  Keeps),
  Put(kSst, "put_RiseTime",    None, "OUTP:SST:TIME %0.15lg",                                   Keeps),
  Get(kSst, "get_FallTime",    None, "OUTP:SST:TIME:FALL?",             "%lf",                  Keeps),
  Put(kSst, "put_FallTime",    None, "OUTP:SST:TIME:FALL %0.15lg",                              Keeps),
  Get(kSst, "get_FallEnabled", None, "OUTP:SST:FALL?",                  "%{VARIANT_BOOL}[^\n]", Keeps, Bool),
  Put(kSst, "put_FallEnabled", None, "OUTP:SST:FALL %{VARIANT_BOOL}s",                          Keeps, Bool),
};
// clang-format on

// The position of a member's row; a name missing from the table does not
// compile.
template <size_t N>
consteval size_t RowIndex(const MemberRow (&rows)[N], const IID& iid, std::string_view member) {
  // The first match wins, so a second row for the same member would never be used. Looking up
  // get_Enable for the questionable register passes over the operation row, where the name matches
  // but the id does not. The search runs during compilation and costs nothing at run time.
  for (size_t i = 0; i < N; ++i)
    if (rows[i].iid == iid && rows[i].memberName == member) return i;
  // Not a run-time exception: a consteval call that reaches a throw is no constant expression, so
  // the compiler rejects it. Searching the wrong table, such as kAllPhases for a per-phase member,
  // ends here too.
  throw "no row for this member";
}

}  // namespace outputphase_rows
