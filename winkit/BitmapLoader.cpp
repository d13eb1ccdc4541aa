/*
 * Turns a bitmap resource or a picture file into one owned bitmap handle and answers questions
 * about it. Both Load methods release the previous handle before they look for the new picture, so
 * a failed load leaves the loader empty. The getters go through Describe, which makes them return
 * 0, kColorNone or null when nothing is loaded.
 */
#include "winkit/BitmapLoader.h"

#include <new>

#include "platform/mfc/Resources.h"
#include "platform/win32/faults.h"

CBitmapLoader::~CBitmapLoader() { CBitmapLoader::Detach(); }

bool CBitmapLoader::Adopt(HBITMAP bitmap) {
  mBitmap = bitmap;
  return mBitmap != nullptr;
}

bool CBitmapLoader::Load(const char* /*module*/, uint16_t id) {
  Detach();
  const Picture* picture = FindBitmapResource(id);
  if (picture == nullptr || picture->Empty()) return false;
  return Adopt(CBitmap::CreateHandle(picture->width, picture->height, picture->bgra.data()));
}

bool CBitmapLoader::Load(const char* path) {
  Detach();
  if (path == nullptr) return false;
  Picture picture;
  if (!ReadPictureFile(path, picture) || picture.Empty()) return false;
  return Adopt(CBitmap::CreateHandle(picture.width, picture.height, picture.bgra.data()));
}

void CBitmapLoader::Detach() {
  // The loader owns the handle; clearing it afterwards keeps a second Detach from deleting it
  // again.
  if (mBitmap != nullptr) ::DeleteObject(mBitmap);
  mBitmap = nullptr;
}

bool CBitmapLoader::Describe(BITMAP& info) const {
  if (mBitmap == nullptr) return false;
  CBitmap* bitmap = CBitmap::FromHandle(mBitmap);
  return bitmap != nullptr && bitmap->GetBitmap(&info) != 0;
}

int CBitmapLoader::GetWidth() {
  BITMAP info{};
  return Describe(info) ? info.bmWidth : 0;
}

int CBitmapLoader::GetHeight() {
  BITMAP info{};
  // A negative height marks rows stored top line first, as in a Windows bitmap header.
  return Describe(info) ? -info.bmHeight : 0;
}

EColorFormat CBitmapLoader::GetColor() {
  BITMAP info{};
  if (!Describe(info)) return kColorNone;
  switch (info.bmBitsPixel) {
    case 8:
      return kColorRgb8;
    case 16:
      return kColorRgb565;
    case 24:
      return kColorRgb24;
    case 32:
      return kColorRgb32;
    default:
      return kColorNone;
  }
}

std::unique_ptr<unsigned char[]> CBitmapLoader::GetData() {
  BITMAP info{};
  if (!Describe(info) || win32::TakeFault(win32::EFault::kReadPixels)) return nullptr;
  const DWORD size = static_cast<DWORD>(info.bmWidthBytes) * static_cast<DWORD>(info.bmHeight);
  if (size == 0) return nullptr;
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[size]);
  // Fewer bytes than asked count as failure, so a caller gets a full copy of the pixels or null.
  if (!data || CBitmap::FromHandle(mBitmap)->GetBitmapBits(size, data.get()) != size) return nullptr;
  return data;
}
