// The items each session's selectors resolved to, kept for the next call
// with the same selector text, so that a selector named again reaches its
// items without being read or looked up. Answers are kept only for the
// framework's own drivers, only while the driver's item look-ups are
// keepable (core/item_lookup_version.h), and are dropped when that version
// changes (Initialize and Close: new items, virtual names or trace) and when
// the session closes. A session's answers are read and changed under its
// session lock only: the callers hold it (SessionExport).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "include/vatolbo.h"
#include "ivic/repcap_kind.h"
#include "platform/types.h"
#include "platform/unknown.h"

// The most items one kept answer holds; longer lists are looked up anew.
inline constexpr size_t kMaxKeptItems = 8;

// Looks a resolver's question up (the caller holds the session lock): the items
// `selector` names in the collection of `repCap`, as interface *kept (an
// IID that lives as long as the process), read with ranges or not. Found:
// the kept items go to `items` (room for kMaxKeptItems), each with a new
// reference the caller owns, and their count is returned. Not found: -1,
// and *version is the version under which the items the caller resolves
// may be kept (none when it is not keepable).
int TakeKeptItems(ViSession vi, RepCap repCap, const IID* kept, std::string_view selector, bool allowRanges,
                  IUnknown** items, uint64_t* version);

// Keeps what the caller resolved for the same question under `version`
// (from its look-up): `count` items, read with ranges or not. Nothing is
// kept for another version, an empty or a long list.
void KeepItems(ViSession vi, RepCap repCap, const IID* kept, std::string_view selector, bool needsRanges,
               uint64_t version, IUnknown* const* items, size_t count);
// Drops every answer kept for vi; the caller holds the session lock.
void DropSessionItems(ViSession vi);
