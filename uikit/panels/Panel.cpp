/*
 * Creates template-based child panels inside a host window and stacks them as a column of groups
 * that open one at a time. Requests travel upward as broadcasts: a child panel tells its expand
 * panel, which passes the message on to the manager, and the manager then changes state and layout
 * through direct calls back down. Layout depends on each panel's native rectangle, measured at
 * creation and, for expand panels, recomputed by Arrange before its height is read. Panels and
 * their broadcaster parts are kept in parallel lists, so a dying panel can be recognised by
 * address alone.
 */
#include "uikit/panels/Panel.h"

#include <algorithm>

#include "corekit/persist/ObjectController.h"
#include "uikit/app/DrawingUtils.h"
#include "uikit/app/WindowsUtils.h"

// ---- CPanel ----

BEGIN_MESSAGE_MAP(CPanel, CDialog)
END_MESSAGE_MAP()

CPanel::CPanel(UINT templateId, CWnd* parent) : CDialog(templateId, parent), mTemplateId(templateId) {}

bool CPanel::CreateInWindow(CWnd* host, bool fit) {
  // A panel that already has a window is refused, so a second call neither re-creates nor moves
  // it.
  if (host == nullptr || GetSafeHwnd() != nullptr) return false;
  if (!Create(mTemplateId, nullptr)) return false;
  // The client size is taken before fitting, while it is still the template's.
  // CExpandPanel::Arrange later uses this height for the child, so measuring after FitInWindow
  // would give the host's height instead.
  GetClientRect(&mNativeRect);
  SetParent(host);
  ShowWindow(SW_HIDE);
  if (fit) FitInWindow(host);
  return true;
}

void CPanel::FitInWindow(CWnd* host) {
  if (host == nullptr || GetSafeHwnd() == nullptr) return;
  CRect client;
  host->GetClientRect(&client);
  MoveWindow(&client, TRUE);
}

bool CPanel::CreateInWindow(CTabCtrl* tab) {
  // The cast selects the CWnd overload; without it this function would call itself. Fitting is
  // turned off there because it would cover the whole control, tabs included.
  if (!CreateInWindow(static_cast<CWnd*>(tab), false)) return false;
  FitInWindow(tab);
  return true;
}

void CPanel::FitInWindow(CTabCtrl* tab) {
  if (tab == nullptr || GetSafeHwnd() == nullptr) return;
  CRect client;
  tab->GetClientRect(&client);
  // With FALSE, AdjustRect turns the control's full rectangle into its display area, leaving the
  // tabs uncovered.
  tab->AdjustRect(FALSE, &client);
  MoveWindow(&client, TRUE);
}

void CPanel::SetEnable(bool enable) {
  if (enable == mEnabled) return;
  // Stored before OnEnable and the broadcast, because listeners answer by calling IsEnabled on
  // their panels and must see the new state.
  mEnabled = enable;
  OnEnable(enable);
  Broadcast(kPanelsEnabledMessage, nullptr, nullptr);
}

void CPanel::OnEnable(bool) {}

CString CPanel::GetDetailedText(bool& complete) {
  complete = true;
  return CString();
}

// CDialog's version would offer a command that this panel does not handle to its parent window and
// then to the thread object; here it simply stays unhandled.
BOOL CPanel::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // Straight to this object's maps, past the dialog's control routing.
  return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

void CPanel::DoDataExchange(CDataExchange*) {}

// ---- CObjectPanel ----

CObjectPanel::CObjectPanel(UINT templateId, CWnd* parent) : CPanel(templateId, parent) {}

// Detaches from controllers that outlive the panel, so they do not keep a listener that no longer
// exists. Controllers that died earlier have already been cleared by ListenToMessage.
CObjectPanel::~CObjectPanel() {
  CObjectPanel::SetController(nullptr);
  CObjectPanel::SetController2(nullptr);
}

