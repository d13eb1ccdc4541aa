/*
 * Gives main dialogs and frames a tray icon, a popup menu, a links menu and a remembered place. A
 * timer tick makes CIconRotator advance and broadcast, and the window that listens passes the new
 * icon to UTray::Set. Mouse events on the icon come back as kTrayMessage and go through
 * OnSystemTray to UTray::Mouse. Dialogs and frames have different base classes, so they share this
 * work through UTray's static functions and keep the icon's state themselves. The persistent
 * classes store moves and sizes only after mTracking is set.
 */
#include "uikit/app/MainWindows.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Shell.h"
#include "platform/mfc/WinApp.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"

namespace {

// The menu's right edge at the point.
constexpr UINT kRightAlign = 0x0008u;

}  // namespace

// Popup menu.

CPopupMenu::~CPopupMenu() {
  if (mCreated) mMenu.DestroyMenu();
}

void CPopupMenu::Create() {
  if (mCreated) return;
  mMenu.CreatePopupMenu();
  mCreated = true;
}

// Each item goes in at position 0, so the menu shows them in reverse order of the calls: adding
// "Exit" and then "Open" puts "Open" on top.
void CPopupMenu::AddItem(const char* text, unsigned long command) {
  Create();
  mMenu.InsertMenu(0, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(command), text);
}

// Opens at the mouse pointer; a menu that was never created is not shown.
void CPopupMenu::PopupRight(CWnd* owner) {
  if (!mCreated) return;
  POINT at{};
  GetCursorPos(&at);
  mMenu.TrackPopupMenu(kRightAlign | TPM_RIGHTBUTTON, at.x, at.y, owner);
}

// Icons.

void CRunIcon::Load(unsigned long id) {
  // The id is kept even when there is no application object to load the icon from; the icon is
  // then null.
  mId = id;
  mIcon = AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(static_cast<UINT>(id)) : nullptr;
}

CIconRotator::CIconRotator() { mTimer.AddListener(this); }

// The timer is stopped and unhooked before the icons are deleted, so no tick can reach icons that
// are gone.
CIconRotator::~CIconRotator() {
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
  Reset();
}

// The rotator owns the new object until Reset deletes it. The timer's period is set in SetRotate,
// so an icon added during rotation doesn't change it.
void CIconRotator::AddIcon(unsigned long id) {
  auto* icon = new CRunIcon;
  icon->Load(id);
  mIcons.Add(icon);
}

void CIconRotator::Reset() {
  for (int i = 0; i < mIcons.GetItemCount(); ++i) delete static_cast<CRunIcon*>(mIcons.GetAt(i));
  mIcons.RemoveAll();
}

// Listeners hear only of a change to an index that has an icon; an index out of range is stored
// without a broadcast.
void CIconRotator::SetCurrent(int index) {
  if (index == mCurrent) return;
  mCurrent = index;
  if (index >= 0 && index < mIcons.GetItemCount()) Broadcast(kIconChangedMessage, this, nullptr);
}

// With three icons the index goes 0, 1, 2 and then back to 0, because 3 is out of range. When
// rotation is off it returns to the first icon.
void CIconRotator::Advance() {
  if (mRotating && mCurrent + 1 >= 0 && mCurrent + 1 < mIcons.GetItemCount()) {
    SetCurrent(mCurrent + 1);
  } else {
    SetCurrent(0);
  }
}

void CIconRotator::SetRotate(bool on) {
  if (on == mRotating) return;
  // Without icons there is nothing to cycle and no period to divide.
  if (on && mIcons.GetItemCount() == 0) return;
  // Set before either branch calls Advance, which reads it: on steps to the next icon, off goes
  // back to icon 0.
  mRotating = on;
  if (on) {
    Advance();
    // One full round takes about a second: 4 icons change every 250 ms.
    mTimer.Activate(static_cast<DWORD>(1000 / mIcons.GetItemCount()));
  } else {
    mTimer.Deactivate();
    Advance();
  }
}

unsigned long CIconRotator::GetId() const {
  CRunIcon* icon = Current();
  return icon != nullptr ? icon->GetId() : 0;
}

