/*
 * Starts and ends an application and carries out its shared menu commands. InitInstance runs the
 * start as a chain in which a failed step reports through FailStart and ends it. The debug logger
 * made there is freed by ExitInstance, or by the destructor if it still exists then. The edit
 * commands keep no state: handlers and update handlers alike look up the focused field afresh
 * through FindFocused, so both follow the focus of that moment. Help goes through UShellUtils, web
 * pages through the desktop's URL opener.
 */
#include "uikit/app/OmbrelleApp.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/desktop/url.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/ticks.h"
#include "uikit/app/DebugLogger.h"
#include "uikit/app/ShellUtils.h"
#include "uikit/app/SplashWindow.h"
#include "uikit/app/WebLinks.h"
#include "uikit/dialogs/CommonDialogs.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"

namespace {

// The focused field as an edit control or a combo box; both null for none.
struct Focused {
  CEdit* edit = nullptr;
  CComboBox* combo = nullptr;
};

// At most one pointer is set, since the combo box cast is tried only when the edit cast failed;
// callers can therefore test both in turn. The controls are borrowed, not owned, and are looked up
// anew for each command.
Focused FindFocused() {
  Focused f;
  CWnd* focus = CWnd::GetFocus();
  if (focus == nullptr) return f;
  f.edit = dynamic_cast<CEdit*>(focus);
  if (f.edit == nullptr) f.combo = dynamic_cast<CComboBox*>(focus);
  return f;
}

bool HasSelection(const Focused& f) {
  if (f.edit != nullptr) {
    int start = 0, end = 0;
    f.edit->GetSel(start, end);
    return start != end;
  }
  if (f.combo != nullptr) {
    // The start is in the low word and the end in the high word: 0x00050002 is a selection from 2
    // to 5, while 0x00030003 is only a caret at 3.
    DWORD sel = f.combo->GetEditSel();
    return sel != static_cast<DWORD>(CB_ERR) && LOWORD(sel) != HIWORD(sel);
  }
  return false;
}

// A combo box without an edit part answers CB_ERR, so a plain drop-down list does not count as
// editable.
bool IsEditable(const Focused& f) {
  if (f.edit != nullptr) return true;
  return f.combo != nullptr && f.combo->GetEditSel() != static_cast<DWORD>(CB_ERR);
}

}  // namespace

BEGIN_MESSAGE_MAP(COmbrelleApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditClear)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
END_MESSAGE_MAP()

COmbrelleApp::COmbrelleApp() : CWinApp(nullptr), mApplicationId(0) {}

COmbrelleApp::~COmbrelleApp() {
  delete mDebugLogger;
  mDebugLogger = nullptr;
}

BOOL COmbrelleApp::FailStart(const char* step) {
  CString text;
  text.Format("The program cannot start: %s.", step);
  // Said where the one who started the program sees it too.
  std::fprintf(stderr, "%s\n", static_cast<const char*>(text));
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
  return FALSE;
}

// The subclass must have set its application id before this runs: the name is looked up from it
// first, and a null or empty name ends the start.
BOOL COmbrelleApp::InitInstance() {
  InitCommonControls();
  // The name and the registry key come from the id the subclass set.
  const char* shortName = UApplicationUtils::GetShortApplicationName(StApplicationId::Id());
  if (shortName == nullptr || *shortName == '\0') return FailStart("the application has no name");
  mAppName = shortName;
  // This is a bare pointer into mAppName, so changing that string later could leave it dangling.
  m_pszAppName = mAppName.c_str();
  SetRegistryKey(kMakerKey);
  if (m_pszRegistryKey == nullptr || *m_pszRegistryKey == '\0') return FailStart("its settings key cannot be set");
  delete mDebugLogger;
  mDebugLogger = CreateDebugLogger();
  if (mDebugLogger == nullptr) return FailStart("the debug logger cannot be created");
  // A missing splash picture shows no splash; the start goes on.
  if (mSplashBitmap != 0) CSplashWindow::SplashWindow(mSplashBitmap, 2);
  if (!AfxEnableControlContainer()) return FailStart("controls cannot be hosted");
  std::srand(static_cast<unsigned>(::GetTickCount()));
  return TRUE;
}

CDebugLogger* COmbrelleApp::CreateDebugLogger() { return new (std::nothrow) CDebugLogger; }

int COmbrelleApp::ExitInstance() {
  if (mDebugLogger != nullptr) {
    delete mDebugLogger;
    // Clearing the pointer keeps the destructor from deleting the logger a second time.
    mDebugLogger = nullptr;
  }
  return CWinApp::ExitInstance();
}

void COmbrelleApp::About() { CAboutDialog::About(); }

void COmbrelleApp::Web() { desktop::OpenUrl(UWebAddresses::kHomePageAddress); }

void COmbrelleApp::TryApplication(unsigned long id) {
  desktop::OpenUrl(std::string(UWebAddresses::GetApplicationAddress(id)));
}

void COmbrelleApp::OnAppAbout() { About(); }

void COmbrelleApp::OnHelpFinder() {
  // The help is a web page in the program folder, shown by the desktop's browser.
  const std::string help = std::string(UDirectoryUtils::GetAppDirectory()) + "help.html";
  // Open takes the quotes off again. True means that the opener was started, not that the page was
  // shown, so the message below covers a missing file or a failed start.
  if (UShellUtils::Open(("\"" + help + "\"").c_str())) return;
  CString text;
  text.Format("The help file \"%s\" could not be opened.", help.c_str());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool COmbrelleApp::IsEditCommandEnabled(UINT command) {
  Focused f = FindFocused();
  switch (command) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
      return HasSelection(f);
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
      return IsEditable(f);
    case ID_EDIT_CLEAR:
      // A combo box stays disabled here, in line with OnEditClear, which deletes nothing in one.
      return f.edit != nullptr && HasSelection(f);
    default:
      return false;
  }
}

void COmbrelleApp::OnEditCut() {
  Focused f = FindFocused();
  if (f.edit != nullptr) f.edit->SendMessage(WM_CUT);
  if (f.combo != nullptr) f.combo->SendMessage(WM_CUT);
}

void COmbrelleApp::OnEditCopy() {
  Focused f = FindFocused();
  if (f.edit != nullptr) f.edit->SendMessage(WM_COPY);
  if (f.combo != nullptr) f.combo->SendMessage(WM_COPY);
}

void COmbrelleApp::OnEditPaste() {
  Focused f = FindFocused();
  if (f.edit != nullptr) f.edit->SendMessage(WM_PASTE);
  if (f.combo != nullptr) f.combo->SendMessage(WM_PASTE);
}

void COmbrelleApp::OnEditClear() {
  Focused f = FindFocused();
  // TRUE lets the user undo the deletion. Without a selection the empty text replaces nothing.
  if (f.edit != nullptr) f.edit->ReplaceSel("", TRUE);
  // A combo box's clear selects its text and deletes nothing.
  if (f.combo != nullptr) f.combo->SetEditSel(0, -1);
}

void COmbrelleApp::OnEditSelectAll() {
  Focused f = FindFocused();
  if (f.edit != nullptr) {
    f.edit->SetSel(0, -1);
  }
  if (f.combo != nullptr) f.combo->SetEditSel(0, -1);
}
