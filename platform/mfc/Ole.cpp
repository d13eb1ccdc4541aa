/*
 * Carries data between windows as named formats, each holding one block of bytes. A source's
 * blocks are handed either to a hook or to a toolkit drag, and the running drag is kept in one
 * shared pointer so that targets here can look at its data before the drop. On the other side a
 * toolkit drop target turns toolkit callbacks into calls on its owner. Format ids are positions in
 * a shared name list, so the formats a target should accept must be registered before the target
 * is.
 */
#include "platform/mfc/Ole.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/WndInternal.h"

// ---------------------------------------------------------------------------
// Memory blocks

struct HGLOBAL__ {
  // GlobalLock hands out a pointer into this vector, so it must not be resized while a caller
  // holds that pointer.
  std::vector<BYTE> bytes;
  int locks = 0;
};

// The flags are ignored: each block starts zeroed, with or without GMEM_ZEROINIT.
HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* block = new HGLOBAL__;
  block->bytes.assign(bytes, 0);
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (block == nullptr) return nullptr;
  ++block->locks;
  // An empty vector may have a null data pointer, which would look like a failed lock. The block's
  // own address stands in for it; there are zero bytes to read or write through it.
  return block->bytes.empty() ? static_cast<void*>(block) : block->bytes.data();
}

// TRUE means that locks remain. After two locks the first unlock gives TRUE and the second FALSE,
// so FALSE covers both the last unlock and a block that was not locked.
BOOL GlobalUnlock(HGLOBAL block) {
  if (block == nullptr || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block) { return block != nullptr ? block->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
  delete block;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Clipboard formats

namespace {

// Names are only appended, because a name's index plus kFirstFormat is its id. Removing or sorting
// entries would change ids already handed out.
std::vector<std::string>& FormatNames() {
  static auto* names = new std::vector<std::string>;
  return *names;
}

constexpr UINT kFirstFormat = 0xC000;

bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Ids depend on the order of registration in a process, so the toolkit is given the name instead.
// Names over 255 bytes are cut, in the same way for source and target.
wxDataFormat ToolkitFormat(CLIPFORMAT format) {
  char name[256] = {};
  GetClipboardFormatName(format, name, sizeof name);
  return wxDataFormat(wxString::FromUTF8(name));
}

}  // namespace

UINT RegisterClipboardFormat(LPCTSTR name) {
  if (name == nullptr || *name == '\0') return 0;
  auto& names = FormatNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i], name)) return kFirstFormat + static_cast<UINT>(i);
  // The highest id is 0xC000 + 0x3FFE = 0xFFFE, which still fits the 16-bit CLIPFORMAT.
  if (names.size() >= 0x3FFF) return 0;
  names.emplace_back(name);
  return kFirstFormat + static_cast<UINT>(names.size() - 1);
}

// A name that does not fit is cut and still terminated: "Rich Text" with size 5 gives "Rich" and
// returns 4, the length without the terminator.
int GetClipboardFormatName(UINT format, LPTSTR name, int size) {
  auto& names = FormatNames();
  if (format < kFirstFormat || format - kFirstFormat >= names.size() || name == nullptr || size <= 0) return 0;
  const std::string& n = names[format - kFirstFormat];
  int count = std::min(static_cast<int>(n.size()), size - 1);
  std::memcpy(name, n.data(), static_cast<size_t>(count));
  name[count] = '\0';
  return count;
}

// ---------------------------------------------------------------------------
// Data

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const { return m_data.count(format) != 0 ? TRUE : FALSE; }

const std::vector<BYTE>* COleDataObject::GetBytes(CLIPFORMAT format) const {
  auto it = m_data.find(format);
  return it != m_data.end() ? &it->second : nullptr;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  const std::vector<BYTE>* bytes = GetBytes(format);
  if (bytes == nullptr) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
  block->bytes = *bytes;
  return block;
}

void COleDataObject::SetBytes(CLIPFORMAT format, std::vector<BYTE> bytes) { m_data[format] = std::move(bytes); }

// The bytes are moved out before the block is freed, so the caller's handle is dead afterwards. A
// second block for the same format replaces the first.
void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
  if (block == nullptr) return;
  m_data.SetBytes(format, std::move(block->bytes));
  GlobalFree(block);
}

namespace {

DragDropHook& Hook() {
  static auto* hook = new DragDropHook;
  return *hook;
}

// Points into the data source whose DoDragDrop is on the stack, and is null between drags.
const COleDataObject* gDragging = nullptr;

DROPEFFECT FromToolkit(wxDragResult r) {
  switch (r) {
    case wxDragCopy:
      return DROPEFFECT_COPY;
    case wxDragMove:
      return DROPEFFECT_MOVE;
    case wxDragLink:
      return DROPEFFECT_LINK;
    default:
      return DROPEFFECT_NONE;
  }
}

// A target may answer several bits, but the toolkit takes one result: move wins over copy, and
// copy over link. COPY | MOVE (3) becomes wxDragMove.
wxDragResult ToToolkit(DROPEFFECT e) {
  if ((e & DROPEFFECT_MOVE) != 0) return wxDragMove;
  if ((e & DROPEFFECT_COPY) != 0) return wxDragCopy;
  if ((e & DROPEFFECT_LINK) != 0) return wxDragLink;
  return wxDragNone;
}

}  // namespace

void SetDragDropHook(DragDropHook hook) { Hook() = std::move(hook); }

