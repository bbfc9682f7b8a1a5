// The items a selector names, in selector order, one reference each, held
// by the list and released with it. The first few live in the list itself,
// so a selector of one name or a short range allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/com_ptr.h"

template <class I>
class ItemList {
 public:
  static constexpr size_t kInline = 4;

  // One listed item.
  class Item {
   public:
    I* Get() const { return item_; }
    I* operator->() const { return item_; }

   private:
    friend class ItemList;
    I* item_;
  };

  ItemList() = default;
  ~ItemList() {
    for (size_t i = 0; i < size_; ++i)
      if (data_[i].item_ != nullptr) data_[i].item_->Release();
  }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Item* begin() const { return data_; }
  const Item* end() const { return data_ + size_; }
  const Item& front() const { return data_[0]; }
  const Item& operator[](size_t i) const { return data_[i]; }

  void push_back(ComPtr<I> item) { Adopt(item.Detach()); }
  // Appends an item whose reference the list takes over.
  void Adopt(I* item) {
    if (size_ == capacity_) Grow();
    data_[size_++].item_ = item;
  }

 private:
  void Grow() {
    auto grown = std::make_unique<Item[]>(2 * capacity_);
    std::copy(data_, data_ + size_, grown.get());
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ *= 2;
  }

  Item inline_[kInline];
  std::unique_ptr<Item[]> heap_;  // the items once more than kInline came
  Item* data_ = inline_;
  size_t size_ = 0;
  size_t capacity_ = kInline;
};
