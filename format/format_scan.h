// The scanner of the write and read grammars, usable at compile time: the
// member declarations check their formats with it, and the runtime
// tokenizer (format/format_grammar.h) is the same code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/format_item.h"
#include "format/text_scan.h"

namespace format_scan {

// The fields a specifier is made of, each taking the blanks that follow it
// where the grammar says so.
enum class Field : uint8_t {
  Flags,           // any of - + 0 space
  Modifier,        // optional @1 @2 @3 @H @Q @B, blanks
  NumberWidth,     // optional digits, or zeros then '*'; blanks
  Precision,       // optional '.' then digits or '*'; blanks
  WriteArrayPart,  // ',' or '(' one separator ')'; blanks
  ReadArrayPart,   // ',' or '(' separators ')'; blanks
  Width,           // optional digits or '*'; blanks
  ReadWidth,       // optional digits or '#'; blanks
  Suppression,     // optional '*'; blanks
  ArrayMarker,     // optional "$S"; blanks
  StringForm,      // optional "$B" or "$C"; blanks
  ByteOrder,       // optional "!ob" or "!ol"; blanks
  EnumType,        // '{' blanks name blanks '}' blanks
  Left,            // optional '-'; blanks
  OptionalLetter,  // optional one of `letters`
  Letter,          // one of `letters`: the conversion character
  CharacterSet,    // '[' optional '^' anything but ']' then ']'
  End,
};

// A set of bytes, built at compile time from the characters of a literal.
struct CharClass {
  // One bit for each of the 256 byte values: the upper two bits of a byte choose the word, the
  // lower six the bit. 'd' is 100, so it sits in word 1 at bit 36.
  uint64_t bits[4] = {0, 0, 0, 0};
  constexpr CharClass() = default;
  // Implicit, so that the rows below can write a plain literal for a set. A null pointer gives the
  // empty set, and the terminating zero can't be a member.
  constexpr CharClass(const char* letters) {  // NOLINT: built from literals in the tables
    for (; letters && *letters; ++letters) {
      // Without the cast a byte above 0x7F would be negative where char is signed, and the shift
      // would give an index outside the array. Has() needs the same cast.
      auto c = static_cast<unsigned char>(*letters);
      bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  constexpr bool Has(char c) const {
    auto u = static_cast<unsigned char>(c);
    return (bits[u >> 6] >> (u & 63)) & 1u;
  }
};

// One field of a row. The letters matter only for Letter and OptionalLetter; the other fields
// carry an empty set.
struct Step {
  Field field;
  CharClass letters;
};

using F = Field;
// Ends each row. Match and FirstCharacters walk a row without knowing its length, so a row that
// lacks this entry would be read past its end.
inline constexpr Step kEnd{F::End, {}};

// Steps stand in the order of the text: "%-5hd" gives '-' to Flags, 5 to NumberWidth, 'h' to
// OptionalLetter and 'd' to Letter. Inside this namespace the row's name hides the enumerator of
// the same name in format_item.h.
inline constexpr Step kWriteInteger[] = {{F::Flags, nullptr}, {F::Modifier, nullptr}, {F::NumberWidth, nullptr},
                                  {F::Precision, nullptr}, {F::OptionalLetter, "lhbI"}, {F::Letter, "dioux"},
                                  kEnd};
// The number before the array part and the one after it are separate fields: in "%5.2(;)3hd"
// NumberWidth takes 5, Precision takes .2 and the later Width takes 3.
inline constexpr Step kWriteIntegerArray[] = {
    {F::Flags, nullptr}, {F::Modifier, nullptr}, {F::NumberWidth, nullptr}, {F::Precision, nullptr},
    {F::WriteArrayPart, nullptr}, {F::Width, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "lhbI"},
    {F::Letter, "dioux"}, kEnd};
inline constexpr Step kWriteReal[] = {{F::Flags, nullptr}, {F::Modifier, nullptr}, {F::NumberWidth, nullptr},
                               {F::Precision, nullptr}, {F::OptionalLetter, "lL"}, {F::Letter, "feEgG"},
                               kEnd};
inline constexpr Step kWriteRealArray[] = {
    {F::Flags, nullptr}, {F::Modifier, nullptr}, {F::NumberWidth, nullptr}, {F::Precision, nullptr},
    {F::WriteArrayPart, nullptr}, {F::Width, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "lL"},
    {F::Letter, "feEgG"}, kEnd};
inline constexpr Step kWriteDefiniteBlock[] = {{F::Width, nullptr}, {F::ArrayMarker, nullptr},
                                        {F::OptionalLetter, "hlzZI"}, {F::Letter, "b"}, kEnd};
inline constexpr Step kWriteIndefiniteBlock[] = {{F::Width, nullptr}, {F::ArrayMarker, nullptr},
                                          {F::OptionalLetter, "hlzZI"}, {F::Letter, "B"}, kEnd};
inline constexpr Step kWriteRawBinary[] = {{F::Width, nullptr}, {F::ByteOrder, nullptr}, {F::ArrayMarker, nullptr},
                                    {F::OptionalLetter, "hlI"}, {F::Letter, "y"}, kEnd};
inline constexpr Step kWriteCharacter[] = {{F::Left, nullptr}, {F::Width, nullptr}, {F::Precision, nullptr},
                                    {F::Letter, "c"}, kEnd};
inline constexpr Step kWriteString[] = {{F::Left, nullptr}, {F::Width, nullptr}, {F::Precision, nullptr},
                                 {F::StringForm, nullptr}, {F::OptionalLetter, "qQ"}, {F::Letter, "s"}, kEnd};
inline constexpr Step kWriteStringArray[] = {
    {F::Left, nullptr}, {F::Width, nullptr}, {F::Precision, nullptr}, {F::WriteArrayPart, nullptr},
    {F::Width, nullptr}, {F::ArrayMarker, nullptr}, {F::StringForm, nullptr}, {F::OptionalLetter, "qQ"},
    {F::Letter, "s"}, kEnd};
// The type name has to come first: "%{T}-10s" matches, while "%-{T}10s" begins no token, as no row
// accepts '{' after a flag.
inline constexpr Step kWriteEnum[] = {{F::EnumType, nullptr}, {F::Left, nullptr}, {F::Width, nullptr},
                               {F::Precision, nullptr}, {F::OptionalLetter, "qQ"}, {F::Letter, "s"}, kEnd};
inline constexpr Step kWriteEnumArray[] = {
    {F::EnumType, nullptr}, {F::Left, nullptr}, {F::Width, nullptr}, {F::Precision, nullptr},
    {F::WriteArrayPart, nullptr}, {F::Width, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "qQ"},
    {F::Letter, "s"}, kEnd};

// Kinds 1 to 12 of the write grammar.
inline constexpr const Step* kWriteRows[] = {
    kWriteInteger, kWriteIntegerArray, kWriteReal,      kWriteRealArray,   kWriteDefiniteBlock, kWriteIndefiniteBlock,
    kWriteRawBinary, kWriteCharacter,  kWriteString,    kWriteStringArray, kWriteEnum,          kWriteEnumArray,
};

// The read rows have neither flags nor a precision, so "%-5d" and "%.2f" are write specifiers only
// and make ScanReadToken return false.
inline constexpr Step kReadInteger[] = {{F::Suppression, nullptr}, {F::Modifier, nullptr}, {F::ReadWidth, nullptr},
                                 {F::OptionalLetter, "lhbI"}, {F::Letter, "dioux"}, kEnd};
inline constexpr Step kReadIntegerArray[] = {
    {F::Suppression, nullptr}, {F::Modifier, nullptr}, {F::ReadWidth, nullptr}, {F::ReadArrayPart, nullptr},
    {F::ReadWidth, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "lhbI"}, {F::Letter, "dioux"}, kEnd};
inline constexpr Step kReadReal[] = {{F::Suppression, nullptr}, {F::Modifier, nullptr}, {F::ReadWidth, nullptr},
                              {F::OptionalLetter, "lL"}, {F::Letter, "feEgG"}, kEnd};
inline constexpr Step kReadRealArray[] = {
    {F::Suppression, nullptr}, {F::Modifier, nullptr}, {F::ReadWidth, nullptr}, {F::ReadArrayPart, nullptr},
    {F::ReadWidth, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "lL"}, {F::Letter, "feEgG"}, kEnd};
inline constexpr Step kReadDefiniteBlock[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr},
                                       {F::ArrayMarker, nullptr}, {F::OptionalLetter, "hlzZI"}, {F::Letter, "b"},
                                       kEnd};
inline constexpr Step kReadRawBinary[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::ByteOrder, nullptr},
                                   {F::ArrayMarker, nullptr}, {F::OptionalLetter, "hlI"}, {F::Letter, "y"}, kEnd};
inline constexpr Step kReadCharacter[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::Letter, "c"}, kEnd};
inline constexpr Step kReadLine[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::StringForm, nullptr},
                              {F::Letter, "T"}, kEnd};
