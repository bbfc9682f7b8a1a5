// BSTR: a 32-bit byte length, UTF-16 data and two NUL bytes; the pointer
// points at the data. A null BSTR is the empty string. Before the length
// the block keeps how it is held: on the heap, or on pages of its own (a
// string made over growing bytes, platform/growing_bytes.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/types.h"

class GrowingBytes;

BSTR SysAllocString(const OLECHAR* text);
// Copies len code units of text, or leaves them zero when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
// Copies len bytes (data may hold an odd number of bytes); zero when null.
BSTR SysAllocStringByteLen(const char* data, UINT len);
// Replace *bstr with a copy of text; FALSE (and *bstr unchanged) on failure.
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
void SysFreeString(BSTR bstr);

// Convenience conversions (UTF-8 is the narrow encoding).
BSTR SysAllocStringUtf8(std::string_view utf8);
// The bytes of a BSTR's block before its data.
inline constexpr std::size_t kBstrHeaderBytes = 8;
// The string of the `units` code units that `block` holds after its first
// kBstrHeaderBytes: a block on pages becomes the string's without a copy,
// one on the heap is copied. Null without memory (or with fewer units
// held), the block left as it was.
BSTR SysAllocStringOn(GrowingBytes&& block, std::size_t units);
std::string BstrToUtf8(BSTR bstr);
inline std::u16string_view BstrView(BSTR bstr) {
  return bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
}

// Owns one BSTR.
class BStr {
 public:
  BStr() = default;
  explicit BStr(std::u16string_view text) : p_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
  explicit BStr(const OLECHAR* text) : p_(SysAllocString(text)) {}
  static BStr FromUtf8(std::string_view utf8) { return Attaching(SysAllocStringUtf8(utf8)); }
  static BStr Attaching(BSTR b) {
    BStr r;
    r.p_ = b;
    return r;
  }
  BStr(const BStr& o) : p_(o.Copy()) {}
  BStr(BStr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  BStr& operator=(const BStr& o) {
    if (this != &o) Reset(o.Copy());
    return *this;
  }
  BStr& operator=(BStr&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~BStr() { SysFreeString(p_); }

  // The BSTR, still owned (passes as an [in] BSTR).
  operator BSTR() const { return p_; }
  BSTR Get() const { return p_; }
  // A fresh copy the caller owns.
  BSTR Copy() const { return p_ ? SysAllocStringByteLen(reinterpret_cast<const char*>(p_), SysStringByteLen(p_)) : nullptr; }
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = Copy();
    return (*out || !p_) ? S_OK : E_OUTOFMEMORY;
  }
  BSTR Detach() { return std::exchange(p_, nullptr); }
  void Attach(BSTR b) { Reset(b); }
  void Reset(BSTR b = nullptr) {
    if (b != p_) SysFreeString(p_);
    p_ = b;
  }
  // Frees the string and hands out the slot for an [out] BSTR parameter.
  BSTR* Receive() {
    Reset();
    return &p_;
  }

  UINT Length() const { return SysStringLen(p_); }
  bool Empty() const { return Length() == 0; }
  std::u16string_view View() const { return BstrView(p_); }
  std::string ToUtf8() const { return BstrToUtf8(p_); }
  HRESULT Append(std::u16string_view more);

  friend bool operator==(const BStr& a, const BStr& b) { return a.View() == b.View(); }
  friend bool operator==(const BStr& a, std::u16string_view b) { return a.View() == b; }

 private:
  BSTR p_ = nullptr;
};
