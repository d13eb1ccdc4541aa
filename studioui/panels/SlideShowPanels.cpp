#include "studioui/panels/SlideShowPanels.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplates() {
  using namespace dlg;
  constexpr DWORD kEditableList = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
  RegisterPanelTemplate(
      kSlideInfoPanelTemplate, 285, 44,
      {LText("File Path:", kSlideFilePathLabelId, 0, 2, 48, 8),
       LText("File Path", kSlideFilePathId, 52, 2, 178, 8, SS_ENDELLIPSIS),
       LText("", kSlidePictureAreaId, 235, 0, 50, 44), LText("Aspect Ratio:", kSlideAspectLabelId, 0, 17, 48, 8),
       ComboBox(kSlideAspectListId, 52, 15, 90, 80, kEditableList),
       LText("Duration:", kSlideDurationLabelId, 0, 32, 48, 8),
       EditText(kSlideDurationId, 52, 30, 60, 13, ES_AUTOHSCROLL | WS_TABSTOP),
       LText("sec.", kSlideUnitLabelId, 116, 32, 30, 8)});
  RegisterPanelTemplate(
      kSlideShowPanelTemplate, 285, 14,
      {LText("Duration:", kSlideDurationLabelId, 0, 2, 40, 8),
       ComboBox(kSlideShowDurationTypeId, 44, 0, 145, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
       ComboBox(kSlideShowDurationId, 194, 0, 45, 80, kEditableList),
       LText("sec/slide", kSlideUnitLabelId, 243, 2, 42, 8)});
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

CSlideInfo2Panel::CSlideInfo2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kSlideInfoPanelTemplate, applicationId, parent) {}

void CSlideInfo2Panel::SetupController() {
  mController.SetControls(&mFilePath, &mAspectRatio, &mDuration);
  mController.SetStatics(&mDurationLabel, &mUnitLabel);
}

void CSlideInfo2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kSlideFilePathId, mFilePath);
  DDX_Control(dx, kSlideAspectListId, mAspectRatio);
  DDX_Control(dx, kSlideDurationLabelId, mDurationLabel);
  DDX_Control(dx, kSlideDurationId, mDuration);
  DDX_Control(dx, kSlideUnitLabelId, mUnitLabel);
}

BEGIN_MESSAGE_MAP(CSlideInfo2Panel, TControllerPanel<CSlideInfo2Controller>)
ON_CBN_SELCHANGE(kSlideAspectListId, OnSelchangeAspectRatio)
END_MESSAGE_MAP()

CSlideShow2Panel::CSlideShow2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kSlideShowPanelTemplate, applicationId, parent) {}

void CSlideShow2Panel::SetupController() {
  mController.SetControls(&mDurationType, &mDuration);
  mController.SetStatics(&mUnitLabel);
}

void CSlideShow2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kSlideShowDurationTypeId, mDurationType);
  DDX_Control(dx, kSlideShowDurationId, mDuration);
  DDX_Control(dx, kSlideUnitLabelId, mUnitLabel);
}

// Picking a timing or a listed time sets it on the show, as a typed and
// committed time does.
BEGIN_MESSAGE_MAP(CSlideShow2Panel, TControllerPanel<CSlideShow2Controller>)
ON_CBN_SELCHANGE(kSlideShowDurationTypeId, OnSelchangeDurationType)
ON_CBN_SELCHANGE(kSlideShowDurationId, OnSelchangeDuration)
END_MESSAGE_MAP()
