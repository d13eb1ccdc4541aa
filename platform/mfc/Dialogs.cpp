/*
 * Builds dialogs from registered templates, runs them with or without a modal loop, and provides
 * message boxes and file and folder choosers on top of the toolkit. A template has to be
 * registered before Create or DoModal looks up its number; both then go through Build, which makes
 * the window, its items and the first focus. EndDialog records the result that DoModal returns.
 * The template table, the default button ids and the hooks are process-wide, and a hook that is
 * set answers in place of the real box.
 */
#include "platform/mfc/Dialogs.h"

#include <gtk/gtk.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/mfc/Accessibility.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndInternal.h"

// ---------------------------------------------------------------------------
// Templates

namespace {

// The mutex guards the map, not the templates handed out. A pointer from FindDialogTemplate stays
// valid until the same id is registered again, which replaces and frees the old template.
struct TemplateTable {
  std::mutex mutex;
  std::map<UINT, std::unique_ptr<DialogTemplate>> templates;
};

TemplateTable& Templates() {
  // Made on first use and not deleted, so registration from static constructors works whatever
  // order they run in, and the table is still there during shutdown.
  static auto* t = new TemplateTable;
  return *t;
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogItemTemplate Item(const char* cls, const char* text, int id, DWORD style, short x, short y, short cx, short cy) {
  // The two bits of kChild are ORed in, so a caller's style can add to them but cannot take
  // WS_VISIBLE away; an item made this way starts visible.
  return DialogItemTemplate{cls, id, text, style | kChild, 0, x, y, cx, cy};
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate t) {
  std::lock_guard<std::mutex> lock(Templates().mutex);
  // The id is read before the template is moved away, because the map key is still needed
  // afterwards.
  UINT id = t.id;
  Templates().templates[id] = std::make_unique<DialogTemplate>(std::move(t));
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(Templates().mutex);
  auto it = Templates().templates.find(id);
  return it == Templates().templates.end() ? nullptr : it->second.get();
}

namespace dlg {
DialogItemTemplate PushButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Button", text, id, BS_PUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}
DialogItemTemplate DefPushButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Button", text, id, BS_DEFPUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}
DialogItemTemplate LText(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  // WS_GROUP on a label starts a new group, which ends a run of radio buttons listed before it.
  return Item("Static", text, id, SS_LEFT | WS_GROUP | style, x, y, cx, cy);
}
DialogItemTemplate CText(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Static", text, id, SS_CENTER | WS_GROUP | style, x, y, cx, cy);
}
DialogItemTemplate RText(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Static", text, id, SS_RIGHT | WS_GROUP | style, x, y, cx, cy);
}
DialogItemTemplate EditText(int id, short x, short y, short cx, short cy, DWORD style) {
  DialogItemTemplate item = Item("Edit", "", id, ES_LEFT | WS_BORDER | WS_TABSTOP | style, x, y, cx, cy);
  return item;
}
DialogItemTemplate ComboBox(int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("ComboBox", "", id, WS_TABSTOP | style, x, y, cx, cy);
}
DialogItemTemplate ListBox(int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("ListBox", "", id, LBS_NOTIFY | WS_BORDER | style, x, y, cx, cy);
}
DialogItemTemplate GroupBox(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Button", text, id, BS_GROUPBOX | style, x, y, cx, cy);
}
DialogItemTemplate AutoCheckBox(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  return Item("Button", text, id, BS_AUTOCHECKBOX | WS_TABSTOP | style, x, y, cx, cy);
}
DialogItemTemplate AutoRadioButton(const char* text, int id, short x, short y, short cx, short cy, DWORD style) {
  // WS_TABSTOP is not added here as it is for the other push and check buttons; a caller that
  // wants a radio button to be a tab stop passes it in style.
  return Item("Button", text, id, BS_AUTORADIOBUTTON | style, x, y, cx, cy);
}
DialogItemTemplate Control(const char* text, int id, const char* windowClass, DWORD style, short x, short y, short cx,
                           short cy, DWORD exStyle) {
  DialogItemTemplate item = Item(windowClass, text, id, style, x, y, cx, cy);
  item.exStyle = exStyle;
  return item;
}
}  // namespace dlg

// Measures the average letter width and the line height of the dialog font, in pixels; dialog
// units are fractions of these two numbers. The point size is passed on in tenths, so 8 becomes
// 80.
CSize DialogBaseUnits(const char* face, int pointSize) {
  // A screen context needs the running toolkit, so without it a fixed size stands in.
  if (!mfc_internal::ToolkitRunning()) return CSize(6, 13);
  CFont font;
  font.CreatePointFont(pointSize * 10, face);
  wxScreenDC dc;
  dc.SetFont(CFont::ToolkitFont(static_cast<HFONT>(font.GetSafeHandle())));
  wxCoord w = 0;
  wxCoord h = 0;
  dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
  // The sample has 52 letters, and this is w / 52 rounded to the nearest pixel in integers: a
  // width of 340 gives 13, then (13 + 1) / 2 = 7, where plain division would give 6.
  int x = (w / 26 + 1) / 2;
  int y = dc.GetCharHeight();
  return CSize(std::max(x, 1), std::max(y, 1));
}

// ---------------------------------------------------------------------------
// CDialog

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog_)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}
CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_pParentWnd(parent) {
  // A name made from a resource number carries that number in the pointer itself, so it is cast
  // back and must not be read as a string.
  if (templateName != nullptr && IS_INTRESOURCE(templateName)) {
    m_templateId = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
  } else if (templateName != nullptr) {
    m_templateName = templateName;
  }
}

