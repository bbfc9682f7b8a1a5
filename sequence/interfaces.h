// The sequence interfaces: program control and the steps collection on the
// driver root, step editing on each step item. Member order is the type
// library's and a contract: the C functions call the members by position.
// Each member is one declaration (core/member_declaration.h); a step command
// starts with the step number, the item's index.
#pragma once

#include "core/member_declaration.h"
#include "model/enums.h"
#include "platform/safearray.h"
#include "platform/unknown.h"

// The instrument's command that sets every step of the sequence to its
// default values (a macro: the rows need it as a literal).
#define VATOLBO_PROGRAM_CLEAR_COMMAND "PROG:CLE"

// The member lists below use these two types just as pointers: the Steps property of the program
// interface returns an IVarndelTolboSteps*, and get_Item hands out a step through an
// IVarndelTolboStep**. A declared but still incomplete type is enough for that, so the lists do
// not depend on which interface is defined first. Code that calls a member through such a pointer
// needs the full definition from the end of the header.
struct IVarndelTolboStep;
struct IVarndelTolboSteps;

// clang-format off

// Clear writes under a longer timeout; the execution state is asked by its
// own slot with its own command.
#define IVarndelTolboProgram_MEMBERS(X, I)                                                                       \
  X(I, CALL, Clear, (), Own(VATOLBO_PROGRAM_CLEAR_COMMAND))                                                      \
  X(I, CALL, InitiateProgram, (), Send("INIT:PROG"))                                                             \
  X(I, CALL, QueryExecutionState, ((VarndelTolboProgramStateEnum*, State), (double*, ElapsedStepTime),           \
                                   (LONG*, RepetitionNumber), (LONG*, StepNumber)), Own())                       \
  X(I, GET, EndPosition,   LONGLONG, Query("PROG:STEP:END?", "%Id").Kept())                                      \
  X(I, PUT, EndPosition,   LONGLONG, Send("PROG:STEP:END %Id").Kept())                                           \
  X(I, GET, Loop,          LONGLONG, Query("PROG:LOOP?", "%Id").Kept())                                          \
  X(I, PUT, Loop,          LONGLONG, Send("PROG:LOOP %Id").Kept())                                               \
  X(I, GET, StartPosition, LONGLONG, Query("PROG:STEP:STAR?", "%Id").Kept())                                     \
  X(I, PUT, StartPosition, LONGLONG, Send("PROG:STEP:STAR %Id").Kept())                                          \
  X(I, GET, Steps,         IVarndelTolboSteps*, SubInterface())                                                  \
  X(I, PUT, State,         VarndelTolboProgramStateEnum, Send("PROG:STAT %{VarndelTolboProgramStateEnum}s").Kept())

// Indexed properties are methods named like their accessors.
#define IVarndelTolboSteps_MEMBERS(X, I)                                                                         \
  X(I, GET, Count, LONG, Own())                                                                                  \
  X(I, CALL, get_Name, ((LONG, Index), (BSTR*, val)), Own())                                                     \
  X(I, CALL, get_Item, ((BSTR, Name), (IVarndelTolboStep**, val)), Own().PresetOutputs())

