// The formatted I/O engine: printf-style write formats and scanf-style read
// formats over an IIoBuffer. All operations are static; the class is never
// instantiated. Arguments come through an ArgCursor (arg_cursor.h).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/arg_cursor.h"
#include "format/block_header.h"
#include "format/enum_formatter.h"
#include "format/format_item.h"
#include "format/io_buffer.h"
#include "platform/types.h"

class CFormattedIo {
 public:
  CFormattedIo() = delete;

  // ---- Grammar ----------------------------------------------------------

  // Cut `format` into tokens appended to `items`. S_OK (an empty format gives
  // no items), or E_UNEXPECTED when some position begins no token; items
  // appended before the failure stay in the array.
  static HRESULT TokenizeWriteFormat(std::string_view format, std::vector<FormatItem>* items);
  static HRESULT TokenizeReadFormat(std::string_view format, std::vector<FormatItem>* items);

  // Takes "{Name}" out of `specifier` and puts Name, trimmed of white space,
  // into `*typeName` ("%{VARIANT_BOOL}s" becomes "%s"). Without a "{" before
  // a "}" nothing changes. E_INVALIDARG for a null `typeName`.
  static HRESULT ExtractEnumTypeName(std::string* specifier, std::string* typeName);

  // ---- Write engine -----------------------------------------------------

  // Writes `format` with its arguments to `buffer`; stops at the first
  // failure, leaving what was written before it. Nothing is written and no
  // argument taken when the format does not tokenize. `enums` may be null
  // when the format converts no enum value.
  static HRESULT FormattedWrite(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                ArgCursor& args, bool skipArrays = false);
  static HRESULT FormattedWrite(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                                va_list* args, bool skipArrays = false);
  template <class... A>
  static HRESULT Write(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format, const A&... args) {
    auto pack = PackFormatArgs(args...);
    ArgCursor cursor(pack);
    return FormattedWrite(buffer, enums, format, cursor);
  }

  // Appends the text of `format` with its arguments to `*out` (not emptied
  // first; after a failure it holds the text of the items before it).
  template <class... A>
  static HRESULT FormatToString(std::string* out, IEnumFormatter* enums, std::string_view format,
                                const A&... args) {
    auto pack = PackFormatArgs(args...);
    ArgCursor cursor(pack);
    return FormatToStringV(out, enums, format, cursor);
  }
  static HRESULT FormatToStringV(std::string* out, IEnumFormatter* enums, std::string_view format,
                                 ArgCursor& args);
  static HRESULT FormatToStringV(std::string* out, IEnumFormatter* enums, std::string_view format,
                                 va_list* args);

  // The handler of one write token.
  static HRESULT WriteItem(IIoBuffer* buffer, IEnumFormatter* enums, const FormatItem& item, ArgCursor& args);

  // Every '*' after the first character becomes the decimal text of the next
  // int argument; a negative precision drops the precision. With `typeName`
  // the enum type name is taken out first.
  static HRESULT SubstituteStarArguments(std::string* specifier, ArgCursor& args, std::string* typeName);

  // Takes the array part (',' or "(seps)") and the element count out of an
  // array specifier. `*count` is -1 without a count; `*separators` receives
  // the separator set. E_POINTER, E_UNEXPECTED (no array part) or
  // E_INVALIDARG (separator letter outside , ; : s t r n).
  static HRESULT ParseArraySpec(std::string* specifier, int32_t* count, std::string* separators);

  // One text through a "%s"-style specifier (flags '-', width, precision,
  // "q"/"Q" quoting). A null text is the empty text.
  static HRESULT WriteText(IIoBuffer* buffer, std::string_view specifier, const char* text, bool flush);
  static HRESULT WriteText(IIoBuffer* buffer, std::string_view specifier, std::string_view text, bool flush);
  static HRESULT WriteNarrowString(IIoBuffer* buffer, std::string_view specifier, std::string_view text,
                                   bool flush);
  static HRESULT WriteWideString(IIoBuffer* buffer, std::string_view specifier, BSTR text, bool flush);
  static HRESULT WriteEnumValue(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view specifier,
                                std::string_view typeName, int32_t value, bool flush);

