// The read engine: the item loop, the specifier parsing shared by every
// conversion, literal text and the single numbers.
#include <limits>

#include "format/format_grammar.h"
#include "format/formatted_io.h"
#include "format/plan_cache.h"
#include "format/read_handlers.h"
#include "platform/ascii.h"

using namespace formatted_read;

namespace {

// The decimal number at `pos` (blanks and a sign allowed before the digits),
// saturated to 32 bits; -1 when there is none or it is 0.
int32_t WidthAt(std::string_view spec, size_t pos) {
  while (pos < spec.size() && ascii::IsSpace(spec[pos])) ++pos;
  // The sign survives into the result: "-5" gives -5, which the number readers treat, like -1, as
  // no width at all.
  bool negative = false;
  if (pos < spec.size() && (spec[pos] == '+' || spec[pos] == '-')) negative = spec[pos++] == '-';
  int64_t value = 0;
  for (; pos < spec.size() && ascii::IsDigit(spec[pos]); ++pos) {
    value = value * 10 + (spec[pos] - '0');
    // Clamping after each digit keeps the next `value * 10` far inside 64 bits, however many
    // digits the format holds.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  if (value == 0) return -1;
  return static_cast<int32_t>(negative ? -value : value);
}

// A read format's tokens, as offsets into the format.
struct ReadPlan {
  // Formats with up to this many tokens run from the stored steps; a longer one is tokenized a
  // second time by FormattedRead.
  static constexpr size_t kMaxItems = 12;
  struct Step {
    int32_t kind;
    int32_t offset;
    int32_t length;
  };
  Step steps[kMaxItems];
  size_t count = 0;
  bool complete = true;  // false: the format has more tokens than steps
};

// Tokenizes without reading the reply. Running out of steps is not an error here: the callback
// still succeeds and `complete` tells FormattedRead to take the other path.
HRESULT PlanReadFormat(std::string_view format, ReadPlan& plan) {
  return ForEachToken(format, ScanReadToken, [&](const FormatItem& item) {
    if (plan.count == ReadPlan::kMaxItems) {
      plan.complete = false;
    } else {
      // An offset keeps the plan free of pointers into this format text; FormattedRead adds it to
      // its own `format.data()`.
      plan.steps[plan.count++] = {item.kind, static_cast<int32_t>(item.text - format.data()), item.length};
    }
    return S_OK;
  });
}

// True for a conversion that stores a value: not literal text, not the
// rest of the reply (which may be nothing), not suppressed ('*' after the
// '%' and any {Type}).
bool StoresValue(const FormatItem& item) {
  // For "%{Type}*s" the '%' and "{Type}" are dropped and "*s" remains, so nothing is stored; "%d"
  // leaves "d" and does store.
  if (item.kind == kReadLiteral || item.kind == kReadRestOfReply) return false;
  std::string_view rest(item.text + 1, static_cast<size_t>(item.length) - 1);
  const auto skipBlanks = [&] {
    while (!rest.empty() && ascii::IsSpace(rest.front())) rest.remove_prefix(1);
  };
  skipBlanks();
  if (!rest.empty() && rest.front() == '{') {
    const size_t close = rest.find('}');
    // With no closing brace the whole rest is dropped, and the item then counts as one that stores
    // a value.
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    skipBlanks();
  }
  return rest.empty() || rest.front() != '*';
}

// Each handler consumes its own arguments from `args`, so items have to be dispatched in format
// order.
HRESULT Dispatch(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item, ArgCursor& args,
                 BlockLengthRule blocks) {
  switch (item.kind) {
    case kReadLiteral: return ReadLiteral(buffer, item);
    case kReadInteger: return ReadIntegerItem(buffer, item, args);
    case kReadIntegerArray:
    case kReadRealArray: return ReadNumberArrayItem(buffer, item, args);
    case kReadReal: return ReadRealItem(buffer, item, args);
    case kReadDefiniteBlock: return ReadBlockItem(buffer, item, args, blocks);
    case kReadRawBinary: return ReadRawBinaryItem(buffer, item, args);
    case kReadCharacter: return ReadCharactersItem(buffer, item, args);
    case kReadLine:
      // The three string conversions below share one handler and differ in the delimiter and
      // flags: this one ends at a newline and keeps it, the next has no delimiter, the word form
      // ends at a space and first skips blanks.
      return ReadStringItem(buffer, item, args, TokenDelimiter::Of("\n"),
                            KeepDelimiter | TerminateWithNul | SkipRestAfterWidth);
    case kReadRestOfReply:
      return ReadStringItem(buffer, item, args, TokenDelimiter::None(),
                            TerminateWithNul | SkipRestAfterWidth);
    case kReadWord:
      return ReadStringItem(buffer, item, args, TokenDelimiter::Of(" "),
                            SkipLeadingBlanks | SkipRestAfterWidth | TerminateWithNul);
    case kReadCharacterSet: return ReadCharSetItem(buffer, item, args);
    case kReadStringArray: return ReadStringArrayItem(buffer, nullptr, item, args);
    case kReadEnum:
    case kReadEnumCharacterSet: return ReadEnumItem(buffer, enums, item, args);
    case kReadEnumArray:
      // Refused here because a null `enums` tells ReadStringArrayItem to read plain strings, as
      // the kReadStringArray case does.
      if (enums == nullptr) return E_INVALIDARG;
      return ReadStringArrayItem(buffer, enums, item, args);
    default: return E_INVALIDARG;
  }
}

}  // namespace

// Runs the items in order and returns the status of the last one that read, or the first failure.
// Values stored before a failure stay stored.
HRESULT CFormattedIo::FormattedRead(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                    ArgCursor& args, BlockLengthRule blocks) {
  if (buffer == nullptr) return E_INVALIDARG;
  if (format.empty()) return S_OK;
  // Offsets and lengths in the plan are 32-bit, so a longer format could not be described.
  if (format.size() > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
  // The whole format is tokenized before anything is read. Items point
  // into `format`, which the caller keeps alive for the call.
  CachedFormatPlan<ReadPlan> planned;
  const HRESULT hr = planned.Plan(format, PlanReadFormat);
  if (FAILED(hr)) return hr;
  const ReadPlan& plan = planned.Steps();
  // Each item reads while the reply goes on; once it has ended, a
  // conversion that would store a value finds none.
  HRESULT status = IO_S_MORE_DATA;
  // Success codes are reported as S_OK to keep the token loop going, while the real one stays in
  // `status`. With "%d,%d" and the reply "5", the first item stores 5 and ends the reply, the ","
  // is passed over, and the second %d turns the status into E_UNEXPECTED.
  const auto next = [&](const FormatItem& item) {
    if (status == IO_S_MORE_DATA)
      status = Dispatch(buffer, enums, item, args, blocks);
    else if (status == IO_S_END_OF_REPLY && StoresValue(item))
      status = E_UNEXPECTED;
    return FAILED(status) ? status : S_OK;
  };
  if (!plan.complete) {
    // The result is not needed, because `next` has already recorded the outcome of the items in
    // `status`.
    ForEachToken(format, ScanReadToken, next);
    return status;
  }
  // The loop goes on after the end of the reply so that a later item that stores a value is still
  // detected.
  for (size_t i = 0; i < plan.count && (status == IO_S_MORE_DATA || status == IO_S_END_OF_REPLY); ++i) {
    const ReadPlan::Step& step = plan.steps[i];
    next(FormatItem{step.kind, format.data() + step.offset, step.length});
  }
  return status;
}

HRESULT CFormattedIo::FormattedRead(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                    va_list* args, BlockLengthRule blocks) {
  if (args == nullptr) return E_INVALIDARG;
  ArgCursor cursor(args);
  return FormattedRead(buffer, enums, format, cursor, blocks);
}

// Rewrites `*spec` in a fixed order: type name, '*', '#', then width. The width comes last because
// a '#' may supply it: "%#s" with an argument of 20 becomes "%20s" and gives the width 20.
HRESULT CFormattedIo::ParseReadSpec(std::string* spec, ArgCursor& args, bool* suppress, int32_t* width,
                                    int32_t** widthArg, std::string* typeName) {
  if (suppress == nullptr) return E_POINTER;
  *suppress = false;
  if (spec == nullptr) return E_INVALIDARG;
  if (typeName != nullptr) {
    // Done first, since the '*' is looked for right after the '%' and its blanks, where a {Type}
    // would otherwise stand.
    const HRESULT hr = ExtractEnumTypeName(spec, typeName);
    if (FAILED(hr)) return hr;
  }
  size_t pos = 1;
  while (pos < spec->size() && ascii::IsSpace((*spec)[pos])) ++pos;
  if (pos < spec->size() && (*spec)[pos] == '*') {
    *suppress = true;
    // Removing the '*' lets the readers see the same text as for an unsuppressed specifier.
    spec->erase(pos, 1);
  }
  // Each '#' outside a character set becomes the value of its argument.
  for (;;) {
    const size_t hash = spec->find('#');
    if (hash == std::string::npos) break;
    const size_t bracket = spec->find('[');
    // From the '[' on, a '#' is a member of the set. "%#[#]" with an argument of 20 becomes
    // "%20[#]" and the second '#' stays.
    if (bracket != std::string::npos && bracket < hash) break;
    int32_t* arg = nullptr;
    const HRESULT hr = args.NextPointer(&arg);
    if (FAILED(hr)) return hr;
    if (arg == nullptr) return E_INVALIDARG;
    // The argument is a pointer, read now for its value and kept in `*widthArg`; with several '#'
    // the last pointer wins. A suppressed specifier consumes these arguments too.
    spec->replace(hash, 1, std::to_string(*arg));
    if (widthArg != nullptr) *widthArg = arg;
  }
  if (width != nullptr) {
    // The two characters skipped are the '@' and its letter: in "%@35f" the '3' is the modifier
    // and the width is 5.
    const size_t at = spec->find('@');
    *width = WidthAt(*spec, at == std::string::npos ? 1 : at + 2);
  }
  return S_OK;
}

// Works on a copy because ParseReadSpec edits the text, while the item points into the caller's
// format.
HRESULT formatted_read::ParseItemSpec(const FormatItem& item, ArgCursor& args, ReadSpec* spec) {
  spec->text.assign(item.text, static_cast<size_t>(item.length));
  return CFormattedIo::ParseReadSpec(&spec->text, args, &spec->suppress, &spec->width, &spec->hashArg,
                                     nullptr);
}

// `what` must not be empty, since an empty text is found at every position and the loop would not
// end.
void formatted_read::EraseAll(std::string* spec, std::string_view what) {
  for (size_t at = spec->find(what); at != std::string::npos; at = spec->find(what, at))
    spec->erase(at, what.size());
}

// A reply that ends inside the literal is not a failure: "abc" against the reply "ab" returns
// IO_S_END_OF_REPLY. A character that differs gives E_UNEXPECTED and is not given back.
HRESULT formatted_read::ReadLiteral(IIoBuffer* buffer, const FormatItem& item) {
  const std::string_view text(item.text, static_cast<size_t>(item.length));
  HRESULT status = IO_S_MORE_DATA;
  char c;
  for (size_t i = 0; i < text.size() && status == IO_S_MORE_DATA; ++i) {
    if (text[i] == '%' && i > 0 && text[i - 1] == '%') continue;
    if (!ascii::IsSpace(text[i])) {
      status = buffer->Read(&c);
      if (SUCCEEDED(status) && c != text[i]) status = E_UNEXPECTED;
      continue;
    }
    // A run of blanks matches any white space of the reply, none included.
    size_t next = i;
    while (next < text.size() && ascii::IsSpace(text[next])) ++next;
    status = buffer->Read(&c);
    if (FAILED(status)) return status;
    if (next == text.size()) {
      // At the end of the literal at most one blank is consumed.
      if (!ascii::IsSpace(c)) {
        // The character belongs to the next item, which has to read it again.
        const HRESULT hr = buffer->PushBack();
        if (FAILED(hr)) return hr;
        status = IO_S_MORE_DATA;  // the character given back follows
      }
      return status;
    }
    // Does nothing when the character just read is not a blank: the literal "a b" also matches the
    // reply "ab".
    while (ascii::IsSpace(c) && status == IO_S_MORE_DATA) {
      status = buffer->Read(&c);
      if (FAILED(status)) return status;
    }
    // A reply that ends in blanks fails here too, because `c` is then still a blank and
    // `text[next]` is not.
    if (c != text[next]) status = E_UNEXPECTED;
    // The character after the run has been matched already, so the loop's increment has to step
    // past it.
    i = next;
  }
  return status;
}

namespace {

// A specifier with no suppression, '#' or '@' form reads as it stands.
bool IsPlainSpec(std::string_view token) {
  return token.find_first_of("*#@", 1) == std::string_view::npos;
}

// Reads into a local value and takes the target argument after the read has succeeded. A failed
// read therefore leaves the caller's variable unchanged and its argument untaken.
template <class T, class Reader>
HRESULT ReadNumberInto(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args, Reader reader) {
  const std::string_view token(item.text, static_cast<size_t>(item.length));
  T value{};
  HRESULT status;
  // The plain form reads straight from the format text and avoids the string copy that
  // ParseItemSpec makes.
  if (IsPlainSpec(token)) {
    status = reader(buffer, token, WidthAt(token, 1), &value);
  } else {
    ReadSpec spec;
    // Parsed before the target is taken, because the arguments of '#' precede the target in the
    // argument list.
    const HRESULT hr = ParseItemSpec(item, args, &spec);
    if (FAILED(hr)) return hr;
    status = reader(buffer, spec.text, spec.width, &value);
    // A suppressed item has consumed its number from the reply but has no target argument to take.
    if (spec.suppress) return status;
  }
  if (FAILED(status)) return status;
  T* target = nullptr;
  const HRESULT hr = TakeTarget(args, &target);
  if (FAILED(hr)) return hr;
  *target = value;
  return status;
}

}  // namespace

HRESULT formatted_read::ReadIntegerItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  // The size letter picks the stored type and with it the accepted range: "%hd" takes the int16_t
  // branch, while "%d" has '%' before its conversion character and falls to int32_t.
  switch (SizeLetterOf(std::string_view(item.text, static_cast<size_t>(item.length)))) {
    case 'b': return ReadNumberInto<uint8_t>(buffer, item, args, CFormattedIo::ReadInteger<uint8_t>);
    case 'h': return ReadNumberInto<int16_t>(buffer, item, args, CFormattedIo::ReadInteger<int16_t>);
    case 'I': return ReadNumberInto<int64_t>(buffer, item, args, CFormattedIo::ReadInteger<int64_t>);
    default: return ReadNumberInto<int32_t>(buffer, item, args, CFormattedIo::ReadInteger<int32_t>);
  }
}

HRESULT formatted_read::ReadRealItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args) {
  const char size = SizeLetterOf(std::string_view(item.text, static_cast<size_t>(item.length)));
  // "%lf" stores a double. Without the letter the target is a float, so the value must also pass
  // the float limits in StoreReal.
  if (size == 'l' || size == 'L')
    return ReadNumberInto<double>(buffer, item, args, CFormattedIo::ReadDecimalToken<double>);
  return ReadNumberInto<float>(buffer, item, args, CFormattedIo::ReadDecimalToken<float>);
}
