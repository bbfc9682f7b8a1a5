// The attribute functions by name: each is a typed attribute function with
// its attribute's id, nothing more. A line gives the name, the C type and
// the id's VATOLBO_ATTR_ name; _SELECTOR lines pass the caller's
// repeated-capability selector on, the others VI_NULL.
#include "include/vatolbo.h"

// clang-format off
#define VATOLBO_FIXED_GET(Name, Type, Id)                                          \
  ViStatus vatolbo_Get##Name(ViSession Vi, Type* Value) {                          \
    return vatolbo_GetAttribute##Type(Vi, VI_NULL, VATOLBO_ATTR_##Id, Value);      \
  }
#define VATOLBO_FIXED_SET(Name, Type, Id)                                          \
  ViStatus vatolbo_Set##Name(ViSession Vi, Type Value) {                           \
    return vatolbo_SetAttribute##Type(Vi, VI_NULL, VATOLBO_ATTR_##Id, Value);      \
  }
#define VATOLBO_FIXED_GET_SET(Name, Type, Id) VATOLBO_FIXED_GET(Name, Type, Id) VATOLBO_FIXED_SET(Name, Type, Id)

#define VATOLBO_FIXED_GET_SELECTOR(Name, Type, Id)                                                   \
  ViStatus vatolbo_Get##Name(ViSession Vi, ViConstString RepCapIdentifier, Type* Value) {            \
    return vatolbo_GetAttribute##Type(Vi, RepCapIdentifier, VATOLBO_ATTR_##Id, Value);               \
  }
#define VATOLBO_FIXED_SET_SELECTOR(Name, Type, Id)                                                   \
  ViStatus vatolbo_Set##Name(ViSession Vi, ViConstString RepCapIdentifier, Type Value) {             \
    return vatolbo_SetAttribute##Type(Vi, RepCapIdentifier, VATOLBO_ATTR_##Id, Value);               \
  }
#define VATOLBO_FIXED_GET_SET_SELECTOR(Name, Type, Id) \
  VATOLBO_FIXED_GET_SELECTOR(Name, Type, Id) VATOLBO_FIXED_SET_SELECTOR(Name, Type, Id)

extern "C" {

VATOLBO_FIXED_GET_SET(Enabled2,    ViBoolean, ENABLED2)
VATOLBO_FIXED_GET_SET(OffEnabled,  ViBoolean, OFF_ENABLED)
VATOLBO_FIXED_GET_SET(OffLevel,    ViReal64,  OFF_LEVEL)
VATOLBO_FIXED_GET_SET(OnEnabled,   ViBoolean, ON_ENABLED)
VATOLBO_FIXED_GET_SET(OnLevel,     ViReal64,  ON_LEVEL)
VATOLBO_FIXED_GET_SET(Enabled3,    ViBoolean, ENABLED3)
VATOLBO_FIXED_GET_SET(RiseTime,    ViReal64,  RISE_TIME)
VATOLBO_FIXED_GET_SET(FallTime,    ViReal64,  FALL_TIME)
VATOLBO_FIXED_GET_SET(FallEnabled, ViBoolean, FALL_ENABLED)

}  // extern "C"
// clang-format on
