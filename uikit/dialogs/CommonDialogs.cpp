/*
 * Shows the small modal dialogs shared by the program and returns their answers to the caller. A
 * static object registers the templates, and each dialog's constructor picks its own by id. The
 * static prompt functions build a dialog, fill its members, run it and write the result back only
 * when it ended with IDOK. The repeat prompter and the selector are instead objects the caller
 * keeps, since they hold state before or between showings. Initial values have to be set before
 * DoModal, because initialization copies them into the controls.
 */
#include "uikit/dialogs/CommonDialogs.h"

#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/desktop/url.h"
#include "platform/mfc/Gdi.h"
#include "platform/win32/library.h"
#include "uikit/app/DrawingUtils.h"
#include "uikit/app/IpUtils.h"
#include "uikit/app/WebLinks.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/transfer/Path.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"
#include "winkit/Version.h"

namespace {

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The templates of the dialogs, registered when the library is loaded.
struct Templates {
  // The control ids must match those used in the DoDataExchange functions and message maps below.
  // Static items that no code touches have the id -1, and an id need only be unique within its
  // template, so several share kPromptTextId. Positions and sizes are in dialog units, not pixels.
  Templates() {
    using namespace dlg;
    DialogTemplate about;
    about.id = kAboutTemplate;
    about.style = kPopup | DS_CENTER;
    about.cx = 278, about.cy = 202;
    about.caption = "About";
    about.items = {
        DefPushButton("OK", IDOK, 221, 181, 50, 14),
        Control("", -1, "Static", SS_ETCHEDFRAME, 7, 7, 264, 38),
        LText("", kAboutProductId, 7, 50, 177, 10),
        RText("", kAboutVersionId, 193, 50, 78, 10),
        Control("", kAboutComponentsId, "SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 102, 264, 66),
        LText("This program and its libraries are the maker's work; all rights reserved.", kAboutNoticeId, 7, 64, 264,
              8),
        PushButton("More...", kAboutMoreId, 151, 181, 50, 14),
        LText("The media technologies named in this program belong to their owners.", -1, 7, 76, 264, 19),
    };
    RegisterDialogTemplate(about);

    // Cancel is the default button here, not OK: the OK button is hidden when the caller gives no
    // button text, and Cancel is then the one left to close the box.
    DialogTemplate error;
    error.id = kErrorTemplate;
    error.style = kPopup | DS_CENTER;
    error.cx = 210, error.cy = 85;
    error.caption = "Error";
    error.items = {
        PushButton("OK", IDOK, 93, 64, 50, 14),
        DefPushButton("Cancel", IDCANCEL, 153, 64, 50, 14),
        Control("", kErrorFrameId, "Static", SS_ETCHEDFRAME, 7, 7, 196, 47),
        LText("", kErrorTextId, 15, 13, 180, 35),
    };
    RegisterDialogTemplate(error);

    DialogTemplate ip;
    ip.id = kIpPrompterTemplate;
    ip.style = kPopup | DS_CENTER;
    ip.cx = 186, ip.cy = 58;
    ip.caption = "Dialog";
    ip.items = {
        DefPushButton("OK", IDOK, 129, 7, 50, 14),
        PushButton("Cancel", IDCANCEL, 129, 24, 50, 14),
        LText("", kPromptTextId, 7, 7, 114, 28),
        Control("", kIpAddressId, "SysIPAddress32", WS_TABSTOP, 7, 38, 100, 13),
    };
    RegisterDialogTemplate(ip);

    // Has no caption and no buttons; it closes through the slider, a mouse release outside it or
    // Escape.
    DialogTemplate volume;
    volume.id = kVolumeSliderTemplate;
    volume.style = WS_POPUP | WS_BORDER;
    volume.cx = 14, volume.cy = 54;
    volume.items = {
        Control("", kVolumeSliderId, "msctls_trackbar32", TBS_VERT | TBS_NOTICKS | WS_TABSTOP, 0, 0, 14, 53)};
    RegisterDialogTemplate(volume);

    // There is no Cancel button, but the system menu can still close the box; Prompt counts that
    // as a no.
    DialogTemplate repeat;
    repeat.id = kRepeatPrompterTemplate;
    repeat.style = kPopup;
    repeat.cx = 256, repeat.cy = 81;
    repeat.caption = "Dialog";
    repeat.items = {
        PushButton("Yes", IDYES, 199, 60, 50, 14),
        PushButton("No", IDNO, 140, 60, 50, 14),
        AutoCheckBox("Apply to All", kApplyToAllId, 7, 64, 51, 10),
        LText("", kPromptTextId, 7, 7, 242, 39),
    };
    RegisterDialogTemplate(repeat);

    DialogTemplate prompter;
    prompter.id = kPrompterTemplate;
    prompter.style = kPopup | DS_CENTER;
    prompter.cx = 186, prompter.cy = 70;
    prompter.caption = "Dialog";
    prompter.items = {
        DefPushButton("OK", IDOK, 129, 33, 50, 14),
        PushButton("Cancel", IDCANCEL, 129, 49, 50, 14),
        LText("", kPromptTextId, 7, 7, 115, 20),
        EditText(kPrompterEditId, 7, 32, 115, 31, ES_MULTILINE | ES_AUTOHSCROLL | WS_BORDER),
    };
    RegisterDialogTemplate(prompter);

    DialogTemplate selector;
    selector.id = kSelectorTemplate;
    selector.style = kPopup | DS_CENTER;
    selector.cx = 301, selector.cy = 132;
    selector.caption = "Dialog";
    selector.items = {
        DefPushButton("OK", IDOK, 244, 91, 50, 14),
        PushButton("Cancel", IDCANCEL, 244, 111, 50, 14),
        LText("", kPromptTextId, 7, 7, 227, 26),
        ListBox(kSelectorListId, 7, 39, 231, 86, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
    };
    RegisterDialogTemplate(selector);
  }
} gTemplates;

// GetModuleFileNameA returns 0 on failure and the buffer size when the path was cut off. Both give
// an empty string, so the longest path accepted has 4095 characters.
std::string ProgramPath() {
  char path[4096] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof(path));
  return n > 0 && n < sizeof(path) ? std::string(path, n) : std::string();
}

}  // namespace

// About box.

BEGIN_MESSAGE_MAP(CAboutDialog, CDialog)
ON_BN_CLICKED(kAboutMoreId, OnButtonMore)
END_MESSAGE_MAP()

CAboutDialog::CAboutDialog() : CDialog(kAboutTemplate, nullptr) {}

void CAboutDialog::About() { About(UApplicationUtils::GetApplicationName(StApplicationId::Id())); }

// A null name is shown as an empty product. Title, product and version are set before DoModal,
// whose initialization puts them on the screen.
void CAboutDialog::About(const char* name) {
  CAboutDialog dialog;
  std::string product = name != nullptr ? name : "";
  dialog.SetTitle(("About " + product).c_str());
  dialog.SetProduct(product.c_str());
  dialog.ReadSelfVersion();
  dialog.DoModal();
}

void CAboutDialog::ReadSelfVersion() {
  std::string program = ProgramPath();
  // Without a program path the version stays blank instead of being read from an empty file name.
  mVersion = program.empty() ? "" : CVersion(program.c_str()).GetVersionText();
}

void CAboutDialog::ReadComponentsVersions() {
  // The list exists only after DoDataExchange has attached it, so this must run after the base
  // OnInitDialog.
  if (mComponents.GetSafeHwnd() == nullptr) return;
  mComponents.InsertColumn(0, "Component", LVCFMT_LEFT, 240);
  mComponents.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
  // Shared libraries of the application folder, folders skipped.
  CDirectoryPath folder;
  folder.SetFilePath(UDirectoryUtils::GetAppDirectory());
  folder.Populate("so");
  for (int i = 0; i < folder.GetPathCount(); ++i) {
    CPath* path = folder.GetPath(i);
    if (path->IsDir()) continue;
    // The row returned by InsertItem is used, not i, because skipped folders make them differ:
    // with a library, a folder and a library, the third path lands in row 1.
    int row = mComponents.InsertItem(mComponents.GetItemCount(), UFileUtils::GetFileNameOnly(path->GetFilePath()));
    mComponents.SetItemText(row, 1, CVersion(path->GetFilePath()).GetVersionText());
  }
}

void CAboutDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kAboutComponentsId, mComponents);
  DDX_Text(dx, kAboutProductId, mProduct);
  DDX_Text(dx, kAboutVersionId, mVersion);
}

