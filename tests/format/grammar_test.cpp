/*
 * Checks how format strings are cut into tokens, for writing and for reading, from two sides.
 * Hand-written tables pass whole formats through the CFormattedIo tokenizers and compare the kind
 * and text of the tokens, or expect a refusal. The other half needs no expected values:
 * PatternTranslator turns the stored pattern tables into ECMAScript, OracleToken takes the kind
 * and length they give for a text, and CompareWithOracle holds the scan function to that answer
 * over seeded random texts. A token's kind is the index of its pattern, so the order of a table
 * matters.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "format/format_grammar.h"
#include "format/formatted_io.h"

namespace {

struct Token {
  int32_t kind;
  std::string text;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) { return os << t.kind << " \"" << t.text << "\""; }

// An item carries a pointer and a length, so its text is copied out with both and the result no
// longer depends on the item. *hr is set on every path, which lets callers pass it uninitialized.
std::vector<Token> Tokens(const std::string& format, bool write, HRESULT* hr) {
  std::vector<FormatItem> items;
  *hr = write ? CFormattedIo::TokenizeWriteFormat(format, &items) : CFormattedIo::TokenizeReadFormat(format, &items);
  std::vector<Token> out;
  for (const auto& item : items) out.push_back({item.kind, std::string(item.text, item.length)});
  return out;
}

struct TokenCase {
  const char* format;
  bool write;
  std::vector<Token> tokens;
};

TEST(FormatGrammar, CutsFormatsIntoTokensOfTheirKinds) {
  // Near-equal formats show where a token ends: "%bd" is one token with b before the conversion
  // letter, while "%bb" gives "%b" and then "b" as text of kind 0. "%[]abc]" closes its set at the
  // first bracket, so "abc]" is text.
  const TokenCase cases[] = {
      {"VOLT %0.15lg, (@%d)", true, {{0, "VOLT "}, {3, "%0.15lg"}, {0, ", (@"}, {1, "%d"}, {0, ")"}}},
      {"PROG:EDIT:JUMP %d,%{VARIANT_BOOL}s,%hd,%d",
       true,
       {{0, "PROG:EDIT:JUMP "}, {1, "%d"}, {0, ","}, {11, "%{VARIANT_BOOL}s"}, {0, ","}, {1, "%hd"}, {0, ","},
        {1, "%d"}}},
      {":WAVE:DATA:ARB %d,%$Shb", true, {{0, ":WAVE:DATA:ARB "}, {1, "%d"}, {0, ","}, {5, "%$Shb"}}},
      {"SYST:CONF:WIR %d; *OPC?", true, {{0, "SYST:CONF:WIR "}, {1, "%d"}, {0, "; *OPC?"}}},
      {"PROG:EDIT:VOLT %d,%0.15lg,(@%{VarndelTolboPhaseEnum}s)",
       true,
       {{0, "PROG:EDIT:VOLT "}, {1, "%d"}, {0, ","}, {3, "%0.15lg"}, {0, ",(@"}, {11, "%{VarndelTolboPhaseEnum}s"},
        {0, ")"}}},
      {"%$C[^,],%lf,%ld,%d",
       false,
       {{11, "%$C[^,]"}, {0, ","}, {3, "%lf"}, {0, ","}, {1, "%ld"}, {0, ","}, {1, "%d"}}},
      {"%d,%$Ct", false, {{1, "%d"}, {0, ","}, {9, "%$Ct"}}},
      {"%,$Slf", false, {{4, "%,$Slf"}}},
      {"%#$Cs", false, {{10, "%#$Cs"}}},
      {"%lf;%lf", false, {{3, "%lf"}, {0, ";"}, {3, "%lf"}}},
      {"%{VARIANT_BOOL}[^\n]", false, {{14, "%{VARIANT_BOOL}[^\n]"}}},
      {"%{VarndelTolboRampEnum},$Ss", false, {{15, "%{VarndelTolboRampEnum},$Ss"}}},
      {"%$Shb", false, {{5, "%$Shb"}}},
      {"%bd", true, {{1, "%bd"}}},
      {"%b", true, {{5, "%b"}}},
      {"%bb", true, {{5, "%b"}, {0, "b"}}},
      {"a%%b", true, {{0, "a"}, {0, "%%"}, {0, "b"}}},
      {"%ld5", true, {{1, "%ld"}, {0, "5"}}},
      {"%(,;)d", false, {{2, "%(,;)d"}}},
      {"%qs", true, {{9, "%qs"}}},
      {"%[]abc]", false, {{11, "%[]"}, {0, "abc]"}}},
      {"%{ VARIANT_BOOL }s", true, {{11, "%{ VARIANT_BOOL }s"}}},
      {"%0*d%00*d%*.*d", true, {{1, "%0*d"}, {1, "%00*d"}, {1, "%*.*d"}}},
      {"% d%5 .2 lg", true, {{1, "% d"}, {3, "%5 .2 lg"}}},
      {"%-@H8d%0@B8.4d", true, {{1, "%-@H8d"}, {1, "%0@B8.4d"}}},
      {"%2!olhy%(;)12$Sd%,5$S$Bs", true, {{7, "%2!olhy"}, {2, "%(;)12$Sd"}, {10, "%,5$S$Bs"}}},
      {"%3B%.2,2f%*c", true, {{6, "%3B"}, {4, "%.2,2f"}, {8, "%*c"}}},
      {"%{VARIANT_BOOL}(;)*$Sqs", true, {{12, "%{VARIANT_BOOL}(;)*$Sqs"}}},
      {"%*#T%5$Bt%s%Zb", false, {{8, "%*#T"}, {9, "%5$Bt"}, {10, "%s"}, {5, "%Zb"}}},
      {"", true, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    HRESULT hr;
    EXPECT_EQ(Tokens(c.format, c.write, &hr), c.tokens) << c.format;
    EXPECT_EQ(hr, S_OK) << c.format;
  }
}

TEST(FormatGrammar, RefusesTextThatBeginsNoToken) {
  // One bad spot refuses the whole format: "OUTP %d %" starts with a valid token and still fails
  // at its last character. Some rows depend on the direction; "%(,;)d" is a token for reading and
  // refused for writing, "%qs" the reverse.
  const std::pair<const char*, bool> cases[] = {
      {"%", true},       {"abc%", true},       {"%X", true},     {"%D", true},      {"%F", true},
      {"%@1-d", true},   {"%l5d", true},       {"%.d", true},    {"%(,;)d", true},  {"%{A B}s", true},
      {"%#$Cs", true},   {"%T", true},         {"%[abc]", true}, {"%0*s", true},    {"OUTP %d %", true},
      {"%B", false},     {"%qs", false},       {"%-5d", false},  {"%5.2f", false},  {"%[abc", false},
      {"%{}s", true},    {"%$Xs", true},       {"%!oxy", true},  {"%()d", false},   {"%(x)d", true},
  };
  for (const auto& [format, write] : cases) {
    HRESULT hr;
    Tokens(format, write, &hr);
    EXPECT_EQ(hr, E_UNEXPECTED) << format << (write ? " (write)" : " (read)");
  }
}

TEST(FormatGrammar, ExtractEnumTypeNameTakesTheBracedNameOut) {
  struct Case {
    const char* specifier;
    const char* left;
    const char* name;
  };
  // Blanks, tabs and line feeds around the name go with the braces, so the second row leaves
  // "%-5s". Without a complete pair of braces, as in "%}x{s" or "%{abc", the call still succeeds,
  // and the preset "unchanged" shows that the name was not written.
  const Case cases[] = {
      {"%{VARIANT_BOOL}s", "%s", "VARIANT_BOOL"},
      {"%{ \tVarndelTolboChannelEnum \n}-5s", "%-5s", "VarndelTolboChannelEnum"},
      {"%s", "%s", "unchanged"},
      {"%}x{s", "%}x{s", "unchanged"},
      {"%{abc", "%{abc", "unchanged"},
      {"", "", "unchanged"},
  };
  for (const auto& c : cases) {
    std::string specifier = c.specifier, name = "unchanged";
    EXPECT_EQ(CFormattedIo::ExtractEnumTypeName(&specifier, &name), S_OK);
    EXPECT_EQ(specifier, c.left);
    EXPECT_EQ(name, c.name);
  }
  std::string specifier = "%{A}s";
  EXPECT_EQ(CFormattedIo::ExtractEnumTypeName(&specifier, nullptr), E_INVALIDARG);
}

// ---- The stored patterns as an oracle -----------------------------------
//
// The patterns' notation: "\b" one blank, "\z" one or more digits, braces a
// capturing group, parentheses a plain group, and a bar offers only the
// single atoms (with their quantifiers) directly beside it. Translated to
// ECMAScript they must give the scanner's kind and length on any text.

class PatternTranslator {
 public:
  explicit PatternTranslator(const std::string& pattern) : p_(pattern) {}
  std::string Translate() {
    // The terminator '\0' lets the outermost sequence run to the end of the pattern. The check
    // below catches an unclosed group, whose Sequence call steps pos_ past the end.
    std::string out = Sequence('\0');
    EXPECT_EQ(pos_, p_.size()) << p_;
    return out;
  }

 private:
  static std::string Escape(char c) {
    return std::string(".*+?()[]{}|^$\\/").find(c) != std::string::npos ? std::string("\\") + c : std::string(1, c);
  }
  std::string Atom() {
    char c = p_[pos_++];
    switch (c) {
      case '\\': {
        char e = p_[pos_++];
        if (e == 'b') return "[ \\t]";
        // The plain group keeps a following quantifier on the whole number: "\z?" becomes
        // "(?:[0-9]+)?", where a bare "[0-9]+?" would be a lazy match of at least one digit.
        if (e == 'z') return "(?:[0-9]+)";
        return Escape(e);
      }
      case '[': {
        std::string cls = "[";
        if (p_[pos_] == '^') cls += p_[pos_++];
        while (p_[pos_] != ']') {
          // An escaped member is taken as two characters, so an escaped "]" does not end the
          // class.
          if (p_[pos_] == '\\') {
            ++pos_;
            cls += p_[pos_] == 't' ? std::string("\\t") : Escape(p_[pos_]);
            ++pos_;
          } else {
            cls += p_[pos_++];
          }
        }
        ++pos_;
        return cls + "]";
      }
      case '(': {
        std::string inner = Sequence(')');
        return "(?:" + inner + ")";
      }
      case '{': {
        std::string inner = Sequence('}');
        return "(" + inner + ")";
      }
      default:
        return Escape(c);
    }
  }
  std::string Sequence(char close) {
    // A chain holds the alternatives that bars join; an item with no bar before it starts a new
    // one. "a|b*c" gives {a, b*} and {c}, so "(?:a|b*)c", while ECMAScript would read the same
    // text as a or b*c.
    std::vector<std::vector<std::string>> chains;
    bool joinNext = false;
    while (pos_ < p_.size() && p_[pos_] != close) {
      if (p_[pos_] == '|') {
        joinNext = true;
        ++pos_;
        continue;
      }
      std::string item = Atom();
      if (pos_ < p_.size() && (p_[pos_] == '*' || p_[pos_] == '+' || p_[pos_] == '?')) item += p_[pos_++];
      if (joinNext && !chains.empty()) chains.back().push_back(item);
      else chains.push_back({item});
      joinNext = false;
    }
    if (close) ++pos_;
    std::string out;
    for (const auto& chain : chains) {
      if (chain.size() == 1) {
        out += chain[0];
        continue;
      }
      out += "(?:";
      for (size_t i = 0; i < chain.size(); ++i) out += (i ? "|" : "") + chain[i];
      out += ")";
    }
    return out;
  }

  std::string p_;
  size_t pos_ = 0;
};

std::vector<std::regex> Compile(const char* const* patterns) {
  std::vector<std::regex> out;
  // The table ends with a null pointer, and a pattern's place in it becomes the kind that
  // OracleToken returns.
  for (; *patterns; ++patterns) out.emplace_back(PatternTranslator(*patterns).Translate(), std::regex::ECMAScript);
  return out;
}

// First kind whose pattern matches a non-empty prefix, and its length.
std::pair<int, size_t> OracleToken(const std::vector<std::regex>& kinds, const std::string& text) {
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::smatch m;
    // match_continuous ties the match to the first character; without it regex_search would also
    // find a token further into the text. The first matching kind wins even when a later pattern
    // would match more.
    if (std::regex_search(text, m, kinds[k], std::regex_constants::match_continuous) && m.length(0) > 0) {
      return {static_cast<int>(k), static_cast<size_t>(m.length(0))};
    }
  }
  return {-1, 0};
}

std::vector<std::string> GeneratedTexts(unsigned seed) {
  static const char* const kFragments[] = {
      "",   " ",   "\t",  "-",    "+",     "0",      "00",   "@1",   "@2",  "@3",    "@H",   "@Q",    "@B",
      "@X", "5",   "12",  "*",    "0*",    ".2",     ".*",   ".",    ",",   "(;)",   "(s)",  "(,;)",  "(x)",
      "3",  "$S",  "$B",  "$C",   "!ob",   "!ol",    "!ox",  "{VARIANT_BOOL}", "{ A }", "{A B}", "{}", "l",
      "h",  "b",   "I",   "L",    "z",     "Z",      "q",    "Q",    "#",   "[^,]",  "[]",   "[",     "]",
      "d",  "i",   "o",   "u",    "x",     "X",      "f",    "e",    "E",   "g",     "G",    "s",     "c",
      "y",  "B",   "T",   "t",    "%",     "abc",    "\n",   "^",    "(",   ")",
  };
  constexpr size_t kCount = sizeof kFragments / sizeof kFragments[0];
  static const char kChars[] = "% \t-+0123456789*.,();:snrt@HQBbIlhLzZ$SC!o{}AV_[]^#dixufeEgGcyqTX";
  // The standard fixes the output of mt19937 for a seed, so a failing text comes up again on the
  // next run. Plain remainders keep that property; the standard distributions may differ between
  // libraries.
  std::mt19937 rng(seed);
  std::vector<std::string> out;
  for (int i = 0; i < 6000; ++i) {
    std::string text = "%";
    int parts = 1 + static_cast<int>(rng() % 6);
    for (int j = 0; j < parts; ++j) text += kFragments[rng() % kCount];
    out.push_back(text);
  }
  for (int i = 0; i < 3000; ++i) {
    std::string text = rng() % 4 ? "%" : "";
    int length = 1 + static_cast<int>(rng() % 10);
    for (int j = 0; j < length; ++j) text += kChars[rng() % (sizeof kChars - 1)];
    out.push_back(text);
  }
  return out;
}

void CompareWithOracle(const char* const* patterns, bool (*scan)(std::string_view, FormatItem*), unsigned seed) {
  auto kinds = Compile(patterns);
  int accepted = 0;
  for (const auto& text : GeneratedTexts(seed)) {
    auto [kind, length] = OracleToken(kinds, text);
    FormatItem item{};
    bool found = scan(text, &item);
    // Refusals have to agree as well: a text that only one side accepts fails here. ASSERT leaves
    // the function at the first difference.
    ASSERT_EQ(found, kind >= 0) << "text \"" << text << "\"";
    if (!found) continue;
    ++accepted;
    ASSERT_EQ(item.kind, kind) << "text \"" << text << "\"";
    ASSERT_EQ(static_cast<size_t>(item.length), length) << "text \"" << text << "\"";
  }
  EXPECT_GT(accepted, 1000);  // the generator reaches the grammar, not only refusals
}

TEST(FormatGrammar, WriteScannerAgreesWithThePatterns) {
  CompareWithOracle(kWriteGrammarPatterns, ScanWriteToken, 1);
}

TEST(FormatGrammar, ReadScannerAgreesWithThePatterns) {
  CompareWithOracle(kReadGrammarPatterns, ScanReadToken, 2);
}

}  // namespace
