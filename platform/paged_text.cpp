#include "platform/paged_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "platform/bstr.h"

namespace growing_read {

namespace {

size_t PageSize() {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUpToPages(size_t bytes) {
  const size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

}  // namespace

PagedText::~PagedText() {
  if (base_ != nullptr) ::munmap(base_, mapped_);
}

bool PagedText::Resize(size_t size) {
  if (size > mapped_) {
    // The address range doubles; pages cost nothing until written.
    const size_t want = RoundUpToPages(std::max(size, mapped_ * 2));
    void* grown = base_ == nullptr ? ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(base_, mapped_, want, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
    base_ = static_cast<char*>(grown);
    mapped_ = want;
  }
  size_ = size;
  return true;
}

BSTR PagedText::TakeAsBstr() {
  size_t released = 0;  // bytes at the front whose pages went back
  BSTR result = SysAllocStringUtf8(View(), [&](size_t decoded) {
    const size_t done = decoded / PageSize() * PageSize();
    if (done <= released) return;
    ::madvise(base_ + released, done - released, MADV_DONTNEED);
    released = done;
  });
  size_ = 0;
  return result;
}

}  // namespace growing_read