inline constexpr Step kReadRest[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::StringForm, nullptr},
                              {F::Letter, "t"}, kEnd};
// No quoting letter here, unlike the string array and enum rows: "%,qs" is a read token and "%qs"
// is not.
inline constexpr Step kReadWord[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::StringForm, nullptr},
                              {F::Letter, "s"}, kEnd};
// The closing ']' ends the specifier and no letter follows, so "%[0-9]s" gives the token "%[0-9]"
// and then the literal "s".
inline constexpr Step kReadCharacterSet[] = {{F::Suppression, nullptr}, {F::ReadWidth, nullptr},
                                      {F::StringForm, nullptr}, {F::CharacterSet, nullptr}, kEnd};
inline constexpr Step kReadStringArray[] = {
    {F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::ReadArrayPart, nullptr}, {F::ReadWidth, nullptr},
    {F::ArrayMarker, nullptr}, {F::StringForm, nullptr}, {F::OptionalLetter, "qQ"}, {F::Letter, "s"}, kEnd};
inline constexpr Step kReadEnum[] = {{F::EnumType, nullptr}, {F::Suppression, nullptr}, {F::ReadWidth, nullptr},
                              {F::OptionalLetter, "qQ"}, {F::Letter, "s"}, kEnd};
// Shares its beginning with kReadEnum, so both are tried for "%{T}[A-Z]": kReadEnum fails at '['
// because it wants an 's', and this row then matches.
inline constexpr Step kReadEnumCharacterSet[] = {{F::EnumType, nullptr}, {F::Suppression, nullptr},
                                          {F::ReadWidth, nullptr}, {F::CharacterSet, nullptr}, kEnd};
