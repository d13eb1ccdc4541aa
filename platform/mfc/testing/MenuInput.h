// Choosing from a window's popup menu as a user does, with the keyboard:
// key presses go to the display as input from another program (XTest), so
// the toolkit's own popup, with its grab, handles them. What is on the
// screen is read back from the toolkit: which menus are shown, which item is
// selected, which items are greyed.
//
// A shown popup runs a loop of its own, so the steps run from a timer of the
// toolkit: Start(), then run the toolkit's loop until Finished().
//
// Link with X11, Xtst and GTK 3.
#pragma once

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/window.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

// Last: the X11 headers define names (None, Bool, Status) the others use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace mfc::testing {

// A menu item's text as the toolkit shows it: no mnemonic marks, no shortcut.
inline std::string ShownMenuText(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, text.find('\t')))
    if (c != '&' && c != '_') shown += c;
  return shown;
}

// F10 as the window's key handling gets it: opens the window's menu. Reads
// the window's toolkit window when called, so a modal dialog may be named
// before it runs.
inline std::function<void()> MenuKeyOn(CWnd* window) {
  return [window] {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_F10;
    window->GetWx()->ProcessWindowEvent(key);
  };
}

class MenuInput {
 public:
  MenuInput() : mDisplay(XOpenDisplay(nullptr)) {
    mTimer.self = this;
    if (mDisplay != nullptr) XTestFakeMotionEvent(mDisplay, -1, 0, 0, 0);  // the pointer out of the way
    if (mDisplay != nullptr) XSync(mDisplay, False);
  }
  ~MenuInput() {
    if (mDisplay != nullptr) XCloseDisplay(mDisplay);
  }
  MenuInput(const MenuInput&) = delete;
  MenuInput& operator=(const MenuInput&) = delete;

  bool HasInput() const { return mDisplay != nullptr; }

  // One item of the shown menu: its path of texts and whether it can be chosen.
  struct Item {
    std::vector<std::string> path;
    bool sensitive;
  };

  // Runs `open` (which shows the menu and may not return until it closes),
  // then, once the menu is on the screen, notes its items, selects each
  // entry of `path` with the arrow keys (Right opens a submenu) and presses
  // Return on the last. An empty path closes the menu with Escape.
  void Start(std::function<void()> open, std::vector<std::string> path) {
    mPath = std::move(path);
    mStep = 0;
    mFinished = false;
    mFailure.clear();
    mItems.clear();
    mKeys = 0;
    mPending = false;
    mTimer.Start(10);
    wxTheApp->CallAfter([open = std::move(open)] { open(); });
  }
  bool Finished() const { return mFinished; }
  // Empty when the item was chosen (or the menu closed) as asked.
  const std::string& Failure() const { return mFailure; }
  // The items of the menu as it was shown, submenus included.
  const std::vector<Item>& Items() const { return mItems; }

 private:
  // The shown popup menus, from the one the window opened to the submenu
  // of its selected item, and so on.
  static std::vector<GtkMenuShell*> ShownMenus() {
    std::vector<GtkMenuShell*> menus;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr && menus.empty(); l = l->next) {
      GtkWidget* top = GTK_WIDGET(l->data);
      if (!GTK_IS_WINDOW(top) || gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
      if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(child)) continue;
      GtkWidget* attached = gtk_menu_get_attach_widget(GTK_MENU(child));
      if (attached == nullptr || !GTK_IS_MENU_ITEM(attached)) menus.push_back(GTK_MENU_SHELL(child));
    }
    g_list_free(tops);
    while (!menus.empty()) {
      GtkWidget* selected = gtk_menu_shell_get_selected_item(menus.back());
      GtkWidget* sub = selected != nullptr ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(selected)) : nullptr;
      if (sub == nullptr || !gtk_widget_get_mapped(sub)) break;
      menus.push_back(GTK_MENU_SHELL(sub));
    }
    return menus;
  }
  static std::string TextOf(GtkWidget* item) {
    const char* label = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item)) : nullptr;
    return ShownMenuText(label != nullptr ? label : "");
  }
  void Note(GtkMenuShell* menu, std::vector<std::string> path) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l != nullptr; l = l->next) {
      GtkWidget* item = GTK_WIDGET(l->data);
      if (GTK_IS_SEPARATOR_MENU_ITEM(item) || !GTK_IS_MENU_ITEM(item)) continue;
      path.push_back(TextOf(item));
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
        Note(GTK_MENU_SHELL(sub), path);
      } else {
        mItems.push_back({path, gtk_widget_is_sensitive(item) != FALSE});
      }
      path.pop_back();
    }
    g_list_free(children);
  }
  void Press(KeySym sym) {
    KeyCode code = XKeysymToKeycode(mDisplay, sym);
    XTestFakeKeyEvent(mDisplay, code, True, 0);
    XTestFakeKeyEvent(mDisplay, code, False, 0);
    XSync(mDisplay, False);
    ++mKeys;
  }
  void Fail(std::string why) {
    mFailure = std::move(why);
    // Escape closes one menu level a press; one more would reach the window.
    for (size_t shown = ShownMenus().size(); shown > 0; --shown) Press(XK_Escape);
    Finish();
  }
  void Finish() {
    mTimer.Stop();
    mFinished = true;
  }
  // One step a tick: wait for the menu, then move towards the next entry.
  void Tick() {
    std::vector<GtkMenuShell*> menus = ShownMenus();
    if (mStep == 0) {
      if (menus.empty()) return;
      Note(menus.front(), {});
      mStep = 1;
      mDepth = 0;
      mWaited = 0;
      if (mPath.empty()) Press(XK_Escape);
      return;
    }
    if (mPath.empty() || mStep == 2) {
      // Chosen (or closed): done once the menu has gone.
      if (menus.empty()) Finish();
      return;
    }
    if (menus.size() < mDepth + 1) {
      if (++mWaited > 300) Fail("the submenu of \"" + mPath[mDepth - 1] + "\" did not open");
      return;
    }
    mWaited = 0;
    GtkMenuShell* menu = menus[mDepth];
    GtkWidget* selected = gtk_menu_shell_get_selected_item(menu);
    if (mPending) {
      // The last key is handled once the selection has moved.
      if (selected == mPressedFrom) {
        if (++mWaitedKey > 300) Fail("the menu did not answer the arrow key");
        return;
      }
      mPending = false;
    }
    const std::string want = ShownMenuText(mPath[mDepth]);
    if (selected == nullptr || TextOf(selected) != want) {
      // Down moves over the items that can be chosen, round the menu.
      if (mKeys > 100) return Fail("\"" + want + "\" cannot be selected");
      mPending = true;
      mPressedFrom = selected;
      mWaitedKey = 0;
      Press(XK_Down);
      return;
    }
    if (mDepth + 1 < mPath.size()) {
      Press(XK_Right);
      ++mDepth;
    } else {
      Press(XK_Return);
      mStep = 2;
    }
  }

  struct Timer : wxTimer {
    MenuInput* self = nullptr;
    void Notify() override { self->Tick(); }
  };
  Timer mTimer;
  Display* mDisplay;
  std::vector<std::string> mPath;
  std::vector<Item> mItems;
  size_t mDepth = 0;
  int mStep = 0;
  int mWaited = 0;
  int mKeys = 0;
  int mWaitedKey = 0;
  bool mPending = false;
  GtkWidget* mPressedFrom = nullptr;
  bool mFinished = false;
  std::string mFailure;
};

}  // namespace mfc::testing
