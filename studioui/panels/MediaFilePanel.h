// The input file of a conversion on one panel: its path, and Preview...,
// which opens the media details dialog on it.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/MediaFileController.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/SkinButtons.h"

enum : UINT { kMediaFilePanelTemplate = 7046, kMediaFileRowPanelTemplate = 7061 };
enum : int { kMediaFileLabelId = 11009, kMediaFilePathId = 11010, kMediaFilePreviewId = 7034 };

class CMediaFile2Panel : public TControllerPanel<CMediaFile2Controller> {
 public:
  explicit CMediaFile2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  void SetupController() override { mController.SetControls(&mFile, &mPreview); }
  BOOL OnInitDialog() override;
  CEdit& GetFile() { return mFile; }
  CTooltipButton& GetPreview() { return mPreview; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPreview() { mController.Prompt(); }
  DECLARE_MESSAGE_MAP()

 private:
  CEdit mFile;
  CTooltipButton mPreview;
};
