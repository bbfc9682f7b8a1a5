/*
 * Splits a format into tokens with the write or the read scanner, appending them to the caller's
 * vector without clearing it, and separately cuts a braced type name out of a specifier.
 */
#include <algorithm>

#include "format/format_grammar.h"
#include "format/formatted_io.h"
#include "platform/ascii.h"

namespace {

HRESULT Tokenize(std::string_view format, bool (*scan)(std::string_view, FormatItem*),
                 std::vector<FormatItem>* items) {
  if (!items) return E_POINTER;
  return ForEachToken(format, scan, [items](const FormatItem& item) {
    items->push_back(item);
    return S_OK;
  });
}

}  // namespace

HRESULT CFormattedIo::TokenizeWriteFormat(std::string_view format, std::vector<FormatItem>* items) {
  return Tokenize(format, ScanWriteToken, items);
}

HRESULT CFormattedIo::TokenizeReadFormat(std::string_view format, std::vector<FormatItem>* items) {
  return Tokenize(format, ScanReadToken, items);
}

// "%-5{ Color }s" yields "Color" and leaves "%-5s". Without a proper pair of braces both strings
// stay as they are and the result is still S_OK.
HRESULT CFormattedIo::ExtractEnumTypeName(std::string* specifier, std::string* typeName) {
  if (!typeName) return E_INVALIDARG;
  if (!specifier) return S_OK;
  size_t open = specifier->find('{');
  size_t close = specifier->find('}');
  if (open == std::string::npos || close == std::string::npos || close < open) return S_OK;
  *typeName = ascii::Trim(std::string_view(*specifier).substr(open + 1, close - open - 1));
  // The name is read from this same string, so the erase has to come last.
  specifier->erase(open, close - open + 1);
  return S_OK;
}
