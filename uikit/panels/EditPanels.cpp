/*
 * Puts a rich text edit under a row of font, size and style controls, once as a plain window
 * (CEditPane) and once as a dialog panel (CEditPanel). Both own their controls and hand references
 * to a CStyledEditor, which does the shared work. It applies a change to the edit and then reads
 * the edit back in UpdateControls, so the row shows the edit's state rather than the click's.
 * GetDefault applies the stored format to the edit and SetDefault records it from the edit, which
 * has to happen before the edit's window goes.
 */
#include "uikit/panels/EditPanels.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/mfc/Resources.h"
#include "platform/win32/files.h"

namespace {

constexpr COLORREF kPaneBackground = RGB(251, 251, 223);
constexpr long kTextLimit = 16777216;
// Files larger than this are not read into the editor.
constexpr std::streamoff kMaxImportBytes = std::streamoff{64} << 20;

// The toggles' bitmaps, 23 x 22: up, down and checked, a glyph each.
constexpr UINT kToggleBitmaps[6] = {10040, 10043, 10046, 10049, 10052, 10055};

// Draws one face of a toggle. toggle runs from 0 to 5 as bold, italic, underline, left, center and
// right, and state from 0 to 2 as up, down and checked.
Picture ToggleBitmap(int toggle, int state) {
  Picture p;
  p.width = 23;
  p.height = 22;
  p.bgra.resize(23 * 22 * 4);
  const BYTE face = state == 0 ? 236 : state == 1 ? 200 : 214;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 23; ++x) {
      BYTE* px = p.Pixel(x, y);
      bool edge = x == 0 || y == 0 || x == 22 || y == 21;
      BYTE v = edge ? 128 : face;
      px[0] = v, px[1] = v, px[2] = v, px[3] = 255;
    }
  auto dot = [&](int x, int y) {
    BYTE* px = p.Pixel(x, y);
    px[0] = px[1] = px[2] = 20;
  };
  // Five-by-seven letters, or four lines placed as the alignment places them.
  static const char* letters[3][7] = {{"1111 ", "1   1", "1   1", "1111 ", "1   1", "1   1", "1111 "},
                                      {"  111", "   1 ", "   1 ", "  1  ", "  1  ", " 1   ", "111  "},
                                      {"1   1", "1   1", "1   1", "1   1", "1   1", "1   1", " 111 "}};
  if (toggle < 3) {
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (letters[toggle][row][col] == '1') dot(9 + col, 7 + row);
    if (toggle == 2)
      for (int col = 8; col < 15; ++col) dot(col, 16);
  } else {
    for (int line = 0; line < 4; ++line) {
      // Long and short lines alternate, 13 and 8 pixels. The long ones start at 5 for every
      // alignment; the short ones start at 5 for left, (23 - 8) / 2 = 7 for center and 18 - 8 = 10
      // for right, so they alone tell the three apart.
      int length = line % 2 == 0 ? 13 : 8;
      int start = toggle == 3 ? 5 : toggle == 4 ? (23 - length) / 2 : 18 - length;
      for (int x = start; x < start + length; ++x) dot(x, 6 + line * 3);
    }
  }
  return p;
}

