/*
 * Runs a resizable dialog that previews one media file while its settings are edited. OnInitDialog
 * puts the panels over the template's placeholders, stacks them, gives the windows to the
 * locators, loads the player from the file and ends with SelectTrack. The panels and the player
 * work from the one copy in mFile, whose stream messages come back through Respond, and that
 * either binds the track again or rebuilds the player. OnDestroy detaches the player from the
 * windows, and the destructor covers a dialog whose window was never created.
 */
#include "studioui/panels/MediaDetailsDialog.h"

#include <algorithm>
#include <utility>

#include "corekit/persist/ApplicationId.h"
#include "uikit/app/WindowsUtils.h"

namespace {

constexpr unsigned short kWhole = 256;

bool RegisterTemplate() {
  using namespace dlg;
  DialogTemplate t;
  t.id = kMediaDetailsDialogTemplate;
  t.style =
      WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN | DS_SETFONT;
  t.cx = 312;
  t.cy = 357;
  t.caption = "Media Details";
  // The captioned texts are placeholders that OnInitDialog replaces with the panels and the
  // timeline. The preview and the two buttons are real controls, attached in DoDataExchange.
  t.items = {LText("Aspect Ratio", kDetailsAspectRatioAreaId, 0, 0, 312, 27),
             LText("Crop", kDetailsCropAreaId, 0, 27, 312, 27),
             LText("Transformation (Flip and Rotate)", kDetailsTransformationAreaId, 0, 54, 312, 27),
             Control("", kDetailsPreviewId, "AfxWnd", WS_VISIBLE | WS_CLIPSIBLINGS, 0, 81, 312, 174, WS_EX_CLIENTEDGE),
             LText("Time line", kDetailsTimelineAreaId, 0, 255, 312, 24),
             LText("Buttons", kDetailsButtonsAreaId, 0, 279, 312, 24),
             LText("Duration", kDetailsInputAreaId, 0, 302, 312, 31),
             DefPushButton("OK", IDOK, 202, 339, 50, 14, WS_TABSTOP),
             PushButton("Cancel", IDCANCEL, 256, 339, 50, 14, WS_TABSTOP)};
  RegisterDialogTemplate(std::move(t));
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

CVideoDetailDialog::CVideoDetailDialog(CWnd* parent)
    : CDialog(kMediaDetailsDialogTemplate, parent),
      mAspectRatioPanel(2),
      mCropPanel(2),
      mTransformationPanel(2),
      mDurationEditPanel(0),
      mInputPanel(IsAudio() ? 3 : 2),
      mShowsVideoPanels(!IsAudio()) {
  // The anchors stand for left, top, right and bottom: 0 keeps an edge in place and kWhole moves
  // it by the full change in size. So the preview grows both ways, the timeline widens and follows
  // the bottom edge, the input panel keeps its width, and the buttons travel with the lower right
  // corner.
  mPreviewLocator.SetLocation(0, 0, kWhole, kWhole);
  mTimelineLocator.SetLocation(0, kWhole, kWhole, kWhole);
  mDurationEditLocator.SetLocation(0, kWhole, kWhole, kWhole);
  mInputLocator.SetLocation(0, kWhole, 0, kWhole);
  mOkLocator.SetLocation(kWhole, kWhole, kWhole, kWhole);
  mCancelLocator.SetLocation(kWhole, kWhole, kWhole, kWhole);
  mFile.AddListener(this);
}

CVideoDetailDialog::~CVideoDetailDialog() {
  // Unhooked first, so that no message from mFile during teardown can reach Respond and start the
  // player again.
  mFile.RemoveListener(this);
  mMonitor.SetVideoTrack(nullptr);
  mPlayer.StopAndRelease();
}

bool CVideoDetailDialog::IsAudio() { return IsAudioOnlyApplication(StApplicationId::Id()); }

void CVideoDetailDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kDetailsPreviewId, mPreview);
  DDX_Control(dx, IDOK, mOk);
  DDX_Control(dx, IDCANCEL, mCancel);
}