// The window goes first because its slot still points to m_font. By now the derived class is
// already destroyed, so virtual calls made while the window closes reach CDialog's versions and
// not the overrides.
CDialog::~CDialog() {
  if (m_hWnd != nullptr) DestroyWindow();
  delete m_font;
}

// The answer of OnInitDialog travels back to Build, which moves the focus to the first tab item
// when it is not zero.
LRESULT CDialog::HandleInitDialog_(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_templateId = templateId;
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (t == nullptr) return FALSE;
  // An explicit parent wins over the one given to the constructor, and Build stores the choice in
  // m_pParentWnd.
  return Build(*t, parent != nullptr ? parent : m_pParentWnd, false);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
  if (templateName != nullptr && IS_INTRESOURCE(templateName))
    return Create(static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName)), parent);
  return FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& t, CWnd* parent) {
  return Build(t, parent != nullptr ? parent : m_pParentWnd, false);
}

// Turns dialog units into pixels in place: a horizontal unit is a quarter of the base width, a
// vertical one an eighth of the base height. With base units 6 by 13, a size of 200 by 80 becomes
// 300 by 130. The units are those computed by Build, so for a given template the call belongs
// after it.
void CDialog::MapDialogRect(LPRECT rect) const {
  if (rect == nullptr) return;
  rect->left = MulDiv(rect->left, m_baseUnits.cx, 4);
  rect->right = MulDiv(rect->right, m_baseUnits.cx, 4);
  rect->top = MulDiv(rect->top, m_baseUnits.cy, 8);
  rect->bottom = MulDiv(rect->bottom, m_baseUnits.cy, 8);
}

namespace {

// A top-level dialog window that tells its CDialog about the keys a dialog
// takes (Escape cancels, Enter presses the default button).
class DialogWindow : public wxDialog {
 public:
  DialogWindow(wxWindow* parent, const wxString& caption, long style)
      : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style) {
    mfc_internal::TakeOwnInput(this);
  }
};

}  // namespace

