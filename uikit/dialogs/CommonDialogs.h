// The small modal dialogs every application shares: the About box, an error
// box that may offer one action, a text prompt, a yes/no question with
// "Apply to All" and a choice from a list.
#pragma once

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "uikit/transfer/FileReplace.h"

enum {
  kSelectorTemplate = 10003,
  kIpPrompterTemplate = 10004,
  kRepeatPrompterTemplate = 10005,
  kPrompterTemplate = 10006,
  kAboutTemplate = 10009,
  kErrorTemplate = 10010,
  kPromptTextId = 10020,
  kAboutProductId = 10023,
  kAboutVersionId = 10024,
  kAboutNoticeId = 10025,
  kErrorFrameId = 10029,
  kErrorTextId = 10030,
  kPrompterEditId = 10037,
  kSelectorListId = 10038,
  kAboutComponentsId = 10039,
  kAboutMoreId = 10076,
  kIpAddressId = 10079,
  kApplyToAllId = 10082,
  kVolumeSliderId = 10090,
  kVolumeSliderTemplate = 10093,
};

class CAboutDialog : public CDialog {
 public:
  CAboutDialog();
  // The About box of the running application, or of the named one.
  static void About();
  static void About(const char* name);

  void SetTitle(const char* text) { mTitle = text; }
  void SetProduct(const char* text) { mProduct = text; }
  void SetVersion(const char* text) { mVersion = text; }
  // The version of the running program.
  void ReadSelfVersion();
  // One row per library file beside the program: its name and version.
  void ReadComponentsVersions();

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  CListCtrl& GetComponents() { return mComponents; }

 protected:
  afx_msg void OnButtonMore();
  DECLARE_MESSAGE_MAP()

 private:
  CString mTitle;
  CListCtrl mComponents;
  CString mProduct;
  CString mVersion;
};

class CErrorDialog : public CDialog {
 public:
  CErrorDialog();
  // True only when the user chose the offered action.
  static bool Prompt(const char* text, const char* buttonText);
  void SetErrorText(const char* text) { mErrorText = text; }
  void SetButtonText(const char* text) { mButtonText = text != nullptr ? text : ""; }
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CString mErrorText;
  CString mButtonText;
  CStatic mFrame;
  CButton mAction;
  CStatic mText;
};

class CPrompter : public CDialog {
 public:
  CPrompter();
  // On OK the text takes the answer and true; else it stays.
  static bool Prompt(const char* prompt, CString& text);
  void SetPromptText(const char* text) { mPrompt = text; }
  void SetResponseText(const char* text) { mResponse = text; }
  CString& GetResponseText() { return mResponse; }
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 private:
  CEdit mEdit;
  CString mPrompt;
  CString mResponse;
};

class CIpPrompter : public CDialog {
 public:
  CIpPrompter();
  // On OK the address takes the dotted answer and true; else it stays.
  static bool Prompt(const char* prompt, CString& address);
  void SetPromptText(const char* text) { mPrompt = text; }
  void SetResponseAddress(const char* text) { mAddress = text; }
  CString& GetResponseAddress() { return mAddress; }
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString mAddress;
  CIPAddressCtrl mControl;
  CString mPrompt;
};

// Kept by its caller across a series of questions: once "Apply to All" was
// ticked, the answer given then stands until Reset.
class CRepeatPrompter : public CDialog, public CReplacePrompter {
 public:
  explicit CRepeatPrompter(CWnd* parent = nullptr);
  void Reset() override;
  bool Prompt(const char* text, bool offerApplyToAll) override;
  bool IsApplyToAll() const { return mApplyToAll; }

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnYes();
  afx_msg void OnNo();
  afx_msg void OnCheckApplytoall();
  DECLARE_MESSAGE_MAP()

 private:
  bool mAnswer = false;
  bool mOfferApplyToAll = true;
  bool mApplyToAll = false;
  CButton mCheck;
  CString mPrompt;
};

class CSelector : public CDialog {
 public:
  explicit CSelector(CWnd* parent = nullptr);
  ~CSelector() override;
  void SetTitle(const char* text) { mTitle = text; }
  void SetPromptText(const char* text) { mPrompt = text; }
  void AddSelection(const char* text, bool selected);
  bool Prompt() { return DoModal() == IDOK; }
  bool RetrieveResponseText();
  CString& GetResponseText() { return mResponse; }
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  CListBox& GetList() { return mList; }

 protected:
  afx_msg void OnDblclkListSelect();
  DECLARE_MESSAGE_MAP()

 private:
  void FreePending();

  CString mTitle = "Select";
  CPointerList mPending;
  CString mResponse;
  CListBox mList;
  CString mPrompt;
};

// A slider that drops from the button that opened it: releasing the thumb
// commits the volume (0 to 100, loud at the top), a click outside cancels.
class CVolumeSliderDialog : public CDialog {
 public:
  CVolumeSliderDialog();
  // False without a button; the slider opens at the button's right edge.
  static bool Prompt(CWnd* button, unsigned char& volume);
  // At the button used last (0, 0 before any).
  static bool Prompt(unsigned char& volume);
  unsigned char GetVolume() const { return mVolume; }
  void SetVolume(unsigned char volume) { mVolume = volume > 100 ? 100 : volume; }
  static CRect sButtonRect;
  static constexpr UINT kCaptureMessage = WM_USER + 4;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

 protected:
  afx_msg LRESULT OnCapture(WPARAM, LPARAM);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void Finish(int result);

  unsigned char mVolume = 50;
  CSliderCtrl mSlider;
  bool mCaptured = false;
};