BOOL CAboutDialog::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the list and fills the text fields; the
  // steps below depend on it.
  CDialog::OnInitDialog();
  SetWindowText(mTitle);
  ReadComponentsVersions();
  return TRUE;
}

void CAboutDialog::OnButtonMore() { desktop::OpenUrl(std::string(UWebAddresses::GetProductAddress())); }

// Error box.

BEGIN_MESSAGE_MAP(CErrorDialog, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CErrorDialog::CErrorDialog() : CDialog(kErrorTemplate, nullptr) {}

// True only when the action button was pressed. A null buttonText leaves the caption empty, which
// hides that button, so the box can then only inform.
bool CErrorDialog::Prompt(const char* text, const char* buttonText) {
  CErrorDialog dialog;
  dialog.SetErrorText(text);
  if (buttonText != nullptr) dialog.SetButtonText(buttonText);
  return dialog.DoModal() == IDOK;
}

void CErrorDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kErrorFrameId, mFrame);
  DDX_Control(dx, IDOK, mAction);
  DDX_Control(dx, kErrorTextId, mText);
}

BOOL CErrorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mText.SetWindowText(mErrorText);
  if (!mButtonText.IsEmpty()) {
    mAction.SetWindowText(mButtonText);
    mAction.ShowWindow(SW_SHOW);
  } else {
    mAction.ShowWindow(SW_HIDE);
  }
  // The frame control serves only as a place holder: it stays hidden, and OnPaint draws a red
  // border at its rectangle.
  mFrame.ShowWindow(SW_HIDE);
  return TRUE;
}

