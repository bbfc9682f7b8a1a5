// The formatted write engine: tokens in order, each through its handler.
#include <cstring>

#include "format/text_scan.h"
#include "format/format_grammar.h"
#include "format/formatted_io.h"
#include "format/write_plan.h"
#include "format/write_sink.h"
#include "platform/ascii.h"

namespace {

// These are the kinds that FormattedWrite passes over when `skipArrays` is set. Literals, single
// numbers, characters, strings and single enum values are still written.
bool IsArrayOrBinaryKind(int32_t kind) {
  switch (kind) {
    case kWriteIntegerArray:
    case kWriteRealArray:
    case kWriteDefiniteBlock:
    case kWriteIndefiniteBlock:
    case kWriteRawBinary:
    case kWriteStringArray:
    case kWriteEnumArray:
      return true;
    default:
      return false;
  }
}

// Literal text: "%%" writes one '%'; any other run is written as it stands,
// each line feed asking the sink to flush.
HRESULT WriteLiteral(IIoBuffer* buffer, std::string_view text) {
  // The scan below would send both characters, so the escaped percent sign is handled first.
  if (text == "%%") return buffer->Write('%', false);
  while (!text.empty()) {
    // "ab\ncd" goes out as "ab\n" with a flush and then "cd" without one.
    size_t lineFeed = FindChar(text, '\n');
    bool flush = lineFeed != std::string_view::npos;
    size_t length = flush ? lineFeed + 1 : text.size();
    int32_t taken = 0;
    HRESULT hr = buffer->Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(length),
                               &taken, flush);
    if (FAILED(hr)) return hr;
    // A buffer that takes only part of the text counts as a failure; the rest is not sent again.
    if (static_cast<size_t>(taken) != length) return E_UNEXPECTED;
    text.remove_prefix(length);
  }
  return S_OK;
}

// Position of the first of `letters` after the first character, or npos.
size_t FindAfterFirst(const std::string& specifier, char letter) { return FindChar(specifier, letter, 1); }
// Starting at 1 passes over the leading '%'.
bool HoldsAfterFirst(const std::string& specifier, std::string_view text) {
  return specifier.find(text, 1) != std::string::npos;
}

// Turns "%Id" into "%I64d". The search resumes behind the inserted "I64", so the same letter is
// not expanded again.
void ReplaceInt64Length(std::string* specifier) {
  for (size_t at = specifier->find('I', 1); at != std::string::npos; at = specifier->find('I', at + 3)) {
    specifier->replace(at, 1, "I64");
  }
}

// Star values are taken before the number, in the order of the argument list. The size letters are
// then tried in the order 'b', 'I', 'h', and the first one found decides how the argument is read.
HRESULT WriteInteger(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  if (size_t at = FindAfterFirst(specifier, 'b'); at != std::string::npos) {
    int32_t value = 0;
    // Bytes and shorts are promoted to int when passed as variable arguments, so they are read as
    // int and narrowed afterwards.
    if (FAILED(hr = args.NextInt(&value))) return hr;
    // The 'b' only chooses the type here and is removed before the number is formatted. The cast
    // keeps the low 8 bits, so 300 is written as 44.
    specifier.erase(at, 1);
    return CFormattedIo::WriteNumber(buffer, specifier, static_cast<uint8_t>(value));
  }
  if (FindAfterFirst(specifier, 'I') != std::string::npos) {
    int64_t value = 0;
    // The argument has to be read at its full 64 bits; reading an int would put the cursor out of
    // step for the items after it.
    if (FAILED(hr = args.NextInt64(&value))) return hr;
    ReplaceInt64Length(&specifier);
    return CFormattedIo::WriteNumber(buffer, specifier, value);
  }
  int32_t value = 0;
  if (FAILED(hr = args.NextInt(&value))) return hr;
  if (FindAfterFirst(specifier, 'h') != std::string::npos) {
    return CFormattedIo::WriteNumber(buffer, specifier, static_cast<int16_t>(value));
  }
  return CFormattedIo::WriteNumber(buffer, specifier, value);
}

// Text up to this size is made on the stack; longer text (a large width or
// precision) takes the general path.
constexpr size_t kStackText = 128;