// Replaces a controller and its broadcaster pointer together, so the two always name the same
// object. Passing null only detaches. Setting the current controller again returns early and does
// not register the panel twice.
void CObjectPanel::Attach(CObjectController2*& slot, CBroadcaster*& broadcaster, CObjectController2* controller) {
  if (controller == slot) return;
  if (broadcaster != nullptr) broadcaster->RemoveListener(this);
  slot = controller;
  broadcaster = controller;
  if (broadcaster != nullptr) broadcaster->AddListener(this);
}

void CObjectPanel::SetController(CObjectController2* controller) {
  Attach(mController, mControllerBroadcaster, controller);
}

void CObjectPanel::SetController2(CObjectController2* controller) {
  Attach(mController2, mController2Broadcaster, controller);
}

void CObjectPanel::SetAutoShow(bool autoShow) {
  mAutoShow = autoShow;
  ReflectObject();
}

void CObjectPanel::SetObject(CPersistObject* object) {
  if (mController == nullptr) return;
  mController->SetObject(object, true);
  ReflectObject();
}

CPersistObject* CObjectPanel::GetObjectA() const { return mController ? mController->GetObjectA() : nullptr; }

// With auto-show on, the panel takes part in the layout just while its first controller has an
// object. The enabled state is settled first, so a panel that has just been disabled announces no
// text change.
void CObjectPanel::ReflectObject() {
  if (mController != nullptr && mAutoShow) SetEnable(mController->GetObjectA() != nullptr);
  if (IsEnabled()) Broadcast(kPanelTextMessage, nullptr, nullptr);
}

void CObjectPanel::Refresh() {
  if (mController != nullptr) mController->Refresh();
  if (mController2 != nullptr) mController2->Refresh();
}

CString CObjectPanel::GetDetailedText(bool& complete) {
  CString text;
  if (mController != nullptr) {
    // Completeness comes from the first controller alone; the second one adds text only. Without a
    // first controller the flag is left as the caller set it, so callers must preset it, as
    // CExpandPanel::GetText does.
    complete = mController->IsValid();
    text = mController->GetText();
  }
  if (mController2 != nullptr) {
    if (!text.IsEmpty()) text += ", ";
    text += mController2->GetText();
  }
  return text;
}

BOOL CObjectPanel::OnInitDialog() {
  // The base call runs the data exchange that binds the controls, so SetupController can hand them
  // to the controllers.
  CPanel::OnInitDialog();
  SetupController();
  return TRUE;
}

bool CObjectPanel::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kControllerObjectChangedMessage) {
    if (IsEnabled()) Broadcast(kPanelTextMessage, nullptr, nullptr);
  } else if (message == kControllerObjectInvalidMessage) {
    // An invalid object asks for its panel to be opened. The expand panel holding it turns this
    // into a request for itself, and the manager then expands that group.
    Broadcast(kPanelShowMessage, static_cast<CPanel*>(this), nullptr);
  }
  // A controller that goes first is forgotten.
  if (message == kBroadcasterDyingMessage) {
    // Only the stored addresses are compared, since the controller is already being destroyed.
    // Clearing both pointers also keeps the destructor from calling RemoveListener on it.
    if (p == mControllerBroadcaster) mController = nullptr, mControllerBroadcaster = nullptr;
    if (p == mController2Broadcaster) mController2 = nullptr, mController2Broadcaster = nullptr;
  }
  return CListener::ListenToMessage(message, p, q);
}

// ---- CPanelInfo ----

CPanelInfo::CPanelInfo(const CPanelInfo& other) : CListener(other), mText(other.mText) {
  // Both lists are copied so that one index still means the same child in each. The copy refers to
  // the same panels; it does not own or duplicate them.
  mChildren.CopyFrom(other.mChildren);
  mChildBroadcasters.CopyFrom(other.mChildBroadcasters);
}

