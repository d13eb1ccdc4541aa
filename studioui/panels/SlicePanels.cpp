/*
 * Draws the button icons pixel by pixel, registers them and the dialog templates during static
 * initialization, and implements the time panels and the playback button rows. One table of
 * buttons drives the rows: an index in it is also the button's position in the template, its
 * element in mButtons and its argument to the controller. The mSlices flag decides how much of the
 * table a row uses. Clicks go to the player or to the controller, and the player's notices come
 * back through the follower, which updates the buttons.
 */
#include "studioui/panels/SlicePanels.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "graphengine/control/FilePlaybackAdministrator.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Resources.h"
#include "uikit/dialogs/CommonDialogs.h"

namespace {

// One button's control id, window text, icon id and tooltip. The template styles the buttons with
// BS_ICON, so the picture stands in for the text once an icon is set.
struct SButtonRow {
  int id;
  const char* text;
  UINT icon;
  const char* tooltip;
};

// In the controller's order.
constexpr SButtonRow kButtonRows[CSliceEditController::kButtonCount] = {
    {kSlicePlayId, "Play", 11063, "Play"},
    {kSlicePauseId, "Pause", 11064, "Pause"},
    {kSliceStopId, "Stop", 11065, "Stop"},
    {kSliceStepBackwardId, "Step Backward", 11066, "Step backward"},
    {kSliceStepForwardId, "Step Forward", 11067, "Step forward"},
    {kSliceSkipBackwardId, "Skip Backward", 11070, "Move backward to the previous segment boundary"},
    {kSliceSkipForwardId, "Skip Forward", 11071, "Move forward to the next segment boundary"},
    {kSliceMoveBackwardId, "Move Backward", 11068, "Move the boundary backward"},
    {kSliceMoveForwardId, "Move Forward", 11069, "Move the boundary forward"},
    {kSliceTrimLeftId, "Trim Left", 11078, "Set start time"},
    {kSliceTrimRightId, "Trim Right", 11079, "Set end time"},
    {kSliceCaptureId, "Capture Frame", 1027, "Capture frame"},
    {kSliceSplitId, "Split Video", 11074, "Split video"},
    {kSliceAddId, "Add Video", 11075, "Add a new slice"},
    {kSliceRemoveId, "Remove Slice", 11076, "Remove selected slice"},
};
// Kept out of the table because both rows have it, it sits at the right edge, and it is not among
// the buttons passed to the controller.
constexpr SButtonRow kVolumeRow = {kSliceVolumeId, "Volume", 1028, "Change audio volume"};
// The duration row: Play to Capture Frame.
constexpr int kDurationButtonCount = CSliceEditController::kCaptureFrame + 1;

// Button sizes are in the template's units, while the glyphs below are measured in pixels; the two
// need not agree.
constexpr short kButtonWidth = 16;
constexpr short kButtonHeight = 14;

// The buttons' icons, drawn as 16 by 16 glyphs: a pixel is ink where the
// glyph's shape says so.
using Shape = bool (*)(int x, int y);
constexpr int kGlyph = 16;

// Both edges are included: left 4 and right 6 cover three columns.
bool Box(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}
// A triangle with its point at `tip`, its base at `base`, centred on row 7.5.
bool Triangle(int x, int y, int base, int tip, int half) {
  // The base may lie on either side of the tip, so the triangle can point right or left.
  const int lo = std::min(base, tip), hi = std::max(base, tip);
  if (x < lo || x > hi) return false;
  // The half height grows evenly from 0 at the tip to `half` at the base. The max avoids a
  // division by zero when base and tip are the same column.
  const double reach = half * static_cast<double>(std::abs(tip - x)) / std::max(1, hi - lo);
  // Row 7.5 lies between rows 7 and 8, so the extra 0.5 keeps the tip two pixels high instead of
  // empty. In PlayShape (base 4, tip 12, half 5) column 4 has a reach of 5 and inks rows 2 to 13,
  // while column 12 inks rows 7 and 8.
  return std::abs(y - 7.5) <= reach + 0.5;
}
// Flips left and right by reading column 15 - x. The step-forward bar in columns 11 and 12 thus
// lands in columns 3 and 4, which gives the backward icon without a second drawing.
bool Mirror(Shape shape, int x, int y) { return shape(kGlyph - 1 - x, y); }

bool PlayShape(int x, int y) { return Triangle(x, y, 4, 12, 5); }
bool PauseShape(int x, int y) { return Box(x, y, 4, 3, 6, 12) || Box(x, y, 9, 3, 11, 12); }
bool StopShape(int x, int y) { return Box(x, y, 4, 4, 11, 11); }
bool StepForwardShape(int x, int y) { return Triangle(x, y, 3, 10, 5) || Box(x, y, 11, 3, 12, 12); }
bool SkipForwardShape(int x, int y) {
  return Triangle(x, y, 2, 7, 4) || Triangle(x, y, 7, 12, 4) || Box(x, y, 13, 3, 14, 12);
}
// A bar, a shaft two pixels thick and an arrowhead, running left to right.
bool MoveForwardShape(int x, int y) {
  return Box(x, y, 1, 2, 2, 13) || Box(x, y, 3, 7, 9, 8) || Triangle(x, y, 9, 14, 4);
}
// An arrow pointing at a closing bracket: the upright in columns 11 and 12, with two short arms
// reaching back to column 9.
bool TrimRightShape(int x, int y) {
  return Triangle(x, y, 2, 8, 4) || Box(x, y, 11, 2, 12, 13) || Box(x, y, 9, 2, 12, 3) || Box(x, y, 9, 12, 12, 13);
}
bool CaptureShape(int x, int y) {
  const int dx = x - 8, dy = y - 8;
  // With a squared radius of 6 the lens is a 5 by 5 square without its corners: an offset of (2,
  // 1) gives 5 and is inside, (2, 2) gives 8 and is not. These pixels are cut out of the camera
  // body.
  const bool lens = dx * dx + dy * dy <= 6;
  return (Box(x, y, 1, 4, 14, 13) && !lens) || Box(x, y, 5, 2, 10, 3);
}
// The base is to the right of the tip here, so the cone widens from column 4 to column 10, with
// two sound bars after it.
bool VolumeShape(int x, int y) {
  return Box(x, y, 2, 6, 4, 9) || Triangle(x, y, 10, 4, 6) || Box(x, y, 12, 5, 12, 10) || Box(x, y, 14, 3, 14, 12);
}
bool SplitShape(int x, int y) { return Box(x, y, 1, 4, 6, 11) || Box(x, y, 9, 4, 14, 11) || Box(x, y, 7, 1, 8, 14); }
bool AddShape(int x, int y) { return Box(x, y, 7, 3, 8, 12) || Box(x, y, 3, 7, 12, 8); }
bool RemoveShape(int x, int y) { return Box(x, y, 3, 7, 12, 8); }

Picture Glyph(const std::function<bool(int, int)>& ink) {
  Picture picture;
  picture.width = picture.height = kGlyph;
  // Four bytes per pixel, 1024 in total. Starting from zero leaves the pixels without ink fully
  // transparent.
  picture.bgra.assign(kGlyph * kGlyph * 4, 0);
  for (int y = 0; y < kGlyph; ++y)
    for (int x = 0; x < kGlyph; ++x)
      if (ink(x, y)) {
        BYTE* p = picture.Pixel(x, y);
        // The bytes are in blue, green, red, alpha order, so the ink is a dark slate with full
        // opacity.
        p[0] = 0x40, p[1] = 0x30, p[2] = 0x20, p[3] = 0xFF;
      }
  return picture;
}

// The ids must match the icon column of the button tables, because OnInitDialog loads the icons by
// those numbers. std::function lets plain shapes and the mirroring lambdas share one list.
void RegisterIcons() {
  const std::pair<UINT, std::function<bool(int, int)>> icons[] = {
      {11063, PlayShape},        {11064, PauseShape},
      {11065, StopShape},        {11066, [](int x, int y) { return Mirror(StepForwardShape, x, y); }},
      {11067, StepForwardShape}, {11068, [](int x, int y) { return Mirror(MoveForwardShape, x, y); }},
      {11069, MoveForwardShape}, {11070, [](int x, int y) { return Mirror(SkipForwardShape, x, y); }},
      {11071, SkipForwardShape}, {11078, [](int x, int y) { return Mirror(TrimRightShape, x, y); }},
      {11079, TrimRightShape},   {1027, CaptureShape},
      {1028, VolumeShape},       {11074, SplitShape},
      {11075, AddShape},         {11076, RemoveShape},
  };
  for (const auto& [id, shape] : icons) RegisterIconResource(id, Glyph(shape));
}

// Builds the first `count` buttons of the table from the left, one every 17 units, and puts the
// volume button against the right edge. The count must not exceed the table's length.
std::vector<DialogItemTemplate> ButtonRow(int count, short width) {
  using namespace dlg;
  std::vector<DialogItemTemplate> items;
  for (int i = 0; i < count; ++i)
    items.push_back(PushButton(kButtonRows[i].text, kButtonRows[i].id, static_cast<short>(2 + i * (kButtonWidth + 1)),
                               2, kButtonWidth, kButtonHeight, WS_TABSTOP | BS_ICON));
  items.push_back(PushButton(kVolumeRow.text, kVolumeRow.id, static_cast<short>(width - 2 - kButtonWidth), 2,
                             kButtonWidth, kButtonHeight, WS_TABSTOP | BS_ICON));
  return items;
}

std::vector<DialogItemTemplate> TimeItems(short fieldWidth) {
  using namespace dlg;
  // The second label starts 8 units after the first field. With a width of 58 that is 98, so the
  // end field spans 130 to 188 in a panel of 190; with 100 it spans 172 to 272 in one of 285.
  const short endX = static_cast<short>(32 + fieldWidth + 8);
  return {LText("Start:", kDurationStartLabelId, 0, 2, 30, 8),
          EditText(kDurationStartId, 32, 0, fieldWidth, 13, ES_AUTOHSCROLL | WS_TABSTOP),
          LText("End:", kDurationEndLabelId, endX, 2, 30, 8),
          EditText(kDurationEndId, static_cast<short>(endX + 32), 0, fieldWidth, 13, ES_AUTOHSCROLL | WS_TABSTOP)};
}

bool RegisterTemplates() {
  using namespace dlg;
  RegisterIcons();
  RegisterPanelTemplate(kDurationPanelTemplate, 190, 14, TimeItems(58));
  // The wide layout of the sync program.
  RegisterPanelTemplate(7058, 285, 14, TimeItems(100));
  RegisterPanelTemplate(kSliceDurationPanelTemplate, 260, 30,
                        {LText("Start:", kDurationStartLabelId, 0, 2, 30, 8),
                         EditText(kDurationStartId, 32, 0, 58, 13, ES_AUTOHSCROLL | WS_TABSTOP),
                         AutoCheckBox("Link to previous slice's end time", kLinkPreviousId, 98, 1, 160, 10, WS_TABSTOP),
                         LText("End:", kDurationEndLabelId, 0, 18, 30, 8),
                         EditText(kDurationEndId, 32, 16, 58, 13, ES_AUTOHSCROLL | WS_TABSTOP),
                         AutoCheckBox("Link to next slice's start time", kLinkNextId, 98, 17, 160, 10, WS_TABSTOP)});
  // For fifteen buttons this is 15 * 17 + 16 + 12 = 283. The last button ends at 256 and volume
  // starts at 283 - 18 = 265, so the spare 12 units become the two margins and a gap.
  constexpr short kSliceRowWidth = CSliceEditController::kButtonCount * (kButtonWidth + 1) + kButtonWidth + 12;
  RegisterPanelTemplate(kSliceEditPanelTemplate, kSliceRowWidth, 18,
                        ButtonRow(CSliceEditController::kButtonCount, kSliceRowWidth));
  constexpr short kDurationRowWidth = kDurationButtonCount * (kButtonWidth + 1) + kButtonWidth + 12;
  RegisterPanelTemplate(kDurationEditPanelTemplate, kDurationRowWidth, 18,
                        ButtonRow(kDurationButtonCount, kDurationRowWidth));
  return true;
}

// The button tables are constexpr and so are ready before this initializer reads them, whatever
// else is initialized at startup.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// --- CDuration2Panel ---

CDuration2Panel::CDuration2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kDurationPanelTemplate, applicationId, parent) {}