HICON CIconRotator::GetIcon() const {
  CRunIcon* icon = Current();
  return icon != nullptr ? icon->GetIcon() : nullptr;
}

// The sender is compared too, so that ticks of other timers don't turn the icons.
bool CIconRotator::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage && p == &mTimer) Advance();
  return CListener::ListenToMessage(message, p, q);
}

// The notification-area icon of a tray window.

void UTray::Set(CWnd* window, CIconRotator& rotator, const CString& tip, bool& shown) {
  NOTIFYICONDATA data{};
  data.cbSize = sizeof(data);
  data.hWnd = window->GetSafeHwnd();
  data.uID = kTrayIconId;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = rotator.GetIcon();
  // The structure starts zeroed, so the last byte still ends the text when strncpy fills all the
  // others.
  std::strncpy(data.szTip, tip, sizeof(data.szTip) - 1);  // cut to 127 characters
  // The flag is set only when adding succeeds; after a failure the next call tries to add again
  // instead of modifying an icon that isn't there.
  if (shown) {
    Shell_NotifyIcon(NIM_MODIFY, &data);
  } else if (Shell_NotifyIcon(NIM_ADD, &data)) {
    shown = true;
  }
}

// The window handle and kTrayIconId together name the icon, so they must match those used in Set.
// The flag makes a second call harmless, as when the destructor follows OnClose.
void UTray::Reset(CWnd* window, bool& shown) {
  if (!shown) return;
  NOTIFYICONDATA data{};
  data.cbSize = sizeof(data);
  data.hWnd = window->GetSafeHwnd();
  data.uID = kTrayIconId;
  Shell_NotifyIcon(NIM_DELETE, &data);
  shown = false;
}

// The mouse message arrives in the LPARAM. A double click brings back a window that was hidden or
// minimised; releasing the right button opens the menu.
LRESULT UTray::Mouse(CWnd* window, CPopupMenu& menu, WPARAM id, LPARAM mouseMessage) {
  if (id != kTrayIconId) return 0;
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    window->ShowWindow(SW_SHOWNORMAL);
    window->SetForegroundWindow();
    window->SetFocus();
  } else if (mouseMessage == WM_RBUTTONUP) {
    menu.PopupRight(window);
  }
  return 0;
}

// Tray-capable dialog.

BEGIN_MESSAGE_MAP(CTaskBarDialog2, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(UTray::kTrayMessage, OnSystemTray)
END_MESSAGE_MAP()

CTaskBarDialog2::CTaskBarDialog2(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  mIconRotator.AddListener(this);
}

// Covers a dialog destroyed without OnClose, and stops listening while the rotator member still
// exists.
CTaskBarDialog2::~CTaskBarDialog2() {
  ResetTrayIcon();
  mIconRotator.RemoveListener(this);
}

void CTaskBarDialog2::SetTipText(const char* text) { mTipText = text != nullptr ? text : ""; }

void CTaskBarDialog2::SetTrayIcon() { UTray::Set(this, mIconRotator, mTipText, mIconShown); }

void CTaskBarDialog2::ResetTrayIcon() { UTray::Reset(this, mIconShown); }

// The first icon change also adds the tray icon, since UTray::Set adds it when it isn't shown yet.
bool CTaskBarDialog2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == CIconRotator::kIconChangedMessage && p == &mIconRotator) SetTrayIcon();
  return CListener::ListenToMessage(message, p, q);
}

BOOL CTaskBarDialog2::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

LRESULT CTaskBarDialog2::OnSystemTray(WPARAM id, LPARAM mouseMessage) {
  return UTray::Mouse(this, mPopupMenu, id, mouseMessage);
}

// The tray icon goes first, while the window handle that names it is still valid.
void CTaskBarDialog2::OnClose() {
  ResetTrayIcon();
  CDialog::OnClose();
}

// Hiding takes the window off the taskbar as well, and the base handler is skipped for that event.
void CTaskBarDialog2::OnSize(UINT type, int cx, int cy) {
  if (type == SIZE_MINIMIZED && HidesWhenMinimized()) {
    ShowWindow(SW_HIDE);
    return;
  }
  CDialog::OnSize(type, cx, cy);
}