CPanelInfo& CPanelInfo::operator=(const CPanelInfo& other) {
  if (this != &other) {
    CListener::operator=(other);
    mText = other.mText;
    mChildren.CopyFrom(other.mChildren);
    mChildBroadcasters.CopyFrom(other.mChildBroadcasters);
  }
  return *this;
}

void CPanelInfo::AddChildPanel(CPanel* panel) {
  if (panel == nullptr) return;
  mChildren.Add(panel);
  // The CBroadcaster part lies at a different address from the CPanel pointer, so it is stored
  // separately for comparison with the dying message. Both lists must grow together.
  CBroadcaster* broadcaster = panel;
  mChildBroadcasters.Add(broadcaster);
  broadcaster->AddListener(this);
}

bool CPanelInfo::PanelsEnabled() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (CPanel* child = GetChild(i); child != nullptr && child->IsEnabled()) return true;
  return false;
}

bool CPanelInfo::Contains(CPanel* panel) const { return mChildren.GetIndex(panel) >= 0; }

// Shows or hides the child windows only; their enabled state, and so their part in the layout, is
// untouched.
void CPanelInfo::Show(bool show) {
  for (int i = 0; i < GetChildCount(); ++i) UWindowsUtils::ShowWindow(GetChild(i), show);
}

bool CPanelInfo::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    // Runs from the end so that a removal does not shift entries still to be checked. The child is
    // matched by address and never called, as it is already being destroyed.
    for (int i = mChildBroadcasters.GetItemCount() - 1; i >= 0; --i) {
      if (mChildBroadcasters.GetAt(i) != p) continue;
      mChildBroadcasters.RemoveAt(i);
      mChildren.RemoveAt(i);
    }
  }
  return CListener::ListenToMessage(message, p, q);
}

// ---- CExpandPanel ----

BEGIN_MESSAGE_MAP(CExpandPanel, CPanel)
ON_WM_SIZE()
ON_WM_PAINT()
ON_BN_CLICKED(kExpanderButtonId, OnExpander)
END_MESSAGE_MAP()

CExpandPanel::CExpandPanel(CWnd* parent) : CPanel(kExpandPanelTemplate, parent) { mLocator.SetLocation(0, 0, 255, 0); }

void CExpandPanel::DoDataExchange(CDataExchange* dx) {
  CPanel::DoDataExchange(dx);
  DDX_Control(dx, kExpanderButtonId, mExpander);
  DDX_Control(dx, kExpandMarkerId, mMarker);
  DDX_Control(dx, kExpandTitleId, mTitle);
}

BOOL CExpandPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  mExpander.LoadBitmaps(kExpanderUpBitmap, kExpanderDownBitmap, kExpanderFocusBitmap, kExpanderDisabledBitmap);
  mExpander.LoadCheckedBitmap(kExpanderCheckedBitmap);
  mMarker.ShowWindow(SW_HIDE);
  CRect marker;
  UWindowsUtils::GetInParentRect(&mMarker, marker);
  // The hidden marker's top edge in the template sets the header height: children start there, and
  // a collapsed panel is cut off there.
  mHeaderHeight = marker.top;
  mTitle.SetTextColor(RGB(255, 0, 0));
  CRect expander;
  UWindowsUtils::GetInParentRect(&mExpander, expander);
  mExpander.MoveWindow(mIndentX, expander.top, expander.Width(), expander.Height(), TRUE);
  mLocator.SetWindow(&mTitle);
  return TRUE;
}

void CExpandPanel::OnSize(UINT type, int cx, int cy) {
  CPanel::OnSize(type, cx, cy);
  mLocator.Move();
  // Arrange moves the children and not this window, so it does not cause another size message
  // here.
  Arrange();
}

void CExpandPanel::OnExpander() {
  // The check box has turned its check already: it shows what the user asks.
  if (mExpander.GetCheck())
    Expand();
  else
    Collaps();
}

