// A growing read's storage for a long text that becomes a BSTR: bytes on
// pages of its own, which grow in place (the system moves pages, it never
// copies the bytes) and are touched only where bytes are written. So a
// read holds what came once, a read refused at its limit holds no more
// than the limit, and the BSTR is decoded from it while the pages already
// decoded are given back.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/growing_read.h"
#include "platform/types.h"

namespace growing_read {

class PagedText final : public Storage {
 public:
  PagedText() = default;
  ~PagedText();
  PagedText(const PagedText&) = delete;
  PagedText& operator=(const PagedText&) = delete;

  size_t Size() const override { return size_; }
  char* Data() override { return base_; }
  bool Resize(size_t size) override;
  std::string_view View() const { return {base_, size_}; }

  // The bytes read as UTF-8 into a new BSTR (an empty one for no bytes),
  // the storage emptied; null when there is no memory for it.
  BSTR TakeAsBstr();

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
};

}  // namespace growing_read
