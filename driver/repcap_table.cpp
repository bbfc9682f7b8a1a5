// The root's repeated-capability declarations, creating the final item
// classes.
#include "core/model_services.h"
#include "core/repcap_info.h"
#include "driver/repcap_items.h"
#include "driver/varndeltolbo.h"

const CRepCapInfo* const* GetDriverRepCapTable() {
  static const CRepCapInfo* const table[] = {
      &VarndelTolboOutputPhase::GetRepCapInfo(),
      &VarndelTolboStep::GetRepCapInfo(),
      &VarndelTolboWaveformBank::GetRepCapInfo(),
      nullptr,
  };
  return table;
}

const CRepCapInfo* const* VarndelTolbo::GetRepCapTable() { return GetDriverRepCapTable(); }
