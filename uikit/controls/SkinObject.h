// A bitmap skin of a window: the image of a resource id with its size and its
// shape. The shape (region) is every pixel whose colour differs from the
// top-left pixel, the key colour of the skins. Drawing copies the image
// clipped to that shape, so the key colour never shows.
#pragma once

#include "platform/mfc/Windows.h"

class CSkinObject {
 public:
  CSkinObject() = default;
  CSkinObject(const CSkinObject&) = delete;
  CSkinObject& operator=(const CSkinObject&) = delete;
  virtual ~CSkinObject();

  // Loads the bitmap of that id when it differs from the current one and
  // hands it to LoadImage; an id without a bitmap leaves the skin empty.
  void SetBitmapId(UINT id);
  UINT GetBitmapId() const { return mBitmapId; }
  // Keeps the image with its size and shape; the bitmap is the skin's from
  // then on.
  virtual void LoadImage(CBitmap* bitmap);
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  CBitmap& GetImage() { return mImage; }
  CRgn& GetRegion() { return mRegion; }
  // Copies the image from the source context into dc, clipped to the shape
  // placed at (x, y).
  void TransparentBitBlt(CDC* dc, int x, int y, int width, int height, CDC* source, int sx, int sy);
  // Draws the skin's own image at (x, y).
  void Draw(CDC* dc, int x, int y);

 protected:
  UINT mBitmapId = 0;
  CBitmap mImage;
  CRgn mRegion;
  int mWidth = 0;
  int mHeight = 0;
};
