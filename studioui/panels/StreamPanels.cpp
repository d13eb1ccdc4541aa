/*
 * Builds and wires two panels, one for a media file's time range and streams, the other for a
 * video crop rectangle. Their layouts are registered while the program's globals are initialised,
 * so a panel needs only to pass a template id to its base. DoDataExchange then ties the member
 * controls to the windows of that layout by control id, SetupController hands those members to the
 * controllers, and SetObject supplies the data. From there the message maps send list changes and
 * button clicks to small handlers that forward them to the stream or crop controller.
 */
#include "studioui/panels/StreamPanels.h"

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/Dialogs.h"
#include "studioui/panels/SlicePanels.h"

namespace {

// CBS_SORT makes the list box order its own strings, so the position of an entry need not be the
// order in which it was added.
constexpr DWORD kStreamList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text scroll sideways; without it typing stops at the width of the field.
constexpr DWORD kField = ES_AUTOHSCROLL | WS_TABSTOP;

// A hidden item stays in the layout, so its control id can still be bound by DoDataExchange.
DialogItemTemplate Hidden(DialogItemTemplate item, bool hidden) { return hidden ? HiddenItem(item) : item; }

// The layout with each label before its control; the audio-only
// applications' form hides the video and subtitle controls.
std::vector<DialogItemTemplate> InputItems(bool audioOnly) {
  using namespace dlg;
  // The numbers are x, y, width and height in dialog units. In the second row the audio label runs
  // from 78 to 103 and its list from 105 to 145; the subtitle list ends at 215 + 40 = 255, inside
  // the panel width of 260. The list height of 80 includes the dropped-down part, which is why it
  // exceeds the panel's 48.
  return {LText("Start:", kDurationStartLabelId, 0, 2, 28, 8),
          EditText(kDurationStartId, 30, 0, 60, 13, kField),
          LText("End:", kDurationEndLabelId, 98, 2, 20, 8),
          EditText(kDurationEndId, 120, 0, 60, 13, kField),
          Hidden(LText("Video:", audioOnly ? kInputHiddenVideoLabelId : kInputVideoLabelId, 0, 19, 28, 8), audioOnly),
          Hidden(ComboBox(kInputVideoListId, 30, 17, 40, 80, kStreamList), audioOnly),
          LText("Audio:", kInputAudioLabelId, 78, 19, 25, 8),
          ComboBox(kInputAudioListId, 105, 17, 40, 80, kStreamList),
          Hidden(AutoCheckBox("Show Subtitle", kInputShowSubtitleId, 153, 18, 60, 10, WS_TABSTOP), audioOnly),
          Hidden(ComboBox(kInputSubtitleListId, 215, 17, 40, 80, kStreamList), audioOnly),
          PushButton("Edit Tags...", kInputEditTagsId, 0, 33, 60, 14, WS_TABSTOP)};
}

bool RegisterTemplates() {
  using namespace dlg;
  // Both forms come from one builder and keep the same list, field and button ids, so the same
  // panel class can bind either.
  RegisterPanelTemplate(kInputVideoPanelTemplate, 260, 48, InputItems(false));
  RegisterPanelTemplate(7075, 260, 48, InputItems(true));
  // The media details' layouts: each label over its control.
  RegisterPanelTemplate(
      7076, 312, 24,
      {LText("Start:", kDurationStartLabelId, 0, 0, 60, 8), EditText(kDurationStartId, 0, 10, 60, 13, kField),
       LText("End:", kDurationEndLabelId, 64, 0, 60, 8), EditText(kDurationEndId, 64, 10, 60, 13, kField),
       LText("Video:", kInputVideoLabelId, 128, 0, 45, 8), ComboBox(kInputVideoListId, 128, 10, 45, 80, kStreamList),
       LText("Audio:", kInputAudioLabelId, 177, 0, 45, 8), ComboBox(kInputAudioListId, 177, 10, 45, 80, kStreamList),
       AutoCheckBox("Show Subtitle", kInputShowSubtitleId, 226, 0, 60, 10, WS_TABSTOP),
       ComboBox(kInputSubtitleListId, 226, 10, 45, 80, kStreamList),
       HiddenItem(PushButton("Tags...", kInputEditTagsId, 277, 9, 35, 14, WS_TABSTOP))});
  // With video out of sight the visible controls spread out: Start covers 0 to 90, End 95 to 185
  // and Audio 190 to 250. The hidden ones may overlap other places, but must stay for
  // DoDataExchange.
  RegisterPanelTemplate(
      7077, 312, 24,
      {LText("Start:", kDurationStartLabelId, 0, 0, 90, 8), EditText(kDurationStartId, 0, 10, 90, 13, kField),
       LText("End:", kDurationEndLabelId, 95, 0, 90, 8), EditText(kDurationEndId, 95, 10, 90, 13, kField),
       HiddenItem(LText("Video:", kInputHiddenVideoLabelId, 250, 0, 45, 8)),
       HiddenItem(ComboBox(kInputVideoListId, 250, 10, 45, 80, kStreamList)),
       LText("Audio:", kInputAudioLabelId, 190, 0, 60, 8), ComboBox(kInputAudioListId, 190, 10, 60, 80, kStreamList),
       HiddenItem(AutoCheckBox("Show Subtitle", kInputShowSubtitleId, 250, 0, 60, 10, WS_TABSTOP)),
       HiddenItem(ComboBox(kInputSubtitleListId, 250, 10, 45, 80, kStreamList)),
       HiddenItem(PushButton("Tags...", kInputEditTagsId, 277, 9, 35, 14, WS_TABSTOP))});

  // Labels use -1 because no code looks them up. The items run left, right, top, bottom, and the
  // tab order follows them.
  RegisterPanelTemplate(kVideoCropPanelTemplate, 200, 30,
                        {LText("Crop Left:", -1, 0, 2, 40, 8), EditText(kCropLeftId, 42, 0, 30, 13, kField),
                         LText("Crop Right:", -1, 78, 2, 40, 8), EditText(kCropRightId, 120, 0, 30, 13, kField),
                         LText("Crop Top:", -1, 0, 18, 40, 8), EditText(kCropTopId, 42, 16, 30, 13, kField),
                         LText("Crop Bottom:", -1, 78, 18, 40, 8), EditText(kCropBottomId, 120, 16, 30, 13, kField),
                         PushButton("Reset", kCropResetId, 158, 0, 40, 14, WS_TABSTOP)});
  // Two rows: the labels over the fields.
  RegisterPanelTemplate(7092, 312, 24,
                        {LText("Crop Left:", -1, 0, 0, 50, 8), EditText(kCropLeftId, 0, 10, 50, 13, kField),
                         PushButton("Reset", kCropResetId, 54, 9, 40, 14, WS_TABSTOP),
                         LText("Crop Right:", -1, 100, 0, 50, 8), EditText(kCropRightId, 100, 10, 50, 13, kField),
                         LText("Crop Top:", -1, 156, 0, 50, 8), EditText(kCropTopId, 156, 10, 50, 13, kField),
                         LText("Crop Bottom:", -1, 212, 0, 50, 8), EditText(kCropBottomId, 212, 10, 50, 13, kField)});
  return true;
}

// The result is only a means to run the registration during static initialisation.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

// --- CInputVideo2Panel ---

BEGIN_MESSAGE_MAP(CInputVideo2Panel, TControllerPanel<CStreamSelect2Controller>)
ON_CBN_SELCHANGE(kInputVideoListId, OnSelchangeVideo)
ON_CBN_SELCHANGE(kInputAudioListId, OnSelchangeAudio)
ON_BN_CLICKED(kInputShowSubtitleId, OnShowSubtitle)
ON_CBN_SELCHANGE(kInputSubtitleListId, OnSelchangeSubtitle)
ON_BN_CLICKED(kInputEditTagsId, OnEditTags)
END_MESSAGE_MAP()

CInputVideo2Panel::CInputVideo2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kInputVideoPanelTemplate, applicationId, parent) {
  // Done in the body because mDuration, a member, is constructed after the base.
  SetController2(&mDuration);
}

