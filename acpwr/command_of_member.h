// Hands a call on to another member's slot of the same item, with that
// member's command pushed as its own body would push it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/member_template.h"

// Composes the command of `Row` from `args` (and the item's number) while
// that member is the running one, so that enum values take its tokens,
// pushes it with Row's reply format and calls `slot` with `args`; the
// stacks are popped on every path. A failed composition is the result, and
// the slot is not called.
template <const MemberRow& Row, class Node, class Slot, class... A>
HRESULT RunSlotWithCommandOf(Node& node, Slot slot, A... args) {
  std::string text;
  HRESULT hr = S_OK;
  {
    CCallContextScope composing(node.GetCallContextOwner(), MemberContext<Row>());
    hr = member_detail::Compose<Row>(node, &text, args...);
  }
  if (FAILED(hr)) return hr;
  CPushedCommand pushed(node, std::move(text), Row.reply);
  return std::invoke(slot, node, args...);
}
