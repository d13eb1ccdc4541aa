/*
 * Keeps drawable bitmaps in step with pixel memory. CDcBitmapLoader passes each loaded picture to
 * a CDcBitmap, which holds it as 32-bit pixels and as a section; CDcBitmapFeeder converts its
 * buffer into a section each time a bitmap or device context is asked for. CBitmapResizer joins
 * the two: it loads a file, scales the loader's pixels into the feeder's buffer and hands out the
 * result. A section stays selected in its CSectionDc, so the device context must be released
 * before the section is deleted.
 */
#include "winkit/DcBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---- CSectionDc ----

CDC* CSectionDc::Get(CBitmap& section) {
  // The section is selected only when the device context is made. Later calls return the same
  // context whatever they pass, until Release.
  if (!mDc) {
    mDc = std::make_unique<CDC>();
    if (!mDc->CreateCompatibleDC(nullptr)) {
      mDc.reset();
      return nullptr;
    }
    mSaved = mDc->SelectObject(&section);
  }
  return mDc.get();
}

void CSectionDc::Release() {
  if (mDc) {
    // Selecting the earlier object again frees the section from the context, so that its owner can
    // delete it afterwards.
    if (mSaved != nullptr) mDc->SelectObject(mSaved);
    mDc->DeleteDC();
    mDc.reset();
  }
  mSaved = nullptr;
}

// ---- CDcBitmap ----

CDcBitmap::~CDcBitmap() { CDcBitmap::ResetBuffer(); }

void CDcBitmap::CopyBitmap(HBITMAP bitmap, int width, int height) {
  // Existing pixels block a second copy, so ResetBuffer must come first. The height may be
  // negative, hence only 0 is refused.
  if (!mPixels.empty() || bitmap == nullptr || width <= 0 || height == 0) return;
  CBitmap* source = CBitmap::FromHandle(bitmap);
  BITMAP info{};
  if (source == nullptr || source->GetBitmap(&info) == 0 || info.bmBitsPixel != 32) return;
  const DWORD size = static_cast<DWORD>(info.bmWidthBytes) * static_cast<DWORD>(info.bmHeight);
  std::vector<unsigned char> bits(size);
  if (size == 0 || source->GetBitmapBits(size, bits.data()) != size) return;
  const int lines = std::abs(height);
  const int w = std::min<int>(width, info.bmWidth), h = std::min<int>(lines, info.bmHeight);
  // The section: width × |height|, what the bitmap does not cover black.
  std::vector<unsigned char> topDown(static_cast<size_t>(width) * lines * 4, 0);
  // Copied line by line because the bitmap's line length and width can differ from those of the
  // copy. A 100-pixel line copied to a width of 120 leaves 20 black pixels at its right.
  for (int y = 0; y < h; ++y)
    std::memcpy(&topDown[static_cast<size_t>(y) * width * 4], &bits[static_cast<size_t>(y) * info.bmWidthBytes],
                static_cast<size_t>(w) * 4);
  HBITMAP section = CBitmap::CreateHandle(width, lines, topDown.data());
  if (section == nullptr) return;
  mSection.Attach(section);
  mPixels = topDown;
  if (height > 0)  // bottom line first
    for (int y = 0; y < lines; ++y)
      std::memcpy(&mPixels[static_cast<size_t>(y) * width * 4],
                  &topDown[static_cast<size_t>(lines - 1 - y) * width * 4], static_cast<size_t>(width) * 4);
}

void CDcBitmap::ResetBuffer() {
  // The context goes first because it still has the section selected.
  mDc.Release();
  mSection.DeleteObject();
  mPixels.clear();
}

CDC* CDcBitmap::GetDc() {
  if (mSection.GetSafeHandle() == nullptr) return nullptr;
  return mDc.Get(mSection);
}

// ---- CDcBitmapLoader ----

