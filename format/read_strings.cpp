// Characters, words, lines, the rest of a reply, character sets and single
// enum values.
#include <algorithm>

#include "format/formatted_io.h"
#include "format/read_handlers.h"
#include "platform/ascii.h"
#include "platform/bstr.h"

using namespace formatted_read;

namespace {

// The token count of a string conversion: no limit without a width; W - 1
// (room for the NUL in a buffer of W bytes), or W for a width written in a
// character-set format.
int32_t TokenCount(int32_t width, const int32_t* widthArg, uint32_t flags) {
  // A zero or negative width means no limit, which the token read takes as -1.
  if (width <= 0) return -1;
  // Under WidthIsCharCount a width of 10 written in the format stays 10. With a width argument
  // present the same 10 falls through and becomes 9, so that the NUL still fits in ten bytes.
  if ((flags & WidthIsCharCount) && widthArg == nullptr) return width;
  // A width of 1 gives 0, and a scan with count 0 consumes nothing.
  return width - 1;
}

}  // namespace

// Splits a character set into one of two forms. "%[^,]" has its bracket three places after the
// opening one, so it yields the excluded character ",". Other sets are copied behind "%1", as
// "%[a-z]" becomes "%1[a-z]". The forms differ in effect: a delimiter set also ends at a NUL byte,
// a class does not.
HRESULT CFormattedIo::BuildCharSetFormat(const FormatItem& item, char excluded[2], std::string* classFormat) {
  if (excluded == nullptr || classFormat == nullptr) return E_POINTER;
  const std::string_view text(item.text, static_cast<size_t>(item.length));
  const size_t open = text.find('[');
  const size_t close = text.find(']');
  // The first ']' in the text closes the set, so a set cannot contain that character.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return E_INVALIDARG;
  // The second byte stays NUL, which lets the caller pass `excluded` on as a C string.
  excluded[0] = excluded[1] = '\0';
  classFormat->clear();
  if (close == open + 3 && text[open + 1] == '^') {
    excluded[0] = text[open + 2];
    return S_OK;
  }
  classFormat->assign("%1");
  classFormat->append(text.substr(open, close - open + 1));
  return S_OK;
}

HRESULT formatted_read::CharSetDelimiter(const FormatItem& item, TokenDelimiter* delimiter) {
  char excluded[2];
  std::string classFormat;
  const HRESULT hr = CFormattedIo::BuildCharSetFormat(item, excluded, &classFormat);
  if (FAILED(hr)) return hr;
  return excluded[0] != '\0' ? MakeTokenDelimiter(excluded, nullptr, delimiter)
                             : MakeTokenDelimiter(nullptr, classFormat.c_str(), delimiter);
}

// Reads a fixed number of bytes, one when no width is given, and adds no NUL. White space and
// delimiters get no special treatment here.
HRESULT formatted_read::ReadCharactersItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  ReadSpec spec;
  HRESULT hr = ParseItemSpec(item, args, &spec);
  if (FAILED(hr)) return hr;
  const int32_t wanted = spec.width >= 1 ? spec.width : 1;
  char scratch[256];
  char* target = scratch;
  if (!spec.suppress) {
    hr = TakeTarget(args, &target);
    if (FAILED(hr)) return hr;
  }
  // The reply may come in pieces; a discarded read goes through the scratch.
  int32_t got = 0;
  HRESULT status = IO_S_MORE_DATA;
  while (got < wanted && status == IO_S_MORE_DATA) {
    // Scratch pieces overwrite each other, so they are capped at its size: a discarded width of
    // 600 is read as 256, 256 and 88. A real target gets the whole remainder behind what it
    // already holds.
    const int32_t piece = spec.suppress ? std::min<int32_t>(wanted - got, sizeof scratch) : wanted - got;
    int32_t delivered = 0;
    status = buffer->Read(spec.suppress ? scratch : target + got, piece, &delivered, false);
    if (FAILED(status)) return status;
    got += delivered;
    // A successful read that delivers nothing would otherwise keep the loop running forever.
    if (delivered == 0) break;
  }
  // This is the number of bytes received, which is below the width when the reply ended early. A
  // failed read returns above and leaves it unwritten.
  if (spec.hashArg != nullptr && !spec.suppress) *spec.hashArg = got;
  return status;
}

