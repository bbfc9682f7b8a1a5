// Fills a string read's storage as a growing read does: `piece` bytes a
// room, each room filled with what came, the last only in part.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/paged_text.h"

namespace vatolbo::test {

inline void FillAsARead(growing_read::PagedText& storage, std::string_view text,
                        size_t piece = growing_read::kPiece) {
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t n = std::min(piece, text.size() - at);
    char* room = storage.Room(piece);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, text.data() + at, n);
    storage.Commit(n);
  }
  ASSERT_EQ(storage.Size(), text.size());
}

}  // namespace vatolbo::test