// Also carries the plain text steps of a plan, which can be longer than kStackText. As in
// WriteLiteral, a partly accepted text is an error.
HRESULT WriteStackText(IIoBuffer* buffer, const char* text, size_t length) {
  int32_t taken = 0;
  const HRESULT hr =
      buffer->Write(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length), &taken, false);
  if (FAILED(hr)) return hr;
  return static_cast<size_t>(taken) == length ? hr : E_UNEXPECTED;
}

// Plain numbers (write_plan.h) with their parsed specifier, converted on
// the stack, with the same text and errors as the general path.
HRESULT WritePlainInteger(IIoBuffer* buffer, std::string_view token, const PrintfSpec& spec, bool shortValue,
                          ArgCursor& args) {
  int32_t value = 0;
  HRESULT hr = args.NextInt(&value);
  if (FAILED(hr)) return hr;
  // With `shortValue` the low 16 bits are kept with their sign, so 40000 becomes -25536. Widening
  // to int64_t lets one conversion serve both sizes.
  const int64_t wide = shortValue ? static_cast<int16_t>(value) : value;
  char text[kStackText];
  size_t length = 0;
  hr = PrintfIntegerInto(spec, wide, text, sizeof text, &length);
  if (FAILED(hr)) return hr;
  // S_FALSE is a success code, so FAILED lets it through and it needs its own test. The value
  // already taken is handed on, since reading `args` again would consume the next item's argument.
  // The cast loses nothing because `wide` came from an int32_t.
  if (hr == S_FALSE) return CFormattedIo::WriteNumber(buffer, token, static_cast<int32_t>(wide));
  return WriteStackText(buffer, text, length);
}

HRESULT WritePlainReal(IIoBuffer* buffer, std::string_view token, const PrintfSpec& spec, ArgCursor& args) {
  double value = 0;
  // A float is promoted to double when passed as a variable argument, so one read serves both
  // types.
  HRESULT hr = args.NextDouble(&value);
  if (FAILED(hr)) return hr;
  char text[kStackText];
  size_t length = 0;
  hr = PrintfRealInto(spec, value, text, sizeof text, &length);
  if (FAILED(hr)) return hr;
  // As with integers, the general path gets the value already read rather than the cursor.
  if (hr == S_FALSE) return CFormattedIo::WriteNumber(buffer, token, value);
  return WriteStackText(buffer, text, length);
}

// Only the element type is chosen here, with the same order of letters as WriteInteger. Star
// values are left in the specifier because WriteArray substitutes them itself.
HRESULT WriteIntegerArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  if (size_t at = FindAfterFirst(specifier, 'b'); at != std::string::npos) {
    specifier.erase(at, 1);
    return CFormattedIo::WriteNumberArray<uint8_t>(buffer, std::move(specifier), args);
  }
  if (FindAfterFirst(specifier, 'I') != std::string::npos) {
    ReplaceInt64Length(&specifier);
    return CFormattedIo::WriteNumberArray<int64_t>(buffer, std::move(specifier), args);
  }
  if (FindAfterFirst(specifier, 'h') != std::string::npos) {
    return CFormattedIo::WriteNumberArray<int16_t>(buffer, std::move(specifier), args);
  }
  return CFormattedIo::WriteNumberArray<int32_t>(buffer, std::move(specifier), args);
}

// The length letters need no test, because the argument is read as a double whichever of them is
// present.
HRESULT WriteReal(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  double value = 0;
  if (FAILED(hr = args.NextDouble(&value))) return hr;
  return CFormattedIo::WriteNumber(buffer, specifier, value);
}

// Elements in memory are not promoted as single arguments are, so the letter must give their true
// width: 'l' or 'L' for double, neither for float. A wrong letter would step through the array at
// the wrong stride.
HRESULT WriteRealArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  if (FindAfterFirst(specifier, 'L') != std::string::npos) {
    return CFormattedIo::WriteNumberArray<double>(buffer, std::move(specifier), args, true);
  }
  if (FindAfterFirst(specifier, 'l') != std::string::npos) {
    return CFormattedIo::WriteNumberArray<double>(buffer, std::move(specifier), args);
  }
  return CFormattedIo::WriteNumberArray<float>(buffer, std::move(specifier), args);
}

