// Every exported vatolbo_ function, read from libvatolbo.so.1's own unwind
// tables (.eh_frame): no frame an export runs while the caller's cancel
// type may be asynchronous has a language-specific data area, so an
// asynchronous cancellation that lands at any instruction of it unwinds
// through it (a frame with one calls std::terminate for an address outside
// its call sites). Those frames are the export's own, the .cold code gcc
// split off it, and the functions of its own it calls (the templates
// instantiated for its closures, whose names carry its name, as an
// unoptimised build calls them), up to its body, RunDeferred, which runs
// deferred.
// VATOLBO_CHECKED_LIBRARY names another build's library to read instead.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

struct Section {
  std::string name;
  uint32_t type = 0;
  uint32_t link = 0;
  uint64_t flags = 0;
  uint64_t address = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct Symbol {
  std::string name;
  uint64_t address = 0;
  uint64_t size = 0;
  bool function = false;
  bool defined = false;
  bool global = false;
};

// A 64-bit little-endian ELF shared object, its sections and symbols.
class ElfFile {
 public:
  explicit ElfFile(std::string bytes) : bytes_(std::move(bytes)) {
    const auto& header = At<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
      throw std::runtime_error("not a 64-bit little-endian ELF file");
    std::vector<Elf64_Shdr> raw;
    for (unsigned i = 0; i < header.e_shnum; ++i)
      raw.push_back(At<Elf64_Shdr>(header.e_shoff + uint64_t{i} * header.e_shentsize));
    const Elf64_Shdr& names = raw.at(header.e_shstrndx);
    for (const Elf64_Shdr& s : raw)
      sections_.push_back({String(names.sh_offset + s.sh_name), s.sh_type, s.sh_link, s.sh_flags, s.sh_addr,
                           s.sh_offset, s.sh_type == SHT_NOBITS ? 0 : s.sh_size});
  }

  const Section* Find(std::string_view name) const {
    for (const Section& s : sections_)
      if (s.name == name) return &s;
    return nullptr;
  }

  // The symbols of a SHT_DYNSYM or SHT_SYMTAB section; none without one.
  std::vector<Symbol> Symbols(std::string_view tableName) const {
    std::vector<Symbol> symbols;
    const Section* table = Find(tableName);
    if (table == nullptr) return symbols;
    const Section& strings = sections_.at(table->link);
    for (uint64_t at = table->offset; at + sizeof(Elf64_Sym) <= table->offset + table->size;
         at += sizeof(Elf64_Sym)) {
      const auto& sym = At<Elf64_Sym>(at);
      symbols.push_back({String(strings.offset + sym.st_name), sym.st_value, sym.st_size,
                         ELF64_ST_TYPE(sym.st_info) == STT_FUNC, sym.st_shndx != SHN_UNDEF,
                         ELF64_ST_BIND(sym.st_info) != STB_LOCAL});
    }
    return symbols;
  }

  // The bytes of code at `address` in an executable section; empty when
  // no such section holds all of them.
  std::string_view Code(uint64_t address, uint64_t size) const {
    for (const Section& s : sections_)
      if ((s.flags & SHF_EXECINSTR) != 0 && s.address <= address && address + size <= s.address + s.size)
        return Contents(s).substr(address - s.address, size);
    return {};
  }

  std::string_view Contents(const Section& section) const {
    if (section.offset + section.size > bytes_.size())
      throw std::runtime_error("section past the file's end");
    return std::string_view(bytes_).substr(section.offset, section.size);
  }

 private:
  template <class T>
  const T& At(uint64_t offset) const {
    if (offset + sizeof(T) > bytes_.size()) throw std::runtime_error("read past the file's end");
    return *reinterpret_cast<const T*>(bytes_.data() + offset);
  }
  std::string String(uint64_t offset) const {
    if (offset >= bytes_.size()) throw std::runtime_error("name past the file's end");
    return std::string(bytes_.c_str() + offset);
  }

  std::string bytes_;
  std::vector<Section> sections_;
};

// One FDE: the code it describes and whether it names an LSDA.
struct FrameRange {
  uint64_t begin = 0;
  uint64_t end = 0;
  bool lsda = false;
};

// Reads .eh_frame: each CIE's augmentation ('z', 'L', 'P', 'R') and the
// pointer encodings it gives, each FDE's range and LSDA pointer.
class EhFrameReader {
 public:
  EhFrameReader(std::string_view data, uint64_t address) : data_(data), address_(address) {}

  std::vector<FrameRange> Ranges() {
    std::vector<FrameRange> ranges;
    size_t at = 0;
    while (at + 4 <= data_.size()) {
      pos_ = at;
      uint64_t length = Fixed(4);
      if (length == 0) break;  // terminator
      if (length == 0xffffffff) length = Fixed(8);
      const size_t idAt = pos_;
      const uint64_t id = Fixed(4);
      const size_t next = idAt + length;
      if (next > data_.size()) throw std::runtime_error("record past .eh_frame's end");
      if (id != 0) ranges.push_back(Fde(Cie(idAt - id)));
      at = next;
    }
    return ranges;
  }