void CDuration2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kDurationStartId, mStart);
  DDX_Control(dx, kDurationEndId, mEnd);
}

// --- CSliceDuration2Panel ---

BEGIN_MESSAGE_MAP(CSliceDuration2Panel, TControllerPanel<CSliceDuration2Controller>)
ON_BN_CLICKED(kLinkPreviousId, OnLinkPrevious)
ON_BN_CLICKED(kLinkNextId, OnLinkNext)
END_MESSAGE_MAP()

CSliceDuration2Panel::CSliceDuration2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kSliceDurationPanelTemplate, applicationId, parent) {}

// The time fields go through the same SetControls call as in the plain duration panel; the link
// boxes, which exist only here, follow in a second call.
void CSliceDuration2Panel::SetupController() {
  mController.SetControls(&mStart, &mEnd);
  mController.SetMoreControls(&mLinkPrevious, &mLinkNext);
}

void CSliceDuration2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kDurationStartId, mStart);
  DDX_Control(dx, kDurationEndId, mEnd);
  DDX_Control(dx, kLinkPreviousId, mLinkPrevious);
  DDX_Control(dx, kLinkNextId, mLinkNext);
}

BOOL CSliceDuration2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mLinkNext.SetTooltipText("Link the end time to the start time of the next segment");
  mLinkPrevious.SetTooltipText("Link the start time to the end time of the previous segment");
  return TRUE;
}

