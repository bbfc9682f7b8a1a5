// Token reads of the read engine: words, lines, the rest of a reply, runs of
// a character set and quoted texts, one byte at a time from an IIoBuffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/io_buffer.h"
#include "format/read_char_set.h"

namespace formatted_read {

// Steers a token read.
enum TokenReadFlags : uint32_t {
  SkipLeadingBlanks = 0x01,   // white space before the token is dropped
  SkipRestAfterWidth = 0x02,  // at the count, the rest up to the delimiter is dropped
  TerminateWithNul = 0x04,    // a NUL follows the stored characters
  QuoteAware = 0x08,          // no delimiter inside quotes; only quoted text stored
  DropQuotes = 0x10,          // with QuoteAware: the quotes are not stored
  WidthIsCharCount = 0x20,    // a written width is not reduced by one for the NUL
  NoPushBack = 0x40,          // the character ending the token is consumed
  KeepDelimiter = 0x80,       // the delimiter is stored after the token
};

// What ends a token: any byte of a delimiter set (the NUL byte included), a
// byte that a character set does not match (the NUL byte never ends it), or
// nothing but the count and the end of the reply.
class TokenDelimiter {
 public:
  static TokenDelimiter None() { return TokenDelimiter(); }
  static TokenDelimiter Of(std::string_view set);
  static TokenDelimiter NotIn(const CharSet& members);

  bool Ends(char c) const {
    const auto b = static_cast<unsigned char>(c);
    switch (kind_) {
      case Kind::kSet: return b == 0 || set_.Matches(b);
      case Kind::kClass: return b != 0 && !set_.Matches(b);
      case Kind::kNone: break;
    }
    return false;
  }
  // True for the delimiter set made of the one blank.
  bool IsBlankOnly() const { return blank_only_; }

 private:
  enum class Kind { kNone, kSet, kClass };
  Kind kind_ = Kind::kNone;
  CharSet set_;
  bool blank_only_ = false;
};

// Where a token's characters go: a character buffer, a string, or nowhere.
class TokenTarget {
 public:
  static TokenTarget Discard() { return TokenTarget(); }
  static TokenTarget Buffer(char* chars) {
    TokenTarget t;
    t.chars_ = chars;
    return t;
  }
  static TokenTarget String(std::string* text) {
    TokenTarget t;
    t.text_ = text;
    return t;
  }

  bool Present() const { return chars_ != nullptr || text_ != nullptr; }
  int32_t Stored() const { return stored_; }
  void Put(char c) {
    if (chars_)
      chars_[stored_] = c;
    else if (text_)
      text_->push_back(c);
    ++stored_;
  }
  void Terminate() const {
    if (chars_) chars_[stored_] = '\0';
  }

 private:
  char* chars_ = nullptr;
  std::string* text_ = nullptr;
  int32_t stored_ = 0;
};

// How the scan of a token stopped.
enum class TokenEnd { kCount, kDelimiter, kReplyEnded, kFailed };

struct TokenScan {
  HRESULT status = IO_S_MORE_DATA;
  TokenEnd end = TokenEnd::kCount;
  char last = '\0';  // the delimiter, or the last character consumed
  bool any = false;  // at least one character was consumed into the token
};

// Reads one token: at most `count` characters are consumed (-1: no limit, 0:
// none), up to a delimiter, which is consumed and neither counted nor
// stored. The caller decides what to do with the delimiter.
TokenScan ScanToken(IIoBuffer* buffer, int32_t count, const TokenDelimiter& delimiter, uint32_t flags,
                    TokenTarget& target);

// A whole token read: the scan, the NUL, the stored count, the push-back of
// the delimiter and the skipping of the rest after the width, as the flags
// say. Returns the read status or a failure.
HRESULT ReadToken(IIoBuffer* buffer, int32_t count, int32_t* storedCount, const TokenDelimiter& delimiter,
                  uint32_t flags, TokenTarget target);

// The delimiter rule that a delimiter set or a class format gives.
HRESULT MakeTokenDelimiter(const char* delimiters, const char* classFormat, TokenDelimiter* out);

}  // namespace formatted_read