inline constexpr Step kReadEnumArray[] = {
    {F::EnumType, nullptr}, {F::Suppression, nullptr}, {F::ReadWidth, nullptr}, {F::ReadArrayPart, nullptr},
    {F::ReadWidth, nullptr}, {F::ArrayMarker, nullptr}, {F::OptionalLetter, "qQ"}, {F::Letter, "s"}, kEnd};

// Kinds 1 to 15 of the read grammar.
inline constexpr const Step* kReadRows[] = {
    kReadInteger, kReadIntegerArray, kReadReal,         kReadRealArray,   kReadDefiniteBlock,
    kReadRawBinary, kReadCharacter,  kReadLine,         kReadRest,        kReadWord,
    kReadCharacterSet, kReadStringArray, kReadEnum,     kReadEnumCharacterSet, kReadEnumArray,
};

inline constexpr CharClass kFlags("-+0 ");
inline constexpr CharClass kModifiers("123HQB");
inline constexpr CharClass kSeparators(",;:strn");
inline constexpr CharClass kArrayMarker("S");
inline constexpr CharClass kStringForms("BC");
inline constexpr CharClass kNameChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");

// A cursor that only moves forward, for one attempt at one row. A failed Match leaves it in the
// middle of the text, so ScanToken builds a new one for each row.
class FieldScanner {
 public:
  constexpr explicit FieldScanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Length of the specifier that `row` accepts at the start of the text, or
  // 0. The text starts with '%'.
  constexpr size_t Match(const Step* row) {
    const char* start = p_;
    // Steps over the '%' unchecked; ScanToken gets here only after MatchLiteral has returned 0,
    // which it does only for text that starts with '%'.
    ++p_;
    Blanks();
    for (; row->field != Field::End; ++row) {
      // Each field takes as much as it can and nothing is given back later, so one missing
      // mandatory field fails the whole row.
      if (!Take(*row)) return 0;
    }
    return static_cast<size_t>(p_ - start);
  }

 private:
  // The text is a view without a terminator, so the helpers compare with end_ before they read a
  // character.
  constexpr bool AtEnd() const { return p_ == end_; }
  constexpr bool Is(char c) const { return p_ != end_ && *p_ == c; }
  constexpr bool IsDigit() const { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; }
  constexpr bool IsOneOf(const CharClass& set) const { return p_ != end_ && set.Has(*p_); }
  constexpr static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  constexpr void Blanks() {
    while (p_ != end_ && IsBlank(*p_)) ++p_;
  }
  constexpr void Digits() {
    while (IsDigit()) ++p_;
  }
  // `lead` and then one of `seconds`, then blanks; nothing is taken when the
  // text differs.
  constexpr void OptionalWord(char lead, const CharClass& seconds) {
    // Both characters must fit before anything is taken. In "%,$Bs" ArrayMarker sees '$' but no
    // 'S' and leaves the text alone, so StringForm can still take "$B".
    if (end_ - p_ < 2 || p_[0] != lead || !seconds.Has(p_[1])) return;
    p_ += 2;
    Blanks();
  }
  constexpr bool ArrayPart(bool manySeparators) {
    if (Is(',')) {
      ++p_;
    } else if (Is('(')) {
      const char* q = p_ + 1;
      size_t n = 0;
      while (q != end_ && kSeparators.Has(*q)) ++q, ++n;
      // "(,;)" has two separators and passes only for reading; "()" passes for neither. Blanks
      // inside the parentheses fail too, since they are not separators.
      if (n == 0 || (!manySeparators && n != 1) || q == end_ || *q != ')') return false;
      p_ = q + 1;
    } else {
      return false;
    }
    Blanks();
    return true;
  }

