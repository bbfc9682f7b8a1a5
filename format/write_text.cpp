// Strings, characters and enum values through "%s"-style specifiers.
#include <cstring>

#include "format/text_scan.h"
#include "format/formatted_io.h"
#include "format/write_sink.h"
#include "platform/bstr.h"
#include "platform/text_codec.h"

HRESULT WriteWholeText(IIoBuffer* buffer, const std::string& text, bool flush) {
  int32_t taken = 0;
  HRESULT hr = buffer->Write(text.c_str(), &taken, flush);
  if (FAILED(hr)) return hr;
  // Returns hr instead of S_OK, so that a success code of the sink's own reaches the caller.
  return static_cast<size_t>(taken) == text.size() ? hr : E_UNEXPECTED;
}

HRESULT WriteWholeBytes(IIoBuffer* buffer, const uint8_t* bytes, size_t count) {
  int32_t taken = 0;
  HRESULT hr = buffer->Write(bytes, static_cast<int32_t>(count), &taken, false);
  if (FAILED(hr)) return hr;
  return static_cast<size_t>(taken) == count ? hr : E_UNEXPECTED;
}


HRESULT CFormattedIo::WriteText(IIoBuffer* buffer, std::string_view specifier, std::string_view text,
                                bool flush) {
  // The plain "%s" of command text: the text itself. A NUL inside it takes
  // the general way, where the sink's text write stops at it.
  if (specifier == "%s" && FindChar(text, '\0') == std::string_view::npos) {
    int32_t taken = 0;
    // The sink counts in int32_t, so the size is tested before the cast below could cut it.
    if (text.size() > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
    HRESULT hr = buffer->Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                               &taken, flush);
    if (FAILED(hr)) return hr;
    return static_cast<size_t>(taken) == text.size() ? hr : E_UNEXPECTED;
  }
  std::string spec(specifier);
  char quote = 0;
  // The quote letters are taken out before ParsePrintfSpec sees the specifier. 'q' is looked for
  // first; if both are present, the 'Q' stays in for the parser to judge.
  if (FindChar(spec, 'q') != std::string::npos) {
    EraseAll(&spec, "q");
    quote = '\'';
  } else if (FindChar(spec, 'Q') != std::string::npos) {
    EraseAll(&spec, "Q");
    quote = '"';
  }
  PrintfSpec parsed;
  HRESULT hr = ParsePrintfSpec(spec, &parsed);
  if (FAILED(hr)) return hr;
  std::string out;
  // The quotes join the text before formatting, so a width counts them: under "%8qs", ab becomes
  // 'ab', four characters, and gets four blanks.
  if (quote) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back(quote);
    quoted.append(text);
    quoted.push_back(quote);
    hr = AppendPrintfText(parsed, quoted, &out);
  } else {
    hr = AppendPrintfText(parsed, text, &out);
  }
  if (FAILED(hr)) return hr;
  return WriteWholeText(buffer, out, flush);
}

HRESULT CFormattedIo::WriteText(IIoBuffer* buffer, std::string_view specifier, const char* text, bool flush) {
  // A string_view must not be built from a null pointer, so null is written as empty text.
  return WriteText(buffer, specifier, std::string_view(text ? text : ""), flush);
}

HRESULT CFormattedIo::WriteNarrowString(IIoBuffer* buffer, std::string_view specifier, std::string_view text,
                                        bool flush) {
  if (FindChar(specifier, '$') == std::string_view::npos) return WriteText(buffer, specifier, text, flush);
  std::string spec(specifier);
  // "%$Cs" becomes "%s", which WriteText can then hand to the sink without formatting.
  EraseAll(&spec, "$C");
  return WriteText(buffer, spec, text, flush);
}

HRESULT CFormattedIo::WriteWideString(IIoBuffer* buffer, std::string_view specifier, BSTR text, bool flush) {
  std::string spec(specifier);
  EraseAll(&spec, "$B");
  // The converted UTF-8 string is a temporary that lives until the end of this statement, so the
  // view stays valid throughout the call. Storing the view in a variable first would leave it
  // dangling.
  return WriteText(buffer, spec, std::string_view(Utf16ToUtf8(BstrView(text))), flush);
}

HRESULT CFormattedIo::WriteEnumValue(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view specifier,
                                     std::string_view typeName, int32_t value, bool flush) {
  if (!enums) return E_INVALIDARG;
  std::string token;
  // The token is fetched before anything is written, so a value the formatter refuses leaves the
  // sink untouched.
  HRESULT hr = enums->FormatEnumValue(typeName, value, &token);
  if (FAILED(hr)) return hr;
  // Goes through WriteNarrowString because the specifier may still carry "$C".
  return WriteNarrowString(buffer, specifier, token, flush);
}