 private:
  static constexpr uint8_t kOmit = 0xff;

  struct CieInfo {
    bool augmentationData = false;
    uint8_t fdeEncoding = 0;  // absolute, 8 bytes
    uint8_t lsdaEncoding = kOmit;
  };

  CieInfo Cie(size_t at) {
    const size_t saved = pos_;
    pos_ = at;
    if (Fixed(4) == 0xffffffff) Fixed(8);
    if (Fixed(4) != 0) throw std::runtime_error("an FDE's CIE pointer leads to no CIE");
    const uint64_t version = Fixed(1);
    std::string augmentation;
    while (char c = Byte()) augmentation += c;
    if (augmentation.find("eh") != std::string::npos) throw std::runtime_error("old \"eh\" augmentation");
    Uleb();                            // code alignment
    Sleb();                            // data alignment
    version == 1 ? Fixed(1) : Uleb();  // return address register
    CieInfo info;
    if (!augmentation.empty() && augmentation[0] == 'z') {
      info.augmentationData = true;
      const uint64_t length = Uleb();
      const size_t end = pos_ + length;
      for (const char c : augmentation.substr(1)) {
        if (c == 'L') {
          info.lsdaEncoding = static_cast<uint8_t>(Fixed(1));
        } else if (c == 'R') {
          info.fdeEncoding = static_cast<uint8_t>(Fixed(1));
        } else if (c == 'P') {
          Encoded(static_cast<uint8_t>(Fixed(1)));
        } else if (c != 'S' && c != 'B') {
          break;  // unknown: its data ends at `end`
        }
      }
      pos_ = end;
    }
    pos_ = saved;
    return info;
  }

  FrameRange Fde(const CieInfo& cie) {
    FrameRange range;
    range.begin = Encoded(cie.fdeEncoding);
    range.end = range.begin + Value(cie.fdeEncoding & 0x0f);
    if (cie.augmentationData) {
      Uleb();
      if (cie.lsdaEncoding != kOmit) range.lsda = Encoded(cie.lsdaEncoding) != 0;
    }
    return range;
  }

  // A pointer in `encoding`: pc-relative ones as addresses; a zero stays
  // zero (no pointer).
  uint64_t Encoded(uint8_t encoding) {
    if (encoding == kOmit) return 0;
    const uint64_t fieldAddress = address_ + pos_;
    const uint64_t value = Value(encoding & 0x0f);
    if (value == 0) return 0;
    switch (encoding & 0x70) {
      case 0x00: return value;
      case 0x10: return value + fieldAddress;
      default: throw std::runtime_error("pointer encoding not read here: " + std::to_string(encoding));
    }
  }

  uint64_t Value(uint8_t format) {
    switch (format) {
      case 0x00:
      case 0x04: return Fixed(8);
      case 0x01: return Uleb();
      case 0x02: return Fixed(2);
      case 0x03: return Fixed(4);
      case 0x09: return static_cast<uint64_t>(Sleb());
      case 0x0a: return static_cast<uint64_t>(int64_t{static_cast<int16_t>(Fixed(2))});
      case 0x0b: return static_cast<uint64_t>(int64_t{static_cast<int32_t>(Fixed(4))});
      case 0x0c: return Fixed(8);
      default: throw std::runtime_error("value format not read here: " + std::to_string(format));
    }
  }

  uint8_t Byte() {
    if (pos_ >= data_.size()) throw std::runtime_error("read past .eh_frame's end");
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint64_t Fixed(int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t{Byte()} << (8 * i);
    return value;
  }
  uint64_t Uleb() {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = Byte();
      if (shift < 64) value |= uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80) == 0) return value;
    }
  }
  int64_t Sleb() {
    uint64_t value = 0;
    int shift = 0;
    uint8_t b = 0;
    do {
      b = Byte();
      if (shift < 64) value |= uint64_t{b & 0x7fu} << shift;
      shift += 7;
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40)) value |= ~uint64_t{0} << shift;
    return static_cast<int64_t>(value);
  }

  std::string_view data_;
  uint64_t address_;
  size_t pos_ = 0;
};

std::string CheckedLibrary() {
  const char* other = std::getenv("VATOLBO_CHECKED_LIBRARY");
  return other != nullptr && *other != '\0' ? other : VATOLBO_SHARED_LIBRARY;
}

