/*
 * Lays out the conversion item's panel as a registered dialog template, ties each control the
 * controller needs to a member, and passes the controls on to the controller. User actions come
 * back through the message map, whose handlers call one controller method each.
 */
#include "studioui/panels/ConversionMediaPanel.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplate() {
  using namespace dlg;
  // CBS_SORT orders these lists by text, so a row's index need not match the order in which the
  // entries were added. The aspect ratio and audio lists leave the flag out and keep the order
  // they are filled in.
  constexpr DWORD kSortedList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
  RegisterPanelTemplate(
      kConversionMediaTemplate, 446, 28,
      {LText("Media Type:", -1, 0, 2, 45, 8), ComboBox(kMediaTypeListId, 48, 0, 60, 60, kSortedList),
       LText("Aspect Ratio:", kMediaAspectLabelId, 114, 2, 48, 8),
       ComboBox(kMediaAspectListId, 164, 0, 80, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
       PushButton("Reset", kMediaResetId, 248, 0, 34, 13), LText("Select Audio:", kMediaAudioLabelId, 290, 2, 48, 8),
       ComboBox(kMediaAudioListId, 340, 0, 40, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
       AutoCheckBox("Show Subtitle", kMediaShowSubtitleId, 0, 16, 62, 10),
       ComboBox(kMediaSubtitleListId, 64, 15, 40, 60, kSortedList), LText("Save to File:", -1, 114, 17, 48, 8),
       EditText(kMediaFileNameId, 164, 15, 282, 13, ES_AUTOHSCROLL | WS_TABSTOP)});
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

CConversionMediaPanel::CConversionMediaPanel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kConversionMediaTemplate, applicationId, parent) {}

void CConversionMediaPanel::SetupController() {
  // The arguments are matched by position, and several have the same type, so a swapped pair of
  // combo boxes could go unnoticed by the compiler.
  mController.SetControls(&mType, &mAspectRatio, &mReset, &mAudio, &mShowSubtitle, &mSubtitle, &mFileName);
  mController.SetStatics(&mAspectLabel, &mAudioLabel);
}

void CConversionMediaPanel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kMediaTypeListId, mType);
  DDX_Control(dx, kMediaAspectLabelId, mAspectLabel);
  DDX_Control(dx, kMediaAspectListId, mAspectRatio);
  DDX_Control(dx, kMediaResetId, mReset);
  DDX_Control(dx, kMediaAudioLabelId, mAudioLabel);
  DDX_Control(dx, kMediaAudioListId, mAudio);
  DDX_Control(dx, kMediaShowSubtitleId, mShowSubtitle);
  DDX_Control(dx, kMediaSubtitleListId, mSubtitle);
  DDX_Control(dx, kMediaFileNameId, mFileName);
}

// CBN_SELCHANGE reports a choice from the list, not typing, so text typed into the aspect ratio's
// edit part does not arrive here. The file name has no entry either.
BEGIN_MESSAGE_MAP(CConversionMediaPanel, TControllerPanel<CZandoroController>)
ON_CBN_SELCHANGE(kMediaTypeListId, OnSelchangeType)
ON_CBN_SELCHANGE(kMediaAspectListId, OnSelchangeAspectRatio)
ON_CBN_SELCHANGE(kMediaAudioListId, OnSelchangeAudio)
ON_BN_CLICKED(kMediaResetId, OnReset)
ON_BN_CLICKED(kMediaShowSubtitleId, OnShowSubtitle)
ON_CBN_SELCHANGE(kMediaSubtitleListId, OnSelchangeSubtitle)
END_MESSAGE_MAP()
