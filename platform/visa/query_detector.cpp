#include "platform/visa/query_detector.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bytes that end a run in a state: a run holds none of the first
// `count` of `bytes`, or (`madeOf`) nothing else. Repeats pad the set to
// six for the vector compares.
struct Scan {
  bool madeOf;
  int count;
  std::array<char, 6> bytes;
};

// By state, UnitStart to Indefinite: exactly the bytes that can change it.
// Hash and BlockDigits take every byte, BlockData goes by its count.
constexpr Scan kScans[] = {
    {true, 4, {' ', '\t', '\r', ';', ' ', ' '}},       // UnitStart: blanks and empty units
    {false, 6, {' ', '\t', '\r', '\n', '?', ';'}},     // Header
    {false, 5, {'\n', '"', '\'', '#', ';', '\n'}},     // Data
    {false, 2, {'\n', '"', '\n', '\n', '\n', '\n'}},   // DoubleQuoted
    {false, 2, {'\n', '\'', '\n', '\n', '\n', '\n'}},  // SingleQuoted
    {false, 1, {'\n', '\n', '\n', '\n', '\n', '\n'}},  // Indefinite
};

// Bit s of a byte's entry: the byte ends a run of kScans[s]. A plain array,
// so that a look costs no call in an unoptimized build.
struct StopTable {
  uint8_t bits[256];
};
constexpr StopTable kStops = [] {
  StopTable stops{};
  for (std::size_t s = 0; s < std::size(kScans); ++s) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const Scan& scan = kScans[s];
      const bool listed = std::find(scan.bytes.begin(), scan.bytes.begin() + scan.count,
                                    static_cast<char>(byte)) != scan.bytes.begin() + scan.count;
      if (listed != scan.madeOf) stops.bits[byte] |= static_cast<uint8_t>(1u << s);
    }
  }
  return stops;
}();

// Bytes of a run looked at one by one in the table after PassOver's looks,
// before the vector steps: a short run costs no vector setup.
constexpr std::ptrdiff_t kProbe = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

#if defined(__SSE2__)
// The first byte at or after `p` that ends a run of `scan`, 64 bytes a
// step, then 16; else the first byte not looked at, fewer than 16 before
// `end`.
template <int N>
const char* LongRunStop(const char* p, const char* end, const Scan& scan) {
  __m128i listed[N];
  for (int k = 0; k < N; ++k) listed[k] = _mm_set1_epi8(scan.bytes[static_cast<std::size_t>(k)]);
  const __m128i flip = scan.madeOf ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  const auto stops = [&](const char* at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_cmpeq_epi8(chunk, listed[0]);
    for (int k = 1; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, listed[k]));
    return _mm_xor_si128(hit, flip);
  };
  const auto bits = [](__m128i stop) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(stop)));
  };
  for (; end - p >= 64; p += 64) {
    const __m128i a = stops(p), b = stops(p + 16), c = stops(p + 32), d = stops(p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    return p + std::countr_zero(bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48);
  }
  for (; end - p >= 16; p += 16)
    if (const uint64_t stop = bits(stops(p)); stop != 0) return p + std::countr_zero(stop);
  return p;
}
#endif

// The first byte at or after `p` that ends a run of kScans[scan], else
// `end`; the bytes before it change nothing. The probe's bytes one by one,
// then the vector steps, then the tail byte by byte. Out of line, so that
// PassOver's looks stay small enough to be inlined.
[[gnu::noinline]] const char* RunEnd(const char* p, const char* end, std::size_t scan) {
  const unsigned bit = 1u << scan;
  for (const char* probed = end - p > kProbe ? p + kProbe : end; p != probed; ++p)
    if (kStops.bits[static_cast<unsigned char>(*p)] & bit) return p;
#if defined(__SSE2__)
  switch (kScans[scan].count) {
    case 1: p = LongRunStop<1>(p, end, kScans[scan]); break;
    case 2: p = LongRunStop<2>(p, end, kScans[scan]); break;
    case 4: p = LongRunStop<4>(p, end, kScans[scan]); break;
    case 5: p = LongRunStop<5>(p, end, kScans[scan]); break;
    default: p = LongRunStop<6>(p, end, kScans[scan]); break;
  }
#endif
  for (; p != end; ++p)
    if (kStops.bits[static_cast<unsigned char>(*p)] & bit) return p;
  return end;
}