bool CDcBitmapLoader::Copy(bool loaded) {
  if (!loaded) return false;
  // GetHeight is this class's, positive: the copy is stored bottom line first.
  mCopy.CopyBitmap(CBitmapLoader::GetBitmap(), GetWidth(), GetHeight());
  // The result tells of the load alone. If no copy could be made, GetPixels returns null.
  return true;
}

bool CDcBitmapLoader::Load(const char* module, uint16_t id) {
  // Drops the earlier copy first, as CopyBitmap does nothing while it holds pixels.
  Detach();
  return Copy(CBitmapLoader::Load(module, id));
}

bool CDcBitmapLoader::Load(const char* path) {
  Detach();
  return Copy(CBitmapLoader::Load(path));
}

void CDcBitmapLoader::Detach() {
  mCopy.ResetBuffer();
  CBitmapLoader::Detach();
}

int CDcBitmapLoader::GetHeight() { return std::abs(CBitmapLoader::GetHeight()); }

std::unique_ptr<unsigned char[]> CDcBitmapLoader::GetData() {
  unsigned char* pixels = mCopy.GetBuffer();
  if (pixels == nullptr) return nullptr;
  // The same width and height that Copy passed to CopyBitmap, at four bytes a pixel.
  const size_t size = static_cast<size_t>(GetWidth()) * GetHeight() * 4;
  std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[size]);
  if (copy) std::memcpy(copy.get(), pixels, size);
  return copy;
}

// ---- CDcBitmapFeeder ----

CDcBitmapFeeder::CDcBitmapFeeder() {
  // The order here is the order of the colour list. During construction the virtual calls made by
  // TryBuffer reach this class's versions, not those of a derived class.
  for (EColorFormat colour : {kColorRgb32, kColorRgb24, kColorRgb565, kColorRgb555}) TestColor(colour);
}

CDcBitmapFeeder::~CDcBitmapFeeder() { CDcBitmapFeeder::ResetBuffer(); }

void CDcBitmapFeeder::TestColor(EColorFormat colour) {
  if (TryBuffer(colour)) mColorList.Add(colour);
}

// Makes a trial buffer of 160 × 120 in the given colour and reports whether that worked. The
// buffer is dropped before the old settings return, so none of the trial size is left behind.
bool CDcBitmapFeeder::TryBuffer(EColorFormat colour) {
  const EColorFormat oldColour = mColor;
  const uint16_t oldWidth = mBitmapWidth, oldHeight = mBitmapHeight;
  const bool oldNegative = mNegativeHeight;
  mColor = colour;
  mBitmapWidth = 160;
  mBitmapHeight = 120;
  mNegativeHeight = true;
  const bool made = GetBuffer() != nullptr;
  ResetBuffer();
  mColor = oldColour;
  mBitmapWidth = oldWidth;
  mBitmapHeight = oldHeight;
  mNegativeHeight = oldNegative;
  return made;
}

unsigned char* CDcBitmapFeeder::GetBuffer() { return CBitmapFeeder::GetBuffer(); }

void CDcBitmapFeeder::ResetBuffer() {
  if (!HasBuffer()) return;
  // Context, section, then buffer: the context has the section selected, so it must let go before
  // the section is deleted.
  mDc.Release();
  mSection.DeleteObject();
  CBitmapFeeder::ResetBuffer();
  SetBufferSize(0);
}