// Makes the window, registers it, sends WM_CREATE, creates the items, then sends WM_INITDIALOG. It
// refuses to run while the object already has a window. A modal dialog is left hidden for DoModal
// to show; a modeless one is shown here if its template says WS_VISIBLE.
BOOL CDialog::Build(const DialogTemplate& t, CWnd* parent, bool modal) {
  if (m_hWnd != nullptr || !mfc_internal::ToolkitRunning()) return FALSE;
  m_modal = modal;
  m_ended = false;
  // The result starts as cancel, so a dialog that goes away without EndDialog reports IDCANCEL and
  // not the answer of an earlier run.
  m_result = IDCANCEL;
  m_pParentWnd = parent;
  // The units must be known before the client area and the items are mapped, since both are given
  // in them.
  m_baseUnits = DialogBaseUnits(t.fontFace.c_str(), t.fontSize);
  if (m_font == nullptr) m_font = new CFont;
  m_font->CreatePointFont(t.fontSize * 10, t.fontFace.c_str());
  CRect client(0, 0, t.cx, t.cy);
  MapDialogRect(&client);
  // A modal run ignores WS_CHILD, because ShowModal needs a top-level wxDialog and a panel has no
  // modal loop.
  bool child = (t.style & WS_CHILD) != 0 && !modal;
  wxWindow* parentWx = parent != nullptr ? parent->GetWx() : nullptr;
  wxWindow* window = nullptr;
  if (child) {
    // A panel cannot exist without a parent, so a child dialog with none is put in the parking
    // window. It stays hidden while its items are added.
    window = new wxPanel(parentWx != nullptr ? parentWx : mfc_internal::ParkingWindow(), static_cast<int>(t.id),
                         wxDefaultPosition, wxSize(client.Width(), client.Height()), wxTAB_TRAVERSAL | wxNO_BORDER);
    window->Show(false);
  } else {
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if ((t.style & WS_THICKFRAME) != 0) style |= wxRESIZE_BORDER;
    if ((t.style & WS_MINIMIZEBOX) != 0 && (t.style & WS_SYSMENU) != 0) style |= wxMINIMIZE_BOX;
    // WS_CAPTION consists of two bits, so the whole value is compared; a template with WS_BORDER
    // alone gets no caption.
    if ((t.style & WS_CAPTION) != WS_CAPTION) style &= ~wxCAPTION;
    // A modal dialog stays above the window it belongs to (the given one, else
    // the program's active or main window), as a box the user must answer.
    // The program's main window run as a modal dialog belongs to nobody.
    wxWindow* owner = modal && AfxGetMainWnd() != this ? mfc_internal::ModalOwner(parent)
                      : parentWx != nullptr            ? wxGetTopLevelParent(parentWx)
                                                       : nullptr;
    window = new DialogWindow(owner, wxString::FromUTF8(t.caption.c_str()), style);
    // The template gives the inner size, so the client area is set and the frame and caption come
    // on top of it.
    window->SetClientSize(client.Width(), client.Height());
  }
  window->SetFont(CFont::ToolkitFont(static_cast<HFONT>(m_font->GetSafeHandle())));
  CREATESTRUCT cs{};
  cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
  cs.cx = client.Width();
  cs.cy = client.Height();
  // WS_VISIBLE is held back because the window is not shown yet; the template's own style decides
  // at the end.
  cs.style = static_cast<LONG>(t.style & ~WS_VISIBLE);
  std::string caption = t.caption;
  cs.lpszName = caption.c_str();
  cs.lpszClass = "#32770";
  cs.dwExStyle = t.exStyle;
  if (mfc_internal::RegisterWindow(this, false, window, cs, child ? t.id : 0) == nullptr) {
    // No slot took the window over, so it has to be destroyed by hand here.
    window->Destroy();
    return FALSE;
  }
  if (WindowSlot* slot = Slot()) {
    slot->font = m_font;
    if (!child) slot->owner = parent;
  }
  // The key handler keeps the handle and not the object, and looks the dialog up for each key;
  // once the handle leads to no object, the key is simply passed on.
  HWND self = m_hWnd;
  if (!child) {
    window->Bind(wxEVT_CHAR_HOOK, [self](wxKeyEvent& e) {
      CWnd* dialog = CWnd::FromHandle(self);
      if (dialog == nullptr) {
        e.Skip();
        return;
      }
      // Escape is not skipped, so the focused control does not see it and the toolkit adds no
      // closing of its own; OnCancel decides what happens.
      if (e.GetKeyCode() == WXK_ESCAPE) {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
        CWnd* focus = CWnd::GetFocus();
        WindowSlot* s = focus != nullptr ? focus->Slot() : nullptr;
        // A focused button answers Enter itself, and an edit field with ES_WANTRETURN takes it as
        // a line break. In both cases the key passes on without a default command.
        bool ownEnter =
            s != nullptr && ((s->className == "button") || (s->className == "edit" && (s->style & ES_WANTRETURN) != 0));
        if (!ownEnter) {
          // The key still reaches the focused control afterwards.
          e.Skip();
          auto* d = static_cast<CDialog*>(dialog);
          UINT id = LOWORD(d->GetDefID());
          // Posted, not sent, so that the focused control handles the key before the default
          // button's command runs, which may close the dialog. GetDefID packs a marker in its high
          // word, hence the LOWORD above.
          dialog->PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
          return;
        }
      }
      e.Skip();
    });
  }
  // Comes before any item exists, so a WM_CREATE handler cannot reach the controls yet; an answer
  // of -1 gives up the dialog.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // A control of the toolkit keeps its natural height (a combo its field, not
  // the dropped list the template counts): the dialog grows to hold it.
  int bottom = client.Height();
  for (const DialogItemTemplate& item : t.items) {
    // Position and size each in units, as the dialog manager maps them.
    int left = MulDiv(item.x, m_baseUnits.cx, 4);
    int top = MulDiv(item.y, m_baseUnits.cy, 8);
    // Size and position are rounded apart, so equal items keep equal sizes wherever they stand.
    // With a base height of 13, y 1 and cy 1 give 2 pixels each and a bottom edge of 4, where
    // mapping the edge 2 in one go would give 3.
    CRect r(left, top, left + MulDiv(item.cx, m_baseUnits.cx, 4), top + MulDiv(item.cy, m_baseUnits.cy, 8));
    CREATESTRUCT ic{};
    ic.hwndParent = m_hWnd;
    ic.x = r.left;
    ic.y = r.top;
    ic.cx = r.Width();
    ic.cy = r.Height();
    ic.style = static_cast<LONG>(item.style | WS_CHILD);
    ic.lpszName = item.text != nullptr ? item.text : "";
    ic.lpszClass = item.windowClass;
    ic.dwExStyle = item.exStyle;
    CWnd* object = nullptr;
    wxWindow* control = mfc_internal::CreateToolkitWindow(ic, static_cast<UINT>(item.id), window, &object);
    if (control == nullptr) continue;  // a class this toolkit does not have: the item is left out
    control->SetFont(CFont::ToolkitFont(static_cast<HFONT>(m_font->GetSafeHandle())));
    CWnd* made = AttachNewWindow(control, item.windowClass, static_cast<DWORD>(ic.style), item.exStyle,
                                 static_cast<UINT>(item.id), ic.lpszName, object);
    if (made == nullptr) {
      // The item was created but could not be attached, so both the toolkit window and its wrapper
      // object, if there is one, are freed here and the next item is tried.
      control->Destroy();
      delete object;
      continue;
    }
    if (WindowSlot* s = made->Slot()) {
      s->font = m_font;
      s->ownsWnd = true;
    }
    if ((item.style & WS_DISABLED) != 0) control->Enable(false);
    control->Show((item.style & WS_VISIBLE) != 0);
    wxRect placed = control->GetRect();
    // Items that start below the client area are meant to be out of sight and do not stretch it.
    // GetBottom is the last pixel row inside the control, hence the + 1: in a client height of
    // 200, a combo at 190 that came out 30 high instead of its template height gives 219 + 1 =
    // 220.
    if (placed.height != r.Height() && placed.y < client.Height()) bottom = std::max(bottom, placed.GetBottom() + 1);
  }
  if (bottom > client.Height()) {
    if (child)
      window->SetSize(client.Width(), bottom);
    else
      window->SetClientSize(client.Width(), bottom);
  }
  // A resizable dialog is never made smaller than its template.
  if (!child && (t.style & WS_THICKFRAME) != 0) window->SetMinSize(window->GetSize());
  // Sent once the items exist, because OnInitDialog fills them through UpdateData. A handler that
  // has placed the focus itself returns zero to keep it there.
  if (SendMessage(WM_INITDIALOG, 0, 0) != 0) {
    if (CWnd* first = GetNextDlgTabItem(nullptr)) {
      // A modeless dialog that stays hidden must not take the focus from the window in use.
      if ((t.style & WS_VISIBLE) != 0 || modal) first->SetFocus();
    }
  }
  if (m_hWnd == nullptr) return FALSE;  // destroyed during its initialisation
  // Centring waits until the size is final, after the growth and any resizing done by
  // OnInitDialog.
  if (!child) window->CentreOnParent();
  if (!modal && (t.style & WS_VISIBLE) != 0) window->Show(true);
  return TRUE;
}

