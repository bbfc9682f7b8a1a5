// The root's repeated-capability declarations, creating the final item
// classes.
#include "core/repcap_info.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "platform/built_at_load.h"

// The null entry marks the end, so a new item class goes before it. The table is static, which
// keeps the returned pointer valid after the call.
const CRepCapInfo* const* GetDriverRepCapTable() {
  static const CRepCapInfo* const table[] = {
      &VarndelTolboOutputPhase::GetRepCapInfo(),
      &VarndelTolboStep::GetRepCapInfo(),
      &VarndelTolboWaveformBank::GetRepCapInfo(),
      nullptr,
  };
  (void)BuiltAtLoad<&GetDriverRepCapTable>::kCalled;
  return table;
}

const CRepCapInfo* const* VarndelTolbo::GetRepCapTable() { return GetDriverRepCapTable(); }