  // Returns false only when a mandatory field is missing: the array part, enum type, letter or
  // character set. An optional field that is absent takes nothing and returns true.
  constexpr bool Take(const Step& step) {
    switch (step.field) {
      case Field::Flags:
        while (IsOneOf(kFlags)) ++p_;
        return true;
      case Field::Modifier:
        OptionalWord('@', kModifiers);
        return true;
      case Field::NumberWidth: {
        // Looks past the zeros without moving p_, because they belong to a '*' only if one follows
        // directly. After "@H", "00*" is taken as zeros and star, while "007" falls back to the
        // digit branch and is taken whole.
        const char* q = p_;
        while (q != end_ && *q == '0') ++q;
        if (q != end_ && *q == '*') {
          p_ = q + 1;
        } else if (IsDigit()) {
          Digits();
        } else {
          return true;
        }
        Blanks();
        return true;
      }
      case Field::Precision:
        // A '.' without a digit or '*' after it stays in the text, where the following field
        // rejects it. So "%5.f" is no token, although printf reads it as precision zero.
        if (Is('.') && end_ - p_ >= 2 && ((p_[1] >= '0' && p_[1] <= '9') || p_[1] == '*')) {
          ++p_;
          if (Is('*')) ++p_;
          else Digits();
          Blanks();
        }
        return true;
      case Field::WriteArrayPart:
        return ArrayPart(false);
      case Field::ReadArrayPart:
        return ArrayPart(true);
      case Field::Width:
      case Field::ReadWidth:
        if (IsDigit()) {
          Digits();
        } else if (Is(step.field == Field::Width ? '*' : '#')) {
          ++p_;
        } else {
          return true;
        }
        Blanks();
        return true;
      case Field::Suppression:
        if (Is('*')) {
          ++p_;
          Blanks();
        }
        return true;
      case Field::ArrayMarker:
        OptionalWord('$', kArrayMarker);
        return true;
      case Field::StringForm:
        OptionalWord('$', kStringForms);
        return true;
      case Field::ByteOrder:
        if (end_ - p_ >= 3 && p_[0] == '!' && p_[1] == 'o' && (p_[2] == 'b' || p_[2] == 'l')) {
          p_ += 3;
          Blanks();
        }
        return true;
      case Field::EnumType: {
        if (!Is('{')) return false;
        ++p_;
        Blanks();
        const char* name = p_;
        while (p_ != end_ && kNameChars.Has(*p_)) ++p_;
        // An empty name is refused. Blanks may surround the name but not split it: "{ T }" is
        // accepted, "{A B}" fails at the B, where '}' is expected.
        if (p_ == name) return false;
        Blanks();
        if (!Is('}')) return false;
        ++p_;
        Blanks();
        return true;
      }
      case Field::Left:
        if (Is('-')) ++p_;
        Blanks();
        return true;
      case Field::OptionalLetter:
        // Takes at most one letter and no blanks after it, so "%ld" matches but "%lld" and "%l d"
        // do not.
        if (IsOneOf(step.letters)) ++p_;
        return true;
      case Field::Letter:
        if (!IsOneOf(step.letters)) return false;
        ++p_;
        return true;
      case Field::CharacterSet:
        if (!Is('[')) return false;
        ++p_;
        // The first ']' closes the set even directly after '[' or '^', unlike in scanf: "%[]a]"
        // gives the token "%[]" and then the literal "a]".
        if (Is('^')) ++p_;
        while (p_ != end_ && *p_ != ']') ++p_;
        // The set was never closed, as in "%[abc", so the row fails instead of taking the rest of
        // the format.
        if (AtEnd()) return false;
        ++p_;
        return true;
      case Field::End:
        break;
    }
    return true;
  }

  // Both pointers lead into the caller's text, which must outlive the scanner.
  const char* p_;
  const char* end_;
};

// Literal text: the run of characters up to the next '%', or "%%".
constexpr size_t MatchLiteral(std::string_view rest) {
  // Reads the first character unchecked, so the text must not be empty. "VOLT %5d" gives 5, "%%"
  // gives 2, and 0 tells ScanToken to try the specifier rows.
  if (rest[0] != '%') {
    size_t n = FindChar(rest, '%');
    return n == std::string_view::npos ? rest.size() : n;
  }
  return rest.size() >= 2 && rest[1] == '%' ? 2 : 0;
}

