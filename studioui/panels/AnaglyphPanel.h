// The anaglyph page of a 3-D output: colour and colour filter on one row.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/AnaglyphController.h"
#include "studioui/panels/ResourcePanel.h"

enum : UINT { kAnaglyphPanelTemplate = 7071 };
// The template, the data exchange and the message map all find a control by these ids, so a
// changed id must stay unique within the page.
enum : int { kAnaglyphColorId = 7046, kAnaglyphFilterId = 7044 };

class CAnaglyph2Panel : public TControllerPanel<CAnaglyph2Controller> {
 public:
  explicit CAnaglyph2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  // The controller receives pointers to the panel's own members, so what it writes appears
  // directly in these controls.
  void SetupController() override { mController.SetControls(&mColor, &mFilter); }
  CComboBox& GetColor() { return mColor; }
  CComboBox& GetFilter() { return mFilter; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeColor() { mController.EnterColor(); }
  afx_msg void OnSelchangeFilter() { mController.EnterFilter(); }
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mColor;
  CComboBox mFilter;
};
