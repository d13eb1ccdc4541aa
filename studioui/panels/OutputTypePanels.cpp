/*
 * Registers the dialog templates during static initialization and connects the panel classes to
 * them. Data exchange ties template controls to members, SetupController passes the addresses of
 * those members to the controller, and the message maps send list changes and clicks to the
 * handlers. The control ids join these steps, so templates, DDX calls and map entries must agree
 * on them.
 */
#include "studioui/panels/OutputTypePanels.h"

#include "studioui/panels/OutputPanelTemplates.h"

namespace {

using namespace output_templates;
using namespace dlg;

// The label sits 2 units below the list's top so that their texts line up: y = 1 puts the label at
// 3 and the list at 1. The height of 120 includes the dropped-down part of the combo box.
Items FormatRow(const char* label, short y, short listWidth) {
  return {LText(label, kFormatLabelId, 0, y + 2, 45, 8),
          ComboBox(kFormatListId, 48, y, listWidth, 120, kSortedEntryDropList)};
}

// The button is 50 wide, so x = 235 ends exactly at the 285 panel edge and x = 396 at the 446
// edge.
DialogItemTemplate Configure(short x, short y) { return PushButton("Configure...", kConfigureId, x, y, 50, 13); }

bool RegisterTemplates() {
  RegisterPanelTemplate(kOutputTypePanelTemplate, 285, 13, FormatRow("File Type:", 0, 237));
  RegisterPanelTemplate(kAudioOutputTypePanelTemplate, 285, 13,
                        Join({FormatRow("Audio Type:", 0, 160), {Configure(212, 0)}}));
  RegisterPanelTemplate(7057, 446, 13, Join({FormatRow("Audio Type:", 0, 180), {Configure(232, 0)}}));
  // The check boxes form a second row: they start at 15, below the 13-unit format row, and end at
  // the panel height of 25.
  RegisterPanelTemplate(kVideoOutputTypePanelTemplate, 285, 25,
                        Join({FormatRow("File Type:", 0, 180),
                              {Configure(235, 0), AutoCheckBox("Video Only", kVideoOnlyId, 48, 15, 60, 10),
                               AutoCheckBox("Loop", kLoopId, 112, 15, 40, 10)}}));
  // The wide form has room for everything in one row, under the same control ids.
  RegisterPanelTemplate(7054, 446, 14,
                        Join({FormatRow("File Type:", 1, 200),
                              {AutoCheckBox("Video Only", kVideoOnlyId, 256, 2, 60, 10),
                               AutoCheckBox("Loop", kLoopId, 320, 2, 40, 10), Configure(396, 1)}}));
  RegisterPanelTemplate(kCaptureVideoOutputTypePanelTemplate, 285, 14,
                        Join({FormatRow("File Type:", 1, 180), {Configure(235, 1)}}));
  RegisterPanelTemplate(kDvOutputTypePanelTemplate, 285, 14, FormatRow("File Type:", 1, 180));
  return true;
}

// Only the initializer matters: it runs the registration at program start, and nothing reads the
// value.
[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

void COutputType2Panel::DoDataExchange(CDataExchange* dx) {
  TOutputTypePanel::DoDataExchange(dx);
  DDX_Control(dx, kFormatLabelId, mLabel);
}

// The base template declares no message map, so each concrete panel must list the inherited
// handlers itself.
BEGIN_MESSAGE_MAP(COutputType2Panel, TOutputTypePanel<COutputType2Controller>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
END_MESSAGE_MAP()

void CAudioOutputTypePanel::SetupController() {
  mController.SetControls(&mFormatList);
  mController.SetMoreControls(&mConfigure);
}

void CAudioOutputTypePanel::DoDataExchange(CDataExchange* dx) {
  TOutputTypePanel::DoDataExchange(dx);
  DDX_Control(dx, kConfigureId, mConfigure);
  DDX_Control(dx, kFormatLabelId, mLabel);
}

BEGIN_MESSAGE_MAP(CAudioOutputTypePanel, TOutputTypePanel<CAudioOutputTypeController>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
ON_BN_CLICKED(kConfigureId, OnButtonConfigure)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CVideoOutputTypePanel, TMediaOutputTypePanel<CVideoOutputTypeController>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
ON_BN_CLICKED(kVideoOnlyId, OnVideoOnly)
ON_BN_CLICKED(kConfigureId, OnConfigure)
ON_BN_CLICKED(kLoopId, OnLoop)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDynamicOutputTypePanel, TMediaOutputTypePanel<CDynamicOutputTypeController>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
ON_BN_CLICKED(kVideoOnlyId, OnVideoOnly)
ON_BN_CLICKED(kConfigureId, OnConfigure)
ON_BN_CLICKED(kLoopId, OnLoop)
END_MESSAGE_MAP()

void CCaptureVideoOutputTypePanel::SetupController() {
  mController.SetControls(&mFormatList);
  // This panel shares its controller class with the video panel, but its template has no "Video
  // Only" or "Loop" box, so null stands in their places.
  mController.SetMoreControls(&mConfigure, nullptr, nullptr);
}

void CCaptureVideoOutputTypePanel::DoDataExchange(CDataExchange* dx) {
  TOutputTypePanel::DoDataExchange(dx);
  DDX_Control(dx, kConfigureId, mConfigure);
}

BEGIN_MESSAGE_MAP(CCaptureVideoOutputTypePanel, TOutputTypePanel<CVideoOutputTypeController>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
ON_BN_CLICKED(kConfigureId, OnButtonConfigure)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDvOutputTypePanel, TOutputTypePanel<CDvOutputController>)
ON_CBN_SELCHANGE(kFormatListId, OnSelchangeFormat)
END_MESSAGE_MAP()