void CExpandPanel::AddChildPanel(CPanel* panel) {
  CPanelInfo::AddChildPanel(panel);
  if (panel != nullptr) Arrange();
}

// Only a request: mExpanded changes when the manager answers with ExpandSelf on this panel and
// CollapsSelf on the others.
void CExpandPanel::Expand() { Broadcast(kPanelShowMessage, static_cast<CPanel*>(this), nullptr); }

void CExpandPanel::Collaps() { Broadcast(kPanelCollapseMessage, static_cast<CPanel*>(this), nullptr); }

void CExpandPanel::ExpandSelf() {
  mExpanded = true;
  // The check is set here too, because a child can cause the expansion without the user touching
  // the button.
  if (mExpander.GetSafeHwnd() != nullptr) mExpander.SetCheck(1);
  Arrange();
  ShowText();
}

// Leaves mNativeRect at its expanded height; GetExpanderRect gives the shorter one while the panel
// is collapsed.
void CExpandPanel::CollapsSelf() {
  mExpanded = false;
  if (mExpander.GetSafeHwnd() != nullptr) mExpander.SetCheck(0);
  Show(false);
  ShowText();
}

// Stacks the enabled children below the header and recomputes the native rectangle. With a header
// of 20, vertical indent 4 and heights 50 and 30, the children start at 20 and 73 and the bottom
// becomes 73 + 30 + 4 = 107. It runs the same way for a collapsed panel, whose children are then
// cut off by the window height that StackPanels sets.
void CExpandPanel::Arrange() {
  if (GetSafeHwnd() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  int y = mHeaderHeight;
  // The bottom is reset so that the height can shrink when a child is disabled; the right edge
  // only ever grows.
  mNativeRect.bottom = mHeaderHeight;
  for (int i = 0; i < GetChildCount(); ++i) {
    CPanel* child = GetChild(i);
    if (child == nullptr) continue;
    if (!child->IsEnabled()) {
      UWindowsUtils::ShowWindow(child, false);
      continue;
    }
    const int h = child->GetNativeRect().Height();
    const int w = client.right - 2 * mIndentX - client.left;
    if (child->GetSafeHwnd() != nullptr) child->MoveWindow(mIndentX, y, w, h, TRUE);
    mNativeRect.right = std::max<int>(mNativeRect.right, w + 2 * mIndentX);
    mNativeRect.bottom = std::max<int>(mNativeRect.bottom, y + h + mIndentY);
    y += h + 3;
    UWindowsUtils::ShowWindow(child, true);
  }
  ShowText();
}

// Builds the one-line summary of a collapsed group. Title "Size" with answers "10", "" and "20"
// gives "Size 10, 20": empty answers add no separator. One incomplete enabled child makes the
// whole group incomplete.
CString CExpandPanel::GetText(bool& complete) {
  complete = true;
  CString text = mText + " ";
  bool first = true;
  for (int i = 0; i < GetChildCount(); ++i) {
    CPanel* child = GetChild(i);
    if (child == nullptr || !child->IsEnabled()) continue;
    // Preset because an override may leave the flag alone, as CObjectPanel does without a first
    // controller.
    bool flag = true;
    const CString answer = child->GetDetailedText(flag);
    if (!answer.IsEmpty()) {
      if (!first) text += ", ";
      text += answer;
      first = false;
    }
    if (!flag) complete = false;
  }
  return text;
}

// Expanded, the title stands alone in black, since the children are visible. Collapsed, it carries
// their summary, in red while something is incomplete.
void CExpandPanel::ShowText() {
  if (mTitle.GetSafeHwnd() == nullptr) return;
  if (mExpanded) {
    UWindowsUtils::SetWindowTextA(&mTitle, mText);
    mTitle.SetTextColor(RGB(0, 0, 0));
  } else {
    bool complete = true;
    const CString text = GetText(complete);
    UWindowsUtils::SetWindowTextA(&mTitle, text);
    mTitle.SetTextColor(complete ? RGB(0, 0, 0) : RGB(255, 0, 0));
  }
}

// The expanded height is only as fresh as the last Arrange, so call that first, as StackPanels
// does.
CRect CExpandPanel::GetExpanderRect(bool expanded) {
  CRect r = mNativeRect;
  if (!expanded) r.bottom = mHeaderHeight;
  return r;
}

void CExpandPanel::OnPaint() {
  CPaintDC dc(this);
  bool first = true;
  for (int i = 0; i < GetChildCount(); ++i) {
    CPanel* child = GetChild(i);
    if (child == nullptr || !child->IsEnabled()) continue;
    if (first) {
      first = false;
      continue;
    }
    CRect r;
    UWindowsUtils::GetInParentRect(child, r);
    // The rectangle reaches past the left, right and, in a panel under 999 pixels high, bottom
    // edges, so just its top side shows as a dotted line. That line falls in the 3-pixel gap above
    // the child: for one starting at 73 it is drawn at 71.
    CRect line(-1, r.top - 2, r.right + mIndentY + 999, 999);
    dc.DrawFocusRect(&line);
  }
}

bool CExpandPanel::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kPanelShowMessage:
      // The child's pointer is replaced by this panel's, because the manager lists expand panels
      // and would not find the child.
      Expand();
      return true;
    case kPanelsEnabledMessage:
      // Lays out its own children first, then lets the manager restack, since this group's height
      // or visibility may have changed.
      Arrange();
      Broadcast(kPanelsEnabledMessage, nullptr, nullptr);
      return true;
    case kPanelTextMessage:
      // While expanded the title shows no summary, so a text change needs no update. When
      // collapsed, the manager answers by calling ShowText.
      if (!mExpanded) Broadcast(kPanelTextMessage, nullptr, nullptr);
      return true;
    default:
      return CPanelInfo::ListenToMessage(message, p, q);
  }
}

