// The query detector following 64 MiB of one content that goes out
// (QueryDetector::Feed, as the line ledger feeds every byte sent and a cut
// write feeds its rest), in turns with the anchor: memchr finding every
// line feed of the same bytes, the least a follower of messages does. 64
// MiB is beyond the caches, as the rest of a large write is. Prints
// ours/anchor and the nanoseconds a byte of both.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "bench/table_row.h"
#include "platform/visa/query_detector.h"
#include "tests/support/outgoing_contents.h"

namespace {

namespace contents = vatolbo::test;

constexpr std::size_t kBytes = std::size_t{64} << 20;

uint64_t LineFeeds(const std::string& bytes) {
  uint64_t count = 0;
  const char* const end = bytes.data() + bytes.size();
  for (const char* at = bytes.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at)
    ++count;
  return count;
}

// Runs passed over near memchr's speed (memchr here compares 32 bytes at once
// with one byte value, the scans 16 with up to six); lines of text a few
// times its time; where nearly every byte counts and no line feed comes,
// memchr passes all at once, so the target is a time a byte. Stops that
// come at random cost a mispredicted branch each: no user writes such
// content, and its rows give the worst a byte costs.
const struct Row {
  const contents::OutgoingContent& content;
  const char* target;
} kRows[] = {
    {contents::kZeroBytes, "<= 3x"},
    {contents::kSemicolons, "<= 3x"},
    {contents::kQuotedStrings, "<= 2x"},
    {contents::kRandomBytes, "<= 8x"},
    {contents::kProse, "<= 4x"},
    {contents::kCommandLines, "<= 3x"},
    {contents::kShortUnits, "<= 2 ns a byte"},
    {contents::kHashes, "<= 2 ns a byte"},
    {contents::kQuoteAndCharacter, "<= 2 ns a byte"},
    {contents::kRandomShortUnits, "<= 10 ns a byte"},
    {contents::kRandomQuotes, "<= 10 ns a byte"},
    {contents::kRandomHashes, "<= 10 ns a byte"},
};

void FeedRow(benchmark::State& state, const Row& row) {
  const std::string bytes = row.content.make(kBytes);
  uint64_t sink = 0;
  std::vector<bench::Side> sides;
  sides.push_back({"detector", bench::Timed([&](int n) {
                     for (int i = 0; i < n; ++i) {
                       QueryDetector detector;
                       sink += detector.Feed(bytes) + (detector.MessageOpen() ? 1 : 0);
                     }
                     return true;
                   })});
  sides.push_back({"memchr", bench::Timed([&](int n) {
                     for (int i = 0; i < n; ++i) sink += LineFeeds(bytes);
                     return true;
                   })});
  bench::Interleaving turns(std::move(sides), 1);
  if (!bench::RunRounds(state, turns, 1)) return;
  benchmark::DoNotOptimize(sink);
  bench_table::SetRatio(std::string("query detector over 64 MiB of ") + row.content.name,
                        "memchr for every line feed", row.target, true,
                        bench_table::TimesAndNsAByte(turns.WallRatio(0, 1), turns.Wall(0), turns.Wall(1),
                                                     static_cast<double>(kBytes)));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Row& row : kRows)
    benchmark::RegisterBenchmark((std::string("QueryDetectorFeed/") + row.content.name).c_str(), FeedRow, row)
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
