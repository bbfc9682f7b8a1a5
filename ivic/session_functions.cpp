// init, InitWithOptions and close.
#include "include/vatolbo.h"
#include "ivic/export_guard.h"
#include "ivic/sessions.h"

extern "C" {

ViStatus vatolbo_init(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset, ViSession* Vi) {
  return LocklessExport(VI_NULL, [&] { return InitWithOptionsImpl(ResourceName, IdQuery, Reset, "", Vi); });
}

ViStatus vatolbo_InitWithOptions(ViRsrc ResourceName, ViBoolean IdQuery, ViBoolean Reset,
                                 ViConstString OptionString, ViSession* Vi) {
  return LocklessExport(VI_NULL,
                        [&] { return InitWithOptionsImpl(ResourceName, IdQuery, Reset, OptionString, Vi); });
}

ViStatus vatolbo_close(ViSession Vi) {
  return SessionExport(Vi, [&] { return CloseImpl(Vi); });
}

}  // extern "C"
