// The handlers of the read engine, one per family of read kinds. Each takes
// its specifier from the item, its arguments from the cursor, and returns a
// failure or the status of its last read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "format/arg_cursor.h"
#include "format/block_header.h"
#include "format/enum_formatter.h"
#include "format/format_item.h"
#include "format/io_buffer.h"
#include "format/read_source.h"
#include "format/read_token.h"
#include "platform/variant.h"

namespace formatted_read {

// Literal text, "%%" matching one '%'; a run of blanks matches any white
// space of the reply.
HRESULT ReadLiteral(IIoBuffer* buffer, const FormatItem& item);
// %d %i %o %u %x and %f %e %E %g %G with their size letters.
HRESULT ReadIntegerItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);
HRESULT ReadRealItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);
// %c: a fixed number of bytes, nothing skipped, no NUL.
HRESULT ReadCharactersItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);
// %T, %t, %s and %[...] into a character buffer, a BSTR ($B) or a string ($C).
HRESULT ReadStringItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args,
                       const TokenDelimiter& delimiter, uint32_t flags);
// %[...] with its delimiter rule built from the item.
HRESULT ReadCharSetItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);
// %{Type}s, %{Type}qs, %{Type}Qs and %{Type}[...].
HRESULT ReadEnumItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item, ArgCursor& args);
// Lists of numbers, strings and enum values.
HRESULT ReadNumberArrayItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);
HRESULT ReadStringArrayItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item,
                            ArgCursor& args);
// IEEE 488.2 definite-length blocks (%b), their lengths read by `rule`, and
// raw binary data (%y).
HRESULT ReadBlockItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args, BlockLengthRule rule);
HRESULT ReadRawBinaryItem(IIoBuffer* buffer, const FormatItem& item, ArgCursor& args);

// The number readers with the window of held bytes found once by the caller
// (null: none); element readers of the lists.
template <class T>
HRESULT ReadIntegerFrom(IIoBuffer* buffer, IReplyWindow* window, std::string_view spec, int32_t width,
                        T* value);
template <class T>
HRESULT ReadDecimalFrom(IIoBuffer* buffer, IReplyWindow* window, std::string_view spec, int32_t width,
                        T* value);

// The delimiter rule of a "[...]" item.
HRESULT CharSetDelimiter(const FormatItem& item, TokenDelimiter* delimiter);

// A read specifier after ParseReadSpec: suppression, width and the last '#'
// argument taken out.
struct ReadSpec {
  std::string text;
  bool suppress = false;
  int32_t width = -1;
  int32_t* hashArg = nullptr;
};
HRESULT ParseItemSpec(const FormatItem& item, ArgCursor& args, ReadSpec* spec);

// The next argument as a pointer to T; a null pointer is E_INVALIDARG.
template <class T>
HRESULT TakeTarget(ArgCursor& args, T** target) {
  const HRESULT hr = args.NextPointer(target);
  if (FAILED(hr)) return hr;
  return *target == nullptr ? E_INVALIDARG : S_OK;
}

// The SAFEARRAY element type of the number element types.
template <class T>
constexpr VARTYPE kVarTypeOf = std::is_same_v<T, uint8_t>   ? VT_UI1
                               : std::is_same_v<T, int16_t> ? VT_I2
                               : std::is_same_v<T, int32_t> ? VT_I4
                               : std::is_same_v<T, int64_t> ? VT_I8
                               : std::is_same_v<T, float>   ? VT_R4
                                                            : VT_R8;

// The character that ends a specifier (its conversion character), or 0.
inline char ConversionOf(std::string_view spec) { return spec.empty() ? '\0' : spec.back(); }
// The character before the conversion character, or 0.
inline char SizeLetterOf(std::string_view spec) { return spec.size() < 2 ? '\0' : spec[spec.size() - 2]; }
// True when `what` stands in the specifier after its first character.
inline bool HasAfterPercent(std::string_view spec, std::string_view what) {
  return spec.size() > 1 && spec.find(what, 1) != std::string_view::npos;
}
// Removes every occurrence of `what`.
void EraseAll(std::string* spec, std::string_view what);

}  // namespace formatted_read