namespace {

// The file name is appended without a separator, so the folder's text must end in one.
CString SettingsFile() {
  return CString((std::string(UDirectoryUtils::GetUserAppDataDirectory()) + "settings.ini").c_str());
}

}  // namespace

// A missing entry reads as "0", and atoi gives 0 for text that isn't a number, so both mean false.
bool CTaskBarDialog::GetMinimizeToSystemTray() {
  return std::atoi(CIniProfile::ReallyRead(SettingsFile(), "Window", "Tray", "0")) != 0;
}

void CTaskBarDialog::SetMinimizeToSystemTray(bool hide) {
  UDirectoryUtils::CreateDirectoryIfNotExist(UDirectoryUtils::GetUserAppDataDirectory());
  CIniProfile::ReallyWrite(SettingsFile(), "Window", "Tray", hide ? "1" : "0");
}

// Persistent main dialog.

BEGIN_MESSAGE_MAP(CPersistentAppDialog, CTaskBarDialog2)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_CLOSE()
ON_WM_MOVE()
ON_WM_SIZE()
ON_MESSAGE(CPersistentAppDialog::kPlaceMessage, OnPlace)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND_RANGE(CPersistentAppDialog::kFirstLinkCommand,
                 CPersistentAppDialog::kFirstLinkCommand + CWebLinksMenu::kCommandCount - 1, OnDemo)
END_MESSAGE_MAP()

CPersistentAppDialog::CPersistentAppDialog(UINT templateId, CWnd* parent)
    : CTaskBarDialog2(templateId, parent), mLinksMenu(kFirstLinkCommand) {
  // Documents are opened and saved through the toolkit's file dialogs.
  SetFileChooser(&mChooser);
}

CPersistentAppDialog::~CPersistentAppDialog() = default;

BOOL CPersistentAppDialog::OnInitDialog() {
  CTaskBarDialog2::OnInitDialog();
  mLinksMenu.BuildMenus(this);
  SetWindowText(UApplicationUtils::GetApplicationNameWithVersion());
  LoadDefault();
  // The toolkit places a new dialog once its initialisation is over: the
  // place of the last run is restored after that, and tracking starts then.
  PostMessage(kPlaceMessage, 0, 0);
  // FALSE asks for the window's own copy of the system menu, which may be changed.
  if (CMenu* system = GetSystemMenu(FALSE)) {
    CString about;
    about.Format("About %s", UApplicationUtils::GetApplicationName(StApplicationId::Id()));
    system->AppendMenu(MF_SEPARATOR);
    system->AppendMenu(MF_STRING, ID_APP_ABOUT, about);
  }
  return TRUE;
}

// The window is placed before mTracking is set, so the moves this causes aren't stored as the
// user's. A repeated message does nothing.
LRESULT CPersistentAppDialog::OnPlace(WPARAM, LPARAM) {
  if (mTracking) return 0;
  UWindowsUtils::PlaceWindow(this, mRestoreSize);
  mTracking = true;
  return 0;
}

void CPersistentAppDialog::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of a system command id for itself, so all sixteen values
  // starting at 0xE140 count as the About item.
  if (id >= 0xE140 && id <= 0xE14F) {
    CAboutDialog::About();
    return;
  }
  CTaskBarDialog2::OnSysCommand(id, lParam);
}

void CPersistentAppDialog::OnPaint() {
  if (IsIconic() && mDialogIcon != nullptr) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Centres the icon: a client area 36 wide and an icon of 32 give x = (36 - 32 + 1) / 2 = 2.
    int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, mDialogIcon);
    return;
  }
  CPaintDC dc(this);
  mPanelManager.Paint(&dc);
}

// The data is saved before Close and before the base handler takes the dialog down.
void CPersistentAppDialog::OnClose() {
  SaveDefault();
  Close();
  CTaskBarDialog2::OnClose();
}

void CPersistentAppDialog::OnFileOpen() { LoadData(); }