// Builds the dialog, runs its modal loop, destroys the window and returns the value given to
// EndDialog. It returns -1 when there is no template for the number or the build fails. The object
// itself survives and can be run again.
INT_PTR CDialog::DoModal() {
  const DialogTemplate* t = m_templateId != 0 ? FindDialogTemplate(m_templateId) : nullptr;
  if (t == nullptr) return -1;
  CWnd* parent = m_pParentWnd;
  // Without a parent the main window is used, so that the dialog belongs to something whenever the
  // program has a window.
  if (parent == nullptr) parent = AfxGetMainWnd();
  if (parent == this) parent = nullptr;  // the main window itself run as a modal dialog
  if (!Build(*t, parent, true)) return -1;
  auto* dialog = dynamic_cast<wxDialog*>(GetWx());
  if (!m_ended && dialog != nullptr && parent == nullptr) {
    // A dialog run modally without an owner (a program's main window) stops
    // nothing and is no modal window to the window manager, which would keep
    // it above every other window of the program, its own boxes included.
    dialog->CallAfter([dialog] {
      if (auto* widget = static_cast<GtkWidget*>(dialog->GetHandle()); widget != nullptr && GTK_IS_WINDOW(widget))
        gtk_window_set_modal(GTK_WINDOW(widget), FALSE);
    });
  }
  // EndDialog may already have been called from OnInitDialog. EndDialog(5) there leaves m_ended
  // set, the loop is not entered, and 5 is returned.
  if (!m_ended && dialog != nullptr) {
    mfc_internal::EndMouseCapture();
    dialog->ShowModal();
  }
  // Copied before the window is destroyed, since handlers that run during destruction could still
  // call EndDialog and change it.
  int result = m_result;
  if (m_hWnd != nullptr) DestroyWindow();
  m_modal = false;
  return result;
}

// Acts by state. A running modal loop is ended; a modal dialog that is not yet shown just has the
// result and the flag recorded for DoModal; a modeless dialog is hidden, and its window lives on
// until DestroyWindow.
void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  auto* dialog = dynamic_cast<wxDialog*>(GetWx());
  if (dialog != nullptr && dialog->IsModal()) {
    dialog->EndModal(result);
  } else if (!m_modal) {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() {
  // Copies the members into the controls, so a derived class sets its members before calling this
  // version, or calls UpdateData(FALSE) again afterwards.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When a field fails its check the dialog stays open, and EndDialog is not reached.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const {
  if (CWnd* next = GetNextDlgTabItem(GetFocus(), FALSE)) next->SetFocus();
}

void CDialog::PrevDlgCtrl() const {
  if (CWnd* previous = GetNextDlgTabItem(GetFocus(), TRUE)) previous->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control != nullptr) control->SetFocus();
}