// --- CPlaybackEditPanel ---

BEGIN_MESSAGE_MAP(CPlaybackEditPanel, TControllerPanel<CSliceEditController>)
ON_WM_SIZE()
ON_BN_CLICKED(kSlicePlayId, OnPlay)
ON_BN_CLICKED(kSlicePauseId, OnPause)
ON_BN_CLICKED(kSliceStopId, OnStop)
ON_BN_CLICKED(kSliceStepBackwardId, OnStepBackward)
ON_BN_CLICKED(kSliceStepForwardId, OnStepForward)
ON_BN_CLICKED(kSliceSkipBackwardId, OnSkipBackward)
ON_BN_CLICKED(kSliceSkipForwardId, OnSkipForward)
ON_BN_CLICKED(kSliceMoveBackwardId, OnMoveBackward)
ON_BN_CLICKED(kSliceMoveForwardId, OnMoveForward)
ON_BN_CLICKED(kSliceTrimLeftId, OnTrimLeft)
ON_BN_CLICKED(kSliceTrimRightId, OnTrimRight)
ON_BN_CLICKED(kSliceCaptureId, OnCapture)
ON_BN_CLICKED(kSliceSplitId, OnSplit)
ON_BN_CLICKED(kSliceAddId, OnAdd)
ON_BN_CLICKED(kSliceRemoveId, OnRemove)
ON_BN_CLICKED(kSliceVolumeId, OnVolume)
END_MESSAGE_MAP()