void CErrorDialog::OnPaint() {
  // Made before the early return on purpose: its constructor and destructor validate the window,
  // and without them Windows would keep sending paint messages.
  CPaintDC dc(this);
  if (mFrame.GetSafeHwnd() == nullptr) return;
  CRect area;
  mFrame.GetWindowRect(&area);
  // GetWindowRect answers in screen coordinates, while the paint context draws in client
  // coordinates.
  ScreenToClient(&area);
  dc.FrameRect(&area, &UDrawingUtils::GetRedBrush());
}

// Text prompt.

CPrompter::CPrompter() : CDialog(kPrompterTemplate, nullptr) {}

// The text goes in as the initial response and comes back edited. After a cancel the caller's
// string is untouched.
bool CPrompter::Prompt(const char* prompt, CString& text) {
  CPrompter dialog;
  dialog.SetPromptText(prompt);
  dialog.SetResponseText(text);
  if (dialog.DoModal() != IDOK) return false;
  text = dialog.GetResponseText();
  return true;
}

void CPrompter::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPrompterEditId, mEdit);
  DDX_Text(dx, kPromptTextId, mPrompt);
  DDX_Text(dx, kPrompterEditId, mResponse);
}

BOOL CPrompter::OnInitDialog() {
  CDialog::OnInitDialog();
  mEdit.SetFocus();
  // FALSE tells the dialog manager that the focus has been set; TRUE would let it move the focus
  // to the first control in tab order.
  return FALSE;
}

// Address prompt.

CIpPrompter::CIpPrompter() : CDialog(kIpPrompterTemplate, nullptr) {}

bool CIpPrompter::Prompt(const char* prompt, CString& address) {
  CIpPrompter dialog;
  dialog.SetPromptText(prompt);
  dialog.SetResponseAddress(address);
  if (dialog.DoModal() != IDOK) return false;
  address = dialog.GetResponseAddress();
  return true;
}

// The address itself is not exchanged here, since the control works with a number and mAddress is
// text. OnInitDialog and OnOK convert between the two.
void CIpPrompter::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIpAddressId, mControl);
  DDX_Text(dx, kPromptTextId, mPrompt);
}

BOOL CIpPrompter::OnInitDialog() {
  CDialog::OnInitDialog();
  mControl.SetAddress(UIpUtils::ParseIpAddress(mAddress));
  mControl.SetFocus();
  return FALSE;
}

