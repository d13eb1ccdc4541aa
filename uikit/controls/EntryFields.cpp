/*
 * Implements the controls of a text editor's input row around Windows messages: committing text,
 * drawing items and blinking. The entry controls let the default handling run first and then
 * broadcast the commit. The font combo ties a heap-allocated CFontEntry to each item through the
 * item data, which drawing, comparing and lookup read back and DeleteItem frees. The size combo
 * keeps a number that can be set before its window exists. The colour static holds a brush for
 * each background and swaps colours on a timer, handing the current pair to Windows in CtlColor.
 */
#include "uikit/controls/EntryFields.h"

#include <cstring>

#include "uikit/app/DrawingUtils.h"
#include "uikit/storage/XmlPersistStorage.h"

// ---- CEntryField ----

BEGIN_MESSAGE_MAP(CEntryField, CEdit)
ON_WM_KEYUP()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CEntryField::SinkBorder(CREATESTRUCT& cs) {
  // The flat border is removed as the sunken edge is added; keeping both would draw two frames.
  if (cs.style & WS_BORDER) {
    cs.style &= ~WS_BORDER;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
  }
}

BOOL CEntryField::PreCreateWindow(CREATESTRUCT& cs) {
  SinkBorder(cs);
  return CEdit::PreCreateWindow(cs);
}

void CEntryField::OnKeyUp(UINT key, UINT, UINT) {
  Default();
  if (key != VK_RETURN) return;
  Broadcast(kEntryCommittedMessage, static_cast<CEntryField*>(this), nullptr);
  SetFocus();
  // Selects the whole text, so that typing after Enter replaces the committed value.
  SetSel(0, -1, FALSE);
}

void CEntryField::OnKillFocus(CWnd*) {
  Default();
  // Sent without checking for a change: Enter followed by leaving the field announces the same
  // text twice, and listeners must tolerate that.
  Broadcast(kEntryCommittedMessage, static_cast<CEntryField*>(this), nullptr);
}

// ---- CEntryCombo ----

BEGIN_MESSAGE_MAP(CEntryCombo, CComboBox)
ON_WM_KEYUP()
ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

void CEntryCombo::OnKeyUp(UINT key, UINT, UINT) {
  Default();
  if (key != VK_RETURN) return;
  // The cast fixes the address that listeners see: with two base classes, the broadcaster part
  // does not start where the combo object does, and a conversion to a void pointer keeps whichever
  // address it is given.
  Broadcast(kEntryCommittedMessage, static_cast<CBroadcaster*>(this), nullptr);
  SetFocus();
}

// Windows sends this notification to the combo's parent, and the reflection brings it back here,
// so the parent needs no code for it.
void CEntryCombo::OnKillFocusReflect() { Broadcast(kEntryCommittedMessage, static_cast<CBroadcaster*>(this), nullptr); }

// ---- CDrawComboBox ----

BOOL CDrawComboBox::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= CBS_OWNERDRAWFIXED | WS_VSCROLL;
  return CComboBox::PreCreateWindow(cs);
}

// Paints the whole item rectangle, so a subclass must call this before drawing its text, which
// then also gets the right text colour.
void CDrawComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect r(item->rcItem);
  if (item->itemState & ODS_SELECTED) {
    UDrawingUtils::FillRect(dc, r, RGB(0, 0, 128));
    dc->SetTextColor(RGB(255, 255, 255));
  } else {
    UDrawingUtils::FillRect(dc, r, RGB(255, 255, 255));
    dc->SetTextColor(RGB(0, 0, 0));
  }
}

// ---- CFontEntry, CFontCombo ----

CString CFontEntry::GetFontName() const {
  // The script is part of the name because one face can be listed once per script; the same string
  // serves as label and as sort key.
  return CString(mFont.elfLogFont.lfFaceName) + " (" + CString(reinterpret_cast<const char*>(mFont.elfScript)) + ")";
}