BOOL CVideoDetailDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  auto place = [this](CPanel& panel, int placeholder) {
    panel.CreateInWindow(this, true);
    UWindowsUtils::ReplaceWindow(&panel, GetDlgItem(placeholder));
  };
  place(mAspectRatioPanel, kDetailsAspectRatioAreaId);
  place(mCropPanel, kDetailsCropAreaId);
  place(mTransformationPanel, kDetailsTransformationAreaId);
  mTimeline.Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 200, 100), this, 0);
  UWindowsUtils::ReplaceWindow(&mTimeline, GetDlgItem(kDetailsTimelineAreaId));
  place(mInputPanel, kDetailsInputAreaId);
  place(mDurationEditPanel, kDetailsButtonsAreaId);
  StackWindows();

  mPreviewLocator.SetWindow(&mPreview);
  mTimelineLocator.SetWindow(&mTimeline);
  mDurationEditLocator.SetWindow(&mDurationEditPanel);
  mInputLocator.SetWindow(&mInputPanel);
  mOkLocator.SetWindow(&mOk);
  mCancelLocator.SetWindow(&mCancel);

  // Has to follow the SetWindow calls: it may shorten the dialog, and Lengthen moves the lower
  // windows through their locators.
  ArrangePanels();

  mPlayer.SetVideoWindow(&mPreview);
  mDurationEditPanel.SetPlayer(&mPlayer);
  mTimeline.SetPlayer(&mPlayer);
  CPersistMultiFile2& path = mFile.GetFilePath();
  mPlayer.SetFilePath(path.GetFilePath());
  for (int i = 0; i < path.GetSegmentCount(); ++i)
    if (CPersistFile2* segment = path.GetSegment(i)) mPlayer.AddMultiFilePath(segment->GetFilePath());
  mPlayer.SetStart(path.GetStart());
  mPlayer.SetEnd(path.GetEnd());
  mPlayer.SetInputId(mFile.GetFileSourceId());
  for (int i = 0; i < CMediaFile2::kSplitterCount; ++i) mPlayer.SetSplitterId(mFile.GetSplitterId(i), i);
  mPlayer.SetChainSplitter(mFile.GetChainSplitter());

  mTimeline.SetObject(&mFile);
  mDurationEditPanel.SetObject(&mFile);
  mInputPanel.SetObject(&mFile);
  // Comes last because it can go straight to StartVideo, which creates the player's graph and
  // needs the paths, range and splitters set above.
  SelectTrack();
  return TRUE;
}

void CVideoDetailDialog::Lengthen(int distance) {
  CRect r;
  GetWindowRect(&r);
  SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + distance, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The windows follow at once, whenever the toolkit reports the new size.
  MoveWindows();
}

void CVideoDetailDialog::StackWindows() {
  // Each place is mapped from dialog units on its own, so two places that
  // meet in units may overlap by a pixel; a panel is as tall as it was built
  // and the timeline needs room for its time text under the row. From the top
  // down each window keeps its place or comes just under the one above, at
  // least as tall as it needs.
  const std::pair<CWnd*, int> column[] = {{&mAspectRatioPanel, mAspectRatioPanel.GetNativeRect().Height()},
                                          {&mCropPanel, mCropPanel.GetNativeRect().Height()},
                                          {&mTransformationPanel, mTransformationPanel.GetNativeRect().Height()},
                                          {&mPreview, 0},
                                          {&mTimeline, mTimeline.GetLeastHeight()},
                                          {&mDurationEditPanel, mDurationEditPanel.GetNativeRect().Height()},
                                          {&mInputPanel, mInputPanel.GetNativeRect().Height()}};
  // Example: a window at 0 to 40 that needs 44 gets bottom 44 and lower 4. The next, at 39 to 80,
  // starts at max(39 + 4, 44) = 44, keeps its height of 41 and ends at 85, so lower becomes 5 and
  // the overlapping pixel is carried down too.
  int bottom = 0, lower = 0;  // the bottom of the window above; how far the column went down
  for (const auto& [window, least] : column) {
    CRect r;
    UWindowsUtils::GetInParentRect(window, r);
    const int top = std::max<int>(r.top + lower, bottom);
    const int height = std::max<int>(r.Height(), least);
    lower = top + height - r.bottom;
    bottom = top + height;
    if (top != r.top || height != r.Height()) window->MoveWindow(r.left, top, r.Width(), height, TRUE);
  }
  if (lower == 0) return;
  // OK, Cancel and the dialog's bottom edge go down as far as the column.
  for (CWnd* button : {static_cast<CWnd*>(&mOk), static_cast<CWnd*>(&mCancel)}) {
    CRect r;
    UWindowsUtils::GetInParentRect(button, r);
    r.OffsetRect(0, lower);
    button->MoveWindow(&r, TRUE);
  }
  Lengthen(lower);
}

