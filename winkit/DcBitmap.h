// Bitmaps that the window system can draw with, beside pixels the video
// library works on.
//
// The platform keeps a bitmap's pixels with the bitmap (32 bits, top line
// first), not in memory a program writes into. So a section here is a
// bitmap made from the pixels when it is asked for: CDcBitmap copies a
// bitmap once into 32-bit pixels; CDcBitmapFeeder keeps its pixels in the
// feeder's buffer (any of its colour formats) and hands out a bitmap of
// them, converted, whenever GetBitmap or GetDc is called.
#pragma once

#include <memory>
#include <vector>

#include "corekit/persist/ValueList.h"
#include "corekit/video/AutoVideoConverter.h"
#include "platform/mfc/Gdi.h"
#include "winkit/BitmapFeeder.h"
#include "winkit/BitmapLoader.h"

// A memory device context with a section selected, made on first use, with
// the object selected before it put back when it goes.
class CSectionDc {
 public:
  CSectionDc() = default;
  CSectionDc(const CSectionDc&) = delete;
  CSectionDc& operator=(const CSectionDc&) = delete;
  ~CSectionDc() { Release(); }
  CDC* Get(CBitmap& section);
  void Release();

 private:
  std::unique_ptr<CDC> mDc;
  CBitmap* mSaved = nullptr;  // the object selected before the section
};

class CDcBitmap {
 public:
  CDcBitmap() = default;
  CDcBitmap(const CDcBitmap&) = delete;
  CDcBitmap& operator=(const CDcBitmap&) = delete;
  virtual ~CDcBitmap();

  // A 32-bit copy of width × |height| pixels of the bitmap (height < 0: top
  // line first, else bottom line first); nothing when there are pixels.
  virtual void CopyBitmap(HBITMAP bitmap, int width, int height);
  virtual void ResetBuffer();
  virtual HBITMAP GetBitmap() { return mSection.GetSafeHandle(); }
  // A memory device context with the section selected; made on first use.
  virtual CDC* GetDc();
  virtual unsigned char* GetBuffer() { return mPixels.empty() ? nullptr : mPixels.data(); }

 protected:
  std::vector<unsigned char> mPixels;
  CBitmap mSection;
  CSectionDc mDc;
};

// A loader whose picture is copied into a CDcBitmap of 32-bit pixels.
class CDcBitmapLoader : public CBitmapLoader {
 public:
  bool Load(const char* module, uint16_t id) override;
  bool Load(const char* path) override;
  void Detach() override;
  int GetHeight() override;
  HBITMAP GetBitmap() override { return mCopy.GetBitmap(); }
  EColorFormat GetColor() override { return kColorRgb32; }
  std::unique_ptr<unsigned char[]> GetData() override;
  // The copy's pixels, owned by the loader.
  unsigned char* GetPixels() { return mCopy.GetBuffer(); }

 protected:
  bool Copy(bool loaded);

  CDcBitmap mCopy;
};

class CDcBitmapFeeder : public CBitmapFeeder {
 public:
  // Tests which colours a buffer can be made in (107, 103, 102, 101).
  CDcBitmapFeeder();
  ~CDcBitmapFeeder() override;

  unsigned char* GetBuffer() override;
  void ResetBuffer() override;
  // The buffer as a bitmap; null without a buffer.
  virtual HBITMAP GetBitmap();
  virtual CDC* GetDc();
  const CValueList& GetColorList() const { return mColorList; }

 protected:
  bool TryBuffer(EColorFormat colour);
  void TestColor(EColorFormat colour);
  bool UpdateSection();

  CValueList mColorList;
  CBitmap mSection;
  CSectionDc mDc;
  CVideoConverter mSectionConverter;
};

// A picture file scaled to the feeder's size and colour.
class CBitmapResizer : public CDcBitmapFeeder {
 public:
  void SetFilePath(const char* path);
  const char* GetFilePath() const { return mFilePath.c_str(); }
  void SetBitmapWidth(uint16_t width) override;
  void SetBitmapHeight(uint16_t height) override;
  void SetNegativeHeight(bool negative) override { mNegativeHeight = negative; }
  void ResetBitmap();
  void ResetScaler();
  void LoadBitmapA();
  void ScaleBitmap();
  HBITMAP GetBitmap() override;
  CDC* GetDc() override;
  bool IsLoaded() const { return mLoaded; }
  bool IsScaled() const { return mScaled; }
  CAutoVideoConverter& GetConverter() { return mConverter; }

 protected:
  std::string mFilePath;
  CDcBitmapLoader mLoader;
  CAutoVideoConverter mConverter;
  bool mLoaded = false;
  bool mScaled = false;
};