// Blocks: the element type is the letter in front of the conversion character.
HRESULT WriteBlockItem(IIoBuffer* buffer, std::string specifier, ArgCursor& args, bool definite) {
  // The letter is case-sensitive: 'Z' selects double and 'z' float. A specifier too short to hold
  // one gets '\0' and is written as bytes, like one with any unlisted character there.
  char size = specifier.size() >= 2 ? specifier[specifier.size() - 2] : '\0';
  switch (size) {
    case 'I': return CFormattedIo::WriteBlock<int64_t>(buffer, std::move(specifier), args, definite);
    case 'Z': return CFormattedIo::WriteBlock<double>(buffer, std::move(specifier), args, definite);
    case 'h': return CFormattedIo::WriteBlock<int16_t>(buffer, std::move(specifier), args, definite);
    case 'l': return CFormattedIo::WriteBlock<int32_t>(buffer, std::move(specifier), args, definite);
    case 'z': return CFormattedIo::WriteBlock<float>(buffer, std::move(specifier), args, definite);
    default: return CFormattedIo::WriteBlock<uint8_t>(buffer, std::move(specifier), args, definite);
  }
}

HRESULT WriteRawItem(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  size_t n = specifier.size();
  char size = n >= 2 ? specifier[n - 2] : '\0';
  if (size == 'h') return CFormattedIo::WriteRawBinary<int16_t>(buffer, std::move(specifier), args);
  if (size == 'I') return CFormattedIo::WriteRawBinary<int64_t>(buffer, std::move(specifier), args);
  // An 'l' right after an 'o' is the end of "!ol", which sets the byte order and not the element
  // size. A specifier ending in "!oly" therefore writes bytes, while one ending in "ly" writes
  // int32_t elements.
  if (size == 'l' && !(n >= 3 && specifier[n - 3] == 'o')) {
    return CFormattedIo::WriteRawBinary<int32_t>(buffer, std::move(specifier), args);
  }
  return CFormattedIo::WriteRawBinary<uint8_t>(buffer, std::move(specifier), args);
}

HRESULT WriteCharacter(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  int32_t value = 0;
  // A char is passed as an int in variable arguments, so it is read as one and cut back to char
  // below.
  if (FAILED(hr = args.NextInt(&value))) return hr;
  PrintfSpec spec;
  if (FAILED(hr = ParsePrintfSpec(specifier, &spec))) return hr;
  std::string text;
  if (FAILED(hr = AppendPrintfChar(spec, static_cast<char>(value), &text))) return hr;
  return WriteWholeText(buffer, text, false);
}

// The modifier is the only evidence of what the pointer refers to: "$B" an OLECHAR string, "$C" a
// std::string object, neither a char string ending in zero. The caller's argument must match it. A
// null pointer of any kind is refused with E_INVALIDARG.
HRESULT WriteString(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  if (HoldsAfterFirst(specifier, "$B")) {
    OLECHAR* text = nullptr;
    if (FAILED(hr = args.NextPointer(&text))) return hr;
    if (!text) return E_INVALIDARG;
    return CFormattedIo::WriteWideString(buffer, specifier, text, false);
  }
  if (HoldsAfterFirst(specifier, "$C")) {
    const std::string* text = nullptr;
    if (FAILED(hr = args.NextPointer(&text))) return hr;
    if (!text) return E_INVALIDARG;
    // "$C" passes the object itself, not its characters, so the pointer is dereferenced here.
    return CFormattedIo::WriteNarrowString(buffer, specifier, *text, false);
  }
  const char* text = nullptr;
  if (FAILED(hr = args.NextPointer(&text))) return hr;
  if (!text) return E_INVALIDARG;
  return CFormattedIo::WriteNarrowString(buffer, specifier, text, false);
}