// ---- CPanelManager ----

CPanelManager::CPanelManager(const CPanelManager& other)
    : CListener(other), mParent(other.mParent), mTopLine(other.mTopLine), mLiveArrange(other.mLiveArrange) {
  mPanels.CopyFrom(other.mPanels);
  mPanelBroadcasters.CopyFrom(other.mPanelBroadcasters);
}

CPanelManager& CPanelManager::operator=(const CPanelManager& other) {
  if (this != &other) {
    CListener::operator=(other);
    mParent = other.mParent;
    mTopLine = other.mTopLine;
    mLiveArrange = other.mLiveArrange;
    mPanels.CopyFrom(other.mPanels);
    mPanelBroadcasters.CopyFrom(other.mPanelBroadcasters);
  }
  return *this;
}

CPanelManager::~CPanelManager() { Reset(); }

// The expand panel is created first because its window hosts the child. It fills the parent's
// client area until an Arrange stacks it, and this function does not call Arrange itself.
void CPanelManager::AddPanel(CExpandPanel* expand, CPanel* panel, const char* text) {
  if (mParent == nullptr || expand == nullptr || panel == nullptr) return;
  expand->CreateInWindow(mParent, true);
  AttachChildPanel(expand, panel);
  expand->CollapsSelf();
  CBroadcaster* broadcaster = static_cast<CPanel*>(expand);
  // Listening starts after setup, so messages sent while the child is created and attached do not
  // reach the manager.
  broadcaster->AddListener(this);
  UWindowsUtils::ShowWindow(expand, true);
  mPanels.Add(expand);
  mPanelBroadcasters.Add(broadcaster);
  if (text != nullptr) {
    expand->SetText(text);
    // Needed again because CollapsSelf wrote the title before the text was set.
    expand->ShowText();
  }
}

void CPanelManager::AttachChildPanel(CExpandPanel* expand, CPanel* panel) {
  if (mParent == nullptr || expand == nullptr || panel == nullptr) return;
  panel->CreateInWindow(expand, true);
  expand->AddChildPanel(panel);
}

