/*
 * Keeps each menu as a tree of plain item records behind an opaque handle, and turns it into a
 * toolkit menu only while it is being shown. CMenu methods cast the handle back to the tree, and
 * the ones that address an existing item mostly go through one recursive lookup by position or
 * command id. A parent menu owns its popups, so freeing a menu frees everything below it. Menus
 * can also be built from templates registered earlier under an id. Tracking a popup gets the
 * choice from the hook if one is set, otherwise from the toolkit, and then returns or posts the
 * command.
 */
#include "platform/mfc/Menu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include <map>
#include <unordered_map>

#include "platform/mfc/Wnd.h"
#include "platform/mfc/WndInternal.h"

namespace {

struct MenuData;

// Copying an item copies just the popup pointer, and destroying an item frees nothing. That lets
// the vector move and erase items freely; releasing a popup is up to MenuData's destructor and the
// methods that replace or delete items.
struct MenuItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;
  MenuData* popup = nullptr;  // owned by its parent menu
};

struct MenuData {
  std::vector<MenuItem> items;
  UINT defaultItem = static_cast<UINT>(-1);
  // Deleting a popup runs this destructor again for its own items, so the whole subtree goes.
  ~MenuData() {
    for (MenuItem& i : items) delete i.popup;
  }
};

MenuData* Data(HMENU h) { return reinterpret_cast<MenuData*>(h); }
HMENU Handle(MenuData* d) { return reinterpret_cast<HMENU>(d); }

// Created at the first call, so resources can be registered from static initialisers in whatever
// order these run.
std::map<UINT, std::vector<MenuItemTemplate>>& MenuResources() {
  static auto* table = new std::map<UINT, std::vector<MenuItemTemplate>>;
  return *table;
}

PopupMenuHook& Hook() {
  static auto* hook = new PopupMenuHook;
  return *hook;
}

// The item at a position or with a command id (searching popups too).
MenuItem* Find(MenuData* d, UINT item, UINT flags) {
  if (d == nullptr) return nullptr;
  // A position counts within this menu alone; popups are not entered.
  if ((flags & MF_BYPOSITION) != 0) return item < d->items.size() ? &d->items[item] : nullptr;
  for (MenuItem& i : d->items) {
    // Popup entries and separators never match by command id. The search goes depth first in item
    // order, so the first of several equal ids wins.
    if (i.popup == nullptr && i.id == item && (i.flags & MF_SEPARATOR) == 0) return &i;
    if (i.popup != nullptr) {
      if (MenuItem* inner = Find(i.popup, item, flags)) return inner;
    }
  }
  return nullptr;
}

// Makes a fresh tree at each call, so changes to a loaded menu do not reach the template. MF_POPUP
// is set here because a template marks a popup just by having children.
MenuData* Build(const std::vector<MenuItemTemplate>& items) {
  auto* d = new MenuData;
  for (const MenuItemTemplate& t : items) {
    MenuItem i;
    i.text = t.text;
    i.id = t.id;
    i.flags = t.flags;
    if (!t.children.empty()) {
      i.popup = Build(t.children);
      i.flags |= MF_POPUP;
    }
    d->items.push_back(i);
  }
  return d;
}

// The toolkit takes command ids below 32767 only, and gives those of its
// stock range their own labels and pictures; the platform's ids go up to
// 0xFFFF (the class library's commands from 0xE000). A shown menu numbers its
// items with toolkit ids of its own, above the stock range, and maps the
// chosen one back.
class ToolkitIds {
 public:
  int Add(UINT command) {
    mCommands.push_back(command);
    // The size is taken after the push, so the first command gets wxID_HIGHEST + 1, which
    // CommandOf turns back into index 0.
    return wxID_HIGHEST + static_cast<int>(mCommands.size());
  }
  // The command of a toolkit id; 0 for none.
  UINT CommandOf(int id) const {
    // A dismissed menu yields wxID_NONE, which is negative, so the index falls below zero and the
    // answer is 0.
    const int index = id - wxID_HIGHEST - 1;
    return index >= 0 && index < static_cast<int>(mCommands.size()) ? mCommands[static_cast<size_t>(index)] : 0;
  }