HRESULT WriteStringArrayItem(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  bool wide = HoldsAfterFirst(specifier, "$B");
  // A SAFEARRAY of strings is accepted only with BSTR elements, so "$S" without "$B" is refused
  // before any argument is taken.
  if (HoldsAfterFirst(specifier, "$S") && !wide) return E_UNEXPECTED;
  if (wide) return CFormattedIo::WriteStringArray<BSTR>(buffer, std::move(specifier), args);
  if (HoldsAfterFirst(specifier, "$C")) {
    return CFormattedIo::WriteStringArray<std::string>(buffer, std::move(specifier), args);
  }
  return CFormattedIo::WriteStringArray<const char*>(buffer, std::move(specifier), args);
}

// The type name stays a view into the token; the specifier left without it
// ("%s", "%-5qs") is short.
HRESULT WriteEnumItem(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view token, ArgCursor& args) {
  // Without a formatter no value could be named, so this fails before an argument is consumed.
  if (!enums) return E_INVALIDARG;
  size_t open = FindChar(token, '{'), close = FindChar(token, '}');
  // An enum item without a braced type name is an error, unlike in ExtractEnumTypeName, which
  // accepts a specifier without braces.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return E_UNEXPECTED;
  // For "%-5{ Color }s" the name is "Color" and the specifier becomes "%-5s". The name is cut out
  // before the star substitution, so a '*' inside the braces never reaches it.
  std::string_view typeName = ascii::Trim(token.substr(open + 1, close - open - 1));
  std::string specifier(token.substr(0, open));
  specifier.append(token.substr(close + 1));
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  int32_t value = 0;
  if (FAILED(hr = args.NextInt(&value))) return hr;
  // Only the low 16 bits matter for this type. A true value passed as 65535 becomes -1, which is
  // VARIANT_TRUE.
  if (typeName == "VARIANT_BOOL") value = static_cast<int16_t>(value);
  return CFormattedIo::WriteEnumValue(buffer, enums, specifier, typeName, value, false);
}

HRESULT WriteEnumArrayItem(IIoBuffer* buffer, IEnumFormatter* enums, std::string specifier, ArgCursor& args) {
  if (!enums) return E_INVALIDARG;
  std::string typeName;
  // Here the type name comes out of the star substitution, which is given a place to store it. The
  // single enum item cuts it out itself.
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, &typeName);
  if (FAILED(hr)) return hr;
  if (typeName.empty()) return E_INVALIDARG;
  if (typeName == "VARIANT_BOOL") {
    // VARIANT_BOOL elements take two bytes; reading them as int32_t would join two neighbours into
    // one value. `typeName` is passed on as a view, so this string has to live until the call
    // returns.
    return CFormattedIo::WriteEnumArray<VARIANT_BOOL>(buffer, enums, std::move(specifier), args, typeName);
  }
  return CFormattedIo::WriteEnumArray<int32_t>(buffer, enums, std::move(specifier), args, typeName);
}

// One step of a plan: plain text and numbers straight, the rest through
// the item's handler.
HRESULT RunStep(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format, const WriteStep& step,
                ArgCursor& args) {
  // A step finds its token within the format, so `format` must be the same text the step was
  // planned from.
  const std::string_view token = step.Token(format);
  switch (step.form) {
    case WriteStep::Form::kText: return WriteStackText(buffer, token.data(), token.size());
    case WriteStep::Form::kInteger: return WritePlainInteger(buffer, token, step.spec, false, args);
    case WriteStep::Form::kShortInteger: return WritePlainInteger(buffer, token, step.spec, true, args);
    case WriteStep::Form::kReal: return WritePlainReal(buffer, token, step.spec, args);
    case WriteStep::Form::kItem: break;
  }
  // WriteItem calls RunStep only for forms other than kItem, and only kItem reaches this line, so
  // the two cannot call each other endlessly.
  return CFormattedIo::WriteItem(buffer, enums, FormatItem{step.kind, token.data(), step.length}, args);
}

}  // namespace

