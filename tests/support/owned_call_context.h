// A call context a test makes at run time from any texts: it owns its
// member key, which the library's contexts take from their rows.
#pragma once

#include <string>
#include <string_view>

#include "core/call_context.h"

namespace owned_call_context_detail {
struct KeyText {
  std::string key;
};
}  // namespace owned_call_context_detail

// The texts it is made from must outlive it; it stays where it was made.
class OwnedCallContext : private owned_call_context_detail::KeyText, public CallContext {
 public:
  OwnedCallContext(REFIID iid, std::string_view interfaceName, std::string_view memberName)
      : KeyText{CallContext::MakeMemberKey(interfaceName, memberName)},
        CallContext{iid, interfaceName, memberName, key} {}
  OwnedCallContext(const OwnedCallContext&) = delete;
  OwnedCallContext& operator=(const OwnedCallContext&) = delete;
};