struct Resources {
  Resources() {
    // Each toggle takes three ids in a row, up, down and checked: italic has 10043, 10044 and
    // 10045. LoadToggle counts on this spacing.
    for (int t = 0; t < 6; ++t)
      for (int s = 0; s < 3; ++s) RegisterBitmapResource(kToggleBitmaps[t] + static_cast<UINT>(s), ToggleBitmap(t, s));

    using namespace dlg;
    DialogTemplate panel;
    panel.id = kEditPanelTemplate;
    panel.style = WS_CHILD | DS_SETFONT;
    panel.cx = 350, panel.cy = 225;
    const DWORD toggle = BS_OWNERDRAW | WS_TABSTOP;
    panel.items = std::vector<DialogItemTemplate>{
        Control("", kStyledEditId, "RichEdit20a",
                ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0,
                18, 349, 207),
        LText("Font", kFontStaticId, 3, 3, 30, 8),
        ComboBox(kPanelFontListId, 35, 2, 118, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("Size", kSizeStaticId, 155, 3, 28, 8),
        ComboBox(kPanelSizeListId, 186, 1, 41, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        PushButton("Bold", kBoldToggleId, 235, 1, 15, 14, toggle),
        PushButton("Italic", kItalicToggleId, 252, 1, 15, 14, toggle),
        PushButton("Underline", kUnderlineToggleId, 269, 1, 15, 14, toggle),
        PushButton("Align Left", kLeftToggleId, 294, 1, 15, 14, toggle),
        PushButton("Align Center", kCenterToggleId, 311, 1, 15, 14, toggle),
        PushButton("Align Right", kRightToggleId, 328, 1, 15, 14, toggle),
    };
    RegisterDialogTemplate(panel);
  }
} gResources;

}  // namespace

// ---------------------------------------------------------------------------
// CStyledEditor

CStyledEditor::CStyledEditor(CStyledEdit& edit, CFontCombo& fonts, CFontSizeCombo& sizes,
                             std::array<CBitmapCheckBox*, 6> toggles, CTextSetting& defaults)
    : mEdit(edit), mFonts(fonts), mSizes(sizes), mToggles(toggles), mDefaults(defaults) {}

bool CStyledEditor::HasSelection() {
  long start = 0, end = 0;
  mEdit.GetSel(start, end);
  return start != end;
}

void CStyledEditor::Empty() {
  SelectAll();
  mEdit.Clear();
}

void CStyledEditor::UpdateControls() {
  CString face;
  unsigned char charset = 0;
  if (mFonts.GetSafeHwnd()) {
    if (mEdit.GetFont(face, charset))
      mFonts.SelectFont(face, charset);
    else
      mFonts.SetCurSel(-1);
  }
  if (mSizes.GetSafeHwnd()) mSizes.SetSize(static_cast<int>(mEdit.GetSize()));
  // Same order as mToggles, which both owners fill as bold, italic, underline, left, center,
  // right.
  const bool states[6] = {mEdit.GetBold(),      mEdit.GetItalic(),      mEdit.GetUnderline(),
                          mEdit.GetLeftAlign(), mEdit.GetCenterAlign(), mEdit.GetRightAlign()};
  for (int i = 0; i < 6; ++i)
    if (mToggles[i] && mToggles[i]->GetSafeHwnd()) mToggles[i]->SetCheck(states[i] ? 1 : 0);
}

void CStyledEditor::SetData(CHandle& data) {
  mEdit.SetData(data);
  // Empty data brings no format of its own, so the stored defaults are applied to the edit.
  if (data.GetSize() == 0) GetDefault();
  mEdit.SetFocus();
  UpdateControls();
}

// Also records the edit's present format in mDefaults, a side effect that Export, which reads the
// edit directly, does not have.
void CStyledEditor::GetData(CHandle& data, bool rtf) {
  SetDefault();
  mEdit.GetData(data, rtf);
}

// Carries mDefaults into the edit; SetDefault goes the other way. The face is looked up through
// the font list, so without that list's window the font is left alone, while size and styles are
// still set.
void CStyledEditor::GetDefault() {
  SelectAll();
  CString face = mDefaults.GetFontName();
  LOGFONT* font = mFonts.GetSafeHwnd() ? mFonts.GetFontInfo(face, mDefaults.GetCharSet()) : nullptr;
  if (font) mEdit.SetFont(font, true);
  mEdit.SetSize(mDefaults.GetFontSize(), true);
  mEdit.SetBold(mDefaults.GetBold(), true);
  mEdit.SetItalic(mDefaults.GetItalic(), true);
  mEdit.SetUnderline(mDefaults.GetUnderline(), true);
}

void CStyledEditor::SetDefault() {
  CString face;
  unsigned char charset = 0;
  if (mEdit.GetFont(face, charset)) {
    mDefaults.SetFontName(face);
    mDefaults.SetCharSet(charset);
  }
  mDefaults.SetFontSize(mEdit.GetSize());
  mDefaults.SetBold(mEdit.GetBold());
  mDefaults.SetItalic(mEdit.GetItalic());
  mDefaults.SetUnderline(mEdit.GetUnderline());
  mDefaults.SetAlignment(mEdit.GetAlignment());
}

void CStyledEditor::Import(const char* path) {
  if (!path) return;
  // Opened at the end so that tellg gives the size, which is checked against 64 << 20 = 67108864
  // bytes before the buffer is allocated.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return;
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxImportBytes) return;
  in.seekg(0);
  // One byte more than the file, left at zero, so the data handed on ends in a null: a 5-byte file
  // gives 6 bytes, an empty file 1.
  std::vector<char> bytes(static_cast<size_t>(size) + 1, 0);
  in.read(bytes.data(), size);
  // A read that meets the end early sets eof along with fail and is accepted, the rest of the
  // buffer being zero; other errors leave the edit as it was.
  if (!in && !in.eof()) return;
  CHandle data;
  data.Append(bytes.data(), static_cast<ULONG>(bytes.size()));
  mEdit.SetData(data);
}

bool CStyledEditor::Export(const char* path, bool rtf) {
  if (!path) return false;
  CHandle data;
  mEdit.GetData(data, rtf);
  return win32::WriteFileAtomically(path, data.GetBuffer(), data.GetSize());
}

void CStyledEditor::OnFontChange() {
  mEdit.SetFont(mFonts.GetSelectedFontInfo(), false);
  mEdit.SetFocus();
  UpdateControls();
}

