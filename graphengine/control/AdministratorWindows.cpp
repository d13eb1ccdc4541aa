/*
 * Turns the state messages of a followed administrator into two lines of text in a child window. A
 * state message leads through Refresh to Play, Pause or Stop; these switch the timer and call
 * UpdateLines, which asks the derived class for both texts and hands them to PlaceLine. While
 * playing, timer ticks enter the same path at UpdateLines, so the clock advances without further
 * state messages. The recording window keeps its own time account in these three methods and
 * updates it before calling the base versions, because they compute the time at once.
 */
#include "graphengine/control/AdministratorWindows.h"

#include <cstdio>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "platform/win32/ticks.h"
#include "uikit/app/DrawingUtils.h"

namespace {
constexpr DWORD kLinePeriod = 500;          // ms
// Text is drawn opaque on this colour, so it has to match the brush that fills the window, or
// boxes would show around the lines.
constexpr COLORREF kBackground = 0xFFAEAE;  // light blue: red AE, green AE, blue FF
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
}  // namespace

BEGIN_MESSAGE_MAP(CAdministratorStateWindow, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CAdministratorStateWindow::CAdministratorStateWindow() { mTimer.AddListener(this); }

CAdministratorStateWindow::~CAdministratorStateWindow() {
  // The timer and the administrator both hold this object as a listener, so both must let go of it
  // before its members are destroyed.
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
  if (mAdministrator) mAdministrator->RemoveListener(this);
}

// Negative input counts as zero. For 3725.9 the whole part is 3725, giving 3725 / 3600 = 1, 62 %
// 60 = 2 and 3725 % 60 = 5, so "01:02:05". From 100 hours on the hour field grows wider.
CString CAdministratorStateWindow::FormatClock(double seconds) {
  const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return CString(text);
}

bool CAdministratorStateWindow::Follow(CDirectShowAdministrator2* administrator) {
  if (administrator == mAdministrator) return false;
  if (mAdministrator) mAdministrator->RemoveListener(this);
  mAdministrator = administrator;
  if (mAdministrator) mAdministrator->AddListener(this);
  // Only the texts are renewed here; the timer keeps its state until Play, Pause, Stop or closing
  // changes it.
  UpdateLines();
  return true;
}

void CAdministratorStateWindow::Refresh() {
  if (mAdministrator && mAdministrator->IsPaused())
    Pause();
  else if (mAdministrator && mAdministrator->IsPlaying())
    Play();
  else
    Stop();
}

void CAdministratorStateWindow::Play() {
  mTimer.Activate(kLinePeriod);
  UpdateLines();
}

void CAdministratorStateWindow::Pause() {
  mTimer.Deactivate();
  UpdateLines();
}

void CAdministratorStateWindow::Stop() {
  mTimer.Deactivate();
  UpdateLines();
}

void CAdministratorStateWindow::UpdateLines() {
  // Both calculations are virtual, so this must not be reached from the base constructor or
  // destructor.
  SetStatus(CalculateStatus());
  SetTimecode(CalculateTimecode());
}

bool CAdministratorStateWindow::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kAdministratorStateChanged) {
    Refresh();
    return true;
  }
  if (message == kTimerTickMessage && p == &mTimer) {
    UpdateLines();
    return true;
  }
  // The administrator is compared through its CBroadcaster base, whose address may differ from
  // that of the whole object. Clearing the pointer keeps the destructor and Follow from calling
  // RemoveListener on a dead object; the message still goes on to the base class.
  if (message == kBroadcasterDyingMessage && p == static_cast<const CBroadcaster*>(mAdministrator))
    mAdministrator = nullptr;
  return CListener::ListenToMessage(message, p, q);
}

void CAdministratorStateWindow::SetStatus(const CString& text) { PlaceLine(mStatus, mStatusRect, text, false); }

void CAdministratorStateWindow::SetTimecode(const CString& text) { PlaceLine(mTimecode, mTimecodeRect, text, true); }

// Stores the new text and measures where it goes. If the rectangle stays the same, the line is
// drawn straight over the old one; if it moves or changes size, the old and new areas are
// repainted together so nothing of the old text remains.
void CAdministratorStateWindow::PlaceLine(CString& stored, CRect& place, const CString& text, bool timecode) {
  if (text == stored) return;
  stored = text;
  // Without a window there is nothing to measure or draw, but the text has been kept for the
  // getters.
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(1, 1);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(timecode ? UDrawingUtils::GetCourier18Bold() : UDrawingUtils::GetFont());
  // The font must be the one DrawLine uses, or the measured rectangle would not fit the text.
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  CRect next;
  if (timecode) {
    // Centres the line and shifts it 2 pixels right. With a client area from 1 to 199 and a text
    // 100 wide, left is 1 + (198 - 100) / 2 + 2 = 52.
    const int left = client.left + (client.Width() - size.cx) / 2 + 2;
    next = CRect(left, client.bottom - size.cy, left + size.cx, client.bottom);
  } else {
    next = CRect(client.left, client.top, client.left + size.cx, client.top + size.cy);
  }
  if (next == place) {
    place = next;
    if (timecode)
      DrawTimecodeText(&dc);
    else
      DrawStatusText(&dc);
    return;
  }
  CRect both;
  both.UnionRect(&place, &next);
  place = next;
  InvalidateRect(&both);
  UpdateWindow();
}

