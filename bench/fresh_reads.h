// Reads that each get fresh storage and free it before the next, as the
// driver hands a fresh array or string out: no side of a row holds memory
// that another side's reads find or miss.
#pragma once

#include "bench/interleave.h"

namespace bench {

// n reads, the i-th read(i, storage) into a fresh Storage freed after it,
// use(storage) after each, as a caller uses what it got.
template <class Storage, class Read, class Use>
Batch FreshReads(Read read, Use use) {
  return Timed([read, use](int n) {
    for (int i = 0; i < n; ++i) {
      Storage storage;
      if (!read(i, storage)) return false;
      use(storage);
    }
    return true;
  });
}

template <class Storage, class Read>
Batch FreshReads(Read read) {
  return FreshReads<Storage>(read, [](Storage&) {});
}

}  // namespace bench
