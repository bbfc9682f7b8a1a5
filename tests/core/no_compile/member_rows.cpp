// Declarations that must not compile: each BAD_ROW case is a row whose
// formats do not fit its signature. Case 0 is the same interface done right,
// so a failure of the others is the check's and not the file's.
#include "core/member_declaration.h"
#include "model/enums.h"

// clang-format off
#if BAD_ROW == 0
#define ICheck_MEMBERS(X, I)                                                                   \
  X(I, GET, Level, SHORT, Query("LEV?", "%hd"))                                                \
  X(I, PUT, Level, double, Send("LEV %0.15lg, (@%d)").ItemLast())                              \
  X(I, GET, Mode, VarndelTolboSyncModeEnum, Query("MODE?", "%{VarndelTolboSyncModeEnum}[^\n]")) \
  X(I, CALL, Apply, ((double, A), (LONG, B)), Send("APPL %d,%0.5lg").Args("B", "A"))
#elif BAD_ROW == 1  // reads a double into a 16-bit integer
#define ICheck_MEMBERS(X, I) X(I, GET, Level, SHORT, Query("LEV?", "%lf"))
#elif BAD_ROW == 2  // writes a double as an integer
#define ICheck_MEMBERS(X, I) X(I, PUT, Level, double, Send("LEV %d"))
#elif BAD_ROW == 3  // forgets the item number
#define ICheck_MEMBERS(X, I) X(I, PUT, Level, double, Send("LEV %0.15lg, (@%d)"))
#elif BAD_ROW == 4  // the wrong enum type
#define ICheck_MEMBERS(X, I) X(I, GET, Mode, VarndelTolboSyncModeEnum, Query("MODE?", "%{VarndelTolboTriggerSourceEnum}[^\n]"))
#elif BAD_ROW == 5  // names no parameter of the member
#define ICheck_MEMBERS(X, I) X(I, CALL, Apply, ((double, A), (LONG, B)), Send("APPL %d,%0.5lg").Args("C", "A"))
#elif BAD_ROW == 6  // a boolean read as a 16-bit number
#define ICheck_MEMBERS(X, I) X(I, GET, On, VARIANT_BOOL, Query("ON?", "%hd"))
#elif BAD_ROW == 7  // forwards to no member
#define ICheck_MEMBERS(X, I) X(I, GET, Level, SHORT, ForwardTo(nullptr, "LEV?", "%hd"))
#endif
// clang-format on

VATOLBO_INTERFACE(ICheck, IUnknown, "{0C7E3A55-2B0D-4E5F-8C61-7A9D2E4F1B38}");
