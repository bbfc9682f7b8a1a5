/*
 * Composes member keys, and unlinks call-stack frames that end before those pushed above them.
 */
#include "core/call_context.h"

std::string CallContext::MakeMemberKey(std::string_view interfaceName,
                                       std::string_view memberName) {
  memberName = MemberKeyName(memberName);
  std::string key;
  key.reserve(interfaceName.size() + 1 + memberName.size());
  key.append(interfaceName).append(1, '.').append(memberName);
  return key;
}

void CallContextStack::RemoveBelowTop(Frame& frame) {
  // `link` addresses the pointer to change, so unlinking needs no previous frame; an unlisted
  // frame changes nothing.
  for (Frame** link = &top_; *link != nullptr; link = &(*link)->below) {
    if (*link == &frame) {
      *link = frame.below;
      return;
    }
  }
}