// Both lists lose the same index to stay parallel. It does not unregister from the panel, as its
// caller uses it for panels that are already dying.
void CPanelManager::Forget(int index) {
  mPanels.RemoveAt(index);
  mPanelBroadcasters.RemoveAt(index);
}

// Unregisters through the broadcaster list before emptying it. Dead panels have left that list
// through their dying message, so the pointers in it can still be called.
void CPanelManager::Reset() {
  for (int i = mPanelBroadcasters.GetItemCount() - 1; i >= 0; --i)
    static_cast<CBroadcaster*>(mPanelBroadcasters.GetAt(i))->RemoveListener(this);
  mPanels.RemoveAll();
  mPanelBroadcasters.RemoveAll();
}

void CPanelManager::UpdateText() {
  for (int i = 0; i < GetPanelCount(); ++i)
    if (CExpandPanel* e = GetPanel(i)) e->ShowText();
}

void CPanelManager::SetLiveArrange(bool live) {
  if (live == mLiveArrange) return;
  mLiveArrange = live;
  // Catches up with enable changes that were ignored while live arranging was off. Expand and
  // collapse requests are arranged even then.
  if (live) Arrange();
}

int CPanelManager::StackPanels(int width) {
  int y = mTopLine;
  for (int i = 0; i < GetPanelCount(); ++i) {
    CExpandPanel* e = GetPanel(i);
    if (e == nullptr) continue;
    if (!e->PanelsEnabled()) {
      UWindowsUtils::ShowWindow(e, false);
      continue;
    }
    // Must come before GetExpanderRect, which reads the rectangle computed here. The MoveWindow
    // below may change the width, and OnSize then lays out the children again.
    e->Arrange();
    const CRect r = e->GetExpanderRect(e->IsExpanded());
    if (e->GetSafeHwnd() != nullptr) e->MoveWindow(0, y, width, r.Height(), TRUE);
    y += r.Height() + 2;
    UWindowsUtils::ShowWindow(e, true);
  }
  return y;
}

void CPanelManager::Paint(CDC* dc) {
  if (mParent == nullptr || dc == nullptr) return;
  CRect client;
  mParent->GetClientRect(&client);
  for (int i = 0; i < GetPanelCount(); ++i) {
    CExpandPanel* e = GetPanel(i);
    if (e == nullptr || !e->PanelsEnabled()) continue;
    CRect r;
    UWindowsUtils::GetInParentRect(e, r);
    // Two pixels high, it fills exactly the gap that StackPanels leaves above a panel, with one
    // colour for the upper line and the other for the lower.
    CRect line(client.left, r.top - 2, client.right, r.top);
    dc->Draw3dRect(&line, RGB(127, 157, 185), RGB(255, 255, 255));
  }
}

bool CPanelManager::ListenToMessage(LONG message, const void* p, const void* q) {
  switch (message) {
    case kPanelShowMessage: {
      StWindowUpdate lock(mParent);
      for (int i = 0; i < GetPanelCount(); ++i) {
        CExpandPanel* e = GetPanel(i);
        if (e == nullptr) continue;
        // The sender passes its CPanel address as a plain pointer, so the comparison must use the
        // same base type. All panels other than the sender are collapsed, which leaves at most one
        // open.
        if (static_cast<const CPanel*>(e) == p)
          e->ExpandSelf();
        else
          e->CollapsSelf();
      }
      Arrange();
      return true;
    }
    case kPanelCollapseMessage: {
      StWindowUpdate lock(mParent);
      // Only the sender is collapsed; the others keep their state.
      for (int i = 0; i < GetPanelCount(); ++i)
        if (CExpandPanel* e = GetPanel(i); e != nullptr && static_cast<const CPanel*>(e) == p) e->CollapsSelf();
      Arrange();
      return true;
    }
    case kPanelsEnabledMessage:
      if (mLiveArrange) Arrange();
      return true;
    case kPanelTextMessage:
      // The message does not say which panel changed, so every title is rebuilt.
      UpdateText();
      return true;
    case kBroadcasterDyingMessage:
      for (int i = mPanelBroadcasters.GetItemCount() - 1; i >= 0; --i)
        if (mPanelBroadcasters.GetAt(i) == p) Forget(i);
      return CListener::ListenToMessage(message, p, q);
    default:
      return CListener::ListenToMessage(message, p, q);
  }
}