// Members are destroyed before the base, so the base must drop its pointer to mDuration here.
CInputVideo2Panel::~CInputVideo2Panel() { SetController2(nullptr); }

void CInputVideo2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  // Each id bound here has to exist in whichever layout was loaded, hidden or not.
  DDX_Control(dx, kDurationStartId, mStart);
  DDX_Control(dx, kDurationEndId, mEnd);
  DDX_Control(dx, kInputVideoListId, mVideo);
  DDX_Control(dx, kInputAudioListId, mAudio);
  DDX_Control(dx, kInputShowSubtitleId, mShowSubtitle);
  DDX_Control(dx, kInputSubtitleListId, mSubtitle);
}

void CInputVideo2Panel::SetupController() {
  // The audio-only applications never show the video and subtitle controls.
  if (IsAudioOnlyApplication(StApplicationId::Id()))
    mController.SetControls(nullptr, &mAudio, nullptr, nullptr);
  else
    mController.SetControls(&mVideo, &mAudio, &mShowSubtitle, &mSubtitle);
  // Outside the branch, because each form shows the start and end fields.
  mDuration.SetControls(&mStart, &mEnd);
}

void CInputVideo2Panel::SetObject(CPersistObject* object) {
  TControllerPanel::SetObject(object);
  auto* file = dynamic_cast<CMediaFile2*>(object);
  // A null object and an object of another type both make the cast yield null, so the duration
  // controller is then cleared and keeps no slice of the previous file.
  mDuration.SetObject(file ? file->GetSlice() : nullptr, true);
}

// --- CVideoCropPanel ---

BEGIN_MESSAGE_MAP(CVideoCropPanel, TControllerPanel<CVideoCropController>)
ON_BN_CLICKED(kCropResetId, OnReset)
END_MESSAGE_MAP()

CVideoCropPanel::CVideoCropPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kVideoCropPanelTemplate, applicationId, parent) {}

void CVideoCropPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kCropLeftId, mLeft);
  DDX_Control(dx, kCropTopId, mTop);
  DDX_Control(dx, kCropRightId, mRight);
  DDX_Control(dx, kCropBottomId, mBottom);
}