CPlaybackEditPanel::CPlaybackEditPanel(UINT baseTemplateId, bool slices, ULONG applicationId, CWnd* parent)
    : TControllerPanel(baseTemplateId, applicationId, parent), mSlices(slices) {
  // The placement rule needs no window, so it is set at once; the window itself follows in
  // OnInitDialog.
  mVolumeLocator.SetLocation(256, 256, 256, 256);
}

// mPlayback is declared last and so is destroyed first, while the buttons and the controller that
// its updates reach still exist.
CPlaybackEditPanel::~CPlaybackEditPanel() = default;

// Volume is tested first because it is not in the table. The search stops at this row's count, so
// the duration row gives null for Split even though mButtons has an element for it.
CXpButton* CPlaybackEditPanel::GetButton(int id) {
  if (id == kSliceVolumeId) return &mVolume;
  const int count = mSlices ? CSliceEditController::kButtonCount : kDurationButtonCount;
  for (int i = 0; i < count; ++i)
    if (kButtonRows[i].id == id) return &mButtons[i];
  return nullptr;
}

void CPlaybackEditPanel::SetupController() {
  // The controller takes fifteen pointers for both rows; null marks a button that this row lacks.
  auto at = [this](int i) -> CButton* { return mSlices || i < kDurationButtonCount ? &mButtons[i] : nullptr; };
  mController.SetControls(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11), at(12),
                          at(13), at(14));
}

void CPlaybackEditPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  const int count = mSlices ? CSliceEditController::kButtonCount : kDurationButtonCount;
  // Binds no more than the template contains, since DDX_Control fails on an id with no control. In
  // the duration row the remaining elements of mButtons stay without a window.
  for (int i = 0; i < count; ++i) DDX_Control(dx, kButtonRows[i].id, mButtons[i]);
  DDX_Control(dx, kSliceVolumeId, mVolume);
}

BOOL CPlaybackEditPanel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  const int count = mSlices ? CSliceEditController::kButtonCount : kDurationButtonCount;
  auto dress = [](CXpButton& button, const SButtonRow& row) {
    // A missing icon skips this step alone; the tooltip is still set.
    if (HICON icon = LoadIconResource(row.icon)) button.SetIcon(icon);
    button.SetTooltipText(row.tooltip);
  };
  for (int i = 0; i < count; ++i) dress(mButtons[i], kButtonRows[i]);
  dress(mVolume, kVolumeRow);
  mVolumeLocator.SetWindow(&mVolume);
  // Every button waits for a player with a graph.
  mController.Refresh();
  // The player may have been set before the dialog existed, so its present state is applied now
  // and not left to its next notice. Without a player this passes null.
  mController.Update(GetPlayer());
  return TRUE;
}

void CPlaybackEditPanel::OnSize(UINT type, int cx, int cy) {
  TControllerPanel::OnSize(type, cx, cy);
  mVolumeLocator.Move();
}

// The button states are not changed here; they follow when the player reports its new state. A
// click without a player does nothing.
void CPlaybackEditPanel::OnPlay() {
  if (GetPlayer()) GetPlayer()->Play();
}

void CPlaybackEditPanel::OnPause() {
  if (GetPlayer()) GetPlayer()->Pause();
}

void CPlaybackEditPanel::OnStop() {
  if (!GetPlayer()) return;
  // The stopped file shows its first picture.
  GetPlayer()->Stop();
  // Pausing has to come after stopping, since in the reverse order the file would end up stopped
  // with no picture requested.
  GetPlayer()->Pause();
}

void CPlaybackEditPanel::OnCapture() {
  if (GetPlayer()) GetPlayer()->Snap();
}

// Both rows share one message map, so the flag keeps the duration row from cutting slices. The
// player is passed on unchecked and may be null, as in the other controller actions.
void CPlaybackEditPanel::OnSplit() {
  if (mSlices) mController.ActionSplit(GetPlayer());
}

void CPlaybackEditPanel::OnAdd() {
  if (mSlices) mController.ActionAdd(GetPlayer());
}

void CPlaybackEditPanel::OnRemove() {
  if (mSlices) mController.ActionRemove(GetPlayer());
}

void CPlaybackEditPanel::OnVolume() {
  if (!GetPlayer()) return;
  unsigned char volume = 100;
  // When the player cannot report a volume the dialog is not opened, so the initial 100 is not
  // offered as if it were the real setting.
  if (!GetPlayer()->GetVolume(volume)) return;
  // The volume is written back only if the prompt returns true; otherwise the player is left as it
  // was.
  if (CVolumeSliderDialog::Prompt(&mVolume, volume)) GetPlayer()->SetVolume(volume);
}
