/*
 * Binds user interface code to a file playback administrator and builds a control panel on that
 * binding. Notifications from the player arrive in ListenToMessage and become calls of the virtual
 * update hooks, which the panel overrides to redraw its buttons, slider and texts from the
 * player's present state. Control goes the other way in the button and slider handlers, which call
 * the player directly and leave the redraw to the notifications. The shared state is mPlayer,
 * which may be null at any time, so the handlers test it first.
 */
#include "graphengine/control/PlaybackInterface.h"

#include <cmath>

#include "graphengine/control/AdministratorWindows.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "platform/mfc/Resources.h"
#include "uikit/dialogs/CommonDialogs.h"

// --- CPlaybackInterface ---

CPlaybackInterface::~CPlaybackInterface() {
  // mPlayer is null by now if the player died first, because the dying message clears it;
  // otherwise the player would keep a pointer to a destroyed listener.
  if (mPlayer) mPlayer->RemoveListener(this);
}

void CPlaybackInterface::SetPlayer(CFilePlaybackAdministrator2* player) {
  if (player == mPlayer) return;
  if (mPlayer) mPlayer->RemoveListener(this);
  mPlayer = player;
  if (mPlayer) mPlayer->AddListener(this);
  // SetPlayer itself refreshes the display, since a new player need not send a notification. Both
  // hooks also run for a null player, which is how the panel empties itself.
  UpdateState();
  UpdatePosition();
}

bool CPlaybackInterface::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kAdministratorStateChanged:
      UpdateState();
      return true;
    case kPlaybackPositionChanged:
      UpdatePosition();
      return true;
    case kAdministratorBuilt:
      UpdateCreate();
      return true;
    case kAdministratorReleased:
      UpdateRelease();
      return true;
    case kBroadcasterDyingMessage:
      // The cast matters: p is compared as a CBroadcaster address, which can differ from the
      // address of the derived object. The message still goes on to CListener for its own
      // bookkeeping.
      if (p == static_cast<const CBroadcaster*>(mPlayer)) mPlayer = nullptr;
      return CListener::ListenToMessage(message, p, q);
    default:
      return CListener::ListenToMessage(message, p, q);
  }
}

// --- CPlaybackControlPanel ---

namespace {

// The constructor of the global gTemplates registers the panel's template during static
// initialization, before a panel is created from it.
struct Templates {
  Templates() {
    using namespace dlg;
    DialogTemplate panel;
    panel.id = kPlaybackPanelTemplate;
    panel.style = WS_CHILD;
    panel.cx = 300, panel.cy = 40;
    // These are dialog units and mere starting values, because Layout places the controls again in
    // pixels. Of the sizes given here, the width of kPlaybackTimeId survives: Layout reads it back
    // from the window.
    panel.items = {
        PushButton("Play", kPlaybackPlayId, 2, 24, 19, 13),
        PushButton("Pause", kPlaybackPauseId, 22, 24, 19, 13),
        PushButton("Stop", kPlaybackStopId, 42, 24, 19, 13),
        PushButton("<", kPlaybackStepBackId, 62, 24, 19, 13),
        PushButton(">", kPlaybackStepForwardId, 82, 24, 19, 13),
        PushButton("Capture Frame", kPlaybackCaptureId, 102, 24, 19, 13),
        PushButton("Volume", kPlaybackVolumeId, 278, 24, 19, 13),
        Control("Slider1", kPlaybackSliderId, "msctls_trackbar32", WS_TABSTOP, 123, 24, 150, 13),
        LText("Name", kPlaybackNameId, 2, 2, 200, 12),
        LText("Time", kPlaybackTimeId, 220, 2, 78, 12),
    };
    RegisterDialogTemplate(panel);
  }
} gTemplates;

// Hundredths of a second, rounded.
int Hundredths(double seconds) { return static_cast<int>(std::lround(seconds * 100)); }

struct ButtonRow {
  UINT id;
  const char* tooltip;
  UINT icon;
};
// DoDataExchange and OnInitDialog both walk this table. A new row also needs a case in GetButton,
// whose default would otherwise attach mPlay a second time, and a place in Layout.
constexpr ButtonRow kButtons[] = {
    {kPlaybackPlayId, "Play", 1020},
    {kPlaybackPauseId, "Pause", 1021},
    {kPlaybackStopId, "Stop", 1022},
    {kPlaybackStepBackId, "Step backward", 1023},
    {kPlaybackStepForwardId, "Step forward", 1024},
    {kPlaybackCaptureId, "Capture frame", 1027},
    {kPlaybackVolumeId, "Change audio volume", 1028},
};

}  // namespace

