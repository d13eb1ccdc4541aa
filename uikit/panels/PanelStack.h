// Panel stacks: one page of panels at a time in a fixed area of a dialog,
// with a drop-down list of the pages that have an enabled panel and Previous
// and Next buttons; the stacked dialogs built on them.
//
// Pages and panels are members of the derived dialogs and go before the
// stack: a page tells the stack when it is destroyed and the stack drops it,
// so that nothing touches it again.
#pragma once

#include <functional>
#include <string>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialogs.h"
#include "uikit/panels/Panel.h"

enum {
  kStackExportTemplate = 11028,
  kObjectEditTemplate = 11032,
  kStackSettingsTemplate = 11033,
  kStackComboId = 11103,
  kStackPreviousId = 11104,
  kStackNextId = 11105,
  kStackPlaceholderId = 11106,
};

class CStackPanelInfo : public CPanelInfo, public CBroadcaster {
 public:
  CStackPanelInfo() = default;
  // Passes on a change of its panels' enabled state (775342).
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
};

// The page list as a list of texts, for the merge of Arrange.
struct SPageEntries {
  std::function<int()> count;
  std::function<std::string(int)> text;  // "" past the end
  std::function<void(const std::string&)> append;
  std::function<void(int, const std::string&)> insert;
  std::function<void(int)> remove;
};

class UPanelStackMerge {
 public:
  UPanelStackMerge() = delete;
  struct SPage {
    std::string name;
    bool enabled;
  };
  // Brings the entries in line with the pages in order: names of pages with
  // an enabled panel are listed, others not, entries already there are kept.
  static void Merge(SPageEntries& entries, const std::vector<SPage>& pages);
};

class CPanelStack : public CListener {
 public:
  CPanelStack() = default;
  CPanelStack(const CPanelStack& other);
  CPanelStack& operator=(const CPanelStack& other);
  ~CPanelStack() override;

  void SetWindows(CWnd* host, CComboBox* combo, CStatic* placeholder);
  virtual void AddPanel(CStackPanelInfo* page, CPanel* panel, const char* name);
  CString GetSelectedText(int index) const;
  CStackPanelInfo* Find(const char* name) const;
  void Arrange();
  void First();
  void Select();
  bool CanPrevious() const;
  bool CanNext() const;
  void Previous();
  void Next();
  void Reset();
  int GetPageCount() const { return mPages.GetItemCount(); }
  CStackPanelInfo* GetPage(int index) const { return static_cast<CStackPanelInfo*>(mPages.GetAt(index)); }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 private:
  CWnd* mHost = nullptr;
  CComboBox* mCombo = nullptr;
  CStatic* mPlaceholder = nullptr;
  CPointerList mPages;
};

class CStackExportDialog : public CDialog {
 public:
  explicit CStackExportDialog(CWnd* parent = nullptr);
  void SetFreeFlow(bool freeFlow) { mFreeFlow = freeFlow; }
  virtual void SetupPanels() {}
  virtual bool MayPrevious() { return true; }
  virtual bool CanPrevious() { return true; }
  virtual bool CanNext() { return true; }
  virtual bool CanOk() { return true; }
  virtual bool OnPrevious() { return true; }
  virtual bool OnNext() { return true; }
  virtual bool OnFinish() { return true; }

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  CPanelStack& GetStack() { return mStack; }

 protected:
  void UpdateButtons();
  afx_msg void OnSelchangeCombo();
  afx_msg void OnButtonPrevious();
  afx_msg void OnButtonNext();
  DECLARE_MESSAGE_MAP()

  bool mFreeFlow = true;
  CPanelStack mStack;
  CButton mOk;
  CButton mPrevious;
  CButton mNext;
  CComboBox mCombo;
  CStatic mPlaceholder;
};

// The stacked pages as a panel of a larger window: the same page list and
// buttons, without OK and Cancel.
class CStackSettingsPanel : public CPanel {
 public:
  explicit CStackSettingsPanel(CWnd* parent = nullptr);
  void SetFreeFlow(bool freeFlow) { mFreeFlow = freeFlow; }
  virtual void SetupPanels() {}
  virtual bool MayPrevious() { return true; }
  virtual bool CanPrevious() { return true; }
  virtual bool CanNext() { return true; }
  virtual bool OnPrevious() { return true; }
  virtual bool OnNext() { return true; }

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  CPanelStack& GetStack() { return mStack; }

 protected:
  void UpdateButtons();
  afx_msg void OnSelchangeCombo();
  afx_msg void OnButtonPrevious();
  afx_msg void OnButtonNext();
  DECLARE_MESSAGE_MAP()

  bool mFreeFlow = true;
  CPanelStack mStack;
  CButton mPrevious;
  CButton mNext;
  CComboBox mCombo;
  CStatic mPlaceholder;
};

class CObjectEditDialog : public CDialog {
 public:
  explicit CObjectEditDialog(CWnd* parent = nullptr);
  virtual void SetupPanels() = 0;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  CPanelStack& GetStack() { return mStack; }

 protected:
  CPanelStack mStack;
  CStatic mPlaceholder;
};