namespace {
// Default button ids by window handle. An entry is erased on WM_DESTROY, so a later window with
// the same handle value does not inherit it. There is no lock, so access has to stay on one
// thread.
std::map<HWND, UINT>& DefaultIds() {
  static auto* ids = new std::map<HWND, UINT>;
  return *ids;
}
}  // namespace

// The id is filed under the current handle, so the window must exist; OnInitDialog is early
// enough.
void CDialog::SetDefID(UINT id) { DefaultIds()[m_hWnd] = id; }

// Returns the id in the low word and a marker in the high word that says an id is present: with
// nothing set, IDOK (1) gives 0x534B0001.
DWORD CDialog::GetDefID() const {
  auto it = DefaultIds().find(m_hWnd);
  UINT id = it != DefaultIds().end() ? it->second : IDOK;
  return MAKELONG(static_cast<WORD>(id), 0x534B);  // DC_HASDEFID
}

namespace {

// The targets a command has been offered to on its way from a dialog along
// its owners, so that each is asked once however the owners are linked.
thread_local std::vector<const CCmdTarget*>* gAsked = nullptr;

// Valid while a command search is under way, since gAsked is null outside one.
bool Asked(const CCmdTarget* target) {
  return std::find(gAsked->begin(), gAsked->end(), target) != gAsked->end();
}

// Menu and accelerator commands and their update queries travel on; control
// notifications and the system menu's commands stay with their window.
bool TravelsOn(UINT id, int code) {
  const UINT c = static_cast<UINT>(code);
  // A control id such as 1001 lies below the range, and system commands start at 0xF000, so
  // neither reaches the owners; 0x8000 to 0xEFFF does.
  return (c == CN_COMMAND || c == CN_UPDATE_COMMAND_UI) && id >= 0x8000 && id < 0xF000;
}

}  // namespace

// Offers the command to the dialog's own handlers first, then along the owners and finally to the
// application. With a null info it searches and then calls the handler; with an info it just
// reports who would handle the command.
BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  if (!TravelsOn(id, code)) return FALSE;
  if (info == nullptr) {
    // The handler is found along the way first and called once the search
    // is over, so that what it runs (a modal dialog with a menu of its own)
    // routes its commands afresh.
    AFX_CMDHANDLERINFO found;
    if (!OnCmdMsg(id, code, extra, &found) || found.pTarget == nullptr) return FALSE;
    // By now the nested search has returned and its list is gone, so a command sent from inside
    // the handler starts with an empty list.
    return found.pTarget->OnCmdMsg(id, code, extra, nullptr);
  }
  // The dialog, then its owner (a dialog owner looking along its own), then
  // the application object; each asked once however the owners are linked.
  std::vector<const CCmdTarget*> asked;
  // The outermost call owns the list, and dialogs asked further along add to it. If A is owned by
  // B and B by A, then B finds A already listed and stops, instead of the two calling each other
  // without end.
  const bool first = gAsked == nullptr;
  if (first) gAsked = &asked;
  struct Reset {
    bool first;
    // Clearing in a destructor covers each return below, so gAsked is not left pointing at a list
    // on a finished stack frame. Nested calls leave it alone.
    ~Reset() {
      if (first) gAsked = nullptr;
    }
  } reset{first};
  gAsked->push_back(this);
  // Before the window exists there is no slot to hold an owner, so the constructor's parent is
  // used.
  CWnd* owner = m_hWnd != nullptr ? GetOwner() : m_pParentWnd;
  if (owner != nullptr && !Asked(owner)) {
    gAsked->push_back(owner);
    if (owner->OnCmdMsg(id, code, extra, info)) return TRUE;
  }
  // A nested call leaves the application to the outermost one, so it is asked after the whole
  // chain of owners.
  if (!first) return FALSE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && !Asked(app) && app->OnCmdMsg(id, code, extra, info) ? TRUE : FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // A dialog closed from its frame cancels, as the dialog manager does.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  if (message == WM_DESTROY) DefaultIds().erase(m_hWnd);
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Message boxes

namespace {

MessageBoxHook& BoxHook() {
  static auto* hook = new MessageBoxHook;
  return *hook;
}

}  // namespace

// An empty function takes the hook away again, and real boxes are shown.
void SetMessageBoxHook(MessageBoxHook hook) { BoxHook() = std::move(hook); }

namespace {

struct BoxButton {
  int id;
  const char* label;
};

// The buttons of a box kind, in the order the platform shows them.
std::vector<BoxButton> BoxButtons(UINT kind) {
  switch (kind) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    // Covers MB_OK and any kind not listed, so the list has at least one button and the default
    // index 0 is valid.
    default:
      return {{IDOK, "OK"}};
  }
}

// The answer of Escape and of the close box: Cancel when the box has one, OK
// for a box with OK alone; a Yes/No or Abort/Retry/Ignore question must be
// answered with one of its buttons.
int EscapeAnswer(UINT kind) {
  switch (kind) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      // Zero means there is no way out but the buttons: the box gets no close button, Escape is
      // swallowed and a close event is vetoed.
      return 0;
  }
}