void CIpPrompter::OnOK() {
  DWORD address = 0;
  mControl.GetAddress(address);
  // Taken before the base OnOK ends the dialog, so that Prompt finds the new address when DoModal
  // returns.
  mAddress = UIpUtils::FormatIpAddress(address);
  CDialog::OnOK();
}

// Yes/no question with "Apply to All".

BEGIN_MESSAGE_MAP(CRepeatPrompter, CDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
ON_BN_CLICKED(kApplyToAllId, OnCheckApplytoall)
END_MESSAGE_MAP()

CRepeatPrompter::CRepeatPrompter(CWnd* parent) : CDialog(kRepeatPrompterTemplate, parent) { Reset(); }

// Starts a new series of questions: an earlier "Apply to All" no longer answers for the user. A
// caller that reuses the object for another task has to call this in between.
void CRepeatPrompter::Reset() {
  mOfferApplyToAll = true;
  mApplyToAll = false;
  mAnswer = false;
}

// Once the box was ticked, later calls return the stored answer without showing anything. If the
// first question is ticked and answered Yes, the second returns true at once, whatever its text,
// until Reset is called.
bool CRepeatPrompter::Prompt(const char* text, bool offerApplyToAll) {
  if (!mApplyToAll) {
    mOfferApplyToAll = offerApplyToAll;
    mPrompt = text != nullptr ? text : "";
    // Any result other than IDYES counts as no.
    mAnswer = DoModal() == IDYES;
    // A box ticked while it was not offered, or with the dialog closed
    // otherwise, answers nothing for later questions.
    if (!mOfferApplyToAll) mApplyToAll = false;
  }
  return mAnswer;
}

void CRepeatPrompter::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kApplyToAllId, mCheck);
  DDX_Text(dx, kPromptTextId, mPrompt);
}

BOOL CRepeatPrompter::OnInitDialog() {
  CDialog::OnInitDialog();
  UWindowsUtils::ShowWindow(&mCheck, mOfferApplyToAll);
  return TRUE;
}

void CRepeatPrompter::OnYes() {
  UpdateData(TRUE);
  // The dialog ends with the button's own id, which is what Prompt compares with IDYES.
  EndDialog(IDYES);
}

void CRepeatPrompter::OnNo() {
  UpdateData(TRUE);
  EndDialog(IDNO);
}

// Stored on every click, so the choice is already in the member when the window and its check box
// are gone.
void CRepeatPrompter::OnCheckApplytoall() { mApplyToAll = UWindowsUtils::GetCheck(&mCheck); }

// Choice from a list.

BEGIN_MESSAGE_MAP(CSelector, CDialog)
ON_LBN_DBLCLK(kSelectorListId, OnDblclkListSelect)
END_MESSAGE_MAP()

CSelector::CSelector(CWnd* parent) : CDialog(kSelectorTemplate, parent) {}

CSelector::~CSelector() { FreePending(); }

// The queue owns its strings, so they are deleted before the pointers are dropped. The destructor
// calls this too, for a selector that was filled but never shown.
void CSelector::FreePending() {
  for (int i = 0; i < mPending.GetItemCount(); ++i) delete static_cast<CString*>(mPending.GetAt(i));
  mPending.RemoveAll();
}

// Collects entries while the list box does not exist yet, so it belongs before DoModal. When
// several are marked as selected, the last one wins.
void CSelector::AddSelection(const char* text, bool selected) {
  mPending.Add(new CString(text != nullptr ? text : ""));
  if (selected) mResponse = text != nullptr ? text : "";
}

// GetCurSel is negative without a selection; mResponse then keeps its value and false tells the
// callers to leave the dialog open.
bool CSelector::RetrieveResponseText() {
  int index = mList.GetCurSel();
  if (index < 0) return false;
  mList.GetText(index, mResponse);
  return true;
}

void CSelector::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kSelectorListId, mList);
  DDX_Text(dx, kPromptTextId, mPrompt);
}

BOOL CSelector::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < mPending.GetItemCount(); ++i) mList.AddString(*static_cast<CString*>(mPending.GetAt(i)));
  // The list box has its own copies by now. The queue is used up, so showing the same object again
  // needs its entries added again.
  FreePending();
  if (!mResponse.IsEmpty()) {
    // -1 starts the search at the first item. When nothing is found no row is selected, and OK has
    // no effect until the user picks one.
    int found = mList.FindString(-1, mResponse);
    if (found >= 0) mList.SetCurSel(found);
  }
  mList.SetFocus();
  SetWindowText(mTitle);
  return FALSE;
}

