/*
 * Shapes a frame for embedding and paints a picture at the size of its window. The picture object
 * holds the target size, which is written on creation, on resize and before a file is loaded.
 * Painting then copies its device context one to one, with no scaling of its own.
 */
#include "uikit/app/SmallWindows.h"

#include <algorithm>

#include "platform/mfc/Gdi.h"

BOOL CPlainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_CLIPCHILDREN;
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CBitmapWindow, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

void CBitmapWindow::FitToClient() {
  CRect client;
  GetClientRect(&client);
  // The picture keeps its size in 16 bits. Without the clamp a width of 65537 would wrap to 1.
  mPicture.SetBitmapWidth(static_cast<uint16_t>(std::clamp<LONG>(client.Width(), 0, 0xFFFF)));
  mPicture.SetBitmapHeight(static_cast<uint16_t>(std::clamp<LONG>(client.Height(), 0, 0xFFFF)));
}

void CBitmapWindow::Load(const char* path) {
  // Without a window handle there is no client area to measure; OnCreate supplies the size later.
  if (GetSafeHwnd() != nullptr) FitToClient();
  mPicture.SetFilePath(path);
}

int CBitmapWindow::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  FitToClient();
  return 0;
}

void CBitmapWindow::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  mPicture.SetBitmapWidth(static_cast<uint16_t>(std::clamp(cx, 0, 0xFFFF)));
  mPicture.SetBitmapHeight(static_cast<uint16_t>(std::clamp(cy, 0, 0xFFFF)));
}

void CBitmapWindow::OnPaint() {
  CPaintDC dc(this);
  const int width = mPicture.GetBitmapWidth(), height = mPicture.GetBitmapHeight();
  if (width == 0 || height == 0) return;
  CDC* source = mPicture.GetDc();
  if (source != nullptr) dc.BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
}
