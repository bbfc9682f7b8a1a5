#include "core/call_context.h"

CallContext::CallContext(REFIID iid_, std::string_view interfaceName_,
                         std::string_view memberName_)
    : iid(iid_),
      interfaceName(interfaceName_),
      memberName(memberName_),
      memberKey(MakeMemberKey(interfaceName_, memberName_)) {}

std::string CallContext::MakeMemberKey(std::string_view interfaceName,
                                       std::string_view memberName) {
  if (memberName.starts_with("put_") || memberName.starts_with("get_"))
    memberName.remove_prefix(4);
  std::string key;
  key.reserve(interfaceName.size() + 1 + memberName.size());
  key.append(interfaceName).append(1, '.').append(memberName);
  return key;
}

void CallContextStack::RemoveBelowTop(Frame& frame) {
  for (Frame** link = &top_; *link != nullptr; link = &(*link)->below) {
    if (*link == &frame) {
      *link = frame.below;
      return;
    }
  }
}
