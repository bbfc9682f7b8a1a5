// The attribute functions by name: each is a typed attribute function with
// its attribute's id, nothing more (ivic/fixed_id_list.h lists them).
#include "include/vatolbo.h"
#include "ivic/fixed_id_list.h"

// clang-format off
#define VATOLBO_FIXED_GET_Session(Name, Type, Id)                                   \
  ViStatus vatolbo_Get##Name(ViSession Vi, Type* Value) {                           \
    return vatolbo_GetAttribute##Type(Vi, VI_NULL, VATOLBO_ATTR_##Id, Value);       \
  }
// A Session row's setter has no selector parameter and passes VI_NULL in its place.
#define VATOLBO_FIXED_SET_Session(Name, Type, Id)                                   \
  ViStatus vatolbo_Set##Name(ViSession Vi, Type Value) {                            \
    return vatolbo_SetAttribute##Type(Vi, VI_NULL, VATOLBO_ATTR_##Id, Value);       \
  }
#define VATOLBO_FIXED_GET_Selector(Name, Type, Id)                                                \
  ViStatus vatolbo_Get##Name(ViSession Vi, ViConstString RepCapIdentifier, Type* Value) {         \
    return vatolbo_GetAttribute##Type(Vi, RepCapIdentifier, VATOLBO_ATTR_##Id, Value);            \
  }
// For example, the ImpedanceReal row gives vatolbo_SetImpedanceReal, which hands the caller's
// RepCapIdentifier and VATOLBO_ATTR_IMPEDANCE_REAL to vatolbo_SetAttributeViReal64.
#define VATOLBO_FIXED_SET_Selector(Name, Type, Id)                                                \
  ViStatus vatolbo_Set##Name(ViSession Vi, ViConstString RepCapIdentifier, Type Value) {          \
    return vatolbo_SetAttribute##Type(Vi, RepCapIdentifier, VATOLBO_ATTR_##Id, Value);            \
  }
// Selects is pasted into a macro name, so a row must spell it exactly Session or Selector; another
// word names no macro and fails to compile.
#define VATOLBO_FIXED_Get(Name, Type, Id, Selects) VATOLBO_FIXED_GET_##Selects(Name, Type, Id)
#define VATOLBO_FIXED_Set(Name, Type, Id, Selects) VATOLBO_FIXED_SET_##Selects(Name, Type, Id)
#define VATOLBO_FIXED_GetSet(Name, Type, Id, Selects) \
  VATOLBO_FIXED_Get(Name, Type, Id, Selects) VATOLBO_FIXED_Set(Name, Type, Id, Selects)
// Functions is pasted the same way: Condition, listed with Get, gets no setter; State, listed with
// Set, no getter; a GetSet row gives both.
#define VATOLBO_FIXED_FUNCTIONS(Name, Type, Id, Functions, Selects) VATOLBO_FIXED_##Functions(Name, Type, Id, Selects)
// clang-format on

extern "C" {
// Expanded inside extern "C", so that the generated definitions have C linkage.
VATOLBO_FIXED_ID_FUNCTIONS(VATOLBO_FIXED_FUNCTIONS)
}  // extern "C"
