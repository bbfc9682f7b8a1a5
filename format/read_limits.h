// The most a read stores of a reply, whatever the reply holds: the text of
// a target with no width (and of a whole reply read as text, see
// session/session_limits.h) and the elements of a list into a new array. A
// reply beyond them is refused with the statuses below; memory grows with
// what is stored, never with what the reply claims.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace read_limits {

constexpr int64_t kMaxTextBytes = int64_t{256} << 20;
constexpr int64_t kMaxListElements = int64_t{16} << 20;

struct Limits {
  int64_t textBytes = kMaxTextBytes;
  int64_t listElements = kMaxListElements;
};

namespace detail {
inline Limits& ThreadLimits() {
  thread_local Limits limits;
  return limits;
}
}  // namespace detail

// The limits in force on the calling thread.
inline const Limits& InForce() { return detail::ThreadLimits(); }

// Narrows the limits of the calling thread while it lives, so that a test
// reaches them with a short reply; it never widens them.
class CNarrowedLimits {
 public:
  explicit CNarrowedLimits(const Limits& narrower) : saved_(detail::ThreadLimits()) {
    Limits& limits = detail::ThreadLimits();
    limits.textBytes = std::min(limits.textBytes, narrower.textBytes);
    limits.listElements = std::min(limits.listElements, narrower.listElements);
  }
  ~CNarrowedLimits() { detail::ThreadLimits() = saved_; }
  CNarrowedLimits(const CNarrowedLimits&) = delete;
  CNarrowedLimits& operator=(const CNarrowedLimits&) = delete;

 private:
  Limits saved_;
};

}  // namespace read_limits

// A text with no width longer than the text limit, and a list longer than
// the element limit (or than the room a caller told, see list_room.h, when
// that is larger): the reply is refused.
constexpr HRESULT IO_E_TEXT_OVER_LIMIT = VATOLBO_HR(0x8004F0FEu);
constexpr HRESULT IO_E_LIST_OVER_LIMIT = VATOLBO_HR(0x8004F0FDu);

namespace read_limits {

inline bool IsOverLimit(HRESULT status) {
  return status == IO_E_TEXT_OVER_LIMIT || status == IO_E_LIST_OVER_LIMIT;
}

// The description of a refusal with one of the statuses above, naming the
// limit in force; empty for any other status.
inline std::string OverLimitText(HRESULT status) {
  if (status == IO_E_TEXT_OVER_LIMIT)
    return "The reply holds a text longer than the limit of " + std::to_string(InForce().textBytes) +
           " bytes.";
  if (status == IO_E_LIST_OVER_LIMIT)
    return "The reply holds a list longer than the limit of " + std::to_string(InForce().listElements) +
           " elements.";
  return {};
}

}  // namespace read_limits
