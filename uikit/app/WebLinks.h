// Web addresses by tag from "links.ini" in the common data folder, and the
// "Download" and "Demo" menus of a main window built from the same file.
#pragma once

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"

class CIniProfile;
class CMenu;
class CWnd;

class UWebAddresses {
 public:
  UWebAddresses() = delete;
  // The maker's home page: the address of every tag without one of its own.
  static constexpr const char* kHomePageAddress = "https://www.lyrafold.example/";

  static CString GetLinksFile();
  // The tag's http or https address; a missing one is the home page, written
  // for the tag; any other address (another scheme, a bad text) is not
  // opened: the home page stands in for it.
  static CString GetAddressByTag(const char* tag);
  static CString GetApplicationAddress(unsigned long id);
  static CString GetProductAddress();
  static CString GetDxDownloadAddress() { return GetAddressByTag("Download DX"); }
  static CString GetWmfDownloadAddress() { return GetAddressByTag("Download WMF"); }
  static CString GetAspiDownloadAddress() { return GetAddressByTag("Download ASPI"); }
  static CString GetOggVorbisDownloadAddress() { return GetAddressByTag("Download OGG Vorbis"); }
  static CString GetAc3DownloadAddress() { return GetAddressByTag("Download AC3"); }
  static CString GetDivxDownloadAddress() { return GetAddressByTag("Download Divx"); }
  static CString GetQuickTimeDownloadAddress() { return GetAddressByTag("Download QT"); }
  static CString GetTtsEngineDownloadAddress() { return GetAddressByTag("Download TTS English"); }
  static CString GetXvidDownloadAddress() { return GetAddressByTag("Download Xvid"); }
  static CString GetLameAcmDownloadAddress() { return GetAddressByTag("Download Lame"); }
  static CString Get3ivxDownloadAddress() { return GetAddressByTag("Download 3ivx"); }
  static CString GetffdShowDownloadAddress() { return GetAddressByTag("Download ffdShow"); }
  static CString GetRealAlternativeDownloadAddress() { return GetAddressByTag("Download Real Alternative"); }
  static CString GetMatroskaDownloadAddress() { return GetAddressByTag("Download Matroska"); }
  // Opens the tag's page in the browser; false when it could not be started.
  static bool OpenTag(const char* tag);
};

class CWebLink {
 public:
  explicit CWebLink(const char* tag) : mTag(tag) {}
  virtual ~CWebLink() = default;
  const CString& GetTag() const { return mTag; }
  int GetCommand() const { return mCommand; }
  void SetCommand(int command) { mCommand = command; }
  // Whether the link is the running application's own (its short name holds
  // the tag, case counting).
  bool IsSelf() const;
  // Opens the page when the command is the link's.
  bool RunCommand(int command);

 private:
  CString mTag;
  int mCommand = 0;
};

class CWebLinkCategory {
 public:
  CWebLinkCategory() = default;
  explicit CWebLinkCategory(const char* name) : mName(name) {}
  CWebLinkCategory(const CWebLinkCategory&) = delete;
  CWebLinkCategory& operator=(const CWebLinkCategory&) = delete;
  virtual ~CWebLinkCategory();

  const CString& GetName() const { return mName; }
  // Appends the tags of keys "0", "1", ... up to the first empty one, at
  // most `room` of them; gives the number appended.
  int Load(CIniProfile& profile, const char* section, int room);
  void AddLink(CWebLink* link) { mLinks.Add(link); }
  void RemoveAll();
  int GetLinkCount() const { return mLinks.GetItemCount(); }
  CWebLink* GetLink(int index) const { return static_cast<CWebLink*>(mLinks.GetAt(index)); }
  // Appends an entry per link that is not the application's own, numbering
  // the commands from `next`; gives the position after the last entry.
  int FillMenu(CMenu& menu, int& next, int position);
  bool RunCommand(int command);

 protected:
  CString mName;
  CPointerList mLinks;
};

class CWebLinkGroup : public CWebLinkCategory {
 public:
  explicit CWebLinkGroup(int index);
  // The links shown for the running application (its own value in the
  // tag's section, else the tag's "default"); nothing without an application.
  int Load(CIniProfile& profile, int room);

 private:
  int mIndex;
};

class CWebLinksMenu {
 public:
  // The commands the main windows route to RunCommand: first .. first + 120.
  static constexpr int kCommandCount = 121;

  explicit CWebLinksMenu(int firstCommand);
  CWebLinksMenu(const CWebLinksMenu&) = delete;
  CWebLinksMenu& operator=(const CWebLinksMenu&) = delete;
  virtual ~CWebLinksMenu();

  // Inserts "Download" and "Demo" before the last item of a bar of three or
  // more items.
  void BuildMenus(CWnd* window);
  void BuildMenus(CMenu& bar);
  void RunCommand(int command);

  int GetCategoryCount() const { return mCategories.GetItemCount(); }
  CWebLinkCategory* GetCategory(int index) const { return static_cast<CWebLinkCategory*>(mCategories.GetAt(index)); }
  CWebLinkGroup& GetGroup(int index) { return index == 0 ? mGroup0 : mGroup1; }

 private:
  void Load();

  int mFirstCommand;
  CPointerList mCategories;
  CWebLinkGroup mGroup0;
  CWebLinkGroup mGroup1;
};
