#include "platform/visa/query_detector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes fed at once from which the scan looks ahead for the next byte that
// can change the state.
constexpr std::size_t kPassOverFrom = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes a scan stops at: every byte up to `atMost` (as unsigned, the
// control characters and the blank among them) and the `exact` ones. A
// stop that changes nothing costs a step of the byte-wise loop, no more.
template <std::size_t N>
struct Stops {
  unsigned char atMost;
  std::array<char, N> exact;

  bool At(char c) const {
    return static_cast<unsigned char>(c) <= atMost || std::find(exact.begin(), exact.end(), c) != exact.end();
  }
};

// The offset of the first of `bytes` at or after `from` that is a stop,
// else bytes.size(): 32 bytes a step where the processor has the vector
// instructions, so long data is passed over at memory speed.
template <std::size_t N>
std::size_t FindStop(std::string_view bytes, std::size_t from, const Stops<N>& stops) {
  const char* data = bytes.data();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i atMost = _mm_set1_epi8(static_cast<char>(stops.atMost));
  __m128i exact[N];
  for (std::size_t k = 0; k < N; ++k) exact[k] = _mm_set1_epi8(stops.exact[k]);
  const auto hits = [&](std::size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i hit = _mm_cmpeq_epi8(_mm_max_epu8(chunk, atMost), atMost);
    for (std::size_t k = 0; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, exact[k]));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  for (; i + 32 <= bytes.size(); i += 32) {
    if (const unsigned mask = hits(i) | hits(i + 16) << 16; mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  for (; i < bytes.size(); ++i)
    if (stops.At(data[i])) return i;
  return bytes.size();
}

}  // namespace

std::size_t QueryDetector::NextMeaningful(std::string_view bytes, std::size_t from) const {
  switch (state_) {
    case State::Header:  // a blank, a line feed, '?' or ';'
      return FindStop(bytes, from, Stops<2>{' ', {'?', ';'}});
    case State::Data:  // a line feed, '"', '#', '\'' or ';'
      return FindStop(bytes, from, Stops<1>{'\'', {';'}});
    case State::Quoted: return FindStop(bytes, from, Stops<1>{'\n', {quote_}});
    case State::Indefinite: {
      const void* end = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
      return end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data())
                            : bytes.size();
    }
    default: return from;
  }
}

uint64_t QueryDetector::EndMessage() {
  const uint64_t ended = query_ ? 1 : 0;
  state_ = State::UnitStart;
  open_ = query_ = false;
  return ended;
}

uint64_t QueryDetector::Feed(std::string_view bytes) {
  // A command's few bytes go one by one; long data is passed over in runs.
  return bytes.size() >= kPassOverFrom ? FeedBytes<true>(bytes) : FeedBytes<false>(bytes);
}

template <bool kPassOver>
uint64_t QueryDetector::FeedBytes(std::string_view bytes) {
  uint64_t ended = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (state_ == State::BlockData) {
      const auto skip = std::min<uint64_t>(blockLeft_, bytes.size() - i);
      blockLeft_ -= skip;
      i += static_cast<std::size_t>(skip) - 1;
      if (blockLeft_ == 0) state_ = State::Data;
      continue;
    }
    if constexpr (kPassOver) {
      if (const std::size_t next = NextMeaningful(bytes, i); next != i) {
        open_ = true;  // bytes that change nothing, none of them a line feed
        i = next;
        if (i == bytes.size()) break;
      }
    }
    const char c = bytes[i];
    if (c == '\n') {
      ended += EndMessage();
      continue;
    }
    open_ = true;
    switch (state_) {
      case State::UnitStart:
        if (!IsBlank(c) && c != ';') {
          state_ = State::Header;
          query_ = query_ || c == '?';
        }
        break;
      case State::Header:
        if (c == '?') query_ = true;
        if (IsBlank(c)) state_ = State::Data;
        if (c == ';') state_ = State::UnitStart;
        break;
      case State::Data:
        if (c == '"' || c == '\'') {
          quote_ = c;
          state_ = State::Quoted;
        } else if (c == '#') {
          state_ = State::Hash;
        } else if (c == ';') {
          state_ = State::UnitStart;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Data;  // a doubled quote enters the string again
        break;
      case State::Hash:
        if (c == '0') {
          state_ = State::Indefinite;
        } else if (IsDigit(c)) {
          lengthDigits_ = c - '0';
          blockLeft_ = 0;
          state_ = State::BlockDigits;
        } else {
          state_ = State::Data;  // a number in another base: #H, #Q, #B
          --i;
        }
        break;
      case State::BlockDigits:
        if (!IsDigit(c)) {
          state_ = State::Data;
          --i;
          break;
        }
        blockLeft_ = blockLeft_ * 10 + static_cast<uint64_t>(c - '0');
        if (--lengthDigits_ == 0) state_ = blockLeft_ > 0 ? State::BlockData : State::Data;
        break;
      case State::BlockData:
      case State::Indefinite:
        break;  // an indefinite block runs to the line feed that ends its message
    }
  }
  return ended;
}
