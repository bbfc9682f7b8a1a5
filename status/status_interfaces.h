// The instrument's status registers, all on the driver root: the entry
// interface with Clear and Preset, the status byte, the standard event
// register, QUEStionable and OPERation and their INSTrument sub-registers.
// Member order is the type library's and a contract: the C functions call
// the members by position. Each interface reads and writes all its
// registers in one width: 8-bit "%bd", 16-bit "%hd" (a value with bit 15 set
// goes out negative), 32-bit "%d"; a reply outside the width fails.
#pragma once

#include "core/member_declaration.h"
#include "platform/types.h"
#include "platform/unknown.h"

// clang-format off

// A register that only the instrument changes: while simulating it answers
// 0 (nothing ever sets its value).
#define VATOLBO_STATUS_REGISTER(X, I, T, FORMAT, Name, HEADER)                    \
  X(I, GET, Name, T, Query(HEADER "?", FORMAT).Kept())
// An enable register or a transition filter: while simulating its value is
// kept under its member key.
#define VATOLBO_SETTABLE_STATUS_REGISTER(X, I, T, FORMAT, Name, HEADER)           \
  X(I, GET, Name, T, Query(HEADER "?", FORMAT).Kept())                            \
  X(I, PUT, Name, T, Send(HEADER " " FORMAT).Kept())

#define IVarndelTolboStatusStatusByte_MEMBERS(X, I)                                                 \
  VATOLBO_STATUS_REGISTER(X, I, BYTE, "%bd", ConditionRegister, "*STB")                             \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, BYTE, "%bd", EnableRegister, "*SRE")

#define IVarndelTolboStatusStandardEvent_MEMBERS(X, I)                                              \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, BYTE, "%bd", EnableRegister, "*ESE")                       \
  VATOLBO_STATUS_REGISTER(X, I, BYTE, "%bd", EventRegister, "*ESR")

#define IVarndelTolboStatusQuestionableInstrument_MEMBERS(X, I)                                     \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", ConditionRegister, "STAT:QUES:INST:COND")             \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", EnableRegister, "STAT:QUES:INST:ENAB")       \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", EventRegister, "STAT:QUES:INST")                      \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", NegativeTransition, "STAT:QUES:INST:NTR")    \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", PositiveTransition, "STAT:QUES:INST:PTR")    \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", Summary1, "STAT:QUES:INST:ISUM1")                     \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", Summary2, "STAT:QUES:INST:ISUM2")                     \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", Summary3, "STAT:QUES:INST:ISUM3")

// QUEStionable itself has no transition filters.
#define IVarndelTolboStatusQuestionable_MEMBERS(X, I)                                               \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", ConditionRegister, "STAT:QUES:COND")                  \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", EnableRegister, "STAT:QUES:ENAB")            \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", EventRegister, "STAT:QUES")                           \
  X(I, GET, Instrument, IVarndelTolboStatusQuestionableInstrument*, SubInterface())

#define IVarndelTolboStatusOperationInstrument_MEMBERS(X, I)                                        \
  VATOLBO_STATUS_REGISTER(X, I, LONG, "%d", ConditionRegister, "STAT:OPER:INST:COND")               \
  VATOLBO_STATUS_REGISTER(X, I, LONG, "%d", EventRegister, "STAT:OPER:INST")                        \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, LONG, "%d", EnableRegister, "STAT:OPER:INST:ENAB")         \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, LONG, "%d", NegativeTransition, "STAT:OPER:INST:NTR")      \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, LONG, "%d", PositiveTransition, "STAT:OPER:INST:PTR")      \
  VATOLBO_STATUS_REGISTER(X, I, LONG, "%d", Summary1, "STAT:OPER:INST:ISUM1")                       \
  VATOLBO_STATUS_REGISTER(X, I, LONG, "%d", Summary2, "STAT:OPER:INST:ISUM2")                       \
  VATOLBO_STATUS_REGISTER(X, I, LONG, "%d", Summary3, "STAT:OPER:INST:ISUM3")

#define IVarndelTolboStatusOperation_MEMBERS(X, I)                                                  \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", EventRegister, "STAT:OPER")                           \
  VATOLBO_STATUS_REGISTER(X, I, SHORT, "%hd", ConditionRegister, "STAT:OPER:COND")                  \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", EnableRegister, "STAT:OPER:ENAB")            \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", NegativeTransition, "STAT:OPER:NTR")         \
  VATOLBO_SETTABLE_STATUS_REGISTER(X, I, SHORT, "%hd", PositiveTransition, "STAT:OPER:PTR")         \
  X(I, GET, Instrument, IVarndelTolboStatusOperationInstrument*, SubInterface())

// Clear and Preset have no simulation branch: while simulating no session is
// open and they fail with message 12.
#define IVarndelTolboStatus_MEMBERS(X, I)                                                           \
  X(I, CALL, Clear,  (), Send("*CLS"))                                                              \
  X(I, CALL, Preset, (), Send("STAT:PRES"))                                                         \
  X(I, GET, StatusByte,    IVarndelTolboStatusStatusByte*,    SubInterface())                       \
  X(I, GET, StandardEvent, IVarndelTolboStatusStandardEvent*, SubInterface())                       \
  X(I, GET, Questionable,  IVarndelTolboStatusQuestionable*,  SubInterface())                       \
  X(I, GET, Operation,     IVarndelTolboStatusOperation*,     SubInterface())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboStatusStatusByte, IUnknown, "{DAFAEBDE-E349-428A-9F64-3E9E5D3E387E}");
VATOLBO_INTERFACE(IVarndelTolboStatusStandardEvent, IUnknown, "{72716BCB-E91E-456C-9238-CA4A88273A3F}");
VATOLBO_INTERFACE(IVarndelTolboStatusQuestionableInstrument, IUnknown, "{3A71467F-F438-45BC-BF2B-5C85B4FA6B9B}");
VATOLBO_INTERFACE(IVarndelTolboStatusQuestionable, IUnknown, "{DB48CEDC-700F-4B01-A035-2A3E5ABAC4D2}");
VATOLBO_INTERFACE(IVarndelTolboStatusOperationInstrument, IUnknown, "{AD099327-4DB2-4094-B2F1-0BAED5F0D013}");
VATOLBO_INTERFACE(IVarndelTolboStatusOperation, IUnknown, "{1BD2A080-95E4-42F4-963A-7D0810D0BFBC}");
VATOLBO_INTERFACE(IVarndelTolboStatus, IUnknown, "{70B02279-6B2C-4AED-A272-FEBF1911D87E}");