  // ---- Numbers ----------------------------------------------------------

  // One value through its specifier ("%5d", "%04hX", "%I64d", "%0.15lg",
  // "%-@H8d"), written with one text write.
  static HRESULT WriteNumber(IIoBuffer* buffer, std::string_view specifier, uint8_t value);
  static HRESULT WriteNumber(IIoBuffer* buffer, std::string_view specifier, int16_t value);
  static HRESULT WriteNumber(IIoBuffer* buffer, std::string_view specifier, int32_t value);
  static HRESULT WriteNumber(IIoBuffer* buffer, std::string_view specifier, double value);
  static HRESULT WriteNumber(IIoBuffer* buffer, std::string_view specifier, int64_t value);

  // The text of a value under the @ modifier at `at` (the '@').
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, uint8_t value, std::string* out);
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, int16_t value, std::string* out);
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, int32_t value, std::string* out);
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, float value, std::string* out);
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, double value, std::string* out);
  static HRESULT WriteModifiedNumber(std::string_view specifier, size_t at, int64_t value, std::string* out);

  // The "@B" text: "#B" and base-2 digits, precision and width applied.
  static HRESULT WriteBinaryDigits(std::string_view specifier, uint8_t value, std::string* out);
  static HRESULT WriteBinaryDigits(std::string_view specifier, int16_t value, std::string* out);
  static HRESULT WriteBinaryDigits(std::string_view specifier, int32_t value, std::string* out);
  static HRESULT WriteBinaryDigits(std::string_view specifier, float value, std::string* out);
  static HRESULT WriteBinaryDigits(std::string_view specifier, double value, std::string* out);
  static HRESULT WriteBinaryDigits(std::string_view specifier, int64_t value, std::string* out);

  // A 64-bit value with "I64" put in front of the conversion character.
  static HRESULT FormatInt64(std::string_view specifier, int64_t value, std::string* out);

  // ---- Arrays, blocks, raw binary ----------------------------------------

  // Element types of number arrays: uint8_t, int16_t, int32_t, int64_t,
  // float, double; `longDouble` selects the "L" form of double elements.
  template <class T>
  static HRESULT WriteNumberArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args,
                                  bool longDouble = false);
  // Element types: BSTR, std::string, const char*.
  template <class T>
  static HRESULT WriteStringArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args);
  // Element types: VARIANT_BOOL (int16_t), int32_t.
  template <class T>
  static HRESULT WriteEnumArray(IIoBuffer* buffer, IEnumFormatter* enums, std::string specifier,
                                ArgCursor& args, std::string_view typeName);
  // Element types: uint8_t, int16_t, int32_t, float, double, int64_t.
  template <class T>
  static HRESULT WriteBlock(IIoBuffer* buffer, std::string specifier, ArgCursor& args, bool definite);
  // Element types: uint8_t, int16_t, int32_t, int64_t.
  template <class T>
  static HRESULT WriteRawBinary(IIoBuffer* buffer, std::string specifier, ArgCursor& args);

  // ---- Command text -----------------------------------------------------

  // The byte sink that appends to a string; it has no read side.
  class CCStringWriter : public IIoBuffer {
   public:
    explicit CCStringWriter(std::string* target) : target_(target) {}

    HRESULT Read(char* ch) override;
    HRESULT Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) override;
    HRESULT Read(SAFEARRAY* data, int32_t count, int32_t* delivered, bool flush) override;
    HRESULT Read(char* dest, int32_t count, int32_t* delivered, bool flush) override;
    HRESULT Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;
    HRESULT PushBack() override;
    HRESULT ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) override;
    HRESULT Write(char ch, bool flush) override;
    HRESULT Write(BSTR text, int32_t* taken, bool flush) override;
    HRESULT Write(SAFEARRAY* data, int32_t byteCount, int32_t* taken, bool flush) override;
    HRESULT Write(const char* text, int32_t* taken, bool flush) override;
    HRESULT Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool flush) override;
    HRESULT FlushRead() override;
    HRESULT FlushWrite(bool sendEnd) override;
    HRESULT SetBufferSize(int32_t which, int32_t size) override;
    HRESULT GetReadBufferSize(int32_t* size) override;
    HRESULT GetWriteBufferSize(int32_t* size) override;
    bool GetByteSwapEnabled() override;
    void SetByteSwapEnabled(bool enabled) override;

   private:
    std::string* target_;
  };

  // ---- Read engine ------------------------------------------------------

  // Parses one reply with a scanf-style read format into the targets.
  // Returns IO_S_MORE_DATA when every item ran and the reply goes on, S_OK
  // when the reply ended (also before the last items, whose targets keep
  // their values), or the first failure: E_UNEXPECTED for reply text that
  // does not fit the format, E_INVALIDARG for a missing or null argument.
  // `blocks` says how %b items read the length in their headers.
  static HRESULT FormattedRead(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                               ArgCursor& args, BlockLengthRule blocks = BlockLengthRule::kAtoi);
  static HRESULT FormattedRead(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format,
                               va_list* args, BlockLengthRule blocks = BlockLengthRule::kAtoi);
  template <class... A>
  static HRESULT Read(IIoBuffer* buffer, IEnumFormatter* enums, std::string_view format, const A&... targets) {
    auto pack = PackFormatArgs(targets...);
    ArgCursor cursor(pack);
    return FormattedRead(buffer, enums, format, cursor);
  }

  // Takes the suppression '*', the '#' arguments (each replaced by its
  // value), the width and, when `typeName` is given, the enum type name out
  // of a read specifier. `width`, `widthArg` and `typeName` may be null.
  static HRESULT ParseReadSpec(std::string* specifier, ArgCursor& args, bool* suppress, int32_t* width,
                               int32_t** widthArg, std::string* typeName);

  // Number readers for uint8_t, int16_t, int32_t, int64_t (ReadInteger) and
  // also float and double (the others); `width` <= 0 limits nothing. They
  // return a failure or the status of their last read.
  template <class T>
  static HRESULT ReadInteger(IIoBuffer* buffer, std::string_view specifier, int32_t width, T* value);
  template <class T>
  static HRESULT ReadDecimalToken(IIoBuffer* buffer, std::string_view specifier, int32_t width, T* value);
  template <class T>
  static HRESULT ReadModifiedNumber(IIoBuffer* buffer, std::string_view specifier, char modifier,
                                    int32_t width, T* value);
  static HRESULT ExpectRadixPrefix(IIoBuffer* buffer, char letter);
  static HRESULT StrToShort(const std::string* token, int16_t* value, int base);
  static HRESULT StrToLong(const std::string* token, int32_t* value, int base);

  // One token ended by a delimiter set (used when given) or by a character
  // that a class format such as "%1[0-9]" does not match; `flags` are
  // TokenReadFlags (read_token.h). A null target discards the token.
  static HRESULT ReadTokenToBuffer(IIoBuffer* buffer, int32_t count, int32_t* storedCount,
                                   const char* delimiters, const char* classFormat, uint32_t flags,
                                   char* target);
  static HRESULT ReadTokenToString(IIoBuffer* buffer, int32_t count, int32_t* storedCount,
                                   const char* delimiters, const char* classFormat, uint32_t flags,
                                   std::string* target);
  // The delimiter rule of a "[...]" item: the excluded character of a
  // one-character negated set, else the class format "%1[...]".
  static HRESULT BuildCharSetFormat(const FormatItem& item, char excluded[2], std::string* classFormat);

  // Reverse the bytes of each 32-bit or 64-bit element in place.
  static HRESULT SwapBytes32(void* first, int32_t count);
  static HRESULT SwapBytes64(void* first, int32_t count);
};
