// Test bytes that end where an unreadable page begins, so that a row that
// reads past its last pixel faults.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

class CGuardedBytes {
 public:
  explicit CGuardedBytes(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mSize = (bytes.size() + page - 1) / page * page + page;
    void* p = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    mBase = static_cast<uint8_t*>(p);
    mprotect(mBase + mSize - page, page, PROT_NONE);
    mData = mBase + mSize - page - bytes.size();
    std::memcpy(mData, bytes.data(), bytes.size());
  }
  ~CGuardedBytes() {
    if (mBase) munmap(mBase, mSize);
  }
  CGuardedBytes(const CGuardedBytes&) = delete;
  CGuardedBytes& operator=(const CGuardedBytes&) = delete;
  uint8_t* Data() const { return mData; }

 private:
  uint8_t* mBase = nullptr;
  uint8_t* mData = nullptr;
  size_t mSize = 0;
};
