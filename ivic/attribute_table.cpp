#include "ivic/attribute_table.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ivic/attribute_rows.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"

namespace {

// The rows by id. Attribute ids come in a few ranges of consecutive numbers
// (inherent, class and specific, each from its base): the rows of each
// thousand ids stand in a dense block, the blocks in a table by thousand.
class AttributeIndex {
 public:
  [[gnu::noinline]] explicit AttributeIndex(std::span<const AttributeRow> rows) {
    if (rows.empty()) return;
    ViAttr first = rows.front().id / kBlockSize, last = first;
    for (const AttributeRow& row : rows) {
      first = std::min(first, row.id / kBlockSize);
      last = std::max(last, row.id / kBlockSize);
    }
    firstBlock_ = first;
    rows_.resize(last - first + 1);
    for (const AttributeRow& row : rows) {
      std::vector<const AttributeRow*>& block = rows_[row.id / kBlockSize - first];
      const size_t offset = row.id % kBlockSize;
      if (block.size() <= offset) block.resize(offset + 1, nullptr);
      if (block[offset] == nullptr) block[offset] = &row;  // the first row of an id
    }
    for (const std::vector<const AttributeRow*>& block : rows_)
      blocks_.push_back(Block{block.data(), static_cast<uint32_t>(block.size())});
  }

  const AttributeRow* Find(ViAttr id) const {
    const ViAttr number = id / kBlockSize;
    const size_t at = number - firstBlock_;  // wraps for ids below the first block
    if (at >= blocks_.size()) return nullptr;
    const Block& block = blocks_[at];
    const uint32_t offset = id - number * kBlockSize;
    return offset < block.count ? block.rows[offset] : nullptr;
  }

 private:
  static constexpr ViAttr kBlockSize = 1000;
  struct Block {
    const AttributeRow* const* rows;  // by id % kBlockSize; null where none
    uint32_t count;
  };
  ViAttr firstBlock_ = 0;
  std::vector<std::vector<const AttributeRow*>> rows_;  // by id / kBlockSize - firstBlock_
  std::vector<Block> blocks_;                           // the same, as plain arrays
};

}  // namespace

const AttributeRow* FindAttribute(ViAttr id) {
  // Lives as long as the process.
  static const AttributeIndex* const index = new AttributeIndex(AttributeRows());
  return index->Find(id);
}

ViStatus ReportAttributeError(ViSession vi, ViStatus status) {
  return SetSessionError(vi, status, std::string(GetStatusMessage(status)).c_str());
}
