// Menus: items with ids, texts, check and enable states, and popups, shown
// with the toolkit's popup menu. A test hook chooses in place of the user.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/WinDefs.h"

class CWnd;

class CMenu {
 public:
  CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  virtual ~CMenu();

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }  // NOLINT
  static CMenu* FromHandle(HMENU menu);

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // A menu registered with RegisterMenuResource.
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);

  // Shows the menu at a screen point; the chosen command goes to `owner` as
  // WM_COMMAND, or with TPM_RETURNCMD is the result (0: nothing chosen).
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

// A menu in a resource: items, popups nested through `children`.
struct MenuItemTemplate {
  std::string text;  // empty with MF_SEPARATOR
  UINT id = 0;
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> children;  // a popup when not empty
};
void RegisterMenuResource(UINT id, std::vector<MenuItemTemplate> items);

// Chooses from a shown popup menu in place of the user: the command id, 0 for none.
typedef std::function<UINT(CMenu& menu)> PopupMenuHook;
void SetPopupMenuHook(PopupMenuHook hook);