// The icon of a box type and the name its picture carries.
bool BoxIcon(UINT type, wxArtID& art, const char*& name) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      art = wxART_ERROR;
      name = "error";
      return true;
    case MB_ICONQUESTION:
      art = wxART_QUESTION;
      name = "question";
      return true;
    case MB_ICONEXCLAMATION:
      art = wxART_WARNING;
      name = "warning";
      return true;
    case MB_ICONASTERISK:
      art = wxART_INFORMATION;
      name = "information";
      return true;
    default:
      // Without an icon, art and name are left untouched, so the caller must check the result
      // before using them.
      return false;
  }
}

// A message box: the icon of its type beside the text, its buttons below;
// the default button (MB_DEFBUTTONn) has the focus and answers Return.
class MessageBoxWindow : public wxDialog {
 public:
  // The escape answer is worked out twice because the base class is initialised before m_escape,
  // and its style already depends on the answer.
  MessageBoxWindow(wxWindow* owner, const char* text, const char* caption, UINT type)
      : wxDialog(owner, wxID_ANY, wxString::FromUTF8(caption), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | (EscapeAnswer(type & MB_TYPEMASK) != 0 ? wxCLOSE_BOX : 0)),
        m_escape(EscapeAnswer(type & MB_TYPEMASK)) {
    mfc_internal::TakeOwnInput(this);
    SetName("messagebox");
    mfc_internal::PublishAlert(this);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    wxArtID art;
    const char* iconName = nullptr;
    if (BoxIcon(type, art, iconName)) {
      auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX));
      icon->SetName(iconName);
      body->Add(icon, 0, wxALL | wxALIGN_TOP, 10);
    }
    auto* message = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text));
    message->Wrap(FromDIP(420));
    body->Add(message, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    std::vector<BoxButton> buttons = BoxButtons(type & MB_TYPEMASK);
    // The default button number sits in bits 8 and up, counted from 0: MB_DEFBUTTON2 is 0x100 and
    // gives 1. A number beyond the buttons, such as the third on a Yes/No box, falls back to the
    // first, so m_default is set by the end of the loop.
    size_t defaultIndex = ((type & MB_DEFMASK) >> 8);
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    row->AddStretchSpacer();
    for (size_t i = 0; i < buttons.size(); ++i) {
      auto* button = new wxButton(this, buttons[i].id, wxString::FromUTF8(buttons[i].label));
      // The button's own id is the answer, so IDYES or IDRETRY comes back from ShowModal without
      // translation.
      button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { EndModal(e.GetId()); });
      row->Add(button, 0, wxLEFT | wxRIGHT, 4);
      if (i == defaultIndex) m_default = button;
    }
    row->AddStretchSpacer();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(column);
    m_default->SetDefault();
    // Turns off the toolkit's own Escape handling, which would otherwise look for a button to
    // press; OnKey applies m_escape instead.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &MessageBoxWindow::OnKey, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      if (m_escape != 0)
        EndModal(m_escape);
      else
        e.Veto();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
      // The focus is given when the box appears, so the default button has it from the start
      // whichever control was created first.
      if (e.IsShown()) m_default->SetFocus();
      e.Skip();
    });
    if (owner != nullptr)
      CentreOnParent();
    else
      CentreOnScreen();
  }

 private:
  void OnKey(wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) {
      if (m_escape != 0) EndModal(m_escape);
      return;
    }
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
      // Return presses the button with the focus, else the default one.
      auto* focused = dynamic_cast<wxButton*>(wxWindow::FindFocus());
      // A focused button outside this box does not count, so the id returned belongs to one of the
      // box's own buttons.
      EndModal(focused != nullptr && focused->GetParent() == this ? focused->GetId() : m_default->GetId());
      return;
    }
    e.Skip();
  }

  wxButton* m_default = nullptr;
  int m_escape;
};

// When nobody can be asked: the default button answers.
int UnaskedAnswer(UINT type) {
  std::vector<BoxButton> buttons = BoxButtons(type & MB_TYPEMASK);
  // The same rule as in the box itself, so an unattended run gives the answer that Return would
  // have given at once.
  size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].id;
}

}  // namespace

void mfc_internal::EndMouseCapture() {
  // A modal window takes the mouse: a capture left by the press that
  // opened it (a button runs its click while it still holds the pointer,
  // or lost track of its grab) would send every click to that button.
  while (wxWindow* captured = wxWindow::GetCapture()) captured->ReleaseMouse();
  // Also ends a grab at the GDK level that the toolkit no longer knows about.
  if (GdkDisplay* display = gdk_display_get_default())
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_seat_ungrab(seat);
}

