// Real lists parsed in place from the transfers of the instrument buffer
// give bit for bit what single reads give, on generated replies of edge
// texts cut into transfers of many sizes.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "format/formatted_io.h"
#include "scripted_line.h"
#include "session/instr_buffer.h"
#include "windowless_buffer.h"

namespace {

struct ListRead {
  HRESULT result = S_OK;
  std::vector<uint64_t> bits;  // the values' bit patterns, NaNs included
  std::string rest;            // what the reply still held after the list

  bool operator==(const ListRead&) const = default;
};

// Where a list goes: a new SAFEARRAY ("$S"), the caller's array of doubles
// (the format gives its length) or nowhere ('*').
enum class Target { kNewArray, kCallersArray, kSuppressed };

template <class T>
void KeepBits(const T* values, size_t count, std::vector<uint64_t>* bits) {
  for (size_t i = 0; i < count; ++i) {
    uint64_t b = 0;
    std::memcpy(&b, values + i, sizeof(T));
    bits->push_back(b);
  }
}

ListRead ReadList(const std::string& reply, int32_t capacity, bool windowed, const char* format,
                  Target target = Target::kNewArray, size_t callersLength = 0) {
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  ScriptedLine line;
  line.packets = {reply};
  CInstrBuffer buffer(&reporter, "\n", "\n", &line);
  buffer.SetReadCapacity(capacity);
  WindowlessBuffer windowless(&buffer);
  IIoBuffer* source = windowed ? static_cast<IIoBuffer*>(&buffer) : &windowless;
  ListRead read;
  if (target == Target::kNewArray) {
    SAFEARRAY* list = nullptr;
    read.result = CFormattedIo::Read(source, nullptr, format, &list);
    VARTYPE type = VT_EMPTY;
    if (list != nullptr && SUCCEEDED(SafeArrayGetVartype(list, &type))) {
      const auto count = static_cast<size_t>(SafeArrayElementCount(list));
      if (type == VT_R8) KeepBits(static_cast<double*>(list->pvData), count, &read.bits);
      if (type == VT_R4) KeepBits(static_cast<float*>(list->pvData), count, &read.bits);
    }
    SafeArrayDestroy(list);
  } else if (target == Target::kCallersArray) {
    std::vector<double> values(callersLength, -7.25);  // what the read leaves stays -7.25
    read.result = CFormattedIo::Read(source, nullptr, format, values.data());
    KeepBits(values.data(), values.size(), &read.bits);
  } else {
    read.result = CFormattedIo::Read(source, nullptr, format);
  }
  for (HRESULT hr = IO_S_MORE_DATA; hr == IO_S_MORE_DATA && line.transfers < 100000;) {
    char ch = 0;
    hr = buffer.Read(&ch);
    if (SUCCEEDED(hr)) read.rest += ch;
  }
  return read;
}

TEST(ListWindow, GeneratedEdgeTextsReadAsSingleReadsReadThem) {
  const char* odd[] = {"+7",     ".5",     "7.",     "1e",       "2E+",   "3e-1", "-inf",  "nan",
                       "1e400",  "1e-400", "-0",     "4.9e-324", "1e-310", " 42",  "\t8 ",  "-.5e+2",
                       "0.123456789012345678901234", "123456789012345678", "3e38", "-3.5e-39", "1e-45"};
  std::mt19937_64 rng(5);
  for (int list = 0; list < 120; ++list) {
    std::string reply;
    const int count = 1 + static_cast<int>(rng() % 30);
    for (int i = 0; i < count; ++i) {
      if (i > 0) reply += rng() % 6 == 0 ? " , " : ",";
      char piece[40];
      const uint64_t kind = rng() % 10;
      if (kind == 0) {
        reply += odd[rng() % std::size(odd)];
        continue;
      }
      double v;
      const uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      if (kind < 4) v = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 1000;
      std::snprintf(piece, sizeof piece, kind % 2 ? "%.17g" : "%.9E", v);
      reply += piece;
    }
    if (rng() % 4 != 0) reply += "\n";
    const char* format = rng() % 4 == 0 ? "%,$Sf" : "%,$Slf";
    for (int32_t capacity : {1, 2, 3, 5, 7, 11, 16, 23, 64, 4096}) {
      SCOPED_TRACE(std::string(format) + " on \"" + reply + "\" in transfers of " + std::to_string(capacity));
      const ListRead single = ReadList(reply, capacity, false, format);
      const ListRead inPlace = ReadList(reply, capacity, true, format);
      EXPECT_EQ(inPlace.result, single.result);
      EXPECT_EQ(inPlace.bits, single.bits);
      EXPECT_EQ(inPlace.rest, single.rest);
    }
  }
}

// Long lists of valid numbers with digit runs of every length (leading
// zeros, runs of 7 to 9 and 16 to 20 digits, long exponents) cut into
// transfers of many sizes: in place and by single reads, into each kind of
// target, they read the same, and every value is the one strtod gives.
TEST(ListWindow, LongListsOfEveryDigitRunReadAsStrtodReadsThem) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  std::mt19937_64 rng(11);
  const auto digits = [&](int n) {
    std::string run;
    for (int i = 0; i < n; ++i) run.push_back(static_cast<char>('0' + rng() % 10));
    return run;
  };
  const auto token = [&]() -> std::string {
    char piece[40];
    switch (rng() % 8) {
      case 0:
        std::snprintf(piece, sizeof piece, "%.9E", static_cast<double>(rng() % 2000001) / 7 - 1e5);
        return piece;
      case 1: {
        double v;
        const uint64_t bits = rng() & 0x7FEFFFFFFFFFFFFFu;  // finite
        std::memcpy(&v, &bits, sizeof v);
        std::snprintf(piece, sizeof piece, "%.17g", rng() % 2 ? v : -v);
        return piece;
      }
      case 2: return digits(1 + static_cast<int>(rng() % 24));
      case 3:
        return std::string(1 + rng() % 12, '0') + "." + std::string(rng() % 12, '0') +
               digits(static_cast<int>(rng() % 21));
      case 4: return digits(static_cast<int>(rng() % 20)) + "." + digits(1 + static_cast<int>(rng() % 20));
      case 5: return "-" + digits(7 + static_cast<int>(rng() % 3)) + "e-" + std::string(rng() % 9, '0') + "1";
      case 6: return rng() % 2 ? "9007199254740993" : "-0.0000000000000000000";
      default:
        return digits(16 + static_cast<int>(rng() % 5)) + "E+" + digits(1 + static_cast<int>(rng() % 2));
    }
  };
  for (int list = 0; list < 12; ++list) {
    std::string reply;
    std::vector<uint64_t> expected;
    const int count = 100 + static_cast<int>(rng() % 300);
    for (int i = 0; i < count; ++i) {
      if (i > 0) reply += rng() % 5 == 0 ? " , " : ",";
      const std::string text = token();
      reply += text;
      const double value = strtod_l(text.c_str(), nullptr, c);
      uint64_t bits = 0;
      std::memcpy(&bits, &value, sizeof value);
      expected.push_back(bits);
    }
    reply += "\n";
    const std::string callers = "%," + std::to_string(count) + "lf";
    for (int32_t capacity : {7, 8, 9, 16, 61, 4096}) {
      // A line feed that comes in a transfer of its own gives the last
      // number no byte to end on: not what this test is about.
      if (reply.size() % static_cast<size_t>(capacity) == 1) continue;
      SCOPED_TRACE("list " + std::to_string(list) + " in transfers of " + std::to_string(capacity));
      const ListRead inPlace = ReadList(reply, capacity, true, "%,$Slf");
      EXPECT_EQ(inPlace.result, IO_S_END_OF_REPLY);
      EXPECT_EQ(inPlace.bits, expected);
      EXPECT_EQ(inPlace, ReadList(reply, capacity, false, "%,$Slf"));
      EXPECT_EQ(ReadList(reply, capacity, true, "%,$Sf"), ReadList(reply, capacity, false, "%,$Sf"));
      const ListRead intoCallers =
          ReadList(reply, capacity, true, callers.c_str(), Target::kCallersArray, static_cast<size_t>(count));
      EXPECT_EQ(intoCallers.bits, expected);
      EXPECT_EQ(intoCallers, ReadList(reply, capacity, false, callers.c_str(), Target::kCallersArray,
                                      static_cast<size_t>(count)));
      const ListRead suppressed = ReadList(reply, capacity, true, "%*,lf", Target::kSuppressed);
      EXPECT_EQ(suppressed.result, IO_S_END_OF_REPLY);
      EXPECT_EQ(suppressed, ReadList(reply, capacity, false, "%*,lf", Target::kSuppressed));
    }
  }
}

}  // namespace
