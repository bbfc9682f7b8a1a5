// A growing read's storage for a text that becomes a BSTR. Each piece lands
// in a small buffer and is widened at once, a code unit a byte, onto growing
// bytes laid out as the string's block (platform/growing_bytes.h: past their
// first MiB on pages of their own, touched only where units are written).
// So the text is never held as bytes, the string is the storage itself (no
// copy), and a read refused at its limit holds no more than the limit.
// Making the string decodes the UTF-8 in place, from the first byte outside
// ASCII on (a character's units never outnumber its bytes): plain ASCII
// costs no pass at all. A read that fails hands the units back as they
// are (platform/taken_bytes.h), so it ends without a pass either.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/bstr.h"
#include "platform/growing_bytes.h"
#include "platform/growing_read.h"
#include "platform/types.h"

namespace growing_read {

class PagedText final : public Storage {
 public:
  size_t Size() const override { return size_; }
  // The units of the most bytes: the block never moves as it grows.
  void Expect(size_t most) override;
  bool Widens() const override { return true; }
  char* Room(size_t count) override;
  void Commit(size_t count) override;
  void Clear() override;
  // The bytes, still widened: narrowed in place when next read.
  TakenBytes TakeBytes() override;

  // The bytes read as UTF-8 into a new BSTR (an empty one for no bytes),
  // the storage emptied; null when there is no memory for it.
  BSTR TakeAsBstr();

 private:
  static constexpr size_t kHeader = kBstrHeaderBytes;
  char16_t* Units() { return reinterpret_cast<char16_t*>(block_.Data() + kHeader); }

  GrowingBytes block_;             // the string's header, then a unit a byte
  std::unique_ptr<char[]> piece_;  // where the bytes land
  size_t pieceRoom_ = 0;
  size_t size_ = 0;
  size_t firstOutside_ = SIZE_MAX;  // the first byte outside ASCII
};

}  // namespace growing_read
