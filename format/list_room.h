// The room a caller has for the list a call reads into a new array: a
// caller that hands the elements over into a buffer of its own (the C
// array outputs) tells it for the array it passes, and a list read into
// that array stores no more elements than the room and passes over the
// rest (they are still parsed). Reads into other targets during the call
// (a status poll, an error query) are not bound by it.
#pragma once

#include <cstdint>

#include "platform/safearray.h"

// Sets the room for lists read into `*target` on the calling thread while
// it lives; scopes nest, the innermost for a target wins.
class CListRoomScope {
 public:
  CListRoomScope(SAFEARRAY** target, int64_t elements)
      : target_(target), elements_(elements), outer_(Innermost()) {
    Innermost() = this;
  }
  ~CListRoomScope() { Innermost() = outer_; }
  CListRoomScope(const CListRoomScope&) = delete;
  CListRoomScope& operator=(const CListRoomScope&) = delete;

  // The room told for `target`, or -1 when none was.
  static int64_t RoomFor(SAFEARRAY** target) {
    for (const CListRoomScope* scope = Innermost(); scope != nullptr; scope = scope->outer_)
      if (scope->target_ == target) return scope->elements_;
    return -1;
  }

 private:
  static const CListRoomScope*& Innermost() {
    thread_local const CListRoomScope* innermost = nullptr;
    return innermost;
  }

  SAFEARRAY** target_;
  int64_t elements_;
  const CListRoomScope* outer_;
};
