/*
 * Builds a palette by sorting colours into a tree and averaging what ends up in each leaf.
 * ProcessImage feeds pixels to AddColor, which grows the tree and calls Reduce as soon as the leaf
 * count passes the limit, so memory stays bounded while a picture is read. GetPalette then
 * collects the leaves and averages them without changing the tree. Colours add up over calls, so
 * several pictures can share one palette.
 */
#include "platform/cximage/octree.h"

#include <algorithm>

COctreeQuantizer::COctreeQuantizer(DWORD colors, DWORD colorBits)
    : colors_(std::clamp<DWORD>(colors, 1, 256)),
      colorBits_(std::clamp<DWORD>(colorBits, 1, 8)),
      root_(std::make_unique<Node>()),
      reducible_(colorBits_) {}

COctreeQuantizer::~COctreeQuantizer() = default;

// A leaf stops the descent wherever it lies, so a node once merged never grows children again.
// Colour (255, 255, 0) takes child 6 (binary 110) at level 0. Since colorBits_ is at most 8, the
// shift stays within 7 to 0.
void COctreeQuantizer::AddColor(BYTE red, BYTE green, BYTE blue) {
  Node* node = root_.get();
  for (DWORD level = 0; !node->leaf; ++level) {
    const int shift = 7 - static_cast<int>(level);
    const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
    auto& next = node->child[static_cast<size_t>(index)];
    if (!next) {
      next = std::make_unique<Node>();
      if (level + 1 == colorBits_) {
        next->leaf = true;
        ++leafCount_;
      } else {
        // The list holds plain pointers to nodes owned by their parents. Reduce takes a node off
        // the list before it becomes a leaf, so no entry outlives its node.
        reducible_[level + 1].push_back(next.get());
      }
    }
    node = next.get();
  }
  node->red += red;
  node->green += green;
  node->blue += blue;
  ++node->count;
  const DWORD limit = std::max<DWORD>(colors_, 16);
  while (leafCount_ > limit) Reduce();
}

void COctreeQuantizer::Reduce() {
  // Level 0 is the root itself, which becomes the last leaf standing.
  size_t level = reducible_.size();
  while (level > 1 && reducible_[level - 1].empty()) --level;
  Node* node;
  if (level > 1) {
    node = reducible_[level - 1].back();
    reducible_[level - 1].pop_back();
  } else {
    node = root_.get();
  }
  DWORD merged = 0;
  for (auto& c : node->child) {
    if (!c) continue;
    // Children of a reducible node at the deepest such level are leaves.
    node->red += c->red;
    node->green += c->green;
    node->blue += c->blue;
    node->count += c->count;
    c.reset();
    ++merged;
  }
  node->leaf = true;
  // A node with a single child leaves the count unchanged, which is why AddColor calls Reduce in a
  // loop.
  leafCount_ = leafCount_ - merged + 1;
}

bool COctreeQuantizer::ProcessImage(const CxImage& image) {
  if (!image.IsValid()) return false;
  for (DWORD y = 0; y < image.GetHeight(); ++y) {
    const BYTE* row = image.GetRow(y);
    for (DWORD x = 0; x < image.GetWidth(); ++x) {
      if (image.GetBpp() == 24) {
        AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else {
        const RGBQUAD& q = image.GetPalette()[row[x]];
        AddColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
    }
  }
  return true;
}

void COctreeQuantizer::Leaves(const Node* node, std::vector<const Node*>& out) const {
  if (node->leaf) {
    if (node->count) out.push_back(node);
    return;
  }
  for (const auto& c : node->child)
    if (c) Leaves(c.get(), out);
}

std::vector<RGBQUAD> COctreeQuantizer::GetPalette() const {
  std::vector<const Node*> leaves;
  Leaves(root_.get(), leaves);
  const size_t n = leaves.size();
  const size_t groups = std::min<size_t>(n, colors_);
  std::vector<RGBQUAD> palette;
  for (size_t g = 0; g < groups; ++g) {
    uint64_t r = 0, gr = 0, b = 0, count = 0;
    // The integer bounds spread the leaves evenly and leave no group empty. With 13 leaves and 10
    // groups, group 3 runs from 39 / 10 = 3 up to 52 / 10 = 5 and so merges leaves 3 and 4. With
    // no leaves there are no groups and nothing is divided.
    for (size_t i = g * n / groups; i < (g + 1) * n / groups; ++i) {
      r += leaves[i]->red;
      gr += leaves[i]->green;
      b += leaves[i]->blue;
      count += leaves[i]->count;
    }
    palette.push_back(
        RGBQUAD{static_cast<BYTE>(b / count), static_cast<BYTE>(gr / count), static_cast<BYTE>(r / count), 0});
  }
  return palette;
}

// Builds the whole palette to count it, so a caller that needs both should take the size of
// GetPalette's result.
DWORD COctreeQuantizer::GetColorCount() const { return static_cast<DWORD>(GetPalette().size()); }
