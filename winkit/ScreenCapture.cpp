/*
 * Fills a bitmap buffer with a picture of the screen or with a slide from a list of files. Capture
 * works out a rectangle from the current mode, reads it, lays it on a white canvas, blends in the
 * pointer if wanted and converts the result to the buffer's colour and line order. Render loads
 * one slide and has the converter scale it with its aspect ratio kept. Capture takes an unset
 * bitmap size from its rectangle, while Render needs the size to be set beforehand. The slide
 * feeder owns its slides and frees them in Reset.
 */
#include "winkit/ScreenCapture.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Screen.h"
#include "platform/mfc/Wnd.h"

namespace {

// Draws a picture with its alpha over a 32-bit canvas (top line first).
void Blend(Picture& canvas, const Picture& picture, int x, int y) {
  // Pixels that fall outside the canvas are skipped, so the picture may hang over any edge.
  for (int row = 0; row < picture.height; ++row) {
    int cy = y + row;
    if (cy < 0 || cy >= canvas.height) continue;
    for (int col = 0; col < picture.width; ++col) {
      int cx = x + col;
      if (cx < 0 || cx >= canvas.width) continue;
      const BYTE* s = picture.Pixel(col, row);
      BYTE* d = canvas.Pixel(cx, cy);
      const int a = s[3];
      // Mixes by alpha: source 200 over canvas 100 with alpha 128 gives (25600 + 12700) / 255 =
      // 150. Alpha 0 keeps the canvas and 255 replaces it.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<BYTE>((s[c] * a + d[c] * (255 - a)) / 255);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CScreenCapture

CScreenCapture::CScreenCapture() {
  // Sizes are held in 16 bits, so they are clamped before the cast instead of wrapping round.
  mScreenWidth = static_cast<uint16_t>(std::clamp(GetSystemMetrics(SM_CXSCREEN), 0, 65535));
  mScreenHeight = static_cast<uint16_t>(std::clamp(GetSystemMetrics(SM_CYSCREEN), 0, 65535));
  // The display's format by its bits per pixel.
  CDC display;
  switch (display.GetDeviceCaps(BITSPIXEL)) {
    case 16:
      SetColor(kColorRgb565);
      break;
    case 24:
      SetColor(kColorRgb24);
      break;
    case 32:
      SetColor(kColorRgb32);
      break;
    default:
      SetColor(kColorNone);
  }
}

// Clears the bitmap size so that the next Capture takes it from the new mode's rectangle. Window
// mode with no window set picks the one in the foreground now and stays with it.
void CScreenCapture::SetCapture(EScreenCapture capture) {
  mCapture = capture;
  mBitmapWidth = 0;
  mBitmapHeight = 0;
  if (mCapture == kScreenCaptureWindow && !mWindow) {
    CWnd* foreground = CWnd::GetForegroundWindow();
    if (foreground) mWindow = foreground->GetSafeHwnd();
  }
  CalculateWindowSize();
}

void CScreenCapture::SetWindow(HWND window) {
  mWindow = window;
  CalculateWindowSize();
}

// Also drops the bitmap width, which then follows the capture width again. A bitmap width of its
// own must therefore be set after this call.
void CScreenCapture::SetWidth(uint16_t width) {
  mWidth = width;
  mBitmapWidth = 0;
}

void CScreenCapture::SetHeight(uint16_t height) {
  mHeight = height;
  mBitmapHeight = 0;
}

void CScreenCapture::SetBlockSize(uint16_t size) {
  switch (size) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
      mBlockSize = size;
      break;
    default:
      break;
  }
}

bool CScreenCapture::WindowRect(RECT& rect) const {
  // Another program's window, from the display.
  if (const unsigned long foreign = mfc::ForeignWindowId(mWindow)) return mfc::ReadForeignWindowRect(foreign, rect);
  CWnd* window = mWindow ? CWnd::FromHandle(mWindow) : nullptr;
  if (!window || !window->GetSafeHwnd()) return false;
  CRect r;
  window->GetWindowRect(&r);
  rect = r;
  return true;
}

// A foreign window counts as minimised whenever it is not viewable. A window of this program that
// has gone gives false here, and it is WindowRect that then reports the failure.
bool CScreenCapture::WindowMinimised() const {
  if (const unsigned long foreign = mfc::ForeignWindowId(mWindow)) return !mfc::IsForeignWindowViewable(foreign);
  CWnd* window = mWindow ? CWnd::FromHandle(mWindow) : nullptr;
  return window && window->GetSafeHwnd() && window->IsIconic();
}

bool CScreenCapture::CursorPosition(POINT& point) const { return GetCursorPos(&point) != FALSE; }

void CScreenCapture::CalculateWindowSize() {
  if (mCapture != kScreenCaptureWindow) return;
  RECT rect;
  // When the window cannot be read, the last known size stays in place.
  if (!WindowRect(rect)) return;
  mWidth = static_cast<uint16_t>(std::clamp<LONG>(rect.right - rect.left, 0, 65535));
  mHeight = static_cast<uint16_t>(std::clamp<LONG>(rect.bottom - rect.top, 0, 65535));
}

uint16_t CScreenCapture::AdjustWidth(uint16_t size, bool upward) const {
  if (size < 32) return 32;
  if (mBlockSize != 0 && size % mBlockSize != 0) {
    uint32_t down = size - size % mBlockSize;
    // With blocks of 4, a size of 101 becomes 104 upward and 100 downward. The sum is made in 32
    // bits because 65532 + 4 would wrap to 0 in 16.
    return static_cast<uint16_t>(upward ? std::min<uint32_t>(down + mBlockSize, 65535) : down);
  }
  return size;
}

uint16_t CScreenCapture::GetWidth() {
  switch (mCapture) {
    case kScreenCaptureRect:
    case kScreenCaptureMouse:
      if (mWidth != 0 && mWidth < mScreenWidth) return AdjustWidth(mWidth, true);
      // A width of zero, or one not below the screen's, means the full screen. It is rounded down
      // so as not to pass the edge: 1366 gives 1364 with blocks of 4.
      return AdjustWidth(mScreenWidth, false);
    case kScreenCaptureWindow: {
      RECT rect;
      // Zero tells Capture that there is nothing to read. A window that has grown since its size
      // was taken also gives zero until CalculateWindowSize runs again; one that has shrunk keeps
      // the stored width.
      if (WindowMinimised() || !WindowRect(rect) || rect.right - rect.left > mWidth) return 0;
      return AdjustWidth(mWidth, true);
    }
    default:
      return AdjustWidth(mScreenWidth, false);
  }
}

uint16_t CScreenCapture::GetHeight() {
  switch (mCapture) {
    case kScreenCaptureRect:
    case kScreenCaptureMouse:
      if (mHeight != 0 && mHeight < mScreenHeight) return AdjustHeight(mHeight, true);
      return AdjustHeight(mScreenHeight, false);
    case kScreenCaptureWindow: {
      RECT rect;
      if (WindowMinimised() || !WindowRect(rect) || rect.bottom - rect.top > mHeight) return 0;
      return AdjustHeight(mHeight, true);
    }
    default:
      return AdjustHeight(mScreenHeight, false);
  }
}

uint16_t CScreenCapture::GetX() {
  switch (mCapture) {
    case kScreenCaptureRect: {
      if (mWidth == 0 || mHeight == 0) return 0;
      const uint32_t w = AdjustWidth(mWidth, true);
      if (mX + w <= mScreenWidth) return mX;
      // Moves the rectangle left when it would pass the right edge: x 1900 with width 101, rounded
      // to 104, on a 1920 screen gives 1816.
      return mWidth > mScreenWidth ? 0 : static_cast<uint16_t>(mScreenWidth - w);
    }
    case kScreenCaptureWindow: {
      RECT rect;
      // The result is unsigned, so a window starting left of the screen is taken from column 0.
      if (!WindowRect(rect) || rect.left < 0) return 0;
      return static_cast<uint16_t>(std::min<LONG>(rect.left, 65535));
    }
    case kScreenCaptureMouse: {
      POINT cursor{};
      CursorPosition(cursor);
      const int w = GetWidth(), half = w / 2;
      // Centres the box on the pointer but keeps it on the screen. With a width of 320 on a 1920
      // screen, a pointer at 900 gives 740, at 1800 gives 1600 and at 100 gives 0.
      if (cursor.x + half > mScreenWidth) return static_cast<uint16_t>(std::max(mScreenWidth - w, 0));
      if (cursor.x < half) return 0;
      return static_cast<uint16_t>(cursor.x - half);
    }
    default:
      return 0;
  }
}

// Follows the same rules as GetX with heights and the top edge, so a change to one usually belongs
// in both.
uint16_t CScreenCapture::GetY() {
  switch (mCapture) {
    case kScreenCaptureRect: {
      if (mWidth == 0 || mHeight == 0) return 0;
      const uint32_t h = AdjustHeight(mHeight, true);
      if (mY + h <= mScreenHeight) return mY;
      return mHeight > mScreenHeight ? 0 : static_cast<uint16_t>(mScreenHeight - h);
    }
    case kScreenCaptureWindow: {
      RECT rect;
      if (!WindowRect(rect) || rect.top < 0) return 0;
      return static_cast<uint16_t>(std::min<LONG>(rect.top, 65535));
    }
    case kScreenCaptureMouse: {
      POINT cursor{};
      CursorPosition(cursor);
      const int h = GetHeight(), half = h / 2;
      if (cursor.y + half > mScreenHeight) return static_cast<uint16_t>(std::max(mScreenHeight - h, 0));
      if (cursor.y < half) return 0;
      return static_cast<uint16_t>(cursor.y - half);
    }
    default:
      return 0;
  }
}

uint16_t CScreenCapture::GetBitmapWidth() const {
  // A bitmap width that has been set wins over the capture width. The cast is needed because
  // GetWidth is not const, although it changes no field.
  return mBitmapWidth != 0 ? mBitmapWidth : const_cast<CScreenCapture*>(this)->GetWidth();
}

uint16_t CScreenCapture::GetBitmapHeight() const {
  return mBitmapHeight != 0 ? mBitmapHeight : const_cast<CScreenCapture*>(this)->GetHeight();
}

bool CScreenCapture::Capture() {
  const int width = GetWidth(), height = GetHeight();
  if (width == 0 || height == 0) return false;
  const uint16_t bitmapWidth = GetBitmapWidth(), bitmapHeight = GetBitmapHeight();
  // The buffer is made at the bitmap size.
  if (mBitmapWidth == 0) mBitmapWidth = bitmapWidth;
  // The size now stays for later captures, even if the window changes, until SetCapture or the
  // matching size setter clears it.
  if (mBitmapHeight == 0) mBitmapHeight = bitmapHeight;
  unsigned char* buffer = GetBuffer();
  if (!buffer) return true;
  const int x = GetX(), y = GetY();
  Picture screen;
  if (!mfc::ReadScreen(x, y, width, height, screen)) return false;  // the copy failed: say so

  // The bitmap: white, the capture at its top-left corner, the pointer over it.
  Picture canvas;
  canvas.width = bitmapWidth;
  canvas.height = bitmapHeight;
  canvas.bgra.assign(static_cast<size_t>(bitmapWidth) * bitmapHeight * 4, 255);
  // Each line is cut to the smaller of the two sizes, at four bytes a pixel, so the copy stays
  // within both pictures.
  for (int row = 0; row < std::min<int>(screen.height, bitmapHeight); ++row)
    std::copy_n(screen.Pixel(0, row), static_cast<size_t>(std::min<int>(screen.width, bitmapWidth)) * 4,
                canvas.Pixel(0, row));
  if (mWantCursor) {
    POINT position{}, hotSpot{};
    Picture pointer;
    // The position is where the hot spot lies on the screen. Taking off the hot spot and the
    // capture's origin gives the canvas place: 500 - 4 - 300 = 196.
    if (mfc::ReadPointer(position, pointer, hotSpot))
      Blend(canvas, pointer, position.x - hotSpot.x - x, position.y - hotSpot.y - y);
  }

  // Into the buffer's colour and line order.
  CVideoConverter converter;
  // Both sides have the same size, so this conversion changes colour format and line order without
  // scaling.
  converter.SetInputFormat(kColorRgb32, bitmapWidth, bitmapHeight);
  converter.SetInputTopDown(true);
  converter.SetOutputFormat(mColor, bitmapWidth, bitmapHeight);
  converter.SetOutputTopDown(mNegativeHeight);
  return converter.Convert(canvas.bgra.data(), buffer, 0);
}

// ---------------------------------------------------------------------------
// CSlideShowFeeder

CSlideShowFeeder::CSlideShowFeeder() { mConverter.SetVideoScaling(kVideoScalingLetterBox); }

CSlideShowFeeder::~CSlideShowFeeder() { Reset(); }

void CSlideShowFeeder::AddFile(const char* path, double duration, double aspectRatio) {
  auto* slide = new SSlideFile;
  // A null path is kept as empty text, so the slide is still added and its duration still counts
  // in the start times.
  slide->path = std::string(path ? path : "").substr(0, 259);
  slide->duration = duration;
  slide->aspectRatio = aspectRatio;
  mFiles.Add(slide);
}

void CSlideShowFeeder::Reset() {
  // The list holds untyped pointers, so the slides are deleted through their real type before the
  // entries are removed.
  for (int i = 0; i < mFiles.GetItemCount(); ++i) delete static_cast<SSlideFile*>(mFiles.GetAt(i));
  while (mFiles.GetItemCount() > 0) mFiles.RemoveAt(mFiles.GetItemCount() - 1);
}

SSlideFile* CSlideShowFeeder::GetFile(int index) const {
  if (index < 0 || index >= mFiles.GetItemCount()) return nullptr;
  return static_cast<SSlideFile*>(mFiles.GetAt(index));
}

// With durations 5, 3 and 4, slide 2 starts at 8. An index past the end gives the total, 12, and a
// negative one gives 0.
double CSlideShowFeeder::GetStartTime(int index) const {
  double start = 0;
  for (int i = 0; i < index && i < mFiles.GetItemCount(); ++i) start += GetFile(i)->duration;
  return start;
}

bool CSlideShowFeeder::Render(int index, double& start, double& end) {
  if (GetBitmapWidth() == 0 || GetBitmapHeight() == 0) return false;
  unsigned char* buffer = GetBuffer();
  SSlideFile* slide = GetFile(index);
  if (!slide) return false;
  start = GetStartTime(index);
  end = start + slide->duration;
  CDcBitmapLoader loader;
  if (!loader.Load(slide->path.c_str())) return false;
  const int width = loader.GetWidth(), rawHeight = loader.GetHeight();
  // A height below 1 marks a picture stored top line first: -480 means 480 lines, and the sign
  // goes to SetInputTopDown.
  const int height = rawHeight < 1 ? -rawHeight : rawHeight;
  if (width == 0 || height == 0) return false;
  // Without a stored ratio the pixels are taken as square. The cast avoids whole-number division,
  // which would make 640 by 480 a ratio of 1.
  mConverter.SetInputAspectRatio(slide->aspectRatio != 0 ? slide->aspectRatio : static_cast<double>(width) / height);
  mConverter.SetOutputAspectRatio(mAspectRatio);
  mConverter.SetOriginalWidth(static_cast<uint16_t>(width));
  mConverter.SetOriginalHeight(static_cast<uint16_t>(height));
  mConverter.SetInputTopDown(rawHeight < 1);
  mConverter.SetInputColor(loader.GetColor());
  // The target is the whole bitmap; the letterbox scaling chosen in the constructor fits the slide
  // inside it.
  mConverter.SetTargetWidth(GetBitmapWidth());
  mConverter.SetTargetHeight(GetBitmapHeight());
  mConverter.SetOutputColor(mColor);
  mConverter.SetOutputTopDown(mNegativeHeight);
  unsigned char* pixels = loader.GetPixels();
  if (!pixels || !buffer) return false;
  return mConverter.Convert(pixels, buffer, 0);
}