// The characters a kind's fields can begin with, right after "%" and its
// blanks: a kind whose set lacks the character there is not tried.
constexpr CharClass FirstCharacters(const Step* row) {
  // Collects the characters of each optional field, since any of them may be absent, and stops at
  // the first mandatory one, which can't be skipped. For kWriteIntegerArray that is the array
  // part, so its set has no letters and "%d" does not try that row. A character left out here
  // would hide a row that matches.
  CharClass first;
  auto add = [&first](const CharClass& more) {
    for (int i = 0; i < 4; ++i) first.bits[i] |= more.bits[i];
  };
  for (; row->field != Field::End; ++row) {
    switch (row->field) {
      case Field::Flags: add(CharClass("-+0 ")); break;
      case Field::Modifier: add(CharClass("@")); break;
      case Field::NumberWidth:
      case Field::Width: add(CharClass("0123456789*")); break;
      case Field::ReadWidth: add(CharClass("0123456789#")); break;
      case Field::Precision: add(CharClass(".")); break;
      case Field::WriteArrayPart:
      case Field::ReadArrayPart: add(CharClass(",(")); return first;
      case Field::Suppression: add(CharClass("*")); break;
      case Field::ArrayMarker:
      case Field::StringForm: add(CharClass("$")); break;
      case Field::ByteOrder: add(CharClass("!")); break;
      case Field::EnumType: add(CharClass("{")); return first;
      case Field::Left: add(CharClass("-")); break;
      case Field::OptionalLetter: add(row->letters); break;
      case Field::Letter: add(row->letters); return first;
      case Field::CharacterSet: add(CharClass("[")); return first;
      case Field::End: break;
    }
  }
  return first;
}

// The set at index i belongs to the row at index i; ScanToken relies on this, and the shared N
// makes tables of different lengths a compile error.
template <size_t N>
constexpr std::array<CharClass, N> FirstSets(const Step* const (&rows)[N]) {
  std::array<CharClass, N> sets{};
  for (size_t i = 0; i < N; ++i) sets[i] = FirstCharacters(rows[i]);
  return sets;
}

// Being constexpr, the sets are computed at compile time from the rows, so a changed row updates
// its set by itself.
inline constexpr auto kWriteFirst = FirstSets(kWriteRows);
inline constexpr auto kReadFirst = FirstSets(kReadRows);

template <size_t N>
constexpr bool ScanToken(std::string_view rest, const Step* const (&rows)[N], const std::array<CharClass, N>& firsts,
               FormatItem* item) {
  size_t length = MatchLiteral(rest);
  int32_t kind = 0;
  if (length == 0) {
    // Skips the same blanks as Match does after the '%', so the character tested below is the one
    // the row's first field will see.
    size_t at = 1;
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
    if (at == rest.size()) return false;
    // The first matching kind wins. "%bd" is an integer with size letter b, not a block followed
    // by "d". For "%b" the integer row takes the b and then lacks its letter, so the definite
    // block row gets its turn.
    for (size_t i = 0; length == 0 && i < N; ++i) {
      if (!firsts[i].Has(rest[at])) continue;
      length = FieldScanner(rest).Match(rows[i]);
      // Kind 0 is literal text and has no row, hence the shift by one. A failed row also sets the
      // kind, but the length of 0 keeps it from being used.
      kind = static_cast<int32_t>(i + 1);
    }
  }
  if (length == 0) return false;
  // Written only on success, so after false the caller's item is unchanged. The text pointer leads
  // into the caller's format and is valid only as long as that is.
  item->kind = kind;
  item->text = rest.data();
  item->length = static_cast<int32_t>(length);
  return true;
}

}  // namespace format_scan

// Cuts the next token off the start of `rest` (not empty). False when the
// text there begins no token.
constexpr bool ScanWriteToken(std::string_view rest, FormatItem* item) {
  // "%5.2lfV" yields kind 3 with length 6: the integer row fails at the 'f', the integer array row
  // at the 'l', and the real row takes it. The "V" is left for the next call.
  return format_scan::ScanToken(rest, format_scan::kWriteRows, format_scan::kWriteFirst, item);
}
constexpr bool ScanReadToken(std::string_view rest, FormatItem* item) {
  // The same text can mean something else here: the '*' of "%*d" is a suppression, while
  // ScanWriteToken takes it as a width.
  return format_scan::ScanToken(rest, format_scan::kReadRows, format_scan::kReadFirst, item);
}
