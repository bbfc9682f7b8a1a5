// Real lists parsed in place from the transfers of the instrument buffer
// give bit for bit what single reads give, on generated replies of edge
// texts cut into transfers of many sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "format/formatted_io.h"
#include "scripted_transport.h"
#include "session/instr_buffer.h"
#include "windowless_buffer.h"

namespace {

struct ListRead {
  HRESULT result = S_OK;
  std::vector<uint64_t> bits;  // the values' bit patterns, NaNs included
  std::string rest;            // what the reply still held after the list

  bool operator==(const ListRead&) const = default;
};

ListRead ReadList(const std::string& reply, int32_t capacity, bool windowed, const char* format) {
  CVarndelTolboErrorReporter reporter(GUID{}, nullptr);
  ScriptedTransport transport;
  transport.messages = {reply};
  CInstrBuffer buffer(&transport, &reporter, "\n", "\n");
  buffer.SetReadCapacity(capacity);
  WindowlessBuffer windowless(&buffer);
  IIoBuffer* source = windowed ? static_cast<IIoBuffer*>(&buffer) : &windowless;
  ListRead read;
  SAFEARRAY* list = nullptr;
  read.result = CFormattedIo::Read(source, nullptr, format, &list);
  VARTYPE type = VT_EMPTY;
  if (list != nullptr && SUCCEEDED(SafeArrayGetVartype(list, &type))) {
    for (ULONGLONG i = 0; i < SafeArrayElementCount(list); ++i) {
      uint64_t bits = 0;
      if (type == VT_R8) std::memcpy(&bits, static_cast<double*>(list->pvData) + i, sizeof(double));
      if (type == VT_R4) std::memcpy(&bits, static_cast<float*>(list->pvData) + i, sizeof(float));
      read.bits.push_back(bits);
    }
  }
  SafeArrayDestroy(list);
  for (HRESULT hr = IO_S_MORE_DATA; hr == IO_S_MORE_DATA && transport.reads < 10000;) {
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

}  // namespace
