// The write and read grammars of instrument I/O formats, read by a
// hand-written scanner. Kinds are tried in increasing order; the first kind
// whose fields match a prefix of the text gives the token.
#pragma once

#include <string_view>

#include "format/format_item.h"
#include "format/format_scan.h"
#include "platform/types.h"

// The patterns of both grammars in kind order, each table ended by a null
// entry. They define the grammars; the scanner accepts exactly their texts.
extern const char* const kWriteGrammarPatterns[];
extern const char* const kReadGrammarPatterns[];


// Calls `onItem(const FormatItem&)` for each token of `format` in order,
// stopping when it returns a failure. E_UNEXPECTED when some position begins
// no token (items before it were already passed on).
template <class Scan, class OnItem>
HRESULT ForEachToken(std::string_view format, Scan scan, OnItem&& onItem) {
  while (!format.empty()) {
    FormatItem item;
    if (!scan(format, &item)) return E_UNEXPECTED;
    HRESULT hr = onItem(item);
    if (FAILED(hr)) return hr;
    format.remove_prefix(static_cast<size_t>(item.length));
  }
  return S_OK;
}
