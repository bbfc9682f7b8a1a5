// The items a repeated-capability selector names, looked up one by one in a
// collection of the session's driver object. A resolver is one row of
// ItemResolver: the collection's item member and the interface the caller
// wants of each item.
//
//   using PhaseItems = ItemResolver<RepCap::OutputPhase, &IPhases::get_Item, IPhaseStatus>;
//   ItemList<IPhaseStatus> items;
//   ViStatus status = PhaseItems::Resolve(vi, "OutputPhase1-OutputPhase3", true, items);
//
// The collection judges the names: an unknown one comes back as the
// collection's failure with its description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "include/vatolbo.h"
#include "ivic/driver_call.h"
#include "ivic/item_list.h"
#include "ivic/repcap_kind.h"
#include "ivic/repcap_selector.h"
#include "ivic/session_items.h"
#include "platform/com_ptr.h"

template <class Member>
struct ItemMemberTraits;
template <class C, class I>
struct ItemMemberTraits<HRESULT (C::*)(BSTR, I**)> {
  using Collection = C;
  using Item = I;
};

// The items a session kept for a selector, one reference each, released
// with the holder; nothing held when the look-up found no kept answer.
template <class I>
class KeptItems {
 public:
  KeptItems() = default;
  ~KeptItems() {
    for (int i = 0; i < count_; ++i) items_[i]->Release();
  }
  KeptItems(const KeptItems&) = delete;
  KeptItems& operator=(const KeptItems&) = delete;

  size_t size() const { return static_cast<size_t>(count_); }
  bool empty() const { return count_ <= 0; }
  I* operator[](size_t i) const { return static_cast<I*>(items_[i]); }

 private:
  template <RepCap, auto, class>
  friend struct ItemResolver;
  IUnknown* items_[kMaxKeptItems];
  int count_ = -1;  // TakeKeptItems's answer: -1 when none was kept
};

template <RepCap Kind, auto GetItem, class Kept = typename ItemMemberTraits<decltype(GetItem)>::Item>
struct ItemResolver {
  using Collection = typename ItemMemberTraits<decltype(GetItem)>::Collection;
  using Item = typename ItemMemberTraits<decltype(GetItem)>::Item;
  using KeptInterface = Kept;
  static constexpr RepCap kRepCap = Kind;

  // Reads the selector (ranges only when allowed) and appends each entry's
  // item to `items`, stopping at the first non-zero status. The list keeps
  // what was found before a failure. A selector the session resolved
  // before gives the items kept for it (ivic/session_items.h).
  [[gnu::always_inline]] static ViStatus Resolve(ViSession vi, ViConstString selector, bool allowRanges,
                                                 ItemList<Kept>& items) {
    IUnknown* kept[kMaxKeptItems];
    uint64_t version = 0;
    const int keptCount =
        TakeKeptItems(vi, Kind, &IidOf<Kept>, TextOf(selector), allowRanges, kept, &version);
    if (keptCount < 0) return ResolveAnew(vi, selector, allowRanges, version, items);
    for (int i = 0; i < keptCount; ++i) items.Adopt(static_cast<Kept*>(kept[i]));
    return VI_SUCCESS;
  }

  // Resolve in two steps, for callers that use kept items in place. The
  // items the session kept for the selector: true with `kept` holding them;
  // false with *version set for ResolveAnew.
  [[gnu::always_inline]] static bool TakeKept(ViSession vi, ViConstString selector, bool allowRanges,
                                              KeptItems<Kept>& kept, uint64_t* version) {
    kept.count_ = TakeKeptItems(vi, Kind, &IidOf<Kept>, TextOf(selector), allowRanges, kept.items_, version);
    return kept.count_ >= 0;
  }

  // Reads the selector and asks the collection for each entry's item; what
  // it found is kept under `version`.
  [[gnu::noinline]] static ViStatus ResolveAnew(ViSession vi, ViConstString selector, bool allowRanges,
                                                uint64_t version, ItemList<Kept>& items) {
    const size_t first = items.size();
    CRepCapSelector parsed(selector);
    ViStatus status = parsed.Parse(vi, allowRanges);
    const SelectorEntries& entries = parsed.Entries();
    // Every repeated capability of the driver has one level: the first
    // name of each entry is the item's.
    for (size_t i = 0; status == VI_SUCCESS && i < entries.Count(); ++i)
      status = AppendItem(vi, entries.Name(i, 0), items);
    if (status == VI_SUCCESS && items.size() - first <= kMaxKeptItems) {
      IUnknown* resolved[kMaxKeptItems];
      for (size_t i = first; i < items.size(); ++i) resolved[i - first] = items[i].Get();
      KeepItems(vi, Kind, &IidOf<Kept>, TextOf(selector), parsed.HasRange(), version, resolved,
                items.size() - first);
    }
    return status;
  }

 private:
  static std::string_view TextOf(ViConstString selector) {
    return selector != nullptr ? std::string_view(selector) : std::string_view();
  }

  static ViStatus AppendItem(ViSession vi, std::string_view name, ItemList<Kept>& items) {
    ComPtr<Collection> collection;
    ViStatus status = FetchDriverInterface(vi, &collection);
    if (status != VI_SUCCESS) return status;
    const BStr wideName = ToBStr(name);
    ComPtr<Item> item;
    status = CallMember(vi, collection.Get(), GetItem, wideName.Get(), item.ReleaseAndGetAddressOf());
    if (status != VI_SUCCESS) return status;
    if (!item)
      return FailWithoutStatus(vi, "The collection answered no item for '" + std::string(name) + "'.");
    if constexpr (std::is_same_v<Kept, Item>) {
      items.push_back(std::move(item));
    } else {
      ComPtr<Kept> kept;
      if (FAILED(item->QueryInterface(IidOf<Kept>, kept.ReleaseAndGetVoidAddressOf())) || !kept)
        return FailWithoutStatus(
            vi, "The item '" + std::string(name) + "' lacks the interface the function needs.");
      items.push_back(std::move(kept));
    }
    return VI_SUCCESS;
  }
};
