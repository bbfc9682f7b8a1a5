// First use of the process-wide tables from several threads at once. Each
// ctest case runs in a fresh process, so this is a true first use; the case
// also runs under ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/repcap_info.h"
#include "driver/varndeltolbo.h"
#include "model/model_vocabulary.h"
#include "model/enum_tables.h"
#include "model/model_table.h"
#include "tests/model/vocabulary_oracle.h"

namespace {

// What one thread observed. The addresses are kept as well as the results, because two threads
// that each built a table could still agree on its contents.
struct Seen {
  const void* modelTable = nullptr;
  const void* supportedModels = nullptr;
  std::vector<const CRepCapInfo*> declarations;
  std::vector<const char* const*> physicalNames;
  std::vector<IEnumCommandConverter*> converters;
  std::vector<std::string> commands;
  std::vector<int32_t> values;
};

struct Lookup {
  const char* typeName;
  const char* key;
  int32_t value;
  const char* token;
};

std::vector<Lookup> AllLookups() {
  std::vector<Lookup> lookups;
  for (const auto& group : vocabulary_oracle::Groups())
    for (const char* key : group.keys)
      for (const auto& [value, token] : group.rows) lookups.push_back({group.typeName, key, value, token});
  // One more key for VARIANT_BOOL, added to the groups' rows: value -1 must be sent as "1" under
  // it.
  lookups.push_back({"VARIANT_BOOL", "IVarndelTolboOutputPhasesPhaseControl.OnLevel", -1, "1"});
  return lookups;
}

TEST(FirstUseThreads, ConcurrentFirstUseSeesOneFinishedTable) {
  const std::vector<Lookup> lookups = AllLookups();
  constexpr int kThreads = 8;
  // Sized before any thread starts, so the elements never move. Each thread writes only its own
  // element, which is why no lock is needed.
  std::vector<Seen> seen(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Seen& mine = seen[t];
      const size_t n = lookups.size();
      mine.converters.resize(n);
      mine.commands.resize(n);
      mine.values.resize(n);
      // All threads wait here until the eighth arrives. The resizing is done beforehand so that
      // little separates the release from the first calls being tested.
      start.arrive_and_wait();
      mine.modelTable = &GetModelTable();
      mine.supportedModels = &GetSupportedModelList();
      // The declaration table ends with a null pointer, not a count.
      for (const CRepCapInfo* const* row = GetDriverRepCapTable(); *row != nullptr; ++row) {
        mine.declarations.push_back(*row);
        mine.physicalNames.push_back((*row)->physicalNames);
      }
      // Each thread walks the lookups from a different starting point so that
      // first uses of different converters overlap too.
      for (size_t step = 0; step < n; ++step) {
        // With n = 80, thread 0 starts at 0, thread 1 at 10 and thread 7 at 70, and the modulo
        // wraps each walk so that it visits every index once. Results are stored under i, not
        // step, so they line up between threads.
        const size_t i = (step + static_cast<size_t>(t) * n / kThreads) % n;
        const Lookup& lookup = lookups[i];
        IEnumCommandConverter* converter = GetEnumCommandConverter(lookup.typeName, lookup.key);
        mine.converters[i] = converter;
        // The null is already recorded, and the main thread's assertion reports it after the join.
        if (converter == nullptr) continue;
        converter->GetCommand("TOL1000BO", lookup.value, mine.commands[i]);
        converter->GetValue("TOL1000BO", lookup.token, mine.values[i]);
      }
    });
  }
  // Joining makes the threads' writes visible here, so the results must not be read before it.
  for (std::thread& thread : threads) thread.join();

  // Equality with thread 0 shows only that the threads agree; the checks after this loop compare
  // thread 0 with the expected contents.
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t].modelTable, seen[0].modelTable);
    EXPECT_EQ(seen[t].supportedModels, seen[0].supportedModels);
    EXPECT_EQ(seen[t].declarations, seen[0].declarations);
    EXPECT_EQ(seen[t].physicalNames, seen[0].physicalNames);
    EXPECT_EQ(seen[t].converters, seen[0].converters) << "thread " << t;
    EXPECT_EQ(seen[t].commands, seen[0].commands) << "thread " << t;
    EXPECT_EQ(seen[t].values, seen[0].values) << "thread " << t;
  }
  EXPECT_EQ(GetModelTable().Models().size(), 30u);
  // Must stop the test on failure, since the next lines index the second declaration.
  ASSERT_EQ(seen[0].declarations.size(), 3u);
  EXPECT_STREQ(seen[0].physicalNames[1][599], "Step599");
  // The 600 names run from Step0 to Step599, and an empty string follows the last one.
  EXPECT_STREQ(seen[0].physicalNames[1][600], "");
  for (size_t i = 0; i < lookups.size(); ++i) {
    ASSERT_NE(seen[0].converters[i], nullptr) << lookups[i].key;
    EXPECT_EQ(seen[0].commands[i], lookups[i].token) << lookups[i].key;
  }
}

}  // namespace