 private:
  std::vector<UINT> mCommands;
};

void Fill(wxMenu& menu, MenuData* d, ToolkitIds& ids) {
  for (const MenuItem& i : d->items) {
    if ((i.flags & MF_SEPARATOR) != 0) {
      menu.AppendSeparator();
      continue;
    }
    // "&" marks the mnemonic and a tab the shortcut's text, as the toolkit reads them.
    wxString text = wxString::FromUTF8(i.text.c_str());
    if (i.popup != nullptr) {
      auto* sub = new wxMenu;
      Fill(*sub, i.popup, ids);
      // The toolkit menu takes ownership of the submenu here. All levels share one id table, so
      // ids stay unique across the tree.
      menu.AppendSubMenu(sub, text);
      continue;
    }
    wxMenuItem* item = menu.Append(ids.Add(i.id), text, wxEmptyString,
                                   (i.flags & MF_CHECKED) != 0 ? wxITEM_CHECK : wxITEM_NORMAL);
    // The toolkit allows Check only on a checkable item, hence the wxITEM_CHECK kind chosen above.
    if ((i.flags & MF_CHECKED) != 0) item->Check(true);
    if ((i.flags & (MF_GRAYED | MF_DISABLED)) != 0) item->Enable(false);
  }
}

}  // namespace

// Registering an id again replaces its template; menus already loaded keep their own copies.
void RegisterMenuResource(UINT id, std::vector<MenuItemTemplate> items) { MenuResources()[id] = std::move(items); }
// An empty function brings back the toolkit's own popup menu.
void SetPopupMenuHook(PopupMenuHook hook) { Hook() = std::move(hook); }

CMenu::CMenu() = default;
CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU menu) {
  if (menu == nullptr) return nullptr;
  // The table is never destroyed, so the views' destructors, which would free menus they do not
  // own, do not run.
  static auto* views = new std::unordered_map<HMENU, std::unique_ptr<CMenu>>;
  auto& view = (*views)[menu];
  if (!view) view = std::make_unique<CMenu>();
  // Set at each call, since a view kept from earlier may have had its handle detached or cleared.
  view->m_hMenu = menu;
  return view.get();
}

