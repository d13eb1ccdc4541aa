// Panels: child dialogs made from a template and shown inside another window,
// and the expand panels and panel managers that stack them.
//
// A panel is also a broadcaster, so that whoever hosts it learns when it asks
// to be shown (775340), when an expand panel asks to be collapsed (775341),
// when the set of enabled panels changed (775342), when its summary changed
// (834002340) and when a container wants another size (55437734).
//
// "Enabled" means taking part in the layout: a disabled panel is hidden by its
// expand panel, an expand panel without an enabled child is hidden by its
// manager. It does not enable or disable the window.
//
// Managers, panel infos and panels only point to one another. A panel that is
// destroyed while still listed (panels are often members of a class derived
// from the one that holds the manager, and go first) tells its listeners so,
// and the manager and the expand panel drop it from their lists; nothing
// touches it again.
//
// User-interface thread only.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PointerList.h"
#include "platform/mfc/Windows.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/controls/Buttons.h"
#include "uikit/controls/EntryFields.h"

class CObjectController2;
class CPersistObject;

enum : LONG {
  kPanelShowMessage = 775340,
  kPanelCollapseMessage = 775341,
  kPanelsEnabledMessage = 775342,
  kPanelTextMessage = 834002340,
  kContainerSizeMessage = 55437734,
};

// Templates and controls of the panels.
enum : UINT {
  kExpandPanelTemplate = 10011,
  kContainerPanelTemplate = 10090,
  kExpanderButtonId = 10077,
  kExpandTitleId = 10027,
  kExpandMarkerId = 10028,
  kExpanderUpBitmap = 10060,
  kExpanderDownBitmap = 10061,
  kExpanderFocusBitmap = 10062,
  kExpanderDisabledBitmap = 10063,
  kExpanderCheckedBitmap = 10064,
};

class CPanel : public CDialog, public CBroadcaster {
 public:
  CPanel(UINT templateId, CWnd* parent);

  // Creates the panel from its template, re-parents it to the host and hides
  // it; fits it over the host's client area when asked.
  bool CreateInWindow(CWnd* host, bool fit);
  // In a tab control's display area (always fitted).
  bool CreateInWindow(CTabCtrl* tab);
  void FitInWindow(CWnd* host);
  void FitInWindow(CTabCtrl* tab);
  CRect& GetNativeRect() { return mNativeRect; }
  // Stores the state, calls OnEnable, then broadcasts 775342; nothing when
  // the state does not change.
  void SetEnable(bool enable);
  void SetId(UINT id) { mTemplateId = id; }
  UINT GetId() const { return mTemplateId; }

  virtual void OnEnable(bool enable);
  virtual bool IsEnabled() const { return mEnabled; }
  virtual bool ValidateData() { return true; }
  virtual void Refresh() {}
  // Sets complete to true and gives an empty text.
  virtual CString GetDetailedText(bool& complete);

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Enter and Escape never close a panel.
  void OnOK() override {}
  void OnCancel() override {}

  UINT mTemplateId;
  CRect mNativeRect;
  bool mEnabled = true;

  DECLARE_MESSAGE_MAP()
};

class CObjectPanel : public CPanel, public CListener {
 public:
  CObjectPanel(UINT templateId, CWnd* parent);
  ~CObjectPanel() override;

  virtual void SetController(CObjectController2* controller);
  virtual void SetController2(CObjectController2* controller);
  // The subclass hands its controls to its controllers here.
  virtual void SetupController() = 0;
  virtual void SetObject(CPersistObject* object);

  CObjectController2* GetController() const { return mController; }
  CObjectController2* GetController2() const { return mController2; }
  void SetAutoShow(bool autoShow);
  CPersistObject* GetObjectA() const;
  void ReflectObject();

  void Refresh() override;
  CString GetDetailedText(bool& complete) override;
  BOOL OnInitDialog() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  CObjectController2* mController = nullptr;
  CObjectController2* mController2 = nullptr;
  bool mAutoShow = false;

 private:
  void Attach(CObjectController2*& slot, CBroadcaster*& broadcaster, CObjectController2* controller);

  // The broadcaster parts of the controllers, so that one destroyed first is
  // recognised by its last message.
  CBroadcaster* mControllerBroadcaster = nullptr;
  CBroadcaster* mController2Broadcaster = nullptr;
};

// The title and child panels of one group; listens to its children.
class CPanelInfo : public CListener {
 public:
  CPanelInfo() = default;
  CPanelInfo(const CPanelInfo& other);
  CPanelInfo& operator=(const CPanelInfo& other);