const COleDataObject* CurrentDragData() { return gDragging; }

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, LPCRECT, void*) {
  // Publishes the data for the length of the call and restores the previous pointer on every
  // return. `outer` is initialised before the constructor body overwrites gDragging, so a nested
  // drag gives the outer one back.
  struct Running {
    const COleDataObject* outer = gDragging;
    explicit Running(const COleDataObject* d) { gDragging = d; }
    ~Running() { gDragging = outer; }
  } running(&m_data);
  if (Hook()) return Hook()(m_data, allowed) & allowed;
  wxWindow* source = wxWindow::FindFocus();
  if (source == nullptr || !mfc_internal::ToolkitRunning()) return DROPEFFECT_NONE;
  // As the platform does: the drag starts once the mouse has moved a few
  // pixels with the button down; a release before that is no drag.
  const wxPoint start = wxGetMousePosition();
  for (;;) {
    wxMouseState mouse = wxGetMouseState();
    if (!mouse.LeftIsDown()) return DROPEFFECT_NONE;
    wxPoint at = mouse.GetPosition();
    // From a start at x = 100, 104 still waits and 105 starts the drag.
    if (std::abs(at.x - start.x) > 4 || std::abs(at.y - start.y) > 4) break;
    wxMilliSleep(10);
  }
  auto* all = new wxDataObjectComposite;
  for (size_t i = 0; i < FormatNames().size(); ++i) {
    auto f = static_cast<CLIPFORMAT>(kFirstFormat + i);
    if (const std::vector<BYTE>* bytes = m_data.GetBytes(f)) {
      auto* part = new wxCustomDataObject(ToolkitFormat(f));
      part->SetData(bytes->size(), bytes->data());
      all->Add(part);
    }
  }
  // The drop source does not own the data object, hence the delete after the loop; the composite
  // deletes its parts.
  wxDropSource drag(*all, source);
  int flags = (allowed & DROPEFFECT_MOVE) != 0 ? wxDrag_AllowMove : wxDrag_CopyOnly;
  // The mask keeps the answer within what the caller allowed: a copy reported for a move-only drag
  // becomes DROPEFFECT_NONE.
  DROPEFFECT effect = FromToolkit(drag.DoDragDrop(flags)) & allowed;
  delete all;
  return effect;
}

// ---------------------------------------------------------------------------
// Drop targets

struct COleDropTarget::Binding : wxDropTarget {
  COleDropTarget* owner;
  DWORD keys = 0;
  explicit Binding(COleDropTarget* o) : owner(o) {
    auto* all = new wxDataObjectComposite;
    // The accepted formats are fixed here; one registered later is not offered to this target.
    for (size_t i = 0; i < FormatNames().size(); ++i)
      all->Add(new wxCustomDataObject(ToolkitFormat(static_cast<CLIPFORMAT>(kFirstFormat + i))));
    SetDataObject(all);
  }
  ~Binding() override {
    if (owner != nullptr) owner->m_binding = nullptr;
  }
  static DWORD Keys() {
    return (wxGetKeyState(WXK_SHIFT) ? MK_SHIFT : 0) | (wxGetKeyState(WXK_CONTROL) ? MK_CONTROL : 0) |
           (wxGetMouseState().LeftIsDown() ? MK_LBUTTON : 0);
  }
  // The data of a drag of this process; an empty object for another's.
  static COleDataObject During() {
    const COleDataObject* d = CurrentDragData();
    return d != nullptr ? *d : COleDataObject();
  }
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult) override {
    if (owner == nullptr) return wxDragNone;
    COleDataObject data = During();
    return ToToolkit(owner->OnDragEnter(owner->m_window, &data, Keys(), CPoint(x, y)));
  }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
    if (owner == nullptr) return wxDragNone;
    COleDataObject data = During();
    return ToToolkit(owner->OnDragOver(owner->m_window, &data, Keys(), CPoint(x, y)));
  }
  void OnLeave() override {
    if (owner != nullptr) owner->OnDragLeave(owner->m_window);
  }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
    // GetData fills the data object from the drop, so it has to succeed before the received format
    // is read.
    if (owner == nullptr || !GetData()) return wxDragNone;
    COleDataObject data;
    auto* all = static_cast<wxDataObjectComposite*>(GetDataObject());
    wxDataFormat received = all->GetReceivedFormat();
    for (size_t i = 0; i < FormatNames().size(); ++i) {
      auto f = static_cast<CLIPFORMAT>(kFirstFormat + i);
      if (ToolkitFormat(f) != received) continue;
      if (auto* part = dynamic_cast<wxCustomDataObject*>(all->GetObject(received))) {
        const auto* p = static_cast<const BYTE*>(part->GetData());
        data.SetBytes(f, std::vector<BYTE>(p, p + part->GetSize()));
      }
    }
    DROPEFFECT effect = FromToolkit(def);
    return owner->OnDrop(owner->m_window, &data, effect, CPoint(x, y)) ? def : wxDragNone;
  }
};

COleDropTarget::COleDropTarget() = default;
COleDropTarget::~COleDropTarget() { Revoke(); }

// Revoking first lets one target move from window to window without leaving a binding behind.
BOOL COleDropTarget::Register(CWnd* window) {
  Revoke();
  wxWindow* wx = window != nullptr ? window->GetWx() : nullptr;
  m_window = window;
  if (wx == nullptr) return FALSE;
  m_binding = new Binding(this);
  wx->SetDropTarget(m_binding);
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (m_binding != nullptr) {
    // Cleared before SetDropTarget deletes the binding, so its destructor does not reach back into
    // this object.
    m_binding->owner = nullptr;
    wxWindow* wx = m_window != nullptr ? m_window->GetWx() : nullptr;
    if (wx != nullptr && wx->GetDropTarget() == m_binding) wx->SetDropTarget(nullptr);
    m_binding = nullptr;
  }
  m_window = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
