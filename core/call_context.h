// The call context: which COM member of the driver is running now.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

// One per COM member, made at compile time (MemberContext<Row>() in
// core/member_template.h) and kept for the life of the process; its address
// identifies the member. The texts are the row's own.
struct CallContext {
  // The member name without a leading "get_" or "put_" (exact letter case).
  static constexpr std::string_view MemberKeyName(std::string_view memberName) {
    if (memberName.starts_with("put_") || memberName.starts_with("get_")) memberName.remove_prefix(4);
    return memberName;
  }
  // "Interface.Member", with the member's MemberKeyName.
  static std::string MakeMemberKey(std::string_view interfaceName, std::string_view memberName);

  const IID iid{};
  const std::string_view interfaceName;
  const std::string_view memberName;
  const std::string_view memberKey;  // MakeMemberKey's text
};

// Answers the innermost member running on the driver, or null while no
// member runs.
class ICallContextProvider {
 public:
  virtual const CallContext* GetCallContext() = 0;

 protected:
  ~ICallContextProvider() = default;
};

// The driver's stack of running members, linked through the scope objects
// that push them, so pushing allocates nothing. Not locked: the owner locks.
class CallContextStack {
 public:
  struct Frame {
    const CallContext* context = nullptr;
    Frame* below = nullptr;
  };

  void Push(Frame& frame, const CallContext& context) {
    frame.context = &context;
    frame.below = top_;
    top_ = &frame;
  }
  // Removes the frame wherever it is; normally it is the top.
  void Remove(Frame& frame) {
    if (top_ == &frame) {
      top_ = frame.below;
      return;
    }
    RemoveBelowTop(frame);
  }
  const CallContext* Top() const { return top_ != nullptr ? top_->context : nullptr; }
  bool Empty() const { return top_ == nullptr; }

 private:
  void RemoveBelowTop(Frame& frame);

  Frame* top_ = nullptr;
};