void CVideoDetailDialog::ArrangePanels() {
  CPanel* upper[] = {&mAspectRatioPanel, &mCropPanel, &mTransformationPanel};
  // With video and the upper panels wanted, nothing moves. With video in an audio-only
  // application, the panels are hidden and their summed heights come off the dialog: three panels
  // of 44 shorten it by 132.
  if (mFile.HasVideo()) {
    for (CPanel* panel : upper) UWindowsUtils::ShowWindow(panel, mShowsVideoPanels);
    if (mShowsVideoPanels) return;
    int height = 0;
    for (CPanel* panel : upper) {
      CRect r;
      UWindowsUtils::GetInParentRect(panel, r);
      height += r.Height();
    }
    // The preview moves up with the bottom edge, keeping its height, and its
    // new place is the reference from then on.
    mPreviewLocator.SetTop(kWhole);
    Lengthen(-height);
    // Taking the window off and giving it back makes the locator measure from the new place. The
    // top anchor returns to 0 in between, so later resizing stretches the preview again instead of
    // shifting it.
    mPreviewLocator.SetWindow(nullptr);
    mPreviewLocator.SetTop(0);
    mPreviewLocator.SetWindow(&mPreview);
    return;
  }
  for (CPanel* panel : upper) UWindowsUtils::ShowWindow(panel, false);
  UWindowsUtils::ShowWindow(&mPreview, false);
  CRect preview;
  // A hidden window keeps its rectangle, so it can still be measured. Its bottom edge covers the
  // upper panels and the preview together: with a bottom of 420 the dialog loses 420 and the
  // timeline moves up by as much.
  UWindowsUtils::GetInParentRect(&mPreview, preview);
  Lengthen(-preview.bottom);
}

void CVideoDetailDialog::SetStreamChoices() {
  mPlayer.SetSelectVideo(mFile.GetSelectVideo());
  mPlayer.SetSelectAudio(mFile.GetSelectAudio());
  mPlayer.SetWantsSubtitle(mFile.GetShowSubtitle());
  mPlayer.SetSelectSubtitle(mFile.GetSelectSubtitle());
}

void CVideoDetailDialog::SelectTrack() {
  CVideoTrack* track = mFile.GetSelectedVideo();
  if (!track) {
    StartVideo();
    return;
  }
  mPreviewLocator.SetAspectRatio(&track->GetAspectRatio());
  mAspectRatioPanel.SetObject(&track->GetAspectRatio());
  mCropPanel.SetObject(track);
  mTransformationPanel.SetObject(&track->GetTransformation());
  // The choices reach the player before the monitor gets the track, so a graph built from then on
  // already uses them.
  SetStreamChoices();
  mMonitor.SetVideoTrack(track);
}

// The old graph is released before the new choices are set, and Pause runs only if Create
// succeeds; after a failure the dialog simply stays open.
void CVideoDetailDialog::StartVideo() {
  mPlayer.Stop();
  mPlayer.Release();
  SetStreamChoices();
  if (mPlayer.Create()) mPlayer.Pause();
}

// A new video choice can mean another track, so the panels must be bound again. Audio and subtitle
// choices leave the track alone and need only a rebuilt graph.
bool CVideoDetailDialog::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CMediaStream::kSelectVideoChanged:
      SelectTrack();
      return true;
    case CMediaStream::kSelectAudioChanged:
    case CMediaStream::kShowSubtitleChanged:
    case CMediaStream::kSelectSubtitleChanged:
      StartVideo();
      return true;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}

void CVideoDetailDialog::MoveWindows() {
  mInputLocator.Move();
  mTimelineLocator.Move();
  mDurationEditLocator.Move();
  // A hidden preview (a file without video) is not fitted into a space the
  // shrinking took away.
  if (mPreview.GetSafeHwnd() && (mPreview.GetStyle() & WS_VISIBLE) != 0) mPreviewLocator.Move();
  mCancelLocator.Move();
  mOkLocator.Move();
}

// WM_SIZE can arrive during creation, before the controls are attached, which is why MoveWindows
// checks the preview's handle before reading its style.
void CVideoDetailDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  MoveWindows();
}

void CVideoDetailDialog::OnClose() { CDialog::OnClose(); }

void CVideoDetailDialog::OnDestroy() {
  // No refresh of the preview may build a graph for a window that is gone.
  mMonitor.SetVideoTrack(nullptr);
  // WM_DESTROY reaches the dialog before its children are destroyed, so the preview window still
  // exists while the graph is stopped and taken off it.
  mDurationEditPanel.SetPlayer(nullptr);
  mTimeline.SetPlayer(nullptr);
  mPlayer.StopAndRelease();
  mPlayer.SetRefresh(false);
  mPlayer.SetVideoWindow(nullptr);
  CDialog::OnDestroy();
}

BEGIN_MESSAGE_MAP(CVideoDetailDialog, CDialog)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()
