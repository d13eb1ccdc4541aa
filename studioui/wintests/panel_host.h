// A top-level dialog that settings panels are shown in, a typed entry
// committed as a user commits it, and a window's text.
#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>

#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include <string>

#include "uikit/app/WindowsUtils.h"
#include "uikit/panels/Panel.h"

namespace studio_test {

inline std::string WindowText(CWnd& window) { return UWindowsUtils::GetWindowTextA(&window).c_str(); }

class PanelHost : public CDialog {
 public:
  // Registers the host's template (in dialog units) under the id.
  PanelHost(UINT templateId, short cx, short cy) : CDialog(templateId) {
    DialogTemplate t;
    t.id = templateId;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.caption = "Host";
    RegisterDialogTemplate(t);
  }
  bool Open() {
    if (!Create(GetTemplateId())) return false;
    ShowWindow(SW_SHOW);
    return true;
  }
  // Creates the panel in the host, top edge at a vertical offset in dialog
  // units, and shows it.
  void Show(CPanel& panel, int top = 0) {
    ASSERT_TRUE(panel.CreateInWindow(this, false));
    if (top != 0) {
      CRect r(0, top, 0, 0);
      MapDialogRect(&r);
      panel.SetWindowPos(nullptr, 0, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    panel.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }
};

// Replaces the text of an entry field or combo and presses Enter.
inline void Commit(CWnd* entry, const char* text) {
  entry->SetWindowText("");
  mfc::testing::Type(entry, text);
  mfc::testing::PressKey(entry, WXK_RETURN);
}

}  // namespace studio_test
