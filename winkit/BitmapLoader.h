// Pictures as system bitmaps: read from a file (BMP, JPEG, GIF) or taken from
// the bitmap resources, and handed out with their pixels.
//
// The platform's bitmaps hold 32-bit pixels (blue, green, red, unused), rows
// top line first, so a loaded bitmap reports colour 107 and a negative height.
#pragma once

#include <cstdint>
#include <memory>

#include "corekit/video/ColorFormat.h"
#include "platform/mfc/Gdi.h"

class CBitmapLoader {
 public:
  CBitmapLoader() = default;
  CBitmapLoader(const CBitmapLoader&) = delete;
  CBitmapLoader& operator=(const CBitmapLoader&) = delete;
  virtual ~CBitmapLoader();

  // The bitmap resource of that id (resources are one table for the whole
  // program, so the module name only documents where it came from).
  virtual bool Load(const char* module, uint16_t id);
  // The whole file, decoded; false for an empty, unreadable or unknown file.
  virtual bool Load(const char* path);
  virtual void Detach();
  virtual int GetWidth();
  // Minus the bitmap's height: the pixels start with the top line.
  virtual int GetHeight();
  virtual HBITMAP GetBitmap() { return mBitmap; }
  // 100, 101/102, 103 or 107 by the bitmap's bits per pixel; 0 when unknown.
  virtual EColorFormat GetColor();
  // A copy of the bitmap's pixels, null without a bitmap or when they cannot
  // be read.
  virtual std::unique_ptr<unsigned char[]> GetData();

 protected:
  bool Adopt(HBITMAP bitmap);
  bool Describe(BITMAP& info) const;

  HBITMAP mBitmap = nullptr;
};