void CAdministratorStateWindow::DrawLine(CDC* dc, const CString& text, const CRect& place, bool timecode) {
  CFont* old = dc->SelectObject(timecode ? UDrawingUtils::GetCourier18Bold() : UDrawingUtils::GetFont());
  // Opaque text paints its own background, which lets a changed digit replace the old one without
  // erasing first.
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(kBackground);
  CRect rect = place;
  dc->DrawText(text, &rect, kLineFormat | (timecode ? DT_BOTTOM | DT_CENTER : 0u));
  dc->SelectObject(old);
}

void CAdministratorStateWindow::DrawStatusText(CDC* dc) { DrawLine(dc, mStatus, mStatusRect, false); }

void CAdministratorStateWindow::DrawTimecodeText(CDC* dc) { DrawLine(dc, mTimecode, mTimecodeRect, true); }

int CAdministratorStateWindow::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  UpdateLines();
  return 0;
}

void CAdministratorStateWindow::OnClose() {
  mTimer.Deactivate();
  // The default handling of WM_CLOSE destroys the window, so the timer is stopped before that.
  Default();
}

BOOL CAdministratorStateWindow::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  UDrawingUtils::FillRect(dc, client, &UDrawingUtils::GetLightBlueBrush());
  return TRUE;
}

void CAdministratorStateWindow::OnPaint() {
  CPaintDC dc(this);
  if (mStatus.IsEmpty()) UpdateLines();
  CRect client;
  GetClientRect(&client);
  UDrawingUtils::FillRect(&dc, client, &UDrawingUtils::GetLightBlueBrush());
  DrawStatusText(&dc);
  DrawTimecodeText(&dc);
}

// --- CPlaybackWindow2 ---

void CPlaybackWindow2::SetAdministrator(CFilePlaybackAdministrator2* administrator) {
  mPlayer = administrator;
  Follow(administrator);
}

CString CPlaybackWindow2::CalculateStatus() {
  if (mAdministrator && mAdministrator->IsPlaying()) return CString("Playing");
  if (mAdministrator && mAdministrator->IsPaused()) return CString("Paused");
  return CString("Ready");
}

CString CPlaybackWindow2::CalculateTimecode() {
  // mAdministrator is tested first because it is the pointer cleared when the administrator dies;
  // mPlayer is not cleared then and must not be used alone.
  return FormatClock(mAdministrator && mPlayer ? mPlayer->GetPosition() : 0);
}

// --- CRecordingWindow2 ---

void CRecordingWindow2::SetAdministrator(CDirectShowAdministrator2* administrator) {
  mStart = 0;
  Follow(administrator);
}

CString CRecordingWindow2::CalculateStatus() {
  if (mAdministrator && mAdministrator->IsPlaying()) return CString("Recording...");
  if (mAdministrator && mAdministrator->IsPaused()) return CString("Paused");
  return CString("Ready");
}

CString CRecordingWindow2::CalculateTimecode() {
  DWORD recorded = 0;
  if (mAdministrator && mAdministrator->IsPlaying())
    recorded = Now() - mStart - mPausedTotal;
  else if (mAdministrator && mAdministrator->IsPaused())
    recorded = mPauseTime - mStart - mPausedTotal;
  return FormatClock(recorded / 1000.0);
}

void CRecordingWindow2::Play() {
  // A zero mStart means not started and a zero mPauseTime means not paused. A resume adds the
  // finished pause to the total, a first start clears the account, and a repeated Play while
  // playing changes nothing.
  if (mStart && mPauseTime) {
    mPausedTotal += Now() - mPauseTime;
    mPauseTime = 0;
  } else if (!mStart) {
    mStart = Now();
    mPauseTime = 0;
    mPausedTotal = 0;
  }
  CAdministratorStateWindow::Play();
}

void CRecordingWindow2::Pause() {
  mPauseTime = Now();
  CAdministratorStateWindow::Pause();
}

void CRecordingWindow2::Stop() {
  mStart = mPauseTime = mPausedTotal = 0;
  CAdministratorStateWindow::Stop();
}

DWORD CRecordingWindow2::Now() const { return timeGetTime(); }