std::set<std::string> ListedNames() {
  std::istringstream in(ReadFile(VATOLBO_C_API_NAMES));
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

bool IsExport(const Symbol& s) {
  return s.function && s.defined && s.global && s.name.starts_with("vatolbo_");
}

// The library's unwind tables and code, by function.
class Frames {
 public:
  explicit Frames(const ElfFile& elf) : elf_(elf) {
    const Section* ehFrame = elf.Find(".eh_frame");
    if (ehFrame == nullptr) throw std::runtime_error("no .eh_frame");
    ranges_ = EhFrameReader(elf.Contents(*ehFrame), ehFrame->address).Ranges();
    std::sort(ranges_.begin(), ranges_.end(),
              [](const FrameRange& a, const FrameRange& b) { return a.begin < b.begin; });
    for (const char* table : {".symtab", ".dynsym"})
      for (const Symbol& s : elf.Symbols(table)) {
        if (!s.function || !s.defined || s.size == 0) continue;
        functionAt_.try_emplace(s.address, s);
        const size_t cold = s.name.find(".cold");
        if (cold != std::string::npos) coldCode_[s.name.substr(0, cold)].push_back(s);
      }
  }

  size_t RangesWithLsda() const {
    return static_cast<size_t>(
        std::count_if(ranges_.begin(), ranges_.end(), [](const FrameRange& r) { return r.lsda; }));
  }
  size_t FunctionsWithColdCode() const { return coldCode_.size(); }

  // What is wrong with the frames `function` runs up to its deferred body:
  // empty, or the first of them with an LSDA or without unwind information.
  std::string Fault(const Symbol& function) {
    // A function local to an extern "C" function is mangled "...Z<length><name>E...".
    std::string owned(1, 'Z');
    owned.append(std::to_string(function.name.size())).append(function.name).push_back('E');
    std::vector<Symbol> toVisit{function};
    std::set<uint64_t> seen{function.address};
    while (!toVisit.empty()) {
      const Symbol f = toVisit.back();
      toVisit.pop_back();
      std::vector<Symbol> code{f};
      const auto cold = coldCode_.find(f.name);
      if (cold != coldCode_.end()) code.insert(code.end(), cold->second.begin(), cold->second.end());
      for (const Symbol& range : code) {
        std::string fault = FrameFault(range);
        if (!fault.empty() && range.name != function.name)
          fault.append(" (reached from ").append(function.name).push_back(')');
        if (!fault.empty()) return fault;
        for (const Symbol& callee : Callees(range))
          if (callee.name.find(owned) != std::string::npos &&
              callee.name.find("RunDeferred") == std::string::npos && seen.insert(callee.address).second)
            toVisit.push_back(callee);
      }
    }
    return {};
  }

 private:
  std::string FrameFault(const Symbol& f) const {
    const uint64_t end = f.address + f.size;
    auto r =
        std::upper_bound(ranges_.begin(), ranges_.end(), f.address,
                         [](uint64_t address, const FrameRange& range) { return address < range.begin; });
    bool covered = false;
    if (r != ranges_.begin()) --r;
    for (; r != ranges_.end() && r->begin < end; ++r) {
      if (r->end <= f.address) continue;
      covered = covered || r->begin <= f.address;
      if (r->lsda) return f.name + " has an LSDA";
    }
    return covered ? std::string() : f.name + " has no unwind information";
  }

  // Functions of the library that `f` may call or jump to with a 32-bit
  // displacement (E8, E9): targets that are a function's first byte. Read
  // without decoding, so some are bytes of other instructions; the caller
  // keeps only the export's own functions.
  std::vector<Symbol> Callees(const Symbol& f) const {
    std::vector<Symbol> callees;
    const std::string_view code = elf_.Code(f.address, f.size);
    for (size_t i = 0; i + 5 <= code.size(); ++i) {
      const auto op = static_cast<uint8_t>(code[i]);
      if (op != 0xe8 && op != 0xe9) continue;
      int32_t displacement = 0;
      std::memcpy(&displacement, code.data() + i + 1, 4);
      const uint64_t target = f.address + i + 5 + static_cast<uint64_t>(int64_t{displacement});
      const auto callee = functionAt_.find(target);
      if (callee != functionAt_.end() && target != f.address) callees.push_back(callee->second);
    }
    return callees;
  }

  const ElfFile& elf_;
  std::vector<FrameRange> ranges_;
  std::map<uint64_t, Symbol> functionAt_;
  std::map<std::string, std::vector<Symbol>> coldCode_;
};

TEST(IvicExportFrames, NoFrameAnExportRunsBeforeItsDeferredBodyHasALanguageSpecificDataArea) {
  const std::string path = CheckedLibrary();
  const ElfFile elf(ReadFile(path));
  Frames frames(elf);

  std::map<std::string, Symbol> exports;
  for (const Symbol& s : elf.Symbols(".dynsym"))
    if (IsExport(s)) exports.emplace(s.name, s);
  std::set<std::string> exported;
  for (const auto& [name, symbol] : exports) exported.insert(name);
  EXPECT_EQ(exported, ListedNames()) << "the exports read from " << path;
  EXPECT_GE(exports.size(), 300u);

  std::vector<std::string> faults;
  for (const auto& [name, symbol] : exports) {
    const std::string fault = frames.Fault(symbol);
    if (!fault.empty()) faults.push_back(fault);
  }
  std::ostringstream sample;
  for (size_t i = 0; i < faults.size() && i < 12; ++i) sample << "\n  " << faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << exports.size() << " exports of " << path
                              << " (.cold code of " << frames.FunctionsWithColdCode()
                              << " functions read) run such a frame:" << sample.str()
                              << (faults.size() > 12 ? "\n  ..." : "");
  // The reader finds LSDAs where they are: the library's other C++ code has them.
  EXPECT_GT(frames.RangesWithLsda(), 100u) << path;
}

}  // namespace