BEGIN_MESSAGE_MAP(CPlaybackControlPanel, CPanel)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_BN_CLICKED(kPlaybackPlayId, OnPlay)
ON_BN_CLICKED(kPlaybackPauseId, OnPause)
ON_BN_CLICKED(kPlaybackStopId, OnStop)
ON_BN_CLICKED(kPlaybackStepBackId, OnStepBackward)
ON_BN_CLICKED(kPlaybackStepForwardId, OnStepForward)
ON_BN_CLICKED(kPlaybackCaptureId, OnCapture)
ON_BN_CLICKED(kPlaybackVolumeId, OnVolume)
END_MESSAGE_MAP()

CPlaybackControlPanel::CPlaybackControlPanel(CWnd* parent) : CPanel(kPlaybackPanelTemplate, parent) {}

CString CPlaybackControlPanel::FormatTime(double position, double duration) {
  return CAdministratorStateWindow::FormatClock(position) + "/" + CAdministratorStateWindow::FormatClock(duration);
}

CXpButton& CPlaybackControlPanel::GetButton(UINT id) {
  switch (id) {
    case kPlaybackPauseId:
      return mPause;
    case kPlaybackStopId:
      return mStop;
    case kPlaybackStepBackId:
      return mStepBack;
    case kPlaybackStepForwardId:
      return mStepForward;
    case kPlaybackCaptureId:
      return mCapture;
    case kPlaybackVolumeId:
      return mVolume;
    default:
      return mPlay;
  }
}

void CPlaybackControlPanel::DoDataExchange(CDataExchange* dx) {
  CPanel::DoDataExchange(dx);
  for (const ButtonRow& row : kButtons) DDX_Control(dx, static_cast<int>(row.id), GetButton(row.id));
  DDX_Control(dx, kPlaybackSliderId, mSlider);
  DDX_Control(dx, kPlaybackNameId, mName);
  DDX_Control(dx, kPlaybackTimeId, mTime);
}

BOOL CPlaybackControlPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  for (const ButtonRow& row : kButtons) {
    CXpButton& button = GetButton(row.id);
    if (HICON icon = LoadIconResource(row.icon)) button.SetIcon(icon);
    button.SetTooltipText(row.tooltip);
  }
  Layout();
  // A player may have been set before the window existed; the updates made then returned early, so
  // they are repeated here.
  UpdateState();
  UpdatePosition();
  return TRUE;
}

void CPlaybackControlPanel::OnSize(UINT type, int cx, int cy) {
  CPanel::OnSize(type, cx, cy);
  Layout();
}