BOOL CMenu::CreateMenu() {
  DestroyMenu();
  m_hMenu = Handle(new MenuData);
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::LoadMenu(UINT id) {
  // The lookup comes before DestroyMenu, so an unknown id leaves the present menu in place.
  auto it = MenuResources().find(id);
  if (it == MenuResources().end()) return FALSE;
  DestroyMenu();
  m_hMenu = Handle(Build(it->second));
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  delete Data(m_hMenu);
  m_hMenu = nullptr;
  return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
  if (m_hMenu != nullptr || menu == nullptr) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

// Gives up ownership without freeing. A CMenu whose handle was added to another menu as a popup
// must be detached, or both would delete the same data.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

namespace {

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  MenuItem i;
  i.flags = flags;
  i.text = text != nullptr ? text : "";
  if ((flags & MF_POPUP) != 0) {
    // The popup's data moves into this menu, which frees it from now on.
    i.popup = Data(reinterpret_cast<HMENU>(idOrPopup));
  } else {
    i.id = static_cast<UINT>(idOrPopup);
  }
  return i;
}

}  // namespace

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  d->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  size_t at = d->items.size();
  if ((flags & MF_BYPOSITION) != 0) {
    // A position past the end is clamped, so the item is appended.
    at = std::min<size_t>(position, d->items.size());
  } else {
    for (size_t i = 0; i < d->items.size(); ++i)
      if (d->items[i].id == position) at = i;
  }
  d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at),
                  MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
  return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  MenuItem* i = Find(Data(m_hMenu), position, flags);
  if (i == nullptr) return FALSE;
  MenuData* oldPopup = i->popup;
  *i = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
  // The old popup is freed unless the caller passed the same one again, for instance to change
  // just its text.
  if (oldPopup != nullptr && oldPopup != i->popup) delete oldPopup;
  return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  for (size_t i = 0; i < d->items.size(); ++i) {
    bool match = (flags & MF_BYPOSITION) != 0 ? i == position : d->items[i].id == position;
    if (match) {
      d->items.erase(d->items.begin() + static_cast<std::ptrdiff_t>(i));  // a popup is given up, not freed
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  for (size_t i = 0; i < d->items.size(); ++i) {
    bool match = (flags & MF_BYPOSITION) != 0 ? i == position : d->items[i].id == position;
    if (match) {
      delete d->items[i].popup;
      d->items.erase(d->items.begin() + static_cast<std::ptrdiff_t>(i));
      return TRUE;
    }
  }
  return FALSE;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  MenuItem* i = Find(Data(m_hMenu), item, check);
  if (i == nullptr) return static_cast<UINT>(-1);
  UINT old = i->flags & MF_CHECKED;
  // The check argument carries both the new state and the lookup mode, so only its MF_CHECKED bit
  // is stored.
  i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  MenuItem* i = Find(Data(m_hMenu), item, enable);
  if (i == nullptr) return static_cast<UINT>(-1);
  UINT old = i->flags & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is zero, so passing it clears both bits.
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
  // With MF_BYPOSITION the range counts positions, otherwise command ids; ids in the range that
  // have no item are skipped.
  for (UINT id = first; id <= last; ++id) CheckMenuItem(id, (flags & MF_BYPOSITION) | (id == item ? MF_CHECKED : 0));
  return TRUE;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  MenuItem* i = Find(Data(m_hMenu), item, flags);
  if (i == nullptr) return static_cast<UINT>(-1);
  // For a popup the item count sits above the low byte: three items and no other flags give 0x310.
  // Not found is -1, so test for that before looking at bits.
  if (i->popup != nullptr) return (static_cast<UINT>(i->popup->items.size()) << 8) | (i->flags & 0xFF) | MF_POPUP;
  return i->flags & ~MF_BYPOSITION;
}

int CMenu::GetMenuItemCount() const {
  MenuData* d = Data(m_hMenu);
  return d != nullptr ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr || position < 0 || position >= static_cast<int>(d->items.size())) return static_cast<UINT>(-1);
  const MenuItem& i = d->items[static_cast<size_t>(position)];
  // A popup has no command id and gives -1, the same as a bad position, while a separator gives 0.
  if (i.popup != nullptr) return static_cast<UINT>(-1);
  return (i.flags & MF_SEPARATOR) != 0 ? 0 : i.id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  MenuItem* i = Find(Data(m_hMenu), item, flags);
  text = i != nullptr ? CString(i->text) : CString();
  return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr || position < 0 || position >= static_cast<int>(d->items.size())) return nullptr;
  MenuData* popup = d->items[static_cast<size_t>(position)].popup;
  // The result is a view; the popup still belongs to this menu.
  return popup != nullptr ? FromHandle(Handle(popup)) : nullptr;
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  d->defaultItem = item;
  return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
  MenuData* d = Data(m_hMenu);
  if (d == nullptr) return FALSE;
  UINT chosen = 0;
  if (Hook()) {
    // The hook answers with a command id directly, so no toolkit ids are involved.
    chosen = Hook()(*this);
  } else if (owner != nullptr && owner->GetWx() != nullptr) {
    wxMenu menu;
    ToolkitIds ids;
    Fill(menu, d, ids);
    wxWindow* wx = owner->GetWx();
    // The caller gives screen coordinates, but the toolkit call expects them relative to the
    // window.
    chosen = ids.CommandOf(wx->GetPopupMenuSelectionFromUser(menu, wx->ScreenToClient(wxPoint(x, y))));
  }
  // Disabled items cannot be chosen.
  if (chosen != 0) {
    // This also drops an id from the hook that is not in the menu.
    MenuItem* i = Find(d, chosen, MF_BYCOMMAND);
    if (i == nullptr || (i->flags & (MF_GRAYED | MF_DISABLED)) != 0) chosen = 0;
  }
  // With TPM_RETURNCMD the command is only returned, never posted; without it the result is TRUE
  // even when nothing was chosen.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen != 0 && owner != nullptr && (flags & TPM_NONOTIFY) == 0)
    owner->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
