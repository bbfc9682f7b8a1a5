/*
 * Turns the two key trees into line-based text and back. Format walks each tree recursively and
 * writes a header line for a key, then its values, then its subkeys; Parse reads line by line and
 * gives each value to the key named by the last header. Escaping keeps line breaks and separators
 * out of names and data, so one line holds exactly one key or value. Parse merges into the roots
 * it is given, and a later line for the same value replaces the earlier one.
 */
#include "platform/registry/file_format.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/number_text.h"
#include "platform/registry.h"

namespace registry_file {

namespace {

using registry_tree::Node;
using registry_tree::NodePtr;
using registry_tree::Value;

// '%' itself is escaped so that Unescape can reverse the result: "50%" and a line feed become
// "50%25%0A". Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
std::string Escape(std::string_view text, std::string_view specials) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
    // character.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '%' || specials.find(c) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%41" gives "A", while "%4" at the end is refused. On
    // failure *out holds what was decoded so far.
    if (i + 2 >= text.size()) return false;
    const int hi = ascii::HexValue(text[i + 1]), lo = ascii::HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// Null means the type has no word of its own and is written as hex.
const char* TypeWord(DWORD type) {
  switch (type) {
    case REG_SZ: return "sz";
    case REG_EXPAND_SZ: return "expand_sz";
    case REG_MULTI_SZ: return "multi_sz";
    case REG_DWORD: return "dword";
    case REG_QWORD: return "qword";
    default: return nullptr;
  }
}

std::string DataText(const Value& v, std::string* word) {
  if (registry_tree::IsText(v.type)) {
    std::string_view text = v.data;
    // Removes just one NUL, because the reader adds one back. Further NULs, as in a multi_sz list,
    // are kept as %00.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    *word = TypeWord(v.type);
    return Escape(text, "");
  }
  // A dword of any other length, which a hex(4) line can bring in, falls through to the hex form
  // and keeps its bytes.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t x;
    std::memcpy(&x, v.data.data(), 4);
    *word = TypeWord(v.type);
    return std::to_string(x);
  }
  if (v.type == REG_QWORD && v.data.size() == 8) {
    uint64_t x;
    std::memcpy(&x, v.data.data(), 8);
    *word = TypeWord(v.type);
    return std::to_string(x);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string data;
  for (unsigned char b : v.data) {
    data.push_back(kHex[b >> 4]);
    data.push_back(kHex[b & 0xF]);
  }
  *word = "hex(" + std::to_string(v.type) + ")";
  return data;
}

// Values must come before the children: Parse attaches them to the latest header, so after the
// children they would land in the wrong key. path arrives already escaped.
void FormatNode(std::string& out, const std::string& path, const Node& node) {
  out += '[' + path + "]\n";
  for (const auto& [key, v] : node.values) {
    std::string word;
    const std::string data = DataText(v, &word);
    // Only the name needs '=' escaped, since the reader splits at the first one.
    out += word + " " + Escape(v.name, "=") + "=" + data + "\n";
  }
  for (const auto& [key, child] : node.children)
    FormatNode(out, path + "\\" + Escape(child->name, "\\]"), *child);
}

// The whole text must be one number from 0 to max: "", "-1" and "12x" fail, and so does 4294967296
// for a dword.
bool ParseNumber(std::string_view data, uint64_t max, std::size_t bytes, Value* v) {
  const auto p = number_text::ParseUInt64(data.data(), data.data() + data.size());
  if (data.empty() || data[0] == '-' || p.end != data.data() + data.size() || p.range ||
      p.value > max)
    return false;
  v->data.assign(bytes, '\0');
  // A dword takes only the low four of the eight bytes: 1234 is stored as D2 04 00 00.
  std::memcpy(v->data.data(), &p.value, bytes);  // little-endian host
  return true;
}

// Splits at the first space and then at the first '=': "sz a b=c=d" is type sz, name "a b" and
// data "c=d".
bool ParseValueLine(std::string_view line, Value* v) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view word = line.substr(0, space);
  line.remove_prefix(space + 1);
  const auto eq = line.find('=');
  if (eq == std::string_view::npos || !Unescape(line.substr(0, eq), &v->name)) return false;
  const std::string_view data = line.substr(eq + 1);
  for (DWORD t : {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ}) {
    if (word == TypeWord(t)) {
      v->type = t;
      if (!Unescape(data, &v->data)) return false;
      v->data.push_back('\0');
      return true;
    }
  }
  if (word == "dword") {
    v->type = REG_DWORD;
    return ParseNumber(data, 0xFFFFFFFFu, 4, v);
  }
  if (word == "qword") {
    v->type = REG_QWORD;
    return ParseNumber(data, ~uint64_t{0}, 8, v);
  }
  // "hex()" is 5 characters long, so a longer word has something between the parentheses to read
  // as the type.
  if (word.size() > 5 && word.substr(0, 4) == "hex(" && word.back() == ')') {
    const auto t = number_text::ParseUInt32(word.data() + 4, word.data() + word.size() - 1);
    // Two digits make one byte, so an odd count marks a damaged line.
    if (t.end != word.data() + word.size() - 1 || t.range || data.size() % 2) return false;
    v->type = t.value;
    v->data.clear();
    for (std::size_t i = 0; i < data.size(); i += 2) {
      const int hi = ascii::HexValue(data[i]), lo = ascii::HexValue(data[i + 1]);
      if (hi < 0 || lo < 0) return false;
      v->data.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
  }
  return false;
}

// The key a "[...]" line names, created; null for a damaged line.
NodePtr KeyOfLine(std::string_view line, const NodePtr& machine, const NodePtr& user) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  registry_tree::Path path = registry_tree::Split(std::string(line.substr(1, line.size() - 2)).c_str());
  if (path.empty()) return nullptr;
  const NodePtr root = path[0] == kMachineName ? machine : path[0] == kUserName ? user : nullptr;
  if (!root) return nullptr;
  path.erase(path.begin());
  // Unescaped only after the split, so a %5C stays a backslash inside one name instead of starting
  // a new key.
  for (auto& part : path) {
    std::string plain;
    if (!Unescape(part, &plain)) return nullptr;
    part = std::move(plain);
  }
  bool created;
  return registry_tree::WalkCreate(root, path, &created);
}

}  // namespace

std::string Format(const Node& machine, const Node& user) {
  std::string text = "# vatolbo registry\n";
  FormatNode(text, std::string(kMachineName), machine);
  FormatNode(text, std::string(kUserName), user);
  return text;
}

void Parse(std::string_view text, const NodePtr& machine, const NodePtr& user) {
  NodePtr current;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a final line feed end is npos, and substr then takes the rest as the last line.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // A damaged header makes current null, so the values below it are dropped rather than added
      // to the previous key.
      current = KeyOfLine(line, machine, user);
      continue;
    }
    Value v;
    // std::move is only a cast here; v.name is still intact when it is used as the index.
    if (current && ParseValueLine(line, &v)) current->values[v.name] = std::move(v);
  }
}

}  // namespace registry_file
