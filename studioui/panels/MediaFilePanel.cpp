/*
 * Registers two layouts for a row with a file's path and a preview button, and binds the controls
 * of the panel that shows it. Both layouts use the same control ids, so the data exchange and the
 * message map do not depend on the layout.
 */
#include "studioui/panels/MediaFilePanel.h"

#include "platform/mfc/Dialogs.h"

namespace {

bool RegisterTemplates() {
  using namespace dlg;
  // Read-only rather than disabled, so a long path can still be scrolled, selected and copied.
  constexpr DWORD kReadOnly = ES_READONLY | WS_BORDER | WS_TABSTOP;
  // Two lines of path over the button; the sync program's row on one line.
  RegisterPanelTemplate(kMediaFilePanelTemplate, 285, 28,
                        {LText("File:", kMediaFileLabelId, 0, 2, 30, 8),
                         EditText(kMediaFilePathId, 34, 0, 195, 28, kReadOnly | ES_MULTILINE | ES_AUTOVSCROLL),
                         PushButton("Preview...", kMediaFilePreviewId, 235, 0, 50, 14)});
  // The button ends at the panel's right edge in both layouts, 235 + 50 = 285 and 396 + 50 = 446,
  // so a new width must move it too.
  RegisterPanelTemplate(kMediaFileRowPanelTemplate, 446, 14,
                        {LText("File:", kMediaFileLabelId, 0, 2, 30, 8),
                         EditText(kMediaFilePathId, 34, 0, 356, 13, kReadOnly | ES_AUTOHSCROLL),
                         PushButton("Preview...", kMediaFilePreviewId, 396, 0, 50, 14)});
  return true;
}

[[maybe_unused]] const bool kRegistered = RegisterTemplates();

}  // namespace

CMediaFile2Panel::CMediaFile2Panel(ULONG applicationId, CWnd* parent)
    : TControllerPanel(kMediaFilePanelTemplate, applicationId, parent) {}

BOOL CMediaFile2Panel::OnInitDialog() {
  TControllerPanel::OnInitDialog();
  mPreview.SetTooltipText("Show preview and additional settings");
  return TRUE;
}

void CMediaFile2Panel::DoDataExchange(CDataExchange* dx) {
  TControllerPanel::DoDataExchange(dx);
  DDX_Control(dx, kMediaFilePathId, mFile);
  DDX_Control(dx, kMediaFilePreviewId, mPreview);
}

BEGIN_MESSAGE_MAP(CMediaFile2Panel, TControllerPanel<CMediaFile2Controller>)
ON_BN_CLICKED(kMediaFilePreviewId, OnPreview)
END_MESSAGE_MAP()