  virtual void AddChildPanel(CPanel* panel);
  // At least one child is enabled.
  virtual bool PanelsEnabled();
  void SetText(const char* text) { mText = text ? text : ""; }
  const CString& GetTitle() const { return mText; }
  bool Contains(CPanel* panel) const;
  void Show(bool show);
  int GetChildCount() const { return mChildren.GetItemCount(); }
  CPanel* GetChild(int index) const { return static_cast<CPanel*>(mChildren.GetAt(index)); }

  // Message 0 of a listed child drops it from the list.
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  CString mText;
  CPointerList mChildren;
  // The broadcaster part of each child, taken while it lived.
  CPointerList mChildBroadcasters;
};

class CExpandPanel : public CPanel, public CPanelInfo {
 public:
  explicit CExpandPanel(CWnd* parent = nullptr);

  void SetIndentX(int indent) { mIndentX = indent; }
  void SetIndentY(int indent) { mIndentY = indent; }
  void AddChildPanel(CPanel* panel) override;
  // Ask the manager (broadcast 775340 / 775341 with p = this).
  void Expand();
  void Collaps();
  void ExpandSelf();
  void CollapsSelf();
  bool IsExpanded() const { return mExpanded; }
  void Arrange();
  void ShowText();
  CString GetText(bool& complete);
  CRect GetExpanderRect(bool expanded);
  int GetHeaderHeight() const { return mHeaderHeight; }
  CColorStatic& GetTitleControl() { return mTitle; }
  CBitmapCheckBox& GetExpander() { return mExpander; }

  BOOL OnInitDialog() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnExpander();

  CWindowLocator mLocator;
  CBitmapCheckBox mExpander;
  CStatic mMarker;
  CColorStatic mTitle;
  int mIndentX = 4;
  int mIndentY = 4;
  int mHeaderHeight = 0;
  bool mExpanded = false;

  DECLARE_MESSAGE_MAP()
};

class CPanelManager : public CListener {
 public:
  CPanelManager() = default;
  CPanelManager(const CPanelManager& other);
  CPanelManager& operator=(const CPanelManager& other);
  ~CPanelManager() override;

  virtual void SetParent(CWnd* parent) { mParent = parent; }
  virtual void Arrange() {}
  virtual void ArrangeToWidth(int /*width*/) {}

  CWnd* GetParent() const { return mParent; }
  void SetTopLine(int top) { mTopLine = top; }
  int GetTopLine() const { return mTopLine; }
  void AddPanel(CExpandPanel* expand, CPanel* panel, const char* text);
  void AttachChildPanel(CExpandPanel* expand, CPanel* panel);
  void Reset();
  void UpdateText();
  void Paint(CDC* dc);
  void SetLiveArrange(bool live);
  int GetPanelCount() const { return mPanels.GetItemCount(); }
  CExpandPanel* GetPanel(int index) const { return static_cast<CExpandPanel*>(mPanels.GetAt(index)); }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  // Stacks the listed panels from the top line at x 0 with that width, 2
  // pixels apart; gives the y below the last shown panel plus 2.
  int StackPanels(int width);
  void Forget(int index);

  CWnd* mParent = nullptr;
  int mTopLine = 0;
  CPointerList mPanels;
  CPointerList mPanelBroadcasters;  // the broadcaster part of each listed panel
  bool mLiveArrange = true;
};

// Stacks expand panels in a dialog; a top-level host is resized to fit.
class CDialogPanelManager : public CPanelManager {
 public:
  // The panels start below the host's designed content.
  void SetParent(CWnd* parent) override;
  void Arrange() override;
};

// Stacks expand panels in a container panel, which asks for its size.
class CWindowPanelManager : public CPanelManager {
 public:
  void Arrange() override { ArrangeToWidth(0); }
  void ArrangeToWidth(int width) override;
};

class CContainerPanel : public CPanel {
 public:
  explicit CContainerPanel(CWnd* parent = nullptr);

  void AddPanel(CExpandPanel* expand, CPanel* panel, const char* text) { mManager.AddPanel(expand, panel, text); }
  void AttachChildPanel(CExpandPanel* expand, CPanel* panel) { mManager.AttachChildPanel(expand, panel); }
  void SetLiveArrange(bool live) { mManager.SetLiveArrange(live); }
  void Arrange() { mManager.Arrange(); }
  void ArrangeToWidth(int width) { mManager.ArrangeToWidth(width); }
  // Broadcasts 55437734 with p = this and q = &rect.
  void RequestSize(CRect& rect);
  CWindowPanelManager& GetManager() { return mManager; }

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnPaint();

  CWindowPanelManager mManager;

  DECLARE_MESSAGE_MAP()
};
