// Two feeders of frames for a video source: the screen (a rectangle, a
// window, or a box that follows the pointer, with the pointer drawn in) and
// a slide show of picture files, each shown for its duration and letterboxed
// to the output's display aspect ratio.
//
// The screen comes from the display layer of the platform (X11): on a display
// it cannot read, Capture fails. A window to capture is one of this program's
// or another program's (by the display layer's foreign handle).
#pragma once

#include <string>

#include "corekit/persist/PointerList.h"
#include "corekit/video/AutoVideoConverter.h"
#include "winkit/DcBitmap.h"

enum EScreenCapture : int32_t {
  kScreenCaptureFull = 0,
  kScreenCaptureRect = 100,
  kScreenCaptureWindow = 101,
  kScreenCaptureMouse = 102,
};

class CScreenCapture : public CDcBitmapFeeder {
 public:
  // The primary screen's size and the display's colour format, taken now.
  CScreenCapture();

  void SetCapture(EScreenCapture capture);
  void SetWindow(HWND window);
  void SetX(uint16_t x) { mX = x; }
  void SetY(uint16_t y) { mY = y; }
  void SetWidth(uint16_t width);
  void SetHeight(uint16_t height);
  void SetWantCursor(bool want) { mWantCursor = want; }
  // 1, 2, 4, 8, 16, 32 or 64; any other size is ignored.
  void SetBlockSize(uint16_t size);
  // In window mode the width and height become the window's outer size.
  void CalculateWindowSize();

  EScreenCapture GetCapture() const { return mCapture; }
  HWND GetWindow() const { return mWindow; }
  uint16_t GetScreenWidth() const { return mScreenWidth; }
  uint16_t GetScreenHeight() const { return mScreenHeight; }
  bool GetWantCursor() const { return mWantCursor; }
  uint16_t GetBlockSize() const { return mBlockSize; }

  // The screen rectangle to capture.
  uint16_t GetX();
  uint16_t GetY();
  uint16_t GetWidth();
  uint16_t GetHeight();
  uint16_t GetBitmapWidth() const override;
  uint16_t GetBitmapHeight() const override;
  // At least 32; else, unless a multiple of the block size, down (or up) to one.
  uint16_t AdjustWidth(uint16_t size, bool upward) const;
  uint16_t AdjustHeight(uint16_t size, bool upward) const { return AdjustWidth(size, upward); }

  // Copies the rectangle, with the pointer when wanted, into the buffer; the
  // part of the bitmap beyond it is white. False when there is nothing to
  // capture or the screen cannot be read.
  bool Capture();

 protected:
  // The window's outer rectangle; false when it cannot be read.
  bool WindowRect(RECT& rect) const;
  bool WindowMinimised() const;
  // The pointer's position; false when it cannot be read.
  virtual bool CursorPosition(POINT& point) const;

  EScreenCapture mCapture = kScreenCaptureFull;
  HWND mWindow = nullptr;
  uint16_t mScreenWidth = 0;
  uint16_t mScreenHeight = 0;
  uint16_t mX = 0, mY = 0, mWidth = 0, mHeight = 0;
  bool mWantCursor = false;
  uint16_t mBlockSize = 4;
};

struct SSlideFile {
  std::string path;        // up to 259 characters
  double duration = 0;     // seconds
  double aspectRatio = 0;  // 0: the picture's own width / height
};

class CSlideShowFeeder : public CBitmapFeeder {
 public:
  CSlideShowFeeder();
  ~CSlideShowFeeder() override;

  void AddFile(const char* path, double duration, double aspectRatio);
  void Reset();
  int GetFileCount() const { return mFiles.GetItemCount(); }
  SSlideFile* GetFile(int index) const;
  void SetAspectRatio(double ratio) { mAspectRatio = ratio; }
  double GetAspectRatio() const { return mAspectRatio; }
  // The durations of the slides before slide i.
  double GetStartTime(int index) const;
  // Slide i scaled, letterboxed, into the buffer; start and end are set
  // before the picture is loaded. False for a missing slide, an unreadable
  // picture or an unset bitmap size.
  bool Render(int index, double& start, double& end);

  CAutoVideoConverter& GetConverter() { return mConverter; }

 private:
  CPointerList mFiles;
  double mAspectRatio = 4.0 / 3.0;
  CAutoVideoConverter mConverter;
};
