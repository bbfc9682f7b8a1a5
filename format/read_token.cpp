/*
 * Reads a token byte by byte from an IIoBuffer and leaves the buffer where the next item can go
 * on. A delimiter rule is made first, from a delimiter set or a bracket class. ScanToken then
 * consumes bytes until a delimiter, the count, the end of the reply or a failure stops it, and
 * ReadToken acts on that outcome with the NUL, the stored count, the push-back or the skipping.
 * Both work on the same target object, whose running count of stored characters links the two
 * steps.
 */
#include "format/read_token.h"

#include <cstring>

#include "format/formatted_io.h"
#include "format/read_bounds.h"
#include "platform/ascii.h"

namespace formatted_read {

TokenDelimiter TokenDelimiter::Of(std::string_view set) {
  TokenDelimiter d;
  d.kind_ = Kind::kSet;
  d.set_ = CharSet::OfBytes(set);
  // SkipRestOfToken uses this to drop a whole run of white space; a set such as " \t" does not
  // qualify.
  d.blank_only_ = set == " ";
  return d;
}

TokenDelimiter TokenDelimiter::NotIn(const CharSet& members) {
  TokenDelimiter d;
  d.kind_ = Kind::kClass;
  d.set_ = members;
  return d;
}

HRESULT MakeTokenDelimiter(const char* delimiters, const char* classFormat, TokenDelimiter* out) {
  // A delimiter set wins when both are given, and with neither the token has no delimiter.
  if (delimiters != nullptr) {
    *out = TokenDelimiter::Of(delimiters);
    return S_OK;
  }
  if (classFormat == nullptr) {
    *out = TokenDelimiter::None();
    return S_OK;
  }
  const char* open = std::strchr(classFormat, '[');
  CharSet members;
  // Parsing starts at the bracket, so a prefix such as "%1" is ignored. On failure `*out` is left
  // as it was.
  if (open == nullptr || !CharSet::FromBrackets(open, &members)) return E_INVALIDARG;
  *out = TokenDelimiter::NotIn(members);
  return S_OK;
}

TokenScan ScanToken(IIoBuffer* buffer, int32_t count, const TokenDelimiter& delimiter, uint32_t flags,
                    TokenTarget& target) {
  TokenScan r;
  // The defaults report kCount with more data to come, although nothing was read.
  if (count == 0) return r;
  const bool quoteAware = (flags & QuoteAware) != 0;
  const bool keepQuotes = (flags & DropQuotes) == 0;
  // Without a count the target takes at most the text limit.
  const int64_t room = count >= 0 ? count : read_bounds::InForce().textBytes;
  bool started = false, inDouble = false, inSingle = false;
  int64_t consumed = 0;
  // The byte that arrives with the end-of-reply status still runs through the whole body before
  // the loop stops.
  while (r.status == IO_S_MORE_DATA) {
    char c;
    r.status = buffer->Read(&c);
    if (FAILED(r.status)) {
      r.end = TokenEnd::kFailed;
      return r;
    }
    r.last = c;
    if (!started) {
      // Blanks are dropped before the delimiter test; otherwise "  abc" with a blank delimiter
      // would give an empty token. They do not use up the count.
      if ((flags & SkipLeadingBlanks) && ascii::IsSpace(c)) continue;
      started = true;
    }
    if (!inDouble && !inSingle && delimiter.Ends(c)) {
      r.end = TokenEnd::kDelimiter;
      return r;
    }
    if (target.Present()) {
      if (target.Stored() < room) {
        const bool quote = c == '"' || c == '\'';
        // With DropQuotes, x"it's" stores it's: the x lies outside quotes, and the apostrophe is
        // ordinary text inside double quotes.
        if (!quoteAware || (inDouble && c != '"') || (inSingle && c != '\'') || (quote && keepQuotes))
          target.Put(c);
      } else if (count < 0) {
        r.status = IO_E_TEXT_OVER_LIMIT;
        r.end = TokenEnd::kFailed;
        return r;
      }
    }
    if (quoteAware) {
      inDouble = inDouble ? c != '"' : (c == '"' && !inSingle);
      // Relies on `inDouble` being updated already, so an apostrophe within double quotes opens
      // nothing.
      inSingle = inSingle ? c != '\'' : (c == '\'' && !inDouble);
    }
    r.any = true;
    // Counts characters that were not stored as well. A count of -1 is never reached.
    if (++consumed == count) return r;  // TokenEnd::kCount
  }
  r.end = TokenEnd::kReplyEnded;
  return r;
}

namespace {

// After the count was reached: drops the rest of the token and its
// delimiter, and for words the white space after it.
HRESULT SkipRestOfToken(IIoBuffer* buffer, const TokenDelimiter& delimiter, uint32_t flags) {
  // With "abcdef   x" and a count of 3, this drops "def" and the three blanks, then gives back the
  // x.
  char c;
  HRESULT st;
  do {
    st = buffer->Read(&c);
    if (st != IO_S_MORE_DATA) return st;
  } while (!delimiter.Ends(c));
  if (!delimiter.IsBlankOnly()) return IO_S_MORE_DATA;
  for (;;) {
    st = buffer->Read(&c);
    if (FAILED(st)) return st;
    if (!ascii::IsSpace(c)) break;
    // The reply ended in white space, so there is no character to give back.
    if (st != IO_S_MORE_DATA) return st;
  }
  if (flags & NoPushBack) return st;
  // Given back also at the end of the reply: the next item reads it.
  const HRESULT hr = buffer->PushBack();
  return FAILED(hr) ? hr : IO_S_MORE_DATA;
}

}  // namespace

HRESULT ReadToken(IIoBuffer* buffer, int32_t count, int32_t* storedCount, const TokenDelimiter& delimiter,
                  uint32_t flags, TokenTarget target) {
  const TokenScan scan = ScanToken(buffer, count, delimiter, flags, target);
  // After a failure neither the NUL nor the stored count is written, though characters may already
  // be in the target.
  if (scan.end == TokenEnd::kFailed) return scan.status;
  const bool more = scan.status == IO_S_MORE_DATA;
  if (target.Present()) {
    // The delimiter goes in before the NUL and is included in the stored count.
    if (more && scan.end == TokenEnd::kDelimiter && (flags & KeepDelimiter)) target.Put(scan.last);
    if (flags & TerminateWithNul) target.Terminate();
    if (storedCount) *storedCount = target.Stored();
  }
  if (scan.end == TokenEnd::kDelimiter && !(flags & (NoPushBack | KeepDelimiter))) {
    // Given back also at the end of the reply: the next item reads it.
    const HRESULT hr = buffer->PushBack();
    return FAILED(hr) ? hr : IO_S_MORE_DATA;
  }
  if (!more) return scan.status;
  if (scan.end == TokenEnd::kDelimiter) return IO_S_MORE_DATA;
  // Only a scan stopped by its count, with more data to come, gets this far.
  if (flags & SkipRestAfterWidth) return SkipRestOfToken(buffer, delimiter, flags);
  return IO_S_MORE_DATA;
}

}  // namespace formatted_read

