// Edits shared by the conversions: star arguments and array specifiers.
#include <charconv>

#include "format/text_scan.h"
#include "format/formatted_io.h"

// Replaces stars from left to right with the next integer arguments, in place: "%*.*f" with 8 and
// 3 becomes "%8.3f". A negative width keeps its minus sign, so "%*d" with -5 becomes "%-5d".
HRESULT CFormattedIo::SubstituteStarArguments(std::string* specifier, ArgCursor& args, std::string* typeName) {
  if (typeName) {
    HRESULT hr = ExtractEnumTypeName(specifier, typeName);
    if (FAILED(hr)) return hr;
  }
  for (size_t star = FindChar(*specifier, '*'); star != std::string::npos && star != 0;
       star = FindChar(*specifier, '*')) {
    int32_t value = 0;
    HRESULT hr = args.NextInt(&value);
    if (FAILED(hr)) return hr;
    if (value < 0 && (*specifier)[star - 1] == '.') {
      // A negative precision counts as none.
      specifier->erase(star - 1, 2);
      continue;
    }
    // The longest value, -2147483648, takes 11 characters.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    specifier->replace(star, 1, digits, static_cast<size_t>(end - digits));
  }
  return S_OK;
}

namespace {

bool SeparatorOf(char letter, char* separator) {
  switch (letter) {
    case ',': case ';': case ':': *separator = letter; return true;
    case 'n': *separator = '\n'; return true;
    case 'r': *separator = '\r'; return true;
    case 's': *separator = ' '; return true;
    case 't': *separator = '\t'; return true;
    default: return false;
  }
}

}  // namespace

// Takes the separators and the count out of the specifier and leaves a scalar one. "%(,;)10f"
// gives the separators ",;" and the count 10 and becomes "%f"; "%,5d" gives "," and 5 and becomes
// "%d". Without digits the count stays -1.
HRESULT CFormattedIo::ParseArraySpec(std::string* specifier, int32_t* count, std::string* separators) {
  if (!count) return E_POINTER;
  *count = -1;
  if (!specifier || specifier->empty()) return E_UNEXPECTED;
  std::string found;
  size_t at = specifier->find('(', 1);
  if (at != std::string::npos) {
    size_t close = specifier->find(')', at);
    if (close == std::string::npos) return E_UNEXPECTED;
    // Empty parentheses pass and yield no separators.
    for (size_t i = at + 1; i < close; ++i) {
      char separator;
      if (!SeparatorOf((*specifier)[i], &separator)) return E_INVALIDARG;
      found.push_back(separator);
    }
    specifier->erase(at, close - at + 1);
  } else {
    at = specifier->find(',', 1);
    if (at == std::string::npos) return E_UNEXPECTED;
    found = ",";
    specifier->erase(at, 1);
  }
  // Written before the count is checked, so separators can be set even when the call fails.
  if (separators) *separators = std::move(found);
  // The count follows the array part, after blanks and the minus sign of a
  // negative '*' count; digits further on (as in "I64") are no count.
  size_t digit = at;
  while (digit < specifier->size() && ((*specifier)[digit] == ' ' || (*specifier)[digit] == '\t' ||
                                       (*specifier)[digit] == '-')) {
    // The skipped characters stay in the specifier: "%,-5d" becomes "%-d" with count 5.
    ++digit;
  }
  size_t end = digit;
  int64_t value = 0;
  while (end < specifier->size() && (*specifier)[end] >= '0' && (*specifier)[end] <= '9') {
    value = value * 10 + ((*specifier)[end] - '0');
    // Checking after each digit keeps the 64-bit value from overflowing on a long run of digits.
    if (value > INT32_MAX) return E_INVALIDARG;
    ++end;
  }
  if (end > digit) {
    *count = static_cast<int32_t>(value);
    specifier->erase(digit, end - digit);
  }
  return S_OK;
}
