// The bounds of every read, in one place: the most a read stores of a
// reply, whatever the reply holds or claims, the private statuses with
// which the readers refuse a reply beyond them (and the one with which a
// reader parsing held bytes asks for more), and the text each refusal gets
// as message 23. Memory grows with what is stored, never with what a reply
// claims or a count asks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace read_bounds {

// A text with no width, and a whole reply read as bytes or as text.
constexpr int64_t kMaxTextBytes = int64_t{256} << 20;
// The elements of a list read into a new array.
constexpr int64_t kMaxListElements = int64_t{16} << 20;
// The data a block header may state; a header that states more is refused
// before a byte of data is read.
constexpr int64_t kMaxBlockBytes = int64_t{256} << 20;
// The largest read or write buffer capacity SetBufferSize accepts.
constexpr int32_t kMaxBufferBytes = int32_t{64} << 20;

// The elements a list read counts, stored or passed over (a suppressed
// list, elements past a caller's room): its count cannot overflow.
constexpr int64_t kMaxCountedElements = int64_t{0x7FFFFFFF} - 1;

struct Limits {
  int64_t textBytes = kMaxTextBytes;
  int64_t listElements = kMaxListElements;
  int64_t countedElements = kMaxCountedElements;
};

namespace detail {
inline Limits& ThreadLimits() {
  thread_local Limits limits;
  return limits;
}
}  // namespace detail

// The text and list limits in force on the calling thread.
inline const Limits& InForce() { return detail::ThreadLimits(); }

// Narrows the limits of the calling thread while it lives, so that a test
// reaches them with a short reply; it never widens them.
class CNarrowedLimits {
 public:
  explicit CNarrowedLimits(const Limits& narrower) : saved_(detail::ThreadLimits()) {
    Limits& limits = detail::ThreadLimits();
    limits.textBytes = std::min(limits.textBytes, narrower.textBytes);
    limits.listElements = std::min(limits.listElements, narrower.listElements);
    limits.countedElements = std::min(limits.countedElements, narrower.countedElements);
  }
  ~CNarrowedLimits() { detail::ThreadLimits() = saved_; }
  CNarrowedLimits(const CNarrowedLimits&) = delete;
  CNarrowedLimits& operator=(const CNarrowedLimits&) = delete;

 private:
  Limits saved_;
};

}  // namespace read_bounds

// The refusals of a reply past a bound: a text with no width longer than
// the text limit, a list longer than the element limit (or than the room a
// caller told, see list_room.h, when that is larger) or than a read counts,
// a whole reply longer than the text limit, a block header that states more
// than the block limit. Each becomes message 23 with OverLimitText.
constexpr HRESULT IO_E_TEXT_OVER_LIMIT = VATOLBO_HR(0x8004F0FEu);
constexpr HRESULT IO_E_LIST_OVER_LIMIT = VATOLBO_HR(0x8004F0FDu);
constexpr HRESULT IO_E_LIST_PAST_COUNT = VATOLBO_HR(0x8004F0FAu);
constexpr HRESULT IO_E_REPLY_OVER_LIMIT = VATOLBO_HR(0x8004F0FCu);
constexpr HRESULT IO_E_BLOCK_OVER_LIMIT = VATOLBO_HR(0x8004F0FBu);

namespace formatted_read {
// A read from held bytes that needs more bytes than are held ends with
// this; the read then runs again on the byte source. Never leaves the
// read engine.
constexpr HRESULT kNeedsMoreBytes = VATOLBO_HR(0x8004F0FFu);
}  // namespace formatted_read

namespace read_bounds {

inline bool IsOverLimit(HRESULT status) {
  return status == IO_E_TEXT_OVER_LIMIT || status == IO_E_LIST_OVER_LIMIT || status == IO_E_LIST_PAST_COUNT ||
         status == IO_E_REPLY_OVER_LIMIT || status == IO_E_BLOCK_OVER_LIMIT;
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
  if (status == IO_E_LIST_PAST_COUNT)
    return "The reply holds a list longer than the " + std::to_string(InForce().countedElements) +
           " elements a read counts.";
  if (status == IO_E_REPLY_OVER_LIMIT)
    return "The reply is longer than the limit of " + std::to_string(kMaxTextBytes) + " bytes.";
  if (status == IO_E_BLOCK_OVER_LIMIT)
    return "The reply holds a block header that states more than the limit of " + std::to_string(kMaxBlockBytes) +
           " bytes.";
  return {};
}

// The refusal of a block header of the typed block reads, which name what
// it states.
inline std::string BlockClaimText(int64_t stated) {
  return "Binary block header claims " + std::to_string(stated) + " bytes, more than the limit of " +
         std::to_string(kMaxBlockBytes) + ".";
}

}  // namespace read_bounds