void CStyledEditor::OnSizeChange() {
  mEdit.SetSize(mSizes.GetSize(), false);
  mEdit.SetFocus();
  UpdateControls();
}

void CStyledEditor::OnToggle(EEditToggle toggle) {
  // The styles flip the edit's current value, while an alignment is set to true, so clicking the
  // active one leaves it on. UpdateControls then takes all six check marks from the edit.
  switch (toggle) {
    case kToggleBold:
      mEdit.SetBold(!mEdit.GetBold(), false);
      break;
    case kToggleItalic:
      mEdit.SetItalic(!mEdit.GetItalic(), false);
      break;
    case kToggleUnderline:
      mEdit.SetUnderline(!mEdit.GetUnderline(), false);
      break;
    case kToggleLeft:
      mEdit.SetLeftAlign(true);
      break;
    case kToggleCenter:
      mEdit.SetCenterAlign(true);
      break;
    case kToggleRight:
      mEdit.SetRightAlign(true);
      break;
  }
  mEdit.SetFocus();
  UpdateControls();
}

// ---------------------------------------------------------------------------
// CPane

BOOL CPane::PreCreateWindow(CREATESTRUCT& cs) {
  // Keeps the pane's own painting out of its child windows, since OnPaint fills the whole client
  // area.
  cs.style |= WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

// ---------------------------------------------------------------------------
// CEditPane

// The lists', toggles' and editor's notifications of both editors.
#define ON_STYLED_EDITOR_COMMANDS(fontList, sizeList) \
  ON_CBN_SELCHANGE(fontList, OnFontChange)            \
  ON_CBN_SELCHANGE(sizeList, OnSizeChange)            \
  ON_BN_CLICKED(kBoldToggleId, OnBold)                \
  ON_BN_CLICKED(kItalicToggleId, OnItalic)            \
  ON_BN_CLICKED(kUnderlineToggleId, OnUnderline)      \
  ON_BN_CLICKED(kLeftToggleId, OnLeft)                \
  ON_BN_CLICKED(kCenterToggleId, OnCenter)            \
  ON_BN_CLICKED(kRightToggleId, OnRight)              \
  ON_NOTIFY(EN_SELCHANGE, kStyledEditId, OnSelectionChange)

namespace {

void LoadToggle(CBitmapCheckBox& toggle, int index) {
  const UINT up = kToggleBitmaps[index];
  toggle.LoadBitmaps(up, up + 1, up, up);
  toggle.LoadCheckedBitmap(up + 2);
}

}  // namespace

BEGIN_MESSAGE_MAP(CEditPane, CPane)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_STYLED_EDITOR_COMMANDS(kPaneFontListId, kPaneSizeListId)
END_MESSAGE_MAP()

CEditPane::CEditPane()
    : mEditor(mEdit, mFonts, mSizes, {&mBold, &mItalic, &mUnderline, &mLeft, &mCenter, &mRight}, mDefaults) {}

CEditPane::~CEditPane() = default;

int CEditPane::OnCreate(LPCREATESTRUCT cs) {
  if (CPane::OnCreate(cs) == -1) return -1;
  const DWORD child = WS_CHILD | WS_VISIBLE;
  mEdit.Create(child | ES_MULTILINE | WS_VSCROLL | ES_NOHIDESEL | ES_WANTRETURN, CRect(8, 40, 400, 100), this,
               kStyledEditId);
  // A rich edit sends no change or selection notifications until its event mask asks for them; the
  // EN_SELCHANGE entry of the message map depends on this.
  mEdit.SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
  mEdit.SetBackgroundColor(FALSE, kPaneBackground);
  mFonts.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 160, 120), this, kPaneFontListId);
  mSizes.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(170, 0, 220, 120), this, kPaneSizeListId);
  CBitmapCheckBox* toggles[6] = {&mBold, &mItalic, &mUnderline, &mLeft, &mCenter, &mRight};
  // The buttons are 23 wide and touch within a group, 230 + 23 = 253; the step from 276 to 310
  // leaves a gap of 11 between the styles and the alignments.
  const int lefts[6] = {230, 253, 276, 310, 333, 356};
  const UINT ids[6] = {kBoldToggleId, kItalicToggleId, kUnderlineToggleId,
                       kLeftToggleId, kCenterToggleId, kRightToggleId};
  for (int i = 0; i < 6; ++i) {
    toggles[i]->Create("", child | BS_OWNERDRAW, CRect(lefts[i], 0, lefts[i] + 23, 22), this, ids[i]);
    LoadToggle(*toggles[i], i);
  }
  mEdit.SetFocus();
  mEditor.GetDefault();
  mEditor.UpdateControls();
  return 0;
}

