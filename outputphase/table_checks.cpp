// Compile-time checks of the member tables: every interface has as many rows
// as members, and every row has its command where its slot needs one.
#include <cstddef>
#include <string_view>

#include "outputphase/member_rows.h"

namespace {

using namespace outputphase_rows;

// A row counts only when both its iid and its interface name match, so a row that pairs one
// interface's iid with another's name counts for neither, and the totals below fail.
template <size_t N>
constexpr size_t CountRows(const MemberRow (&rows)[N], const Itf& itf) {
  size_t count = 0;
  for (const MemberRow& row : rows)
    if (row.iid == itf.iid && row.interfaceName == itf.name) ++count;
  return count;
}

// Both pointers are checked in both directions: a command exactly when the slot is not Own, a
// reply exactly for the three query slots. An Own row that carries a command fails just as a Query
// row without a reply does.
template <size_t N>
constexpr bool CommandsWhereSlotsSendThem(const MemberRow (&rows)[N]) {
  for (const MemberRow& row : rows) {
    const bool sends = row.slot != SlotDefault::Own;
    if (sends != (row.command != nullptr)) return false;
    const bool reads = row.slot == SlotDefault::Query || row.slot == SlotDefault::QueryPair ||
                       row.slot == SlotDefault::QueryAfterInput;
    if (reads != (row.reply != nullptr)) return false;
  }
  return true;
}

static_assert(CountRows(kPerPhase, kPhase) == 25);
static_assert(CountRows(kPerPhase, kStatus) == 2);
static_assert(CountRows(kPerPhase, kOper) == 7);
static_assert(CountRows(kPerPhase, kQues) == 7);
// The size closes what the counts leave open: with 41 rows counted, a 42nd matching none of the
// four interfaces fails here.
static_assert(std::size(kPerPhase) == 25 + 2 + 7 + 7);
static_assert(CountRows(kAllPhases, kImp) == 8);
static_assert(CountRows(kAllPhases, kCtl) == 8);
static_assert(CountRows(kAllPhases, kSst) == 8);
static_assert(std::size(kAllPhases) == 3 * 8);
static_assert(CommandsWhereSlotsSendThem(kPerPhase));
static_assert(CommandsWhereSlotsSendThem(kAllPhases));

}  // namespace
