/*
 * Looks up web addresses by tag in an ini file and turns the tag lists of the same file into menu
 * entries that open them. CWebLinksMenu loads its categories and two groups on construction, all
 * under one shared limit of commands. BuildMenus then numbers the links it shows, and RunCommand
 * searches for the link holding a given number, so commands reach a link only after the menus are
 * built. The address itself is looked up when a link is opened, not when the lists are loaded.
 */
#include "uikit/app/WebLinks.h"

#include <cstdlib>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/desktop/url.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"

namespace {

CIniProfile LinksProfile() {
  CIniProfile profile;
  profile.SetIniFile(UWebAddresses::GetLinksFile());
  return profile;
}

std::string ReadText(CIniProfile& profile, const char* section, const char* key) {
  const char* text = profile.Read(section, key, "");
  return text != nullptr ? text : "";
}

// The default covers only a missing or empty value. Text that does not start with a number is read
// by strtol as 0, not as the default.
long ReadInteger(CIniProfile& profile, const char* section, const char* key, long defaultValue) {
  std::string text = ReadText(profile, section, key);
  if (text.empty()) return defaultValue;
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

CString UWebAddresses::GetLinksFile() {
  // The name is joined on directly, so the directory text has to end with a separator.
  return CString((std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + "links.ini").c_str());
}

CString UWebAddresses::GetAddressByTag(const char* tag) {
  if (tag == nullptr || *tag == '\0') return kHomePageAddress;
  CIniProfile profile = LinksProfile();
  std::string address = ReadText(profile, "Link", tag);
  // An unknown tag is added to the file with the home page, which leaves an entry there to edit.
  // The result of the write is not needed: the home page is returned either way.
  if (address.empty()) {
    profile.Write("Link", tag, kHomePageAddress);
    return kHomePageAddress;
  }
  // The file is shared and writable by others: only web pages are opened.
  if (!desktop::IsOpenableUrl(address)) return kHomePageAddress;
  return CString(address.c_str());
}

CString UWebAddresses::GetApplicationAddress(unsigned long id) {
  return GetAddressByTag(UApplicationUtils::GetShortApplicationName(id));
}

CString UWebAddresses::GetProductAddress() {
  if (!StApplicationId::Exists()) return kHomePageAddress;
  return GetApplicationAddress(StApplicationId::Id());
}

bool UWebAddresses::OpenTag(const char* tag) { return desktop::OpenUrl(std::string(GetAddressByTag(tag))); }

bool CWebLink::IsSelf() const {
  // An empty tag has to be ruled out first, because find reports an empty string as present in any
  // name. With the short name "Sound Editor", the tag "Editor" counts as the application itself,
  // but "editor" does not.
  if (!StApplicationId::Exists() || mTag.IsEmpty()) return false;
  const char* name = UApplicationUtils::GetShortApplicationName(StApplicationId::Id());
  return name != nullptr && std::string(name).find(std::string(mTag)) != std::string::npos;
}

bool CWebLink::RunCommand(int command) {
  // Command 0 marks a link that has not been given a menu entry, so it must not match even when 0
  // is passed in.
  if (mCommand == 0 || command != mCommand) return false;
  UWebAddresses::OpenTag(mTag);
  // The command counts as handled even when the browser could not be started; this ends the search
  // in the callers.
  return true;
}

CWebLinkCategory::~CWebLinkCategory() { RemoveAll(); }

void CWebLinkCategory::RemoveAll() {
  // The list stores plain pointers and the category owns the links behind them, so they are
  // deleted before the list is emptied.
  for (int i = 0; i < mLinks.GetItemCount(); ++i) delete static_cast<CWebLink*>(mLinks.GetAt(i));
  mLinks.RemoveAll();
}

int CWebLinkCategory::Load(CIniProfile& profile, const char* section, int room) {
  int added = 0;
  for (int n = 0; added < room; ++n) {
    std::string tag = ReadText(profile, section, std::to_string(n).c_str());
    // A gap ends the list: with keys "0", "1" and "3" only the first two are loaded.
    if (tag.empty()) break;
    AddLink(new CWebLink(tag.c_str()));
    ++added;
  }
  return added;
}

int CWebLinkCategory::FillMenu(CMenu& menu, int& next, int position) {
  for (int i = 0; i < mLinks.GetItemCount(); ++i) {
    CWebLink* link = GetLink(i);
    // A skipped link uses up no number, so the commands of the entries shown stay consecutive. The
    // caller's counter runs on from menu to menu, which keeps the numbers apart within one build.
    if (link->IsSelf()) continue;
    menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(next), link->GetTag());
    link->SetCommand(next);
    ++next;
    ++position;
  }
  return position;
}

bool CWebLinkCategory::RunCommand(int command) {
  for (int i = 0; i < mLinks.GetItemCount(); ++i) {
    if (GetLink(i)->RunCommand(command)) return true;
  }
  return false;
}

CWebLinkGroup::CWebLinkGroup(int index) : mIndex(index) { mName.Format("Download %d", index); }

int CWebLinkGroup::Load(CIniProfile& profile, int room) {
  if (!StApplicationId::Exists()) return 0;
  const char* shortName = UApplicationUtils::GetShortApplicationName(StApplicationId::Id());
  std::string application = shortName != nullptr ? shortName : "";
  int added = 0;
  for (int n = 0; added < room; ++n) {
    std::string tag = ReadText(profile, mName, std::to_string(n).c_str());
    if (tag.empty()) break;
    long shown = ReadInteger(profile, tag.c_str(), "default", 0);
    // The application's own value wins over "default" in both directions: a 0 here hides a link
    // whose default is 1, and a 1 shows one whose default is 0.
    if (!application.empty()) shown = ReadInteger(profile, tag.c_str(), application.c_str(), shown);
    if (shown != 0) {
      AddLink(new CWebLink(tag.c_str()));
      // Only links that are shown take up room. If the second of three tags is hidden, the loop
      // still reads all three keys but reports 2.
      ++added;
    }
  }
  return added;
}

CWebLinksMenu::CWebLinksMenu(int firstCommand) : mFirstCommand(firstCommand), mGroup0(0), mGroup1(1) { Load(); }

CWebLinksMenu::~CWebLinksMenu() {
  // The categories were allocated in Load and are owned here; deleting each one also deletes its
  // links.
  for (int i = 0; i < mCategories.GetItemCount(); ++i) delete GetCategory(i);
  mCategories.RemoveAll();
}

void CWebLinksMenu::Load() {
  CIniProfile profile = LinksProfile();
  // Every link loaded may get a command; the windows route only
  // kCommandCount of them, so links past that are not taken.
  int room = kCommandCount;
  // Sections are read as "Category 0", "Category 1" and so on, up to the first without a name. The
  // room left shrinks with each: after categories of 50 and 40 links, 31 of the 121 remain for the
  // two groups.
  for (int n = 0; room > 0; ++n) {
    CString section;
    section.Format("Category %d", n);
    std::string name = ReadText(profile, section, "name");
    if (name.empty()) break;
    auto* category = new CWebLinkCategory(name.c_str());
    mCategories.Add(category);
    room -= category->Load(profile, section, room);
  }
  room -= mGroup0.Load(profile, room);
  mGroup1.Load(profile, room);
}

void CWebLinksMenu::BuildMenus(CWnd* window) {
  CMenu* bar = window != nullptr ? window->GetMenu() : nullptr;
  if (bar == nullptr) return;
  BuildMenus(*bar);
  // Changes to a menu bar do not show until the bar is redrawn.
  window->DrawMenuBar();
}

void CWebLinksMenu::BuildMenus(CMenu& bar) {
  if (bar.GetMenuItemCount() <= 2) return;
  int next = mFirstCommand;
  // A bar that holds the popup already (the menus built before) does not get
  // it twice.
  auto holds = [&bar](const char* name) {
    for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
      CString text;
      bar.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      // The whole text is compared, case included, so an item with an added mnemonic "&" would not
      // count as the same popup.
      if (std::string(text) == name) return true;
    }
    return false;
  };
  if (!holds("Download")) {
    CMenu popup;
    popup.CreatePopupMenu();
    int position = mGroup0.FillMenu(popup, next, 0);
    if (position > 0 && mGroup1.GetLinkCount() > 0) {
      popup.AppendMenu(MF_SEPARATOR);
      ++position;
    }
    int entries = mGroup1.FillMenu(popup, next, position);
    if (entries > 0) {
      // Inserting at count - 1 keeps the last item last. On a bar of three items "Download" goes
      // to index 2, and "Demo" then goes to index 3 of four, right after it. Detach gives the menu
      // handle to the bar; otherwise the local CMenu would destroy it at the end of the block.
      bar.InsertMenu(static_cast<UINT>(bar.GetMenuItemCount() - 1), MF_BYPOSITION | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(popup.Detach()), "Download");
    } else {
      popup.DestroyMenu();
    }
  }
  if (!holds("Demo")) {
    CMenu popup;
    popup.CreatePopupMenu();
    int shown = 0;
    for (int i = 0; i < GetCategoryCount(); ++i) {
      CWebLinkCategory* category = GetCategory(i);
      CMenu sub;
      sub.CreatePopupMenu();
      // A category with nothing to show gets no submenu, and its unused handle is destroyed here.
      if (category->FillMenu(sub, next, 0) > 0) {
        popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), category->GetName());
        ++shown;
      } else {
        sub.DestroyMenu();
      }
    }
    if (shown > 0) {
      bar.InsertMenu(static_cast<UINT>(bar.GetMenuItemCount() - 1), MF_BYPOSITION | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(popup.Detach()), "Demo");
    } else {
      popup.DestroyMenu();
    }
  }
}

void CWebLinksMenu::RunCommand(int command) {
  // With a first command of 1000, the numbers 1000 to 1120 are accepted.
  if (command < mFirstCommand || command >= mFirstCommand + kCommandCount) return;
  for (int i = 0; i < GetCategoryCount(); ++i) {
    if (GetCategory(i)->RunCommand(command)) return;
  }
  if (mGroup0.RunCommand(command)) return;
  mGroup1.RunCommand(command);
}
