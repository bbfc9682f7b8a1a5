#include "platform/paged_text.h"

#include "platform/bstr.h"

namespace growing_read {

BSTR PagedText::TakeAsBstr() {
  size_t released = 0;  // bytes at the front whose pages went back
  BSTR result = SysAllocStringUtf8(View(), [&](size_t decoded) {
    bytes_.GiveBackDone(released, decoded);
    released = decoded;
  });
  bytes_.Resize(0);
  return result;
}

}  // namespace growing_read
