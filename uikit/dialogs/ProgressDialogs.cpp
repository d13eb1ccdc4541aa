/*
 * Shows the state of a running action by polling it. A timer tick reaches ListenToMessage, which
 * calls UpdateProgress; UProgressView::Compute turns the action's values into plain strings and
 * bar positions, and SProgressControls::Show puts them into the controls. The dialog with two bars
 * and the panel each own a timer and a set of controls, while the hosting dialog leaves both to
 * its panel. SetAction goes before Start, since the Skip button's visibility is settled when the
 * window is created. Cancel and Skip are passed on as broadcasts, and the window stays until End.
 */
#include "uikit/dialogs/ProgressDialogs.h"

#include "corekit/persist/TimeText.h"
#include "uikit/app/WindowsUtils.h"
#include "winkit/WindowsProgressAction.h"

namespace {

constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// The rows of the dialog and of the panel differ only in their place.
std::vector<DialogItemTemplate> Rows(short x, short width, short mainBarY, short mainLeftY, short detailY,
                                     short detailBarY, short detailLeftY, short timeX) {
  using namespace dlg;
  // x is also the top of the first row, so one number gives the margin: 7 in the dialog, 0 in the
  // panel. timeX plus the 55 units of a time label meets the right end of the bars: 172 + 55 = 7 +
  // 220 in the dialog, 148 + 55 = 203 in the panel.
  return {
      LText("Progress Text...", kProgressMainTextId, x, x, 156, 17),
      Control("", kProgressMainBarId, "msctls_progress32", 0, x, mainBarY, width, 8),
      LText("Detail...", kProgressDetailTextId, x, detailY, 156, 17),
      Control("", kProgressDetailBarId, "msctls_progress32", 0, x, detailBarY, width, 8),
      RText("Timecode", kProgressMainTimeId, timeX, x, 55, 8),
      RText("Timecode", kProgressDetailTimeId, timeX, detailY, 55, 8),
      RText("Time Left", kProgressMainLeftId, x, mainLeftY, width, 8),
      RText("Time Left", kProgressDetailLeftId, x, detailLeftY, width, 8),
  };
}

struct Templates {
  Templates() {
    using namespace dlg;
    DialogTemplate dialog;
    dialog.id = kProgressDialogTemplate;
    dialog.style = kPopup;
    dialog.cx = 234, dialog.cy = 119;
    dialog.caption = "Progress";
    dialog.items = {PushButton("Cancel", IDCANCEL, 177, 98, 50, 14)};
    for (const DialogItemTemplate& row : Rows(7, 220, 26, 36, 52, 71, 82, 172)) dialog.items.push_back(row);
    dialog.items.push_back(PushButton("Skip", kProgressSkipId, 119, 98, 50, 14));
    RegisterDialogTemplate(dialog);

    DialogTemplate panel;
    panel.id = kProgressPanelTemplate;
    panel.style = WS_CHILD;
    panel.cx = 203, panel.cy = 84;
    panel.items = Rows(0, 203, 17, 27, 43, 62, 73, 148);
    RegisterDialogTemplate(panel);

    DialogTemplate host;
    host.id = kProgressDialog2Template;
    host.style = kPopup;
    host.cx = 217, host.cy = 118;
    host.caption = "Progress";
    // The placeholder marks where OnInitDialog puts the panel: it has the panel's width of 203
    // and, at 86, is 2 units taller.
    host.items = {
        PushButton("Cancel", IDCANCEL, 160, 97, 50, 14),
        PushButton("Skip", kProgressSkipId, 93, 97, 50, 14),
        LText("Progress Area", kProgressPlaceholderId, 7, 7, 203, 86),
    };
    RegisterDialogTemplate(host);
  }
} gTemplates;

// Drops the fraction, so 59.9 gives 59. Zero, negative values and NaN fail the comparison and give
// 0, which keeps them out of a cast to an unsigned type that could not hold them.
DWORD WholeSeconds(double seconds) { return seconds > 0 ? static_cast<DWORD>(seconds) : 0; }

}  // namespace

int UProgressView::Position(double fraction) {
  // Adding 0.5 before the cast rounds to the nearest step: 0.126 becomes 13.1 and then 13. The
  // clamp below keeps fractions outside 0 to 1 on the bar, so 1.2 gives 100.
  int position = static_cast<int>(fraction * 100 + 0.5);
  return position < 0 ? 0 : (position > 100 ? 100 : position);
}

