// The check that a table of member cases misses no member of its interfaces.
#pragma once

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "core/member_declaration.h"

namespace vatolbo::test {

inline bool EveryMember(const MemberRow&) { return true; }
inline bool MemberThatSends(const MemberRow& row) { return row.command != nullptr; }

// Expects a case (a row with `iid` and `member`) in `cases` for every member
// of the interfaces I... that `wanted` picks.
template <class... I, class Case>
void ExpectTableCovers(const std::vector<Case>& cases, bool (*wanted)(const MemberRow&) = EveryMember) {
  auto covered = [&](const MemberRow& row) {
    for (const Case& c : cases)
      if (c.iid == row.iid && c.member == row.memberName) return true;
    return false;
  };
  for (const auto& rows : {std::span<const MemberRow* const>(MemberRows<I>::kAll)...})
    for (const MemberRow* row : rows) {
      if (!wanted(*row)) continue;
      EXPECT_TRUE(covered(*row)) << row->interfaceName << "::" << row->memberName;
    }
}

}  // namespace vatolbo::test
