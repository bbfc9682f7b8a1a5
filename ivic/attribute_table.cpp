#include "ivic/attribute_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ivic/attribute_rows.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"
#include "platform/built_at_load.h"

namespace {

// The rows by id. Attribute ids come in a few ranges of consecutive numbers
// (inherent, class and specific, each from its base): the rows of each
// thousand ids that has any stand in a dense block, found by the thousand.
class AttributeIndex {
 public:
  static constexpr ViAttr kBlockSize = 1000;
  using Block = std::array<const AttributeRow*, kBlockSize>;  // by id % kBlockSize; null where none

  [[gnu::noinline]] explicit AttributeIndex(std::span<const AttributeRow> rows) {
    if (rows.empty()) return;
    ViAttr first = rows.front().id / kBlockSize, last = first;
    for (const AttributeRow& row : rows) {
      first = std::min(first, row.id / kBlockSize);
      last = std::max(last, row.id / kBlockSize);
    }
    firstBlock_ = first;
    blocks_.resize(last - first + 1);
    blockCount_ = blocks_.size();
    for (const AttributeRow& row : rows) {
      std::unique_ptr<Block>& block = blocks_[row.id / kBlockSize - first];
      if (!block) block = std::make_unique<Block>();
      const AttributeRow*& place = (*block)[row.id % kBlockSize];
      if (place == nullptr) place = &row;  // the first row of an id
    }
  }

  const AttributeRow* Find(ViAttr id) const {
    const ViAttr number = id / kBlockSize;
    const size_t at = number - firstBlock_;  // wraps for ids below the first block
    if (at >= blockCount_) return nullptr;
    const Block* block = blocks_[at].get();
    return block != nullptr ? (*block)[id - number * kBlockSize] : nullptr;
  }

 private:
  ViAttr firstBlock_ = 0;
  size_t blockCount_ = 0;                       // blocks_.size(), read without the vector's arithmetic
  std::vector<std::unique_ptr<Block>> blocks_;  // by id / kBlockSize - firstBlock_
};

// The index once built; null until the library's load (or an earlier
// look-up) builds it.
std::atomic<const AttributeIndex*> g_index{nullptr};

// Builds the index as the library loads, or on an earlier first use.
[[gnu::noinline]] const AttributeIndex* BuildIndex() {
  // Lives as long as the process.
  static const AttributeIndex* const index = new AttributeIndex(AttributeRows());
  (void)BuiltAtLoad<&BuildIndex>::kCalled;
  g_index.store(index, std::memory_order_release);
  return index;
}

}  // namespace

const AttributeRow* FindAttribute(ViAttr id) {
  const AttributeIndex* index = g_index.load(std::memory_order_acquire);
  if (index == nullptr) [[unlikely]]
    index = BuildIndex();
  return index->Find(id);
}

ViStatus ReportAttributeError(ViSession vi, ViStatus status) {
  return SetSessionError(vi, status, std::string(GetStatusMessage(status)).c_str());
}