void CSelector::OnOK() {
  if (RetrieveResponseText()) CDialog::OnOK();
}

// A double click acts as OK, under the same condition that a row is selected.
void CSelector::OnDblclkListSelect() {
  if (RetrieveResponseText()) EndDialog(IDOK);
}

// Volume slider.

CRect CVolumeSliderDialog::sButtonRect(0, 0, 0, 0);

BEGIN_MESSAGE_MAP(CVolumeSliderDialog, CDialog)
ON_WM_VSCROLL()
ON_WM_LBUTTONUP()
ON_MESSAGE(CVolumeSliderDialog::kCaptureMessage, OnCapture)
END_MESSAGE_MAP()

CVolumeSliderDialog::CVolumeSliderDialog() : CDialog(kVolumeSliderTemplate, nullptr) {}

bool CVolumeSliderDialog::Prompt(CWnd* button, unsigned char& volume) {
  if (button == nullptr) return false;
  CRect rect;
  button->GetClientRect(&rect);
  button->ClientToScreen(&rect);
  // Shared by all instances and kept after the call, so a later Prompt without a button opens
  // beside the last one used. Before any button was given it is all zeros, the corner of the
  // screen.
  sButtonRect = rect;
  return Prompt(volume);
}

bool CVolumeSliderDialog::Prompt(unsigned char& volume) {
  CVolumeSliderDialog dialog;
  dialog.SetVolume(volume);
  if (dialog.DoModal() != IDOK) return false;
  volume = dialog.GetVolume();
  return true;
}

void CVolumeSliderDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kVolumeSliderId, mSlider);
}

BOOL CVolumeSliderDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mSlider.SetRange(0, 100);
  // A vertical trackbar has its minimum at the top, so the scale is turned round to put loud at
  // the top: volume 80 is position 20.
  mSlider.SetPos(100 - mVolume);
  // Puts the dialog at the button's right edge, level with its top. The zero width and height are
  // ignored because of SWP_NOSIZE.
  SetWindowPos(nullptr, sButtonRect.right, sButtonRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The mouse is captured once the slider is on the screen.
  PostMessage(kCaptureMessage, 0, 0);
  return TRUE;
}

// Runs from the posted message, after OnInitDialog has returned. mCaptured is set only when the
// capture was really requested, so Finish releases nothing it did not take.
LRESULT CVolumeSliderDialog::OnCapture(WPARAM, LPARAM) {
  if (mSlider.GetSafeHwnd() != nullptr && mSlider.IsWindowVisible()) {
    mSlider.SetCapture();
    mCaptured = true;
  }
  return 0;
}

// The way out for slider, outside click and cancel, so that the capture is given back before the
// dialog ends. A dialog closed past it would leave the mouse captured.
void CVolumeSliderDialog::Finish(int result) {
  if (mCaptured) {
    ReleaseCapture();
    mCaptured = false;
  }
  EndDialog(result);
}

void CVolumeSliderDialog::OnCancel() { Finish(IDCANCEL); }

void CVolumeSliderDialog::OnVScroll(UINT code, UINT, CScrollBar*) {
  // The thumb let go: the volume is taken.
  if (code != TB_ENDTRACK && code != TB_THUMBPOSITION) return;
  int position = mSlider.GetPos();
  // The position is limited to 0 to 100 before the subtraction, so the result fits the unsigned
  // char: position 20 gives volume 80, and -5 counts as 0 and gives 100.
  SetVolume(static_cast<unsigned char>(100 - (position < 0 ? 0 : (position > 100 ? 100 : position))));
  Finish(IDOK);
}

void CVolumeSliderDialog::OnLButtonUp(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The point is in client coordinates, and one outside the dialog dismisses it with the volume
  // unchanged. EndDialog only tells the modal loop to stop, so the base call below still has a
  // window.
  if (!client.PtInRect(point)) Finish(IDCANCEL);
  CDialog::OnLButtonUp(flags, point);
}