void CPlaybackControlPanel::Layout() {
  // WM_SIZE can arrive while the dialog is being created, before DoDataExchange has attached the
  // controls. The slider's window handle serves as the sign that they are there, here and in both
  // update methods.
  if (!mSlider.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The lower 21 pixels hold the controls. In a client area 400 wide and 60 high the row starts at
  // 39, the six buttons run from 4 to 183, the slider from 184 to 366 and the volume button from
  // 367 to 396. In a narrow panel the slider's width stops at 0 instead of going negative.
  const int row = client.bottom - 21;
  int x = 4;
  for (UINT id : {kPlaybackPlayId, kPlaybackPauseId, kPlaybackStopId, kPlaybackStepBackId, kPlaybackStepForwardId,
                  kPlaybackCaptureId}) {
    GetButton(id).MoveWindow(x, row, 29, 21);
    x += 30;
  }
  mVolume.MoveWindow(client.right - 33, row, 29, 21);
  mSlider.MoveWindow(184, row, std::max(0L, long(client.right - 34 - 184)), 21);
  CRect time;
  mTime.GetWindowRect(&time);
  const int timeWidth = time.Width();
  const int textBottom = std::max(1L, long(client.bottom - 22));
  mTime.MoveWindow(client.right - 4 - timeWidth, 1, timeWidth, textBottom - 1);
  mName.MoveWindow(4, 1, std::max(0L, long(client.right - 4 - timeWidth - 4)), textBottom - 1);
}

void CPlaybackControlPanel::UpdateState() {
  if (!mSlider.GetSafeHwnd()) return;
  // Without a graph the three states are false as well, so all controls go grey and the name is
  // emptied. Stepping is offered in the paused state alone.
  const bool graph = mPlayer && mPlayer->GetGraph();
  const bool playing = graph && mPlayer->IsPlaying();
  const bool paused = graph && mPlayer->IsPaused();
  const bool stopped = graph && mPlayer->IsStopped();
  mPlay.EnableWindow(graph && !playing);
  mPause.EnableWindow(graph && !paused);
  mStop.EnableWindow(graph && !stopped);
  mStepBack.EnableWindow(graph && paused);
  mStepForward.EnableWindow(graph && paused);
  mCapture.EnableWindow(graph);
  mSlider.EnableWindow(graph);
  mVolume.EnableWindow(graph);
  mName.SetWindowText(graph ? mPlayer->GetVideoName().c_str() : "");
}

void CPlaybackControlPanel::UpdatePosition() {
  if (!mSlider.GetSafeHwnd()) return;
  mSlider.EnableWindow(mPlayer != nullptr);
  if (!mPlayer) {
    mTime.SetWindowText("");
    return;
  }
  // The user is dragging: the slider stays under the mouse.
  if (CWnd::GetCapture() == &mSlider) return;
  const double duration = mPlayer->GetDuration();
  const double position = mPlayer->GetPosition();
  // The range comes before the position, because a trackbar limits a position to its current
  // range. A file of 90.5 seconds at 12.25 seconds gives the range 0 to 9050 and the position
  // 1225.
  mSlider.SetRange(0, Hundredths(duration), TRUE);
  mSlider.SetPos(Hundredths(position));
  const CString text = FormatTime(position, duration);
  CString shown;
  mTime.GetWindowText(shown);
  // The text shows whole seconds while positions change more often; writing it on change alone
  // avoids needless repainting.
  if (shown != text) mTime.SetWindowText(text.c_str());
}

void CPlaybackControlPanel::OnHScroll(UINT code, UINT, CScrollBar* bar) {
  // Acting on TB_ENDTRACK gives one seek when the user lets go, not one for each step of the drag.
  // A slider position of 1225 seeks to 12.25 seconds; a player that is not playing is then paused
  // there.
  if (code != TB_ENDTRACK || !mPlayer || reinterpret_cast<CWnd*>(bar) != &mSlider) return;
  mPlayer->SetPosition(mSlider.GetPos() / 100.0);
  if (!mPlayer->IsPlaying()) mPlayer->Pause();
}

void CPlaybackControlPanel::OnPlay() {
  if (mPlayer) mPlayer->Play();
}

void CPlaybackControlPanel::OnPause() {
  if (mPlayer) mPlayer->Pause();
}

void CPlaybackControlPanel::OnStop() {
  if (!mPlayer) return;
  // The stopped file shows its first picture.
  mPlayer->Stop();
  mPlayer->Pause();
}

void CPlaybackControlPanel::OnStepBackward() {
  if (mPlayer) mPlayer->StepBackward();
}

void CPlaybackControlPanel::OnStepForward() {
  if (mPlayer) mPlayer->StepForward();
}

void CPlaybackControlPanel::OnCapture() {
  if (mPlayer) mPlayer->Snap();
}

void CPlaybackControlPanel::OnVolume() {
  if (!mPlayer) return;
  // The dialog opens at 100 if GetVolume leaves the variable as it is. The player's volume is set
  // after the dialog was confirmed, not on cancel.
  unsigned char volume = 100;
  mPlayer->GetVolume(volume);
  if (CVolumeSliderDialog::Prompt(&mVolume, volume)) mPlayer->SetVolume(volume);
}
