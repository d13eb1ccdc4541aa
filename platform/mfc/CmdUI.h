// The state of a command in menus and toolbars, as its update handler sets
// it: whether it is enabled, checked, and its text. An update handler is a
// map entry ON_UPDATE_COMMAND_UI(id, fn) with fn(CCmdUI*); DoUpdate asks a
// target's maps for it.
#pragma once

#include <string>

#include "platform/mfc/Wnd.h"

// The notification code under which update handlers are listed.
#define CN_UPDATE_COMMAND_UI 0xFFFFu

#define ON_UPDATE_COMMAND_UI(id, fn)                                                                                  \
  {                                                                                                                   \
    WM_COMMAND, MFC_CODE(CN_UPDATE_COMMAND_UI), MFC_ID(id), MFC_ID(id),                                               \
        MFC_ENTRY_THUNK(if (m.lParam == 0) return false; self->fn(reinterpret_cast<CCmdUI*>(m.lParam)); return true;) \
  }                                                                                                                   \
  ,

class CCmdUI {
 public:
  explicit CCmdUI(UINT id = 0) : m_nID(id) {}
  virtual ~CCmdUI() = default;

  // A menu or toolbar that shows the state overrides these and calls the base.
  virtual void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; }
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1) { m_check = check; }
  virtual void SetText(LPCTSTR text) { m_text = text != nullptr ? text : ""; }

  // Asks the target's maps for the command's update handler; FALSE when none
  // answered (the state is then as it was).
  BOOL DoUpdate(CCmdTarget* target);

  bool IsEnabled() const { return m_enabled; }
  int GetCheck() const { return m_check; }
  const std::string& GetText() const { return m_text; }

  UINT m_nID;

 private:
  bool m_enabled = true;
  int m_check = 0;
  std::string m_text;
};