HRESULT CFormattedIo::ReadTokenToBuffer(IIoBuffer* buffer, int32_t count, int32_t* storedCount,
                                        const char* delimiters, const char* classFormat, uint32_t flags,
                                        char* target) {
  formatted_read::TokenDelimiter delimiter;
  const HRESULT hr = formatted_read::MakeTokenDelimiter(delimiters, classFormat, &delimiter);
  if (FAILED(hr)) return hr;
  // A null target still consumes the token, but `storedCount` is then left unwritten.
  return formatted_read::ReadToken(
      buffer, count, storedCount, delimiter, flags,
      target ? formatted_read::TokenTarget::Buffer(target) : formatted_read::TokenTarget::Discard());
}

HRESULT CFormattedIo::ReadTokenToString(IIoBuffer* buffer, int32_t count, int32_t* storedCount,
                                        const char* delimiters, const char* classFormat, uint32_t flags,
                                        std::string* target) {
  formatted_read::TokenDelimiter delimiter;
  const HRESULT hr = formatted_read::MakeTokenDelimiter(delimiters, classFormat, &delimiter);
  if (FAILED(hr)) return hr;
  return formatted_read::ReadToken(
      buffer, count, storedCount, delimiter, flags,
      target ? formatted_read::TokenTarget::String(target) : formatted_read::TokenTarget::Discard());
}