std::string UProgressView::TimeLeft(double fraction, double seconds) {
  if (fraction < 0.01) return std::string();
  return std::string("Estimated time left: ") + UTimecodeUtils::FullFormat(WholeSeconds(seconds));
}

SProgressView UProgressView::Compute(CWindowsProgressAction& action) {
  SProgressView view;
  const char* text = action.GetText();
  view.mainText = text != nullptr ? text : "";
  view.mainTime = UTimecodeUtils::FormatTime(WholeSeconds(action.GetPassedTime()));
  const double progress = action.GetProgress();
  view.mainLeft = TimeLeft(progress, action.GetEstimateTime());
  view.mainPosition = Position(progress);
  // GetDetail returns the text and writes the fraction through its argument. A null text means
  // there is no detail, and the view then keeps its empty strings and position 0 for the second
  // bar.
  double fraction = 0;
  const char* detail = action.GetDetail(fraction);
  if (detail != nullptr) {
    view.hasDetail = true;
    view.detailText = detail;
    view.detailTime = UTimecodeUtils::FormatTime(WholeSeconds(action.GetDetailPassedTime()));
    view.detailLeft = TimeLeft(fraction, action.GetDetailEstimateTime());
    view.detailPosition = Position(fraction);
  }
  return view;
}

void SProgressControls::Exchange(CDataExchange* dx) {
  DDX_Control(dx, kProgressDetailBarId, detailBar);
  DDX_Control(dx, kProgressDetailLeftId, detailLeft);
  DDX_Control(dx, kProgressDetailTimeId, detailTime);
  DDX_Control(dx, kProgressDetailTextId, detailText);
  DDX_Control(dx, kProgressMainBarId, mainBar);
  DDX_Control(dx, kProgressMainLeftId, mainLeft);
  DDX_Control(dx, kProgressMainTimeId, mainTime);
  DDX_Control(dx, kProgressMainTextId, mainText);
}

// Needs the windows that Exchange binds. It clears the sample texts of the template, so they do
// not stand there until the first tick.
void SProgressControls::Initialise() {
  for (CStatic* text : {&mainText, &mainTime, &mainLeft, &detailText, &detailTime, &detailLeft}) {
    text->SetWindowText("");
  }
  mainBar.SetRange(0, 100);
  detailBar.SetRange(0, 100);
  detailText.ShowWindow(SW_HIDE);
  detailBar.ShowWindow(SW_HIDE);
}

void SProgressControls::Show(const SProgressView& view) {
  UWindowsUtils::SetWindowTextA(&mainText, view.mainText.c_str());
  UWindowsUtils::SetWindowTextA(&mainTime, view.mainTime.c_str());
  UWindowsUtils::SetWindowTextA(&mainLeft, view.mainLeft.c_str());
  mainBar.SetPos(view.mainPosition);
  // Written even without a detail: the strings are then empty, which blanks the detail time and
  // time left, the two detail texts that are not hidden below.
  UWindowsUtils::SetWindowTextA(&detailText, view.detailText.c_str());
  UWindowsUtils::SetWindowTextA(&detailTime, view.detailTime.c_str());
  UWindowsUtils::SetWindowTextA(&detailLeft, view.detailLeft.c_str());
  detailBar.SetPos(view.detailPosition);
  detailText.ShowWindow(view.hasDetail ? SW_SHOW : SW_HIDE);
  detailBar.ShowWindow(view.hasDetail ? SW_SHOW : SW_HIDE);
}

// Dialog with two bars.

BEGIN_MESSAGE_MAP(CProgressDialog, CDialog)
ON_BN_CLICKED(kProgressSkipId, OnNo)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressDialog::CProgressDialog(unsigned long gap, CWnd* parent)
    : CDialog(kProgressDialogTemplate, parent), mGap(gap) {
  mTimer.AddListener(this);
}

// The timer is stopped and unhooked first, so that no tick reaches a dialog being torn down. The
// window is destroyed here, while this class's own handlers still answer its messages.
CProgressDialog::~CProgressDialog() {
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CProgressDialog::SetAction(CWindowsProgressAction* action, bool showSkip) {
  mAction = action;
  mShowSkip = showSkip;
}

void CProgressDialog::Start(const char* title) {
  if (GetSafeHwnd() == nullptr && !Create(kProgressDialogTemplate, m_pParentWnd)) return;
  SetWindowText(title != nullptr ? title : "");
  ShowWindow(SW_SHOW);
  mTimer.Activate(mGap);
}

void CProgressDialog::End() {
  mTimer.Deactivate();
  if (GetSafeHwnd() != nullptr) {
    // EndDialog does not destroy a modeless dialog, so DestroyWindow has to follow. The object
    // itself stays, and Start can create a window for it again.
    EndDialog(IDCANCEL);
    DestroyWindow();
  }
}

void CProgressDialog::UpdateProgress() {
  if (GetSafeHwnd() == nullptr || mAction == nullptr) return;
  BringWindowToTop();
  mControls.Show(UProgressView::Compute(*mAction));
}

bool CProgressDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage && p == &mTimer) {
    UpdateProgress();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

void CProgressDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kProgressSkipId, mSkip);
  mControls.Exchange(dx);
}