// Reads one token into a BSTR, a std::string or a character buffer, chosen by "$B", "$C" or
// neither. At most one of the three pointers is set; a suppressed item sets none and takes no
// target from `args`.
HRESULT formatted_read::ReadStringItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args,
                                       const TokenDelimiter& delimiter, uint32_t flags) {
  ReadSpec spec;
  HRESULT hr = ParseItemSpec(item, args, &spec);
  if (FAILED(hr)) return hr;
  const int32_t count = TokenCount(spec.width, spec.hashArg, flags);
  const bool toBstr = HasAfterPercent(spec.text, "$B");
  const bool toString = !toBstr && HasAfterPercent(spec.text, "$C");
  BSTR* bstr = nullptr;
  std::string* text = nullptr;
  char* chars = nullptr;
  if (!spec.suppress) {
    hr = toBstr ? TakeTarget(args, &bstr) : toString ? TakeTarget(args, &text) : TakeTarget(args, &chars);
    if (FAILED(hr)) return hr;
  }
  if (text != nullptr) {
    // The caller's string holds what was read, also when a read fails.
    text->clear();
    // The reservation merely saves reallocations; without a positive count it starts at 100 and
    // the string grows as needed.
    text->reserve(count >= 1 ? static_cast<size_t>(count) + 1 : 100);
    return ReadToken(buffer, count, spec.hashArg, delimiter, flags, TokenTarget::String(text));
  }
  if (chars != nullptr)
    return ReadToken(buffer, count, spec.hashArg, delimiter, flags, TokenTarget::Buffer(chars));
  // Suppressed items come this way too, with a discarding target, and leave `token` empty.
  std::string token;
  const HRESULT status = ReadToken(buffer, count, spec.hashArg, delimiter, flags,
                                   bstr ? TokenTarget::String(&token) : TokenTarget::Discard());
  if (FAILED(status) || bstr == nullptr) return status;
  // The BSTR is replaced only once the whole token was read.
  BSTR fresh = SysAllocStringUtf8(token);
  if (fresh == nullptr) return E_OUTOFMEMORY;
  // The old value is freed, so the caller's variable must hold a valid BSTR or null beforehand.
  SysFreeString(*bstr);
  *bstr = fresh;
  return status;
}

HRESULT formatted_read::ReadCharSetItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  TokenDelimiter delimiter;
  const HRESULT hr = CharSetDelimiter(item, &delimiter);
  if (FAILED(hr)) return hr;
  // Leading blanks are not skipped, so a first byte outside the set gives an empty token. With a
  // written width of 5, five characters and the NUL are stored, and a character buffer needs six
  // bytes.
  return ReadStringItem(buffer, item, args, delimiter, TerminateWithNul | WidthIsCharCount);
}

// Reads the token into a local string and has `enums` turn it into a value. The target is taken
// after the read, so a failed read leaves it untaken.
HRESULT formatted_read::ReadEnumItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item,
                                     ArgCursor& args) {
  if (enums == nullptr) return E_INVALIDARG;
  // ParseReadSpec gets a pointer to the specifier, so it works on a copy and not on the item's
  // text.
  std::string spec(item.text, static_cast<size_t>(item.length));
  TokenDelimiter delimiter = TokenDelimiter::Of(" ");
  if (item.kind == kReadEnumCharacterSet) {
    const HRESULT hr = CharSetDelimiter(item, &delimiter);
    if (FAILED(hr)) return hr;
  }
  bool suppress;
  int32_t* widthArg = nullptr;
  std::string typeName;
  HRESULT hr = CFormattedIo::ParseReadSpec(&spec, args, &suppress, nullptr, &widthArg, &typeName);
  if (FAILED(hr)) return hr;
  // A negative length would mean "no limit" to the scan, so it is raised to 0.
  const int32_t longest = std::max<int32_t>(enums->GetMaxEnumCommandLength(typeName), 0);
  int32_t count = longest;
  uint32_t flags = TerminateWithNul;
  if (item.kind == kReadEnum) {
    flags |= SkipLeadingBlanks;
    const char quoting = SizeLetterOf(spec);
    if (quoting == 'Q' || quoting == 'q') {
      flags |= QuoteAware | (quoting == 'Q' ? DropQuotes : 0u);
      // The scan counts consumed characters, quotes included. A longest name of 5 therefore needs
      // 7 to reach its closing quote.
      count = longest + 2;
    }
  }
  std::string token;
  const HRESULT status = ReadToken(buffer, count, widthArg, delimiter, flags,
                                   suppress ? TokenTarget::Discard() : TokenTarget::String(&token));
  if (FAILED(status) || suppress) return status;
  // This type has a 16-bit target; storing through an int32_t pointer would overwrite the two
  // bytes after it.
  if (ascii::EqualsNoCase(typeName, "VARIANT_BOOL")) {
    int16_t* target = nullptr;
    hr = TakeTarget(args, &target);
    if (FAILED(hr)) return hr;
    int32_t value = 0;
    hr = enums->ParseEnumValue(typeName, token, &value);
    if (FAILED(hr)) return hr;
    *target = static_cast<int16_t>(value);
    return status;
  }
  int32_t* target = nullptr;
  hr = TakeTarget(args, &target);
  if (FAILED(hr)) return hr;
  hr = enums->ParseEnumValue(typeName, token, target);
  // On success the read status is passed on, since it tells whether the reply has ended.
  return FAILED(hr) ? hr : status;
}
