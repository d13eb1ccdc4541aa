// Point, size and rectangle values over the base geometry structures.
#pragma once

#include <algorithm>

#include "platform/win32/types.h"

class CSize;

// Adds neither fields nor virtual functions to POINT, so a CPoint can be sliced to a plain POINT
// without loss, and a POINT converts back implicitly.
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
  CPoint(const POINT& p) : POINT(p) {}  // NOLINT
  explicit CPoint(const SIZE& s) : POINT{s.cx, s.cy} {}
  // Each half passes through SHORT so that its sign survives: 0xFFFE0005 gives x = 5 and y = -2,
  // not 65534.
  explicit CPoint(DWORD packed) : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

  void Offset(int dx, int dy) {
    x += dx;
    y += dy;
  }
  void Offset(const POINT& p) { Offset(p.x, p.y); }
  void Offset(const SIZE& s) { Offset(s.cx, s.cy); }
  bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  bool operator!=(const POINT& p) const { return !(*this == p); }
  CPoint& operator+=(const SIZE& s) {
    Offset(s);
    return *this;
  }
  CPoint& operator-=(const SIZE& s) {
    Offset(-s.cx, -s.cy);
    return *this;
  }
  CPoint& operator+=(const POINT& p) {
    Offset(p);
    return *this;
  }
  CPoint& operator-=(const POINT& p) {
    Offset(-p.x, -p.y);
    return *this;
  }
  CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  // The difference of two points is a size. The body has to wait until CSize is complete, so it
  // stands below that class.
  inline CSize operator-(const POINT& p) const;
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
  CSize(const SIZE& s) : SIZE(s) {}  // NOLINT
  explicit CSize(const POINT& p) : SIZE{p.x, p.y} {}

  bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(const SIZE& s) const { return !(*this == s); }
  CSize& operator+=(const SIZE& s) {
    cx += s.cx;
    cy += s.cy;
    return *this;
  }
  CSize& operator-=(const SIZE& s) {
    cx -= s.cx;
    cy -= s.cy;
    return *this;
  }
  CSize operator+(const SIZE& s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(const SIZE& s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

inline CSize CPoint::operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }

// Right and bottom are outside the rectangle, as on the platform.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}                          // NOLINT
  // A null pointer gives the all-zero rectangle; UnionRect relies on this for its null operands.
  CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}  // NOLINT
  CRect(const POINT& topLeft, const SIZE& size)
      : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
  // The corners are stored as given, so swapped corners give a negative width or height until
  // NormalizeRect is called.
  CRect(const POINT& topLeft, const POINT& bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division rounds towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // The pointer refers to this object itself, so a function that writes through it changes this
  // rectangle.
  operator LPRECT() { return this; }         // NOLINT
  operator LPCRECT() const { return this; }  // NOLINT

  // An inverted rectangle counts as empty too. {5, 5, 5, 5} is empty but not null, since
  // IsRectNull wants four zeros.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // {0, 0, 10, 10} contains (9, 9) but not (10, 10). A rectangle with swapped edges contains no
  // point.
  bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT* r) {
    // Null leaves the rectangle as it was, unlike the pointer constructor, which gives zeros.
    if (r) *static_cast<RECT*>(this) = *r;
  }
  bool EqualRect(const RECT* r) const {
    return r && left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }
  // Moves both opposite edges, so the width grows by twice dx: {10, 10, 20, 20} inflated by 2, 3
  // becomes {8, 7, 22, 23}.
  void InflateRect(int dx, int dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
  }
  void InflateRect(const SIZE& s) { InflateRect(s.cx, s.cy); }
  void InflateRect(int l, int t, int r, int b) {
    left -= l;
    top -= t;
    right += r;
    bottom += b;
  }
  // Nothing stops at zero size: deflating a width of 4 by 3 leaves a width of -2.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(const SIZE& s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
  void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
  // The offsets are worked out before any edge moves, so the size is kept: {10, 20, 30, 50} moved
  // to (0, 0) becomes {0, 0, 20, 30}.
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // Both give false and an empty rectangle when the result is empty.
  bool IntersectRect(const RECT* a, const RECT* b) {
    if (!a || !b) {
      SetRectEmpty();
      return false;
    }
    // The result is built in a local before this rectangle is written, so a or b may point to this
    // one. {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}; rectangles that merely share an
    // edge give an empty result.
    CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty()) {
      SetRectEmpty();
      return false;
    }
    *this = r;
    return true;
  }
  bool UnionRect(const RECT* a, const RECT* b) {
    // Copies turn null into an empty rectangle and let a or b be this one. An empty operand is
    // ignored rather than stretching the result to its coordinates: {0, 0, 0, 0} with {5, 5, 9, 9}
    // gives {5, 5, 9, 9}.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty()) {
      *this = rb;
    } else if (rb.IsRectEmpty()) {
      *this = ra;
    } else {
      SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
              std::max(ra.bottom, rb.bottom));
    }
    // Reached with an empty result when both operands were empty; the leftover coordinates are
    // then cleared to zeros.
    if (IsRectEmpty()) {
      SetRectEmpty();
      return false;
    }
    return true;
  }

  bool operator==(const RECT& r) const { return EqualRect(&r); }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
  CRect& operator+=(const POINT& p) {
    OffsetRect(p);
    return *this;
  }
  CRect& operator-=(const POINT& p) {
    OffsetRect(-p.x, -p.y);
    return *this;
  }
  // Adding a size moves the rectangle, just as adding a point does; it does not enlarge it.
  CRect& operator+=(const SIZE& s) {
    OffsetRect(s);
    return *this;
  }
  CRect& operator-=(const SIZE& s) {
    OffsetRect(-s.cx, -s.cy);
    return *this;
  }
  CRect operator+(const POINT& p) const {
    CRect r(*this);
    r.OffsetRect(p);
    return r;
  }
  CRect operator-(const POINT& p) const {
    CRect r(*this);
    r.OffsetRect(-p.x, -p.y);
    return r;
  }
  // With no overlap this rectangle becomes all zeros, so its former position is lost.
  CRect& operator&=(const RECT& r) {
    CRect a(*this);
    IntersectRect(&a, &r);
    return *this;
  }
  CRect& operator|=(const RECT& r) {
    CRect a(*this);
    UnionRect(&a, &r);
    return *this;
  }
  CRect operator&(const RECT& r) const {
    CRect out;
    out.IntersectRect(this, &r);
    return out;
  }
  CRect operator|(const RECT& r) const {
    CRect out;
    out.UnionRect(this, &r);
    return out;
  }
};
