/*
 * Lays out the screen recorder page and connects its controls to the controller embedded in the
 * panel base. The template is registered during static initialization; the data exchange binds its
 * items, and SetupController adds the window picker, which is not in the template, before passing
 * everything on. It therefore has to run after the binding, because the picker copies the place of
 * the bound "Pick Region..." button. User actions then go through the message map to the
 * controller.
 */
#include "studioui/panels/ScreenRecorderPanel.h"

#include "platform/mfc/Dialogs.h"
#include "studioui/panels/OutputPanelTemplates.h"
#include "uikit/app/DesktopPicking.h"

namespace {

using namespace output_templates;

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The button and the window title both start at 150 on the first row, so the title begins hidden.
// It is 135 wide against the button's 60 and reaches the panel's right edge at 285.
bool RegisterTemplate() {
  using namespace dlg;
  RegisterPanelTemplate(
      kScreenRecorderPanelTemplate, 285, 70,
      {LText("From:", kScreenFromLabelId, 0, 2, 40, 8), ComboBox(kScreenCaptureId, 44, 0, 100, 80, kEntryDropList),
       PushButton("Pick Region...", kScreenPickId, 150, 0, 60, 14, WS_TABSTOP),
       HiddenItem(LText("Window title...", kScreenWindowTitleId, 150, 3, 135, 8)),
       LText("X:", kScreenXLabelId, 0, 20, 20, 8), EditText(kScreenXId, 22, 18, 40, 13, kEdit),
       LText("Y:", kScreenYLabelId, 70, 20, 20, 8), EditText(kScreenYId, 92, 18, 40, 13, kEdit),
       LText("Width:", kScreenWidthLabelId, 140, 20, 25, 8), EditText(kScreenWidthId, 167, 18, 40, 13, kEdit),
       LText("Height:", kScreenHeightLabelId, 212, 20, 27, 8), EditText(kScreenHeightId, 241, 18, 44, 13, kEdit),
       LText("Max Speed:", kScreenRateLabelId, 0, 38, 40, 8), ComboBox(kScreenRateId, 44, 36, 100, 80, kEntryDropList),
       AutoCheckBox("Capture Cursor", kScreenCursorId, 0, 56, 100, 10, WS_TABSTOP),
       AutoCheckBox("Record Audio", kScreenAudioId, 110, 56, 100, 10, WS_TABSTOP)});
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

// Only the picker object is made here. Its window has to wait for SetupController, when the panel
// and the button have theirs.
CScreenRecorder2Panel::CScreenRecorder2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kScreenRecorderPanelTemplate, applicationId, parent), mPicker(new CWindowPicker) {}

// Defined here because destroying the picker needs its full type, which the header only declares
// by name.
CScreenRecorder2Panel::~CScreenRecorder2Panel() {
  // The picker goes with the other controls, before the controller.
  mPicker.reset();
}

void CScreenRecorder2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kScreenCaptureId, mCapture);
  DDX_Control(dx, kScreenPickId, mPick);
  DDX_Control(dx, kScreenXLabelId, mXLabel);
  DDX_Control(dx, kScreenXId, mX);
  DDX_Control(dx, kScreenYLabelId, mYLabel);
  DDX_Control(dx, kScreenYId, mY);
  DDX_Control(dx, kScreenWidthLabelId, mWidthLabel);
  DDX_Control(dx, kScreenWidthId, mWidth);
  DDX_Control(dx, kScreenHeightLabelId, mHeightLabel);
  DDX_Control(dx, kScreenHeightId, mHeight);
  DDX_Control(dx, kScreenCursorId, mCursor);
  DDX_Control(dx, kScreenAudioId, mRecordAudio);
  DDX_Control(dx, kScreenWindowTitleId, mWindowTitle);
  DDX_Control(dx, kScreenRateId, mFrameRate);
}

BOOL CScreenRecorder2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mPick.SetTooltipText("Pick recording region on screen");
  mCursor.SetTooltipText("Record cursor movement");
  mRecordAudio.SetTooltipText("Record audio with the video");
  return TRUE;
}

// May run more than once: the picker's window is created only if it has none yet and the button
// already has one.
void CScreenRecorder2Panel::SetupController() {
  // The picker takes the place of "Pick Region..."; only one of them shows.
  if (mPicker && !mPicker->GetSafeHwnd() && mPick.GetSafeHwnd()) {
    CRect place;
    mPick.GetWindowRect(&place);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates. Without the conversion the picker would be off by the panel's position on the
    // screen.
    ScreenToClient(&place);
    // WS_VISIBLE is left out, so the picker starts hidden behind the button's place.
    mPicker->Create(nullptr, "", WS_CHILD, place, this, kScreenPickerId);
  }
  // The controller gets a plain pointer to the picker; the panel keeps the ownership.
  mController.SetControls(&mCapture, &mX, &mY, &mWidth, &mHeight, &mFrameRate, &mPick, mPicker.get(), &mWindowTitle,
                          &mCursor, &mRecordAudio);
  mController.SetStatics(&mXLabel, &mYLabel, &mWidthLabel, &mHeightLabel);
}

// Picking belongs to the source controller inside the page's controller, and the panel passes
// itself along.
void CScreenRecorder2Panel::OnButtonPick() { mController.GetSourceController().PickOnScreen(this); }

BEGIN_MESSAGE_MAP(CScreenRecorder2Panel, TControllerPanel<CScreenRecorder2Controller>)
ON_CBN_SELCHANGE(kScreenCaptureId, OnSelchangeCapture)
ON_CBN_SELCHANGE(kScreenRateId, OnSelchangeFrameRate)
ON_BN_CLICKED(kScreenCursorId, OnCursor)
ON_BN_CLICKED(kScreenAudioId, OnRecordAudio)
ON_BN_CLICKED(kScreenPickId, OnButtonPick)
END_MESSAGE_MAP()
