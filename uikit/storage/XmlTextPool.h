// Block storage for the texts of one XML tree: a parsed file keeps its keys
// and values inside the file's own bytes, a tree being built takes them from
// blocks that live as long as the tree.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CXmlTextPool {
public:
  char* Allocate(size_t n);
  void Adopt(std::unique_ptr<char[]> block);

private:
  static constexpr size_t kBlockSize = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> mBlocks;
  char* mNext = nullptr;
  size_t mLeft = 0;
};