// The leading %d of each command has no parameter in the list: ItemFirst() supplies the step
// number there, so EditJump on step 3 with target 5 and count 2 sends 3, the switch word, 5 and 2.
// The other conversions follow the parameters in order and must fit their types: %hd for SHORT, %d
// for LONG, %0.15lg for double. Setters take the value before the phase, but queries take the
// phase first, since it goes into the command and the output is read from the reply. QueryEditJump
// has no format here; StepItemMembers implements it by hand.
#define IVarndelTolboStep_MEMBERS(X, I)                                                                          \
  X(I, CALL, EditPhaseRamp, ((VarndelTolboRampEnum, PhaseU), (VarndelTolboRampEnum, PhaseV),                     \
                             (VarndelTolboRampEnum, PhaseW)),                                                    \
    Send("PROG:EDIT:PHAS:RAMP %d,%{VarndelTolboRampEnum}s,%{VarndelTolboRampEnum}s,%{VarndelTolboRampEnum}s")    \
        .ItemFirst())                                                                                            \
  X(I, CALL, EditPhaseStart, ((VARIANT_BOOL, Enable), (double, Phase), (VARIANT_BOOL, RapidChange)),             \
    Send("PROG:EDIT:PHAS:STAR %d,%{VARIANT_BOOL}s,%0.15lg,%{VARIANT_BOOL}s").ItemFirst())                        \
  X(I, CALL, EditPhaseUOffset, ((VARIANT_BOOL, Enabled), (double, Phase)),                                       \
    Send("PROG:EDIT:PHASE:UOFF %d,%{VARIANT_BOOL}s,%0.15lg").ItemFirst())                                        \
  X(I, CALL, EditPhaseUVDifference, ((VARIANT_BOOL, Enabled), (double, Phase)),                                  \
    Send("PROG:EDIT:PHAS:UV %d,%{VARIANT_BOOL}s,%0.15lg").ItemFirst())                                           \
  X(I, CALL, EditPhaseUWDifference, ((VARIANT_BOOL, Enabled), (double, Phase)),                                  \
    Send("PROG:EDIT:PHAS:UW %d,%{VARIANT_BOOL}s,%0.15lg").ItemFirst())                                           \
  X(I, CALL, EditVolt, ((double, Volt), (VarndelTolboPhaseEnum, Phase)),                                         \
    Send("PROG:EDIT:VOLT %d,%0.15lg,(@%{VarndelTolboPhaseEnum}s)").ItemFirst())                                  \
  X(I, CALL, EditVoltOffset, ((double, Volt), (VarndelTolboPhaseEnum, Phase)),                                   \
    Send("PROG:EDIT:VOLT:OFFS %d,%0.15lg,(@%{VarndelTolboPhaseEnum}s)").ItemFirst())                             \
  X(I, CALL, QueryEditJump, ((VARIANT_BOOL*, Enable), (LONGLONG*, JumpStep), (LONGLONG*, Count)), Own())         \
  X(I, CALL, QueryEditPhaseRamp, ((SAFEARRAY**, Ramp)),                                                          \
    Query("PROG:EDIT:PHAS:RAMP? %d", "%{VarndelTolboRampEnum},$Ss").ItemFirst())                                 \
  X(I, CALL, QueryEditVolt, ((double*, Volt)), Query("PROG:EDIT:VOLTAGE? %d", "%lf").ItemFirst())                \
  X(I, CALL, QueryEditVoltOffset, ((double*, Volt)), Query("PROG:EDIT:VOLT:OFFS? %d", "%lf").ItemFirst())        \
  X(I, CALL, EditFuncBank, ((SHORT, Bank), (VarndelTolboPhaseEnum, Phase)),                                      \
    Send("PROG:EDIT:FUNC:BANK %d,%hd,%{VarndelTolboPhaseEnum}s").ItemFirst())                                    \
  X(I, CALL, QueryEditFuncBank, ((VarndelTolboPhaseEnum, Phase), (SHORT*, Bank)),                                \
    Query("PROG:EDIT:FUNC:BANK? %d,(@%{VarndelTolboPhaseEnum}s)", "%hd").ItemFirst())                            \
  X(I, CALL, EditImpReactive, ((double, Reactance), (VarndelTolboPhaseEnum, Phase)),                             \
    Send("PROG:EDIT:IMP:REAC %d,%0.15lg%{VarndelTolboPhaseEnum}s").ItemFirst())                                  \
  X(I, CALL, QueryEditImpReactive, ((VarndelTolboPhaseEnum, Phase), (double*, Reactance)),                       \
    Query("PROG:EDIT:IMP:REAC? %d,(@%{VarndelTolboPhaseEnum}s)", "%lf").ItemFirst())                             \
  X(I, CALL, EditImpReal, ((double, Real), (VarndelTolboPhaseEnum, Phase)),                                      \
    Send("PROG:EDIT:IMP:REAL %d,%0.15lg%{VarndelTolboPhaseEnum}s").ItemFirst())                                  \
  X(I, CALL, QueryEditImpReal, ((VarndelTolboPhaseEnum, Phase), (double*, Real)),                                \
    Query("PROG:EDIT:IMP:REAL? %d%{VarndelTolboPhaseEnum}s", "%lf").ItemFirst())                                 \
  X(I, CALL, EditJump, ((VARIANT_BOOL, Enable), (SHORT, JumpStep), (LONG, Count)),                               \
    Send("PROG:EDIT:JUMP %d,%{VARIANT_BOOL}s,%hd,%d").ItemFirst())                                               \
  X(I, CALL, EditPhaseStop, ((VARIANT_BOOL, Enable), (double, Phase)),                                           \
    Send("PROG:EDIT:PHAS:STOP %d,%{VARIANT_BOOL}s,%0.15lg").ItemFirst())                                         \
  X(I, GET, EditImpState, VARIANT_BOOL, Query("PROG:EDIT:IMP? %d", "%{VARIANT_BOOL}[^\n]").Kept().ItemFirst())   \
  X(I, PUT, EditImpState, VARIANT_BOOL, Send("PROG:EDIT:IMP %d,%{VARIANT_BOOL}s").Kept().ItemFirst())
// clang-format on

VATOLBO_INTERFACE(IVarndelTolboStep, IUnknown, "{00F898EE-37BE-4292-8A99-B2E47700C7C6}");
// None of the three members carries a command here; SequenceRootMembers implements them on the
// driver root through the repeated capability helpers, with the step item class as template
// argument. Names link the members: get_Name turns an index into a name, and get_Item takes a
// name, not an index, so a walk over the steps reads Count, then a name, then the item of that
// name. The lookup behind get_Item frees the name it is given, which is why the slot passes a copy
// and the caller keeps its own BSTR.
VATOLBO_INTERFACE(IVarndelTolboSteps, IUnknown, "{583D1AD3-EAED-4AE8-8E45-956B3467374D}");
// State can be set but has no getter; the current state comes from QueryExecutionState, whose slot
// splits one reply into four outputs. "RUN,0.5,2,3" gives Run, 0.5 elapsed, repetition 2 and step
// 3. The word is matched after the numbers have been read, so when an unknown word is refused, the
// three number outputs may already be filled while the state is not. While simulating, the slot
// answers Stop, 0, 0 and -1 without a session. Clear's slot writes the command given in its row,
// but waits up to 5000 ms.
VATOLBO_INTERFACE(IVarndelTolboProgram, IUnknown, "{43A106B5-15F0-4C61-8E59-209A00EF87BD}");