BEGIN_MESSAGE_MAP(CFontCombo, CDrawComboBox)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CFontCombo::PreCreateWindow(CREATESTRUCT& cs) {
  // Sorting an owner-drawn combo makes Windows ask CompareItem for the order.
  cs.style |= CBS_SORT;
  return CDrawComboBox::PreCreateWindow(cs);
}

int CFontCombo::OnCreate(LPCREATESTRUCT) {
  const LRESULT r = Default();
  if (r == -1) return -1;
  LoadFonts();
  return static_cast<int>(r);
}

void CFontCombo::OnDestroy() {
  // Must come before the base handling, while the window still exists and can report each deleted
  // item to DeleteItem, which frees the entries.
  ResetFonts();
  CDrawComboBox::OnDestroy();
}

void CFontCombo::LoadFonts() {
  // The platform offers no enumeration of the display's font families yet;
  // the list stays empty until it does.
}

void CFontCombo::AddFont(ENUMLOGFONTEXA* font, DWORD type) {
  if (font == nullptr) return;
  // CreatePointFontIndirect reads the height in tenths of a point, so 90 draws each sample at 9
  // points. Width 0 lets the system pick the natural width. These edits change the caller's record
  // too.
  font->elfLogFont.lfHeight = 90;
  font->elfLogFont.lfWidth = 0;
  font->elfLogFont.lfWeight = FW_NORMAL;
  CFontEntry* entry = new CFontEntry(*font, type);
  const int index = AddString(entry->GetFontName());
  // Covers both CB_ERR and CB_ERRSPACE. No item exists to own the entry, so it is freed here.
  if (index < 0) {
    delete entry;
    return;
  }
  // During AddString the item data was the name's text pointer; from here on it is the entry.
  // CompareItem has to cope with both.
  SetItemDataPtr(index, entry);
}

void CFontCombo::ResetFonts() {
  // Each entry goes with its item (DeleteItem).
  if (GetSafeHwnd() != nullptr) ResetContent();
}

// The result points into the item's entry and is valid only until that item is deleted. A negative
// index, such as CB_ERR from an empty selection, gives null.
LOGFONT* CFontCombo::GetFontInfo(int index) {
  if (index < 0 || GetSafeHwnd() == nullptr) return nullptr;
  void* data = GetItemDataPtr(index);
  // GetItemDataPtr reports an index past the end as -1, which must not be taken for an entry.
  if (data == nullptr || data == reinterpret_cast<void*>(-1)) return nullptr;
  return static_cast<CFontEntry*>(data)->GetFontInfo();
}

int CFontCombo::GetFontIndex(const char* face, BYTE charset) {
  if (face == nullptr || GetSafeHwnd() == nullptr) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    const LOGFONT* font = GetFontInfo(i);
    // Both must match, and the face is compared case-sensitively.
    if (font != nullptr && std::strcmp(font->lfFaceName, face) == 0 && font->lfCharSet == charset) return i;
  }
  return -1;
}

int CFontCombo::SelectFont(const char* face, BYTE charset) {
  const int index = GetFontIndex(face, charset);
  // An unknown font gives -1, which clears the selection.
  SetCurSel(index);
  return index;
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  CDrawComboBox::DrawItem(item);
  // An item id of -1 means that there is no item to draw, as in an empty combo; only the
  // background is painted.
  if (item == nullptr || static_cast<int>(item->itemID) < 0) return;
  void* data = reinterpret_cast<void*>(item->itemData);
  if (data == nullptr || data == reinterpret_cast<void*>(-1)) return;
  CFontEntry* entry = static_cast<CFontEntry*>(data);
  CDC* dc = CDC::FromHandle(item->hDC);
  CFont font;
  font.CreatePointFontIndirect(entry->GetFontInfo(), dc);
  CFont* old = dc->SelectObject(&font);
  CRect r(item->rcItem);
  dc->DrawText(entry->GetFontName(), &r, DT_VCENTER);
  // The font must be deselected before it is deleted, since a font still in use by a DC cannot be
  // freed properly.
  dc->SelectObject(old);
  font.DeleteObject();
}

