#include "ivic/repcap_selector.h"

#include <utility>

#include "platform/ivi_session/ivi_session.h"

ViStatus CRepCapSelector::Parse(ViSession vi, bool allowRanges) {
  if (parsed_) return VI_SUCCESS;
  parsed_ = true;
  SelectorParse parse = ParseSelector(text_, allowRanges);
  if (parse.status == VI_SUCCESS) {
    entries_ = std::move(parse.entries);
    hasRange_ = parse.hasRange;
    return VI_SUCCESS;
  }
  const ViStatus recorded = IviSession_SetError(vi, parse.status, std::string(parse.message).c_str());
  return recorded != VI_SUCCESS ? recorded : parse.status;
}
