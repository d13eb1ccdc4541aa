/*
 * Keeps a bitmap with a shape worked out from its pixels, and draws it cut to that shape. A new id
 * loads a bitmap, and LoadImage turns it into the image, size and region that later draws share.
 * Draw selects the image into a memory context and passes it to TransparentBitBlt, which does the
 * clipping.
 */
#include "uikit/controls/SkinObject.h"

#include <cstring>

CSkinObject::~CSkinObject() = default;

void CSkinObject::SetBitmapId(UINT id) {
  if (id == mBitmapId) return;
  // Stored before the load, because LoadImage finds the pixel data through mBitmapId.
  mBitmapId = id;
  CBitmap bitmap;
  if (id != 0 && bitmap.LoadBitmap(id)) LoadImage(&bitmap);
}

void CSkinObject::LoadImage(CBitmap* bitmap) {
  mImage.DeleteObject();
  mRegion.DeleteObject();
  mWidth = mHeight = 0;
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return;
  // Detach hands the handle over, so the caller's CBitmap no longer deletes it when it goes out of
  // scope.
  mImage.Attach(bitmap->Detach());
  const Picture* picture = FindBitmapResource(mBitmapId);
  BITMAP info{};
  mImage.GetBitmap(&info);
  mWidth = info.bmWidth;
  mHeight = info.bmHeight;
  // CombineRgn needs an existing region to write to, hence the empty one.
  mRegion.CreateRectRgn(0, 0, 0, 0);
  if (picture == nullptr || picture->Empty()) {
    mRegion.SetRectRgn(0, 0, mWidth, mHeight);
    return;
  }
  // Runs of pixels unlike the key colour, row by row.
  const BYTE* key = picture->Pixel(0, 0);
  for (int y = 0; y < picture->height; ++y) {
    int x = 0;
    while (x < picture->width) {
      while (x < picture->width && std::memcmp(picture->Pixel(x, y), key, 3) == 0) ++x;
      int start = x;
      while (x < picture->width && std::memcmp(picture->Pixel(x, y), key, 3) != 0) ++x;
      if (x > start) {
        CRgn run;
        run.CreateRectRgn(start, y, x, y + 1);
        // With key pixels at x 0 to 2 and others at 3 to 6, row y adds the rectangle (3, y, 7, y +
        // 1); right and bottom edges are exclusive.
        mRegion.CombineRgn(&mRegion, &run, RGN_OR);
      }
    }
  }
}

void CSkinObject::TransparentBitBlt(CDC* dc, int x, int y, int width, int height, CDC* source, int sx, int sy) {
  if (dc == nullptr || source == nullptr || mRegion.GetSafeHandle() == nullptr) return;
  CRgn clip;
  clip.CreateRectRgn(0, 0, 0, 0);
  // A copy is shifted, so mRegion stays relative to the image's corner for the next draw.
  clip.CopyRgn(&mRegion);
  clip.OffsetRgn(x, y);
  dc->SelectClipRgn(&clip);
  dc->BitBlt(x, y, width, height, source, sx, sy, SRCCOPY);
  dc->SelectClipRgn(nullptr);
}

void CSkinObject::Draw(CDC* dc, int x, int y) {
  if (dc == nullptr || mImage.GetSafeHandle() == nullptr) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(&mImage);
  TransparentBitBlt(dc, x, y, mWidth, mHeight, &memory, 0, 0);
  // The image must leave the context before the context goes, or it could not be selected
  // elsewhere or deleted.
  memory.SelectObject(old);
}
