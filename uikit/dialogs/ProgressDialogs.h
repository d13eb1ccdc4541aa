// The displays of a long run: a modeless dialog with two bars, the same
// display as a panel, and a dialog that hosts the panel. They read a progress
// action on a timer and never drive the run; Cancel and Skip are broadcast to
// whoever listens, which ends the display with End. Escape and the close box
// are the Cancel button; Enter presses no button (the windows have no OK).
#pragma once

#include <string>

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "uikit/panels/Panel.h"
#include "uikit/threads/Timer.h"

class CWindowsProgressAction;

enum {
  kProgressDialogTemplate = 10008,
  kProgressPanelTemplate = 11030,
  kProgressDialog2Template = 11031,
  kProgressMainTextId = 10021,
  kProgressDetailTextId = 10026,
  kProgressMainTimeId = 10031,
  kProgressDetailTimeId = 10032,
  kProgressMainLeftId = 10035,
  kProgressDetailLeftId = 10036,
  kProgressMainBarId = 10080,
  kProgressDetailBarId = 10081,
  kProgressPlaceholderId = 10091,
  kProgressSkipId = 7,
};

constexpr LONG kProgressCancelMessage = 665034;
constexpr LONG kProgressSkipMessage = 665035;

// What the display shows for the action's present values.
struct SProgressView {
  std::string mainText, mainTime, mainLeft;
  int mainPosition = 0;
  bool hasDetail = false;
  std::string detailText, detailTime, detailLeft;
  int detailPosition = 0;
};

class UProgressView {
 public:
  UProgressView() = delete;
  static SProgressView Compute(CWindowsProgressAction& action);
  // The bar position (0 to 100) of a fraction, rounded.
  static int Position(double fraction);
  // "Estimated time left: ..." from one hundredth done, else "".
  static std::string TimeLeft(double fraction, double seconds);
};

// The controls of one display, bound by the dialog or the panel.
struct SProgressControls {
  CStatic mainText, mainTime, mainLeft, detailText, detailTime, detailLeft;
  CProgressCtrl mainBar, detailBar;
  void Exchange(CDataExchange* dx);
  void Initialise();
  void Show(const SProgressView& view);
};

class CProgressDialog : public CDialog, public CBroadcaster, public CListener {
 public:
  explicit CProgressDialog(unsigned long gap = 500, CWnd* parent = nullptr);
  ~CProgressDialog() override;
  void SetAction(CWindowsProgressAction* action, bool showSkip);
  void Start(const char* title);
  void End();
  void UpdateProgress();
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  CTimer& GetTimer() { return mTimer; }

 protected:
  afx_msg void OnNo();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool mShowSkip = false;
  CTimer mTimer;
  unsigned long mGap;
  CWindowsProgressAction* mAction = nullptr;
  CButton mSkip;
  SProgressControls mControls;
};

class CProgressPanel : public CPanel, public CListener {
 public:
  explicit CProgressPanel(CWnd* parent = nullptr);
  ~CProgressPanel() override;
  void SetAction(CWindowsProgressAction* action) { mAction = action; }
  void SetUpdateGap(unsigned long milliseconds) { mGap = milliseconds; }
  void Start();
  void End();
  void UpdateProgress();
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  CTimer& GetTimer() { return mTimer; }

 private:
  CTimer mTimer;
  unsigned long mGap = 500;
  CWindowsProgressAction* mAction = nullptr;
  SProgressControls mControls;
};

class CProgressDialog2 : public CDialog, public CBroadcaster, public CListener {
 public:
  explicit CProgressDialog2(unsigned long gap = 500, CWnd* parent = nullptr);
  void SetAction(CWindowsProgressAction* action, bool showSkip);
  void Start(const char* title);
  void End();
  CProgressPanel& GetPanel() { return mPanel; }

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

 protected:
  afx_msg void OnNo();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool mShowSkip = false;
  CProgressPanel mPanel;
  CButton mSkip;
  CStatic mPlaceholder;
};