void CEditPane::OnSize(UINT, int cx, int cy) {
  // Leaves 4 pixels at the sides and bottom and 32 at the top for the row: a client area of 300 x
  // 200 gives an edit of 292 x 164. The clamp keeps a very small window from producing negative
  // sizes.
  if (mEdit.GetSafeHwnd()) mEdit.MoveWindow(4, 32, std::max(cx - 8, 0), std::max(cy - 36, 0));
}

void CEditPane::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The fill comes first because DrawFocusRect inverts pixels, and drawing it again over the old
  // frame would erase it.
  dc.FillSolidRect(&client, kPaneBackground);
  if (mEdit.GetSafeHwnd()) {
    CRect around;
    mEdit.GetWindowRect(&around);
    ScreenToClient(&around);
    around.InflateRect(2, 2);
    dc.DrawFocusRect(&around);
  }
}

void CEditPane::OnDestroy() {
  mEditor.SetDefault();
  for (CWnd* w :
       std::initializer_list<CWnd*>{&mEdit, &mFonts, &mSizes, &mBold, &mItalic, &mUnderline, &mLeft, &mCenter, &mRight})
    if (w->GetSafeHwnd()) w->DestroyWindow();
  CPane::OnDestroy();
}

// ---------------------------------------------------------------------------
// CEditPanel

BEGIN_MESSAGE_MAP(CEditPanel, CPanel)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_STYLED_EDITOR_COMMANDS(kPanelFontListId, kPanelSizeListId)
END_MESSAGE_MAP()

CEditPanel::CEditPanel(CWnd* parent)
    : CPanel(kEditPanelTemplate, parent),
      mEditor(mEdit, mFonts, mSizes, {&mBold, &mItalic, &mUnderline, &mLeft, &mCenter, &mRight}, mDefaults) {
  mLocator.SetLeft(0);
  mLocator.SetRight(256);
  mLocator.SetTop(0);
  mLocator.SetBottom(256);
}

// The array has to follow the order of EEditToggle, and the argument has to be one of its six
// values, as it is used directly as the index.
CBitmapCheckBox& CEditPanel::GetToggle(EEditToggle toggle) {
  CBitmapCheckBox* toggles[6] = {&mBold, &mItalic, &mUnderline, &mLeft, &mCenter, &mRight};
  return *toggles[toggle];
}

void CEditPanel::DoDataExchange(CDataExchange* dx) {
  CPanel::DoDataExchange(dx);
  DDX_Control(dx, kStyledEditId, mEdit);
  DDX_Control(dx, kPanelFontListId, mFonts);
  DDX_Control(dx, kPanelSizeListId, mSizes);
  DDX_Control(dx, kBoldToggleId, mBold);
  DDX_Control(dx, kItalicToggleId, mItalic);
  DDX_Control(dx, kUnderlineToggleId, mUnderline);
  DDX_Control(dx, kLeftToggleId, mLeft);
  DDX_Control(dx, kCenterToggleId, mCenter);
  DDX_Control(dx, kRightToggleId, mRight);
}

BOOL CEditPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  for (int i = 0; i < 6; ++i) LoadToggle(GetToggle(static_cast<EEditToggle>(i)), i);
  mEdit.SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
  mLocator.SetWindow(&mEdit);
  // Both lists are filled before GetDefault, which looks the stored face up through the font list.
  mFonts.LoadFonts();
  mSizes.LoadSizes();
  mEditor.GetDefault();
  mEditor.UpdateControls();
  // Raises the limit on typed text, which in a rich edit starts at 32767 characters.
  mEdit.LimitText(kTextLimit);
  mEdit.SetFocus();
  // FALSE because the focus was set here; TRUE would let Windows move it to the first tab stop.
  return FALSE;
}

void CEditPanel::OnSize(UINT type, int cx, int cy) {
  CPanel::OnSize(type, cx, cy);
  mLocator.Move();
}

void CEditPanel::OnDestroy() {
  mEditor.SetDefault();
  CPanel::OnDestroy();
}

void CEditPanel::Select(unsigned long start, unsigned long length) {
  // SetSel takes an end position rather than a length: start 3 and length 4 select from 3 to 7.
  mEdit.SetSel(static_cast<long>(start), static_cast<long>(start + length));
}

CString CEditPanel::GetText() {
  CString text;
  mEdit.GetText(text);
  return text;
}

// Gives the selected text or, with no selection, everything from the caret to the end, and hands
// back where that text begins through start: with the caret at 6 in "Hello world" the result is
// "world" and start is 6.
CString CEditPanel::GetTextFromCursor(long& start) {
  long end = 0;
  mEdit.GetSel(start, end);
  if (start != end) return mEdit.GetSelText();
  CString all = GetText();
  return all.Mid(static_cast<int>(start));
}