// Handlers that edit their specifier get a copy of the token. Literals and single enum values work
// on the view, so the text behind `item` must stay valid during the call.
HRESULT CFormattedIo::WriteItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item,
                                ArgCursor& args) {
  std::string_view token(item.text, static_cast<size_t>(item.length));
  switch (item.kind) {
    case kWriteLiteral: return WriteLiteral(buffer, token);
    case kWriteInteger:
    case kWriteReal: {
      // The step a plan would make of it.
      const WriteStep step = PlanWriteStep(token, item);
      // The step was planned from the token alone, so the token also serves as the format it is
      // run against.
      if (step.form != WriteStep::Form::kItem) return RunStep(buffer, enums, token, step, args);
      if (item.kind == kWriteInteger) return WriteInteger(buffer, std::string(token), args);
      return WriteReal(buffer, std::string(token), args);
    }
    case kWriteIntegerArray: return WriteIntegerArray(buffer, std::string(token), args);
    case kWriteRealArray: return WriteRealArray(buffer, std::string(token), args);
    case kWriteDefiniteBlock: return WriteBlockItem(buffer, std::string(token), args, true);
    case kWriteIndefiniteBlock: return WriteBlockItem(buffer, std::string(token), args, false);
    case kWriteRawBinary: return WriteRawItem(buffer, std::string(token), args);
    case kWriteCharacter: return WriteCharacter(buffer, std::string(token), args);
    case kWriteString: return WriteString(buffer, std::string(token), args);
    case kWriteStringArray: return WriteStringArrayItem(buffer, std::string(token), args);
    case kWriteEnum: return WriteEnumItem(buffer, enums, token, args);
    case kWriteEnumArray: return WriteEnumArrayItem(buffer, enums, std::string(token), args);
    // A kind without a case ends here. A new array or binary kind also belongs in
    // IsArrayOrBinaryKind, or `skipArrays` would not skip it.
    default: return E_INVALIDARG;
  }
}

// Items run in format order and share one argument cursor, so each one must consume exactly its
// own arguments. An empty format succeeds without touching them.
HRESULT CFormattedIo::FormattedWrite(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                     ArgCursor& args, bool skipArrays) {
  if (!buffer) return E_INVALIDARG;
  if (format.empty()) return S_OK;
  // Lengths are passed on as int32_t, so a longer format is refused at the start.
  if (format.size() > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
  // The whole format is tokenized before anything is written.
  PlannedFormat planned;
  HRESULT result = planned.Plan(format, PlanWriteFormat);
  // A format that fails planning therefore writes nothing and consumes no argument.
  if (FAILED(result)) return result;
  const WritePlan& plan = planned.Steps();
  // No step of an incomplete plan is run. The format is scanned again from its start and each
  // token goes directly to WriteItem, so nothing is written twice.
  if (!plan.complete) {
    // The outcome goes both to ForEachToken and into `result`, which is what the caller receives.
    // A skipped token returns the success left by the one before it.
    ForEachToken(format, ScanWriteToken, [&](const FormatItem& item) {
      if (!skipArrays || !IsArrayOrBinaryKind(item.kind)) result = WriteItem(buffer, enums, item, args);
      return result;
    });
    return result;
  }
  // The first failure ends the loop; what earlier steps wrote stays in the buffer.
  for (size_t i = 0; i < plan.count && SUCCEEDED(result); ++i) {
    const WriteStep& step = plan.steps[i];
    // A skipped item takes no argument, so the next item reads from the same position in the list.
    if (skipArrays && IsArrayOrBinaryKind(step.kind)) continue;
    result = RunStep(buffer, enums, format, step, args);
  }
  return result;
}

HRESULT CFormattedIo::FormattedWrite(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                     va_list* args, bool skipArrays) {
  // The pointer is checked before the cursor is built on it.
  if (!args) return E_INVALIDARG;
  ArgCursor cursor(args);
  return FormattedWrite(buffer, enums, format, cursor, skipArrays);
}

// The writer appends to `*out`, so after a failure the string still holds the text of the items
// that came before it. The string must outlive the writer, which lasts only for this call.
HRESULT CFormattedIo::FormatToStringV(std::string* out, IEnumFormatter* enums, std::string_view format,
                                      ArgCursor& args) {
  if (!out) return E_POINTER;
  CCStringWriter writer(out);
  return FormattedWrite(&writer, enums, format, args, false);
}

HRESULT CFormattedIo::FormatToStringV(std::string* out, IEnumFormatter* enums, std::string_view format,
                                      va_list* args) {
  if (!args) return E_INVALIDARG;
  ArgCursor cursor(args);
  return FormatToStringV(out, enums, format, cursor);
}
