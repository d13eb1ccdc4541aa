// Colour reduction: an octree quantizer that builds a palette of at most a
// given number of colours from a picture's pixels.
//
// Every pixel descends the tree one level per bit of its colour, from the
// most significant bit, its child chosen by the red, green and blue bits of
// that level; leaves sum the colours and count the pixels that reach them.
// Whenever there are more leaves than max(colours, 16), the deepest level that
// still has a reducible node gives up the one added last: its children merge
// into it. The palette lists the leaves in tree order, each the rounded-down
// average of its colours; for fewer than 16 colours the leaves are merged
// further into consecutive groups, weighted by their pixel counts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cximage/ximage.h"

class COctreeQuantizer {
 public:
  // colors: 1..256; colorBits: 1..8, the depth of the tree.
  COctreeQuantizer(DWORD colors, DWORD colorBits = 8);
  ~COctreeQuantizer();

  // Adds every pixel of an 8-bit or 24-bit picture; false for an empty one.
  bool ProcessImage(const CxImage& image);
  void AddColor(BYTE red, BYTE green, BYTE blue);

  DWORD GetColorCount() const;  // entries the palette will have
  std::vector<RGBQUAD> GetPalette() const;

 private:
  struct Node {
    bool leaf = false;
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    std::array<std::unique_ptr<Node>, 8> child;
  };
  void Reduce();
  void Leaves(const Node* node, std::vector<const Node*>& out) const;

  DWORD colors_, colorBits_;
  std::unique_ptr<Node> root_;
  DWORD leafCount_ = 0;
  std::vector<std::vector<Node*>> reducible_;  // per level, in the order added
};