// The same; a run of up to three bytes, the usual ones in a command, costs
// no call.
inline const char* PassOver(const char* p, const char* end, std::size_t scan) {
  const unsigned bit = 1u << scan;
  for (int look = 0; look < 4; ++look, ++p)
    if (p == end || kStops.bits[static_cast<unsigned char>(*p)] & bit) return p;
  return RunEnd(p, end, scan);
}

}  // namespace

uint64_t QueryDetector::Feed(std::string_view bytes) {
  static_assert(std::size(kScans) == static_cast<std::size_t>(State::Hash));
  if (bytes.empty()) return 0;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // The state in locals: a store to a member may alias the bytes read.
  State state = state_;
  bool query = query_;
  int lengthDigits = lengthDigits_;
  uint64_t blockLeft = blockLeft_;
  uint64_t ended = 0;
  const char* endedAt = nullptr;  // after the line feed that ended the last message
  char c = '\0';
  // Each state is a label: its code takes the byte that ends its run and
  // goes to the next state, so a byte costs no dispatch on the state.
  switch (state) {
    case State::UnitStart: break;
    case State::Header: goto header;
    case State::Data: goto data;
    case State::DoubleQuoted: goto doubleQuoted;
    case State::SingleQuoted: goto singleQuoted;
    case State::Indefinite: goto indefinite;
    case State::Hash: goto hash;
    case State::BlockDigits: goto blockDigits;
    case State::BlockData: goto blockData;
  }
unitStart:  // blanks and ';' up to the first byte of a header
  state = State::UnitStart;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  c = *p++;
  if (c == '\n') goto lineFeed;
  query = query || c == '?';
header:
  state = State::Header;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  c = *p++;
  if (c == '\n') goto lineFeed;
  if (c == '?') {
    query = true;
    goto header;
  }
  if (c == ';') goto unitStart;
data:  // after the header's blank
  state = State::Data;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  c = *p++;
dataByte:
  switch (c) {
    case '\n': goto lineFeed;
    case '"': goto doubleQuoted;
    case '\'': goto singleQuoted;
    case '#': goto hash;
    case ';': goto unitStart;
    default: goto data;
  }
doubleQuoted:
  state = State::DoubleQuoted;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  if (*p++ == '\n') goto lineFeed;
  goto data;  // the closing quote; a doubled one enters the string again
singleQuoted:
  state = State::SingleQuoted;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  if (*p++ == '\n') goto lineFeed;
  goto data;
indefinite:  // an indefinite block runs to the line feed that ends its message
  state = State::Indefinite;
  if ((p = PassOver(p, end, static_cast<std::size_t>(state))) == end) goto done;
  ++p;
  goto lineFeed;
hash:
  state = State::Hash;
  if (p == end) goto done;
  c = *p++;
  if (c == '0') goto indefinite;
  if (!IsDigit(c)) goto dataByte;  // a number in another base: #H, #Q, #B
  lengthDigits = c - '0';
  blockLeft = 0;
blockDigits:
  state = State::BlockDigits;
  if (p == end) goto done;
  c = *p++;
  if (!IsDigit(c)) goto dataByte;
  blockLeft = blockLeft * 10 + static_cast<uint64_t>(c - '0');
  if (--lengthDigits > 0) goto blockDigits;
  if (blockLeft == 0) goto data;
blockData:  // passed over by its count, line feeds and all
  state = State::BlockData;
  {
    const uint64_t skip = std::min(blockLeft, static_cast<uint64_t>(end - p));
    p += skip;
    blockLeft -= skip;
  }
  if (blockLeft == 0) goto data;
  goto done;
lineFeed:  // outside block data, the end of the message
  if (query) ++ended;
  query = false;
  endedAt = p;
  goto unitStart;
done:
  state_ = state;
  open_ = endedAt != end;  // any other byte opens a message or goes on with it
  query_ = query;
  lengthDigits_ = lengthDigits;
  blockLeft_ = blockLeft;
  return ended;
}
