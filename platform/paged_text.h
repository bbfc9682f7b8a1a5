// A growing read's storage for a text that becomes a BSTR: growing bytes
// (platform/growing_bytes.h), which past their first MiB are pages of
// their own, touched only where bytes are written. So a read holds what
// came once, a read refused at its limit holds no more than the limit,
// and the BSTR is decoded from it while the pages already decoded are
// given back.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/growing_read.h"
#include "platform/growing_bytes.h"
#include "platform/types.h"

namespace growing_read {

class PagedText final : public Storage {
 public:
  size_t Size() const override { return bytes_.Size(); }
  char* Data() override { return bytes_.Data(); }
  bool Resize(size_t size) override { return bytes_.Resize(size); }
  GrowingBytes* Bytes() override { return &bytes_; }
  std::string_view View() const { return {bytes_.Data(), bytes_.Size()}; }

  // The bytes read as UTF-8 into a new BSTR (an empty one for no bytes),
  // the storage emptied; null when there is no memory for it.
  BSTR TakeAsBstr();

 private:
  GrowingBytes bytes_;
};

}  // namespace growing_read