int CFontCombo::CompareItem(LPCOMPAREITEMSTRUCT item) {
  if (item == nullptr) return 0;
  auto nameOf = [](int index, ULONG_PTR data) {
    // Index -1 marks an item not yet inserted, whose data is still the text given to AddString; an
    // inserted one carries its CFontEntry.
    if (index == -1) return CString(reinterpret_cast<const char*>(data));
    return static_cast<CFontEntry*>(reinterpret_cast<void*>(data))->GetFontName();
  };
  const int c = std::strcmp(nameOf(static_cast<int>(item->itemID1), item->itemData1),
                            nameOf(static_cast<int>(item->itemID2), item->itemData2));
  // Reduced to the three values the message expects. The order is by character code, so "Zapf"
  // comes before "arial".
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CFontCombo::DeleteItem(LPDELETEITEMSTRUCT item) {
  if (item != nullptr) {
    void* data = reinterpret_cast<void*>(item->itemData);
    if (data != nullptr && data != reinterpret_cast<void*>(-1)) delete static_cast<CFontEntry*>(data);
  }
  CDrawComboBox::DeleteItem(item);
}

// ---- CFontSizeCombo ----

BEGIN_MESSAGE_MAP(CFontSizeCombo, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CFontSizeCombo::OnCreate(LPCREATESTRUCT) {
  const LRESULT r = Default();
  if (r == -1) return -1;
  LoadSizes();
  // Applies the size kept so far, whether the initial 12 or one passed to SetSize before the
  // window was created; the list must be filled first.
  Select(mSize);
  return static_cast<int>(r);
}

void CFontSizeCombo::LoadSizes() {
  static const char* const kSizes[] = {"8",  "9",  "10", "11", "12", "13", "14", "16", "18",
                                       "20", "22", "24", "26", "28", "36", "48", "72"};
  for (const char* size : kSizes) AddString(size);
}

void CFontSizeCombo::SetSize(int size) {
  mSize = size;
  Select(size);
}

void CFontSizeCombo::Select(int size) {
  if (GetSafeHwnd() == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", size);
  if (SelectString(-1, text) == CB_ERR) {
    // Clearing the selection also empties the edit text, so the number is written afterwards. Size
    // 15 has no item, so it ends up as plain text with nothing selected.
    SetCurSel(-1);
    SetWindowText(text);
  }
}

// Reads the shown text rather than mSize, so a size the user typed counts.
int CFontSizeCombo::GetSize() {
  CString text;
  GetWindowText(text);
  return XmlValues::ParseLong(text);
}

void CFontSizeCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  CComboBox::DrawItem(item);
  if (item == nullptr) return;
  CString text;
  // Without an item, the size last set is drawn instead.
  if (static_cast<int>(item->itemID) < 0)
    text.Format("%d", mSize);
  else
    GetLBText(static_cast<int>(item->itemID), text);
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect r(item->rcItem);
  dc->DrawText(text, &r, DT_VCENTER);
}

// ---- CColorStatic ----

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorStatic::CColorStatic()
    : mTextColor(GetSysColor(COLOR_BTNTEXT)),
      mTextBlinkColors{mTextColor, mTextColor},
      mBkColor(GetSysColor(COLOR_BTNFACE)),
      mBkBlinkColors{mBkColor, mBkColor} {
  // The initialisers above copy mTextColor and mBkColor into the blink pairs, so the header must
  // keep declaring each colour before its pair.
  mBkBrush.CreateSolidBrush(mBkColor);
  mBlinkBrushes[0].CreateSolidBrush(mBkColor);
  mBlinkBrushes[1].CreateSolidBrush(mBkColor);
}

void CColorStatic::Repaint() {
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CColorStatic::SetTextColor(COLORREF colour) {
  mTextColor = colour == 0xFFFFFFFFu ? GetSysColor(COLOR_BTNTEXT) : colour;
  Repaint();
}

void CColorStatic::SetBkColor(COLORREF colour) {
  mBkColor = colour == 0xFFFFFFFFu ? GetSysColor(COLOR_BTNFACE) : colour;
  // The brush has to follow the colour, because CtlColor returns both; the old one is deleted
  // first so that the object can take a new handle.
  mBkBrush.DeleteObject();
  mBkBrush.CreateSolidBrush(mBkColor);
  Repaint();
}

void CColorStatic::SetBlinkTextColors(COLORREF first, COLORREF second) {
  mTextBlinkColors[0] = first;
  mTextBlinkColors[1] = second;
}

void CColorStatic::SetBlinkBkColors(COLORREF first, COLORREF second) {
  mBkBlinkColors[0] = first;
  mBkBlinkColors[1] = second;
  for (int i = 0; i < 2; ++i) {
    mBlinkBrushes[i].DeleteObject();
    mBlinkBrushes[i].CreateSolidBrush(mBkBlinkColors[i]);
  }
  Repaint();
}

// Works on whichever mode and phase are passed in, while the timer is shared. If text blinks at
// 2000 ms and the background is then started with speed 2, both flip every 500 ms.
void CColorStatic::StartBlink(int& mode, int& phase, int newMode, UINT speed) {
  if (mTimerId != 0) {
    if (GetSafeHwnd() != nullptr) KillTimer(mTimerId);
    mTimerId = 0;
  }
  phase = 0;
  mode = newMode;
  if (newMode != 1 || GetSafeHwnd() == nullptr) return;
  const UINT period = speed == 0 ? 2000 : speed == 1 ? 1000 : speed == 2 ? 500 : speed;
  mTimerId = SetTimer(1, period);
}

void CColorStatic::StartTextBlink(int mode, UINT speed) { StartBlink(mTextBlinkMode, mTextBlinkPhase, mode, speed); }

void CColorStatic::StartBkBlink(int mode, UINT speed) { StartBlink(mBkBlinkMode, mBkBlinkPhase, mode, speed); }

void CColorStatic::EnableNotify(CWnd* window, UINT message) {
  mNotifyWindow = window;
  mNotifyMessage = message;
}

COLORREF CColorStatic::GetShownTextColor() const {
  return mTextBlinkMode == 1 ? mTextBlinkColors[mTextBlinkPhase] : mTextColor;
}

COLORREF CColorStatic::GetShownBkColor() const { return mBkBlinkMode == 1 ? mBkBlinkColors[mBkBlinkPhase] : mBkColor; }

HBRUSH CColorStatic::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(GetShownTextColor());
  dc->SetBkColor(GetShownBkColor());
  // Chosen by the same test as GetShownBkColor, so the area behind the letters matches the rest.
  // The control keeps ownership of the brush, which must outlive the painting.
  CBrush& brush = mBkBlinkMode == 1 ? mBlinkBrushes[mBkBlinkPhase] : mBkBrush;
  return static_cast<HBRUSH>(brush.GetSafeHandle());
}

void CColorStatic::OnTimer(UINT_PTR id) {
  if (mTimerId == 0 || id != mTimerId) {
    Default();
    return;
  }
  // Flips between 0 and 1, the indexes of the blink colours and brushes.
  if (mTextBlinkMode == 1) mTextBlinkPhase ^= 1;
  if (mBkBlinkMode == 1) mBkBlinkPhase ^= 1;
  if (mTextBlinkMode != 1 && mBkBlinkMode != 1) return;
  Repaint();
  if (mNotifyWindow != nullptr && (mTextBlinkPhase == 1 || mBkBlinkPhase == 1))
    mNotifyWindow->PostMessage(mNotifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CColorStatic::OnDestroy() {
  CStatic::OnDestroy();
  // The window handle is still valid while WM_DESTROY is handled, so the timer can be stopped
  // here.
  if (mTimerId != 0) KillTimer(mTimerId);
  mTimerId = 0;
  mBkBrush.DeleteObject();
  mBlinkBrushes[0].DeleteObject();
  mBlinkBrushes[1].DeleteObject();
}