BOOL CProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  mControls.Initialise();
  UWindowsUtils::ShowWindow(&mSkip, mShowSkip);
  return TRUE;
}

// Leaves out CDialog::OnCancel, which would end the dialog before the listener has reacted.
// Stopping the timer freezes the display at its last values until End is called.
void CProgressDialog::OnCancel() {
  mTimer.Deactivate();
  Broadcast(kProgressCancelMessage, this, nullptr);
}

// The timer keeps going, so the display follows whatever the action reports after the skip.
void CProgressDialog::OnNo() { Broadcast(kProgressSkipMessage, this, nullptr); }

// The close box cancels; the window goes when the listener ends it.
void CProgressDialog::OnClose() { OnCancel(); }

void CProgressDialog::OnDestroy() {
  mTimer.Deactivate();
  CDialog::OnDestroy();
}

// Panel.

CProgressPanel::CProgressPanel(CWnd* parent) : CPanel(kProgressPanelTemplate, parent) { mTimer.AddListener(this); }

CProgressPanel::~CProgressPanel() {
  mTimer.Deactivate();
  mTimer.RemoveListener(this);
}

void CProgressPanel::Start() { mTimer.Activate(mGap); }

void CProgressPanel::End() { mTimer.Deactivate(); }

void CProgressPanel::UpdateProgress() {
  if (GetSafeHwnd() == nullptr || mAction == nullptr) return;
  mControls.Show(UProgressView::Compute(*mAction));
}

bool CProgressPanel::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kTimerTickMessage && p == &mTimer) {
    UpdateProgress();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

void CProgressPanel::DoDataExchange(CDataExchange* dx) {
  CPanel::DoDataExchange(dx);
  mControls.Exchange(dx);
}

BOOL CProgressPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  mControls.Initialise();
  return TRUE;
}

// Dialog hosting the panel.

BEGIN_MESSAGE_MAP(CProgressDialog2, CDialog)
ON_BN_CLICKED(kProgressSkipId, OnNo)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressDialog2::CProgressDialog2(unsigned long gap, CWnd* parent) : CDialog(kProgressDialog2Template, parent) {
  mPanel.SetUpdateGap(gap);
}

void CProgressDialog2::SetAction(CWindowsProgressAction* action, bool showSkip) {
  mPanel.SetAction(action);
  mShowSkip = showSkip;
}

void CProgressDialog2::Start(const char* title) {
  if (GetSafeHwnd() == nullptr && !Create(kProgressDialog2Template, m_pParentWnd)) return;
  SetWindowText(title != nullptr ? title : "");
  ShowWindow(SW_SHOW);
  // The panel owns the timer, so its ticks begin only once the window, and with it the panel's
  // controls, has been created.
  mPanel.Start();
}

void CProgressDialog2::End() {
  mPanel.End();
  if (GetSafeHwnd() != nullptr) {
    EndDialog(IDCANCEL);
    DestroyWindow();
  }
}

void CProgressDialog2::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kProgressSkipId, mSkip);
  DDX_Control(dx, kProgressPlaceholderId, mPlaceholder);
}

BOOL CProgressDialog2::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call has bound mPlaceholder, whose place the panel takes once it has a window of its
  // own. If the panel cannot be created, the placeholder stays.
  if (mPanel.CreateInWindow(this, true)) UWindowsUtils::ReplaceWindow(&mPanel, &mPlaceholder);
  UWindowsUtils::ShowWindow(&mSkip, mShowSkip);
  return TRUE;
}

void CProgressDialog2::OnCancel() {
  mPanel.End();
  Broadcast(kProgressCancelMessage, this, nullptr);
}

void CProgressDialog2::OnNo() { Broadcast(kProgressSkipMessage, this, nullptr); }

void CProgressDialog2::OnClose() { OnCancel(); }

void CProgressDialog2::OnDestroy() {
  mPanel.End();
  CDialog::OnDestroy();
}