// Converts the whole buffer on each call, so changes made to the pixels since the last call show
// up in the bitmap. False when there is no buffer, a side is 0 or the conversion fails.
bool CDcBitmapFeeder::UpdateSection() {
  unsigned char* buffer = GetBuffer();
  if (buffer == nullptr || mBitmapWidth == 0 || mBitmapHeight == 0) return false;
  std::vector<unsigned char> bgra(static_cast<size_t>(mBitmapWidth) * mBitmapHeight * 4, 0);
  mSectionConverter.SetInputFormat(mColor, mBitmapWidth, mBitmapHeight);
  // The buffer's line order follows mNegativeHeight, while the section needs the top line first.
  mSectionConverter.SetInputTopDown(mNegativeHeight);
  mSectionConverter.SetOutputFormat(kColorRgb32, mBitmapWidth, mBitmapHeight);
  mSectionConverter.SetOutputTopDown(true);
  if (!mSectionConverter.Convert(buffer, bgra.data(), 0)) return false;
  if (mSection.GetSafeHandle() == nullptr) {
    HBITMAP section = CBitmap::CreateHandle(mBitmapWidth, mBitmapHeight, bgra.data());
    if (section == nullptr) return false;
    mSection.Attach(section);
  } else {
    // Rewriting the bits keeps the handle, so a device context that has the section selected stays
    // usable.
    mSection.SetBitmapBits(static_cast<DWORD>(bgra.size()), bgra.data());
  }
  return true;
}

HBITMAP CDcBitmapFeeder::GetBitmap() { return UpdateSection() ? mSection.GetSafeHandle() : nullptr; }

CDC* CDcBitmapFeeder::GetDc() {
  if (!UpdateSection()) return nullptr;
  return mDc.Get(mSection);
}

// ---- CBitmapResizer ----

void CBitmapResizer::SetFilePath(const char* path) {
  const std::string p = path != nullptr ? path : "";
  if (p == mFilePath) return;
  mFilePath = p.substr(0, 259);
  ResetBitmap();
}

void CBitmapResizer::SetBitmapWidth(uint16_t width) {
  // A new size drops only the scaled result. The loaded picture is kept and scaled again on the
  // next request.
  if (width == mBitmapWidth) return;
  mBitmapWidth = width;
  ResetScaler();
}

void CBitmapResizer::SetBitmapHeight(uint16_t height) {
  if (height == mBitmapHeight) return;
  mBitmapHeight = height;
  ResetScaler();
}

void CBitmapResizer::ResetBitmap() {
  // The loader keeps its old picture until the next LoadBitmapA, whose Load detaches it.
  mLoaded = false;
  ResetScaler();
}

void CBitmapResizer::ResetScaler() {
  // The buffer was made for the old size, so it has to go together with the scaled mark.
  ResetBuffer();
  mScaled = false;
}

void CBitmapResizer::LoadBitmapA() {
  if (mLoaded) return;
  mLoader.Load(mFilePath.c_str());
  mLoaded = true;  // also when it failed: the next try needs a new path
}

void CBitmapResizer::ScaleBitmap() {
  LoadBitmapA();
  if (mScaled) return;
  mConverter.SetOriginalWidth(static_cast<uint16_t>(mLoader.GetWidth()));
  // The loader reports a positive height and stores its pixels bottom line first, so a picture 480
  // lines high gives 480 and an input that is not top-down.
  const int h = mLoader.GetHeight();
  mConverter.SetOriginalHeight(static_cast<uint16_t>(h < 1 ? -h : h));
  mConverter.SetInputTopDown(h < 1);
  mConverter.SetInputColor(mLoader.GetColor());
  mConverter.SetTargetWidth(mBitmapWidth);
  mConverter.SetTargetHeight(mBitmapHeight);
  mConverter.SetOutputColor(mColor);
  mConverter.SetOutputTopDown(mNegativeHeight);
  unsigned char* pixels = mLoader.GetPixels();
  unsigned char* buffer = GetBuffer();
  if (pixels != nullptr && buffer != nullptr) mConverter.Convert(pixels, buffer, 0);
  // Set even when nothing was converted, so a failed picture is not tried again until ResetScaler
  // clears the mark.
  mScaled = true;
}

HBITMAP CBitmapResizer::GetBitmap() {
  // The buffer must be filled before the base class converts it into the section.
  ScaleBitmap();
  return CDcBitmapFeeder::GetBitmap();
}

CDC* CBitmapResizer::GetDc() {
  ScaleBitmap();
  return CDcBitmapFeeder::GetDc();
}