void CPersistentAppDialog::OnFileSave() { SaveData(); }

void CPersistentAppDialog::OnMove(int x, int y) {
  CTaskBarDialog2::OnMove(x, y);
  if (mTracking) UWindowsUtils::StoreLocation(this);
}

void CPersistentAppDialog::OnSize(UINT type, int cx, int cy) {
  CTaskBarDialog2::OnSize(type, cx, cy);
  // Only a normal size is stored; a minimised or maximised one would spoil the place restored at
  // the next start.
  if (mTracking && type == SIZE_RESTORED) UWindowsUtils::StoreLocation(this);
}

// Passes the whole command id, not an offset; the menu was given its first id in the constructor.
void CPersistentAppDialog::OnDemo(UINT command) { mLinksMenu.RunCommand(static_cast<int>(command)); }

// Tray-capable frame.

BEGIN_MESSAGE_MAP(CTaskBarFrame, CFrameWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(UTray::kTrayMessage, OnSystemTray)
END_MESSAGE_MAP()

CTaskBarFrame::CTaskBarFrame() { mIconRotator.AddListener(this); }

CTaskBarFrame::~CTaskBarFrame() {
  ResetTrayIcon();
  mIconRotator.RemoveListener(this);
}

void CTaskBarFrame::SetTipText(const char* text) { mTipText = text != nullptr ? text : ""; }

void CTaskBarFrame::SetTrayIcon() { UTray::Set(this, mIconRotator, mTipText, mIconShown); }

void CTaskBarFrame::ResetTrayIcon() { UTray::Reset(this, mIconShown); }

bool CTaskBarFrame::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == CIconRotator::kIconChangedMessage && p == &mIconRotator) SetTrayIcon();
  return CListener::ListenToMessage(message, p, q);
}

LRESULT CTaskBarFrame::OnSystemTray(WPARAM id, LPARAM mouseMessage) {
  return UTray::Mouse(this, mPopupMenu, id, mouseMessage);
}

void CTaskBarFrame::OnClose() {
  ResetTrayIcon();
  CFrameWnd::OnClose();
}

void CTaskBarFrame::OnSize(UINT type, int cx, int cy) {
  // Both flags must be set for the frame to hide; otherwise it minimises as usual.
  if (type == SIZE_MINIMIZED && mMinimize1 && mMinimize2) {
    ShowWindow(SW_HIDE);
    return;
  }
  CFrameWnd::OnSize(type, cx, cy);
}

// Persistent main frame.

BEGIN_MESSAGE_MAP(CPersistentAppFrame, CTaskBarFrame)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_COMMAND_RANGE(CPersistentAppDialog::kFirstLinkCommand,
                 CPersistentAppDialog::kFirstLinkCommand + CWebLinksMenu::kCommandCount - 1, OnDemo)
END_MESSAGE_MAP()

CPersistentAppFrame::CPersistentAppFrame() : mLinksMenu(CPersistentAppDialog::kFirstLinkCommand) {}

// Unlike the dialog, the frame is placed directly here, without a posted message. Tracking starts
// last, so sizes and moves during creation aren't stored; -1 from the base stops the creation.
int CPersistentAppFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CTaskBarFrame::OnCreate(cs) == -1) return -1;
  mLinksMenu.BuildMenus(this);
  SetWindowText(UApplicationUtils::GetApplicationNameWithVersion());
  UWindowsUtils::PlaceWindow(this, true);
  mTracking = true;
  return 0;
}

void CPersistentAppFrame::OnSize(UINT type, int cx, int cy) {
  CTaskBarFrame::OnSize(type, cx, cy);
  if (mTracking && type == SIZE_RESTORED) UWindowsUtils::StoreLocation(this);
}

// Until OnCreate has placed the frame, moves reach only the base handler.
void CPersistentAppFrame::OnMove(int x, int y) {
  CTaskBarFrame::OnMove(x, y);
  if (mTracking) UWindowsUtils::StoreLocation(this);
}

void CPersistentAppFrame::OnDemo(UINT command) { mLinksMenu.RunCommand(static_cast<int>(command)); }
