// Long raw reads against an instrument of the tests' own, measured by what
// the system counts: a read holds what came once and touches each page of
// it once, whether it ends at the line feed or at its deadline while the
// peer keeps sending (what it took goes back whole, for the next read), and
// a read that times out ends by its deadline and the bytes ready behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/visa/visa_constants.h"
#include "tests/ivic/byte_path_fixture.h"
#include "tests/support/resident_memory.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::MemoryUse;
using vatolbo::test::MemoryUseOf;
using vatolbo::test::OneBytePath;
using vatolbo::test::Piece;

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr ViInt32 kCount = 64 << 20;

// How a reply goes out: `bytes` at once, then `trickles` KiB one every
// `gap`, then its line feed `lateEnd` after the last of them.
struct Reply {
  const char* name;
  int64_t bytes;
  int trickles;
  std::chrono::milliseconds gap;
  std::chrono::milliseconds lateEnd;
  bool timesOut;  // the first read ends at its deadline
  int64_t Size() const { return bytes + trickles * int64_t{1024} + 1; }
};

const Reply kReplies[] = {
    {"16 MiB and its line feed", 16 * kMiB, 0, 0ms, 0ms, false},
    {"24 MiB, then nothing for 3 s", 24 * kMiB, 0, 0ms, 3000ms, true},
    {"32 MiB, then a KiB every 50 ms through the deadline", 32 * kMiB, 60, 50ms, 0ms, true},
};
constexpr ViInt32 kTimeoutMs = 800;

class LongReads : public OneBytePath {
 protected:
  // "LONG? <row>" answers the row's reply; `answered` tells the reply is
  // made (the peer's copy of it is no part of what a read holds).
  void SetUp() override {
    OneBytePath::SetUp();
    Open([this](std::string_view line) -> std::vector<Piece> {
      int row = -1;
      if (!line.starts_with("LONG? ")) return {};
      // The pieces' times count from the line's arrival, before the reply
      // is made (which a loaded machine takes long over).
      answeredAt = std::chrono::steady_clock::now();
      std::from_chars(line.data() + 6, line.data() + line.size(), row);
      const Reply& reply = kReplies[row];
      std::vector<Piece> pieces = {{0ms, std::string(static_cast<size_t>(reply.bytes), 'a')}};
      for (int i = 1; i <= reply.trickles; ++i) pieces.push_back({reply.gap * i, std::string(1024, 'b')});
      pieces.push_back({reply.gap * reply.trickles + reply.lateEnd, "\n"});
      answered = true;
      return pieces;
    });
    buffer.assign(static_cast<size_t>(kCount), 0);  // the caller's, touched before any read
  }

  void SetTimeout(ViInt32 ms) { ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, ms), VI_SUCCESS); }

  // What one read of kCount handed over: the IO object's array, or the
  // count vatolbo_viRead put in the caller's buffer.
  struct Handed {
    bool failed = true;
    SafeArray array;
    ViInt64 got = 0;
    std::string Bytes(const std::vector<ViByte>& into) const {
      if (array) return std::string(static_cast<const char*>(array.Get()->pvData), SafeArrayElementCount(array.Get()));
      return std::string(into.begin(), into.begin() + got);
    }
  };
  // vatolbo_viRead, or the IO object's Read when `io` is given.
  void ReadOnce(IMessage* io, Handed& handed) {
    if (io != nullptr) {
      handed.failed = FAILED(io->Read(kCount, handed.array.Receive())) || !handed.array;
      return;
    }
    handed.failed = vatolbo_viRead(vi_, kCount, buffer.data(), &handed.got) < 0;
  }

  std::atomic<bool> answered{false};
  std::chrono::steady_clock::time_point answeredAt;  // the line's arrival, written before `answered`
  std::vector<ViByte> buffer;
};

TEST_F(LongReads, AReadHoldsWhatCameOnceAndEndsByItsDeadline) {
  for (const bool ioObject : {false, true}) {
    for (size_t row = 0; row < std::size(kReplies); ++row) {
      const Reply& reply = kReplies[row];
      SCOPED_TRACE(std::string(ioObject ? "IO object Read: " : "vatolbo_viRead: ") + reply.name);
      ComPtr<IMessage> io = IoObject();
      ComPtr<IVisaSession> visa;
      ASSERT_EQ(io.As(&visa), S_OK);
      const ViInt32 timeout = reply.timesOut ? kTimeoutMs : 20000;
      SetTimeout(timeout);
      ASSERT_EQ(visa->put_Timeout(timeout), S_OK);
      answered = false;
      ASSERT_EQ(Write("LONG? " + std::to_string(row) + "\n"), VI_SUCCESS);
      for (int tries = 0; tries < 3000 && !answered; ++tries) std::this_thread::sleep_for(10ms);
      ASSERT_TRUE(answered);

      Handed first;
      IMessage* reader = ioObject ? io.Get() : nullptr;
      const auto start = std::chrono::steady_clock::now();
      const MemoryUse use = MemoryUseOf([&] { ReadOnce(reader, first); });
      const auto ended = std::chrono::steady_clock::now();
      const auto took = ended - start;
      // A machine so loaded that the read got to the bytes only after the
      // line feed was sent reads the whole reply; that is no fault.
      const bool lateReader = ended >= answeredAt + reply.gap * reply.trickles + reply.lateEnd;
      const bool timesOut = reply.timesOut && !(lateReader && !first.failed);
      EXPECT_EQ(first.failed, timesOut);
      if (first.failed) TakeError(vi_);
      if (reply.timesOut) {
        // By its deadline and the bytes ready behind it, with room for a
        // loaded machine.
        EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs) + 5s);
      }
      // What came, once: no room filled, no second copy, in memory or in
      // pages touched. The bytes that came are at most the reply.
      const int64_t most = reply.Size();
      const int64_t page = ::sysconf(_SC_PAGESIZE);
      ASSERT_GE(use.peakGrowthKb, 0) << "the peak cannot be measured here";
      EXPECT_LT(use.peakGrowthKb * 1024, most * 5 / 4 + 6 * kMiB) << use.peakGrowthKb << " KiB";
      EXPECT_LT(use.faults * page, most * 5 / 4 + 6 * kMiB) << use.faults << " page faults";

      // Nothing is lost: reading on gives the whole reply.
      std::string whole = first.Bytes(buffer);
      if (timesOut) {
        SetTimeout(20000);
        ASSERT_EQ(visa->put_Timeout(20000), S_OK);
        Handed rest;
        ReadOnce(reader, rest);
        EXPECT_FALSE(rest.failed);
        whole = rest.Bytes(buffer);
      }
      ASSERT_EQ(static_cast<int64_t>(whole.size()), most);
      EXPECT_EQ(whole.back(), '\n');
      EXPECT_EQ(whole.front(), 'a');
    }
  }
  SetTimeout(2000);
  EXPECT_EQ(DataPoint(7), 7.25);
}

}  // namespace
