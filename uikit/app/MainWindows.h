// The bases of the applications' main windows: a popup menu for the tray,
// the icon rotator, the tray-capable dialog and the persistent main dialog
// (title with the version, place from the last run, links menus, About in
// the system menu, the product document loaded at start and saved at close).
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Menu.h"
#include "uikit/app/WebLinks.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/panels/Panel.h"
#include "uikit/storage/PersistDataHost.h"
#include "uikit/threads/Timer.h"

class CPopupMenu {
 public:
  CPopupMenu() = default;
  CPopupMenu(const CPopupMenu&) = delete;
  CPopupMenu& operator=(const CPopupMenu&) = delete;
  virtual ~CPopupMenu();
  void Create();
  // Inserted at the top: the item added last is shown first.
  void AddItem(const char* text, unsigned long command);
  // Opens at the cursor, right-aligned; the owner gets the command.
  void PopupRight(CWnd* owner);
  CMenu& GetMenu() { return mMenu; }

 private:
  CMenu mMenu;
  bool mCreated = false;
};

class CRunIcon {
 public:
  CRunIcon() = default;
  virtual ~CRunIcon() = default;
  void Load(unsigned long id);
  unsigned long GetId() const { return mId; }
  HICON GetIcon() const { return mIcon; }

 private:
  unsigned long mId = 0;
  HICON mIcon = nullptr;  // shared; never destroyed
};

class CIconRotator : public CBroadcaster, public CListener {
 public:
  static constexpr LONG kIconChangedMessage = 88342340;

  CIconRotator();
  CIconRotator(const CIconRotator&) = delete;
  CIconRotator& operator=(const CIconRotator&) = delete;
  ~CIconRotator() override;

  void AddIcon(unsigned long id);
  void Reset();
  void SetCurrent(int index);
  void Advance();
  // Cycles the icons once a second in all; without icons nothing rotates.
  void SetRotate(bool on);
  unsigned long GetId() const;
  HICON GetIcon() const;
  int GetCurrent() const { return mCurrent; }
  bool IsRotating() const { return mRotating; }
  int GetIconCount() const { return mIcons.GetItemCount(); }
  CTimer& GetTimer() { return mTimer; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  CRunIcon* Current() const { return static_cast<CRunIcon*>(mIcons.GetAt(mCurrent)); }

  CTimer mTimer;
  CPointerList mIcons;
  int mCurrent = 0;
  bool mRotating = false;
};

// The notification-area icon shared by the tray windows: id 100, callback
// message 0x402, the rotator's current icon and the tip cut to 127 characters.
class UTray {
 public:
  UTray() = delete;
  static constexpr UINT kTrayIconId = 100;
  static constexpr UINT kTrayMessage = WM_USER + 2;
  // Adds the icon, or changes it when shown.
  static void Set(CWnd* window, CIconRotator& rotator, const CString& tip, bool& shown);
  static void Reset(CWnd* window, bool& shown);
  // A double click shows the window; the right button opens the menu.
  static LRESULT Mouse(CWnd* window, CPopupMenu& menu, WPARAM id, LPARAM mouseMessage);
};

// A dialog that may show an icon in the notification area and hide itself
// when minimised (when both switches are on).
class CTaskBarDialog2 : public CDialog, public CListener {
 public:
  CTaskBarDialog2(UINT templateId, CWnd* parent);
  ~CTaskBarDialog2() override;
  virtual void HandleTaskBarMenuCommand(int) {}

  void SetTipText(const char* text);
  const CString& GetTipText() const { return mTipText; }
  void SetTrayIcon();
  void ResetTrayIcon();
  bool IsIconShown() const { return mIconShown; }
  CIconRotator& GetIconRotator() { return mIconRotator; }
  CPopupMenu& GetPopupMenu() { return mPopupMenu; }
  void SetMinimizeSwitches(bool first, bool second) { mMinimize1 = first, mMinimize2 = second; }
  // Whether minimising hides the window: both switches on.
  virtual bool HidesWhenMinimized() const { return mMinimize1 && mMinimize2; }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg LRESULT OnSystemTray(WPARAM id, LPARAM mouseMessage);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  bool mMinimize1 = false;
  bool mMinimize2 = false;
  CString mTipText;
  CPopupMenu mPopupMenu;
  CIconRotator mIconRotator;
  bool mIconShown = false;
};

// The tray dialog whose hiding on minimise follows the user's setting
// ("Tray" in section "Window" of "settings.ini" in the per-user folder).
class CTaskBarDialog : public CTaskBarDialog2 {
 public:
  CTaskBarDialog(UINT templateId, CWnd* parent) : CTaskBarDialog2(templateId, parent) {}
  bool HidesWhenMinimized() const override { return GetMinimizeToSystemTray(); }
  static bool GetMinimizeToSystemTray();
  static void SetMinimizeToSystemTray(bool hide);
};

class CPersistentAppDialog : public CTaskBarDialog2, public CPersistDataHost {
 public:
  static constexpr int kFirstLinkCommand = 0xD000;
  static constexpr UINT kPlaceMessage = WM_USER + 3;

  CPersistentAppDialog(UINT templateId, CWnd* parent);
  ~CPersistentAppDialog() override;
  // Called when the dialog closes, after the document was saved.
  virtual void Close() {}

  BOOL OnInitDialog() override;
  void SetRestoreSize(bool restore) { mRestoreSize = restore; }
  void SetDialogIcon(HICON icon) { mDialogIcon = icon; }
  bool IsTracking() const { return mTracking; }
  CWebLinksMenu& GetLinksMenu() { return mLinksMenu; }
  CDialogPanelManager& GetPanelManager() { return mPanelManager; }

 protected:
  afx_msg LRESULT OnPlace(WPARAM, LPARAM);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnClose();
  afx_msg void OnFileOpen();
  afx_msg void OnFileSave();
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDemo(UINT command);
  DECLARE_MESSAGE_MAP()

 private:
  CFilePrompterChooser mChooser;
  CWebLinksMenu mLinksMenu;
  CDialogPanelManager mPanelManager;
  bool mRestoreSize = false;
  bool mTracking = false;
  HICON mDialogIcon = nullptr;
};

// The tray-capable frame; hides when minimised with both switches on.
class CTaskBarFrame : public CFrameWnd, public CListener {
 public:
  CTaskBarFrame();
  ~CTaskBarFrame() override;
  virtual void HandleTaskBarMenuCommand(int) {}
  void SetTipText(const char* text);
  void SetTrayIcon();
  void ResetTrayIcon();
  bool IsIconShown() const { return mIconShown; }
  CIconRotator& GetIconRotator() { return mIconRotator; }
  CPopupMenu& GetPopupMenu() { return mPopupMenu; }
  void SetMinimizeSwitches(bool first, bool second) { mMinimize1 = first, mMinimize2 = second; }
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  afx_msg LRESULT OnSystemTray(WPARAM id, LPARAM mouseMessage);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  bool mMinimize1 = false;
  bool mMinimize2 = false;
  CString mTipText;
  CPopupMenu mPopupMenu;
  CIconRotator mIconRotator;
  bool mIconShown = false;
};

// A frame-based main window: title with the version, links menus, place and
// size from the last run.
class CPersistentAppFrame : public CTaskBarFrame {
 public:
  CPersistentAppFrame();
  bool IsTracking() const { return mTracking; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnDemo(UINT command);
  DECLARE_MESSAGE_MAP()

 private:
  CWebLinksMenu mLinksMenu;
  bool mTracking = false;
};