// Tries the given window, then the main window, then the active one, and returns the first
// top-level window that is visible, not being deleted and not self. The result is null when none
// fits. A hidden owner is passed over because a box tied to it might not be seen.
wxWindow* mfc_internal::ModalOwner(CWnd* owner, const wxWindow* self) {
  auto usable = [self](wxWindow* w) -> wxWindow* {
    w = w != nullptr ? wxGetTopLevelParent(w) : nullptr;
    if (w == nullptr || w == self || w->IsBeingDeleted() || !w->IsShown()) return nullptr;
    return w;
  };
  if (wxWindow* w = usable(owner != nullptr ? owner->GetWx() : nullptr)) return w;
  CWnd* main = AfxGetMainWnd();
  if (wxWindow* w = usable(main != nullptr ? main->GetWx() : nullptr)) return w;
  return usable(wxGetActiveWindow());
}

int ShowMessageBox(CWnd* owner, const char* text, const char* caption, UINT type) {
  if (caption == nullptr) {
    CWinApp* app = AfxGetApp();
    caption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "Error";
  }
  if (text == nullptr) text = "";
  // The hook comes before the toolkit check, so it also answers in a program running without a
  // display. It receives the caption and text after the null values are replaced.
  if (BoxHook()) return BoxHook()(text, caption, type);
  if (!mfc_internal::ToolkitRunning()) return UnaskedAnswer(type);
  MessageBoxWindow box(mfc_internal::ModalOwner(owner), text, caption, type);
  mfc_internal::EndMouseCapture();
  int answer = box.ShowModal();
  // The button ids are positive, so zero or less means that the box ended without an answer, and
  // the default button's id is returned.
  return answer > 0 ? answer : UnaskedAnswer(type);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  // The box belongs to the modal dialog the user works in, else to the main
  // window of the program: a passing window that happens to be active (a
  // progress or splash window) closes while the box is up, and the box must
  // not fall behind the main window then. Without a main window, the active one.
  CWnd* active = mfc_internal::ToolkitRunning() ? CWnd::GetActiveWindow() : nullptr;
  auto* dialog = active != nullptr ? dynamic_cast<wxDialog*>(active->GetWx()) : nullptr;
  CWnd* main = AfxGetMainWnd();
  CWnd* owner = dialog != nullptr && dialog->IsModal() ? active : main != nullptr ? main : active;
  return ShowMessageBox(owner, text, nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
  CString text;
  LoadStringResource(stringId, text);
  return AfxMessageBox(text, type, helpId);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  // A null caption becomes "Error" here, while AfxMessageBox passes null on and gets the
  // application's name when there is one.
  return ShowMessageBox(CWnd::FromHandle(owner), text, caption != nullptr ? caption : "Error", type);
}

// ---------------------------------------------------------------------------
// File and folder dialogs

namespace {

FileDialogHook& FileHook() {
  static auto* hook = new FileDialogHook;
  return *hook;
}

FolderDialogHook& FolderHook() {
  static auto* hook = new FolderDialogHook;
  return *hook;
}

// The part after the last slash: "/a/b/c.txt" gives "c.txt", a name without a slash comes back
// whole, and a path ending in a slash gives an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) { FileHook() = std::move(hook); }
void SetFolderDialogHook(FolderDialogHook hook) { FolderHook() = std::move(hook); }

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent), m_open(openFileDialog != FALSE) {
  if (defaultExtension != nullptr) m_defaultExtension = defaultExtension;
  if (fileName != nullptr) m_initialName = fileName;
  if (filter != nullptr) m_filter = filter;
  m_ofn.lStructSize = sizeof(OPENFILENAME);
  m_ofn.Flags = flags;
  m_ofn.nFilterIndex = 1;
  // Points into m_defaultExtension, so it holds as long as that string is neither changed nor
  // destroyed.
  m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
}

// Gathers the request, with fields set in m_ofn taking precedence over the constructor's values,
// and asks the hook or the toolkit's dialog. The chosen paths stay in m_chosen for the getters.
// Cancel, and a run with neither hook nor toolkit, leave it empty and return IDCANCEL.
INT_PTR CFileDialog::DoModal() {
  m_chosen.clear();
  FileDialogRequest request;
  request.open = m_open;
  request.title = m_ofn.lpstrTitle != nullptr ? m_ofn.lpstrTitle : "";
  request.initialFolder = m_ofn.lpstrInitialDir != nullptr ? m_ofn.lpstrInitialDir : "";
  request.fileName = m_ofn.lpstrFile != nullptr && m_ofn.lpstrFile[0] != '\0' ? m_ofn.lpstrFile : m_initialName;
  request.filter = m_ofn.lpstrFilter != nullptr ? m_ofn.lpstrFilter : m_filter;
  request.flags = m_ofn.Flags;
  request.filterIndex = m_ofn.nFilterIndex;
  // Goes in as the filter to start with and comes back as the one the user chose, counted from 1.
  DWORD index = m_ofn.nFilterIndex;
  if (FileHook()) {
    m_chosen = FileHook()(request, &index);
  } else if (mfc_internal::ToolkitRunning()) {
    // Filters written for this class end in extra bars, while the toolkit wants plain pairs:
    // "Text|*.txt||" becomes "Text|*.txt".
    std::string wildcard = request.filter;
    while (!wildcard.empty() && wildcard.back() == '|') wildcard.pop_back();
    if (wildcard.empty()) wildcard.assign(1, '*');
    long style = m_open ? wxFD_OPEN : wxFD_SAVE;
    if (m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0) style |= wxFD_FILE_MUST_EXIST;
    if (m_open && (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0) style |= wxFD_MULTIPLE;
    if (!m_open && (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0) style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog box(mfc_internal::ModalOwner(m_pParentWnd), wxString::FromUTF8(request.title.c_str()),
                     wxString::FromUTF8(request.initialFolder.c_str()), wxString::FromUTF8(request.fileName.c_str()),
                     wxString::FromUTF8(wildcard.c_str()), style);
    // The toolkit counts filters from 0, so 1 becomes 0 here and the way back adds 1; an index of
    // 0 leaves the toolkit's own choice.
    if (index > 0) box.SetFilterIndex(static_cast<int>(index) - 1);
    if (box.ShowModal() == wxID_OK) {
      wxArrayString paths;
      // With multiple selection the toolkit supplies the paths as a list, and GetPath is not valid
      // then.
      if ((style & wxFD_MULTIPLE) != 0) {
        box.GetPaths(paths);
      } else {
        paths.Add(box.GetPath());
      }
      for (const wxString& p : paths) m_chosen.push_back(p.ToStdString(wxConvUTF8));
      index = static_cast<DWORD>(box.GetFilterIndex() + 1);
    }
  }
  if (m_chosen.empty()) return IDCANCEL;
  // A saved name without extension gets the default one.
  if (!m_open && !m_defaultExtension.empty()) {
    std::string& p = m_chosen.front();
    // Just the last part of the path is searched for a dot: "/data.old/report" with "txt" becomes
    // "/data.old/report.txt", while "report.csv" is kept as it is.
    if (BaseName(p).find('.') == std::string::npos) p += "." + m_defaultExtension;
  }
  m_ofn.nFilterIndex = index;
  if (m_ofn.lpstrFile != nullptr && m_ofn.nMaxFile > 0) {
    std::string first = m_chosen.front();
    // Leaves room for the closing zero: with nMaxFile 8, "/tmp/abcdef" is cut to the seven
    // characters "/tmp/ab". GetPathName still gives the full path.
    size_t n = std::min<size_t>(first.size(), m_ofn.nMaxFile - 1);
    std::memcpy(m_ofn.lpstrFile, first.data(), n);
    m_ofn.lpstrFile[n] = '\0';
  }
  return IDOK;
}

CString CFileDialog::GetPathName() const { return m_chosen.empty() ? CString() : CString(m_chosen.front()); }

CString CFileDialog::GetFileName() const { return m_chosen.empty() ? CString() : CString(BaseName(m_chosen.front())); }

CString CFileDialog::GetFileExt() const {
  std::string name = BaseName(m_chosen.empty() ? std::string() : m_chosen.front());
  // The last dot counts, so "a.tar.gz" has the extension "gz" and the title "a.tar".
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
  std::string name = BaseName(m_chosen.empty() ? std::string() : m_chosen.front());
  size_t dot = name.find_last_of('.');
  return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
  if (m_chosen.empty()) return CString();
  const std::string& p = m_chosen.front();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? CString() : CString(p.substr(0, slash));
}

// A position is an index counted from 1 and stored in the pointer value, so that null can mean the
// end. It points to no memory and must not be dereferenced.
void* CFileDialog::GetStartPosition() const {
  return m_chosen.empty() ? nullptr : reinterpret_cast<void*>(static_cast<uintptr_t>(1));
}

// Returns the path at the position and moves on: with three files it goes 1, 2, 3, then null. A
// null position or one past the list gives an empty string and ends the walk.
CString CFileDialog::GetNextPathName(void*& position) const {
  auto index = reinterpret_cast<uintptr_t>(position);
  if (index == 0 || index > m_chosen.size()) {
    position = nullptr;
    return CString();
  }
  CString path(m_chosen[index - 1]);
  position = index < m_chosen.size() ? reinterpret_cast<void*>(index + 1) : nullptr;
  return path;
}

// An empty string stands for no choice, whether the user cancelled or the toolkit is not running.
// Null title and folder are passed on as empty strings.
CString BrowseForFolder(CWnd* owner, const char* title, const char* initialFolder) {
  if (FolderHook())
    return CString(FolderHook()(title != nullptr ? title : "", initialFolder != nullptr ? initialFolder : ""));
  if (!mfc_internal::ToolkitRunning()) return CString();
  wxDirDialog box(mfc_internal::ModalOwner(owner), wxString::FromUTF8(title != nullptr ? title : ""),
                  wxString::FromUTF8(initialFolder != nullptr ? initialFolder : ""));
  if (box.ShowModal() != wxID_OK) return CString();
  return CString(box.GetPath().ToStdString(wxConvUTF8));
}
