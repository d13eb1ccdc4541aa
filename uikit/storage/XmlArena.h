// Block memory for one XML tree: its nodes, their child tables and texts. A
// parsed file keeps its keys and values inside the file's own bytes, which
// the arena holds. The arena lives while its tree or any part of it that was
// taken out of the tree lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CXmlArena {
 public:
  // A new arena with one user (its owner).
  static CXmlArena* Create() { return new CXmlArena; }
  void AddUser() { ++mUsers; }
  // Frees the arena when the last user is gone.
  void Release() {
    if (--mUsers == 0) delete this;
  }

  void* Allocate(size_t n, size_t align) {
    size_t pad = (align - reinterpret_cast<uintptr_t>(mNext) % align) % align;
    if (n + pad > mLeft) return AllocateBlock(n, align);
    char* p = mNext + pad;
    mNext = p + n;
    mLeft -= n + pad;
    return p;
  }
  char* AllocateText(size_t n) { return static_cast<char*>(Allocate(n, 1)); }
  void Adopt(std::unique_ptr<char[]> block);

  // Whether some node of the arena holds memory of its own (or a node from
  // elsewhere sits in the tree): then freeing the tree visits every node.
  // Once set it stays set.
  void NodeNeedsVisit() { mNeedsVisit = true; }
  bool NeedsVisit() const { return mNeedsVisit; }

 private:
  CXmlArena() = default;
  // Hands its blocks to the next arenas.
  ~CXmlArena();
  // Allocate from a new block.
  void* AllocateBlock(size_t n, size_t align);

  static constexpr size_t kBlockSize = 256 * 1024;
  std::vector<std::unique_ptr<char[]>> mBlocks;  // kBlockSize each
  std::vector<std::unique_ptr<char[]>> mLarge;   // adopted or larger
  char* mNext = nullptr;
  size_t mLeft = 0;
  int mUsers = 1;
  bool mNeedsVisit = false;
};