void CDialogPanelManager::SetParent(CWnd* parent) {
  mParent = parent;
  if (parent == nullptr || parent->GetSafeHwnd() == nullptr) return;
  CRect client;
  parent->GetClientRect(&client);
  // The current client height becomes the top line, so call this once the dialog has its window
  // and before Arrange has enlarged it; later, the space already taken by panels would count as
  // content. Without a window the top line stays as it was.
  mTopLine = client.Height();
}

void CDialogPanelManager::Arrange() {
  if (mParent == nullptr || mParent->GetSafeHwnd() == nullptr) return;
  UDrawingUtils::Refresh(mParent);
  StWindowUpdate lock(mParent);
  CRect client;
  mParent->GetClientRect(&client);
  const int y = StackPanels(client.Width());
  // Only a window with neither parent nor owner is resized; elsewhere the panels are stacked and
  // the host keeps its size.
  if (mParent->GetParent() == nullptr && mParent->GetOwner() == nullptr) {
    CRect outer;
    mParent->GetWindowRect(&outer);
    // The difference is measured in client height and added to the outer height, which preserves
    // the frame. With y 161 and a client height of 130 the change is 29, so an outer height of 160
    // becomes 189.
    const int change = (y - 2) - client.Height();
    mParent->MoveWindow(outer.left, outer.top, outer.Width(), outer.Height() + change, TRUE);
  }
}

void CWindowPanelManager::ArrangeToWidth(int width) {
  if (mParent == nullptr || mParent->GetSafeHwnd() == nullptr) return;
  UDrawingUtils::Refresh(mParent);
  StWindowUpdate lock(mParent);
  CRect client;
  mParent->GetClientRect(&client);
  CRect outerClient = client;
  if (CWnd* grandParent = mParent->GetParent()) grandParent->GetClientRect(&outerClient);
  // Width 0 means the full client width of the window around the parent, or of the parent itself
  // when it has none.
  if (width == 0) width = outerClient.Width();
  const int y = StackPanels(width);
  CRect r;
  mParent->GetClientRect(&r);
  r.right = width;
  // If stacking left the parent's size alone, this comes to y - 2, the bottom of the last shown
  // panel. The parent is not resized here; a container broadcasts the wanted size and leaves the
  // resizing to its listener.
  r.bottom = r.bottom + (y - 2) - client.Height();
  if (CContainerPanel* container = dynamic_cast<CContainerPanel*>(mParent)) container->RequestSize(r);
}

// ---- CContainerPanel ----

BEGIN_MESSAGE_MAP(CContainerPanel, CPanel)
ON_WM_PAINT()
END_MESSAGE_MAP()

CContainerPanel::CContainerPanel(CWnd* parent) : CPanel(kContainerPanelTemplate, parent) {}

// The listener receives the address of the caller's rectangle, a local variable in ArrangeToWidth,
// so it must use it during the broadcast and not keep it.
void CContainerPanel::RequestSize(CRect& rect) { Broadcast(kContainerSizeMessage, this, &rect); }

BOOL CContainerPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  // Until this has run the manager has no parent and AddPanel silently does nothing, so create the
  // container before adding panels to it.
  mManager.SetParent(this);
  return TRUE;
}

void CContainerPanel::OnPaint() {
  CPaintDC dc(this);
  mManager.Paint(&dc);
}
