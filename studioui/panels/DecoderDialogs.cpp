/*
 * Lets the user reorder, remove and add the decoders of one list, and enter a new decoder by name,
 * id and kind. The list dialog shows the decoder info it was given and changes it in place through
 * the selected row. The add dialog edits an item of its own: committed fields and radio clicks go
 * into that item, whose change messages refresh the controls. Only OK hands the item back, and the
 * list dialog then stores a heap copy and saves.
 */
#include "studioui/panels/DecoderDialogs.h"

#include <cmath>

#include "corekit/persist/GuidUtils.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/FilterListEditing.h"
#include "platform/mfc/Resources.h"

namespace {

// The strip is registered under this id and the list control asks for it by the same id.
constexpr UINT kDecoderImages = 11067;

bool RegisterTemplates() {
  using namespace dlg;
  // This template has no caption because OnInitDialog sets one for audio or video.
  DialogTemplate list;
  list.id = kDecoderInfoDialogTemplate;
  list.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  list.cx = 319;
  list.cy = 182;
  list.items = {
      Control("", kDecoderListId, "SysListView32",
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0, 319, 162),
      PushButton("Move Up", kMoveUpButtonId, 95, 164, 50, 14),
      PushButton("Move Down", kMoveDownButtonId, 151, 164, 50, 14),
      PushButton("Remove", kRemoveButtonId, 207, 164, 50, 14),
      PushButton("Add...", kAddButtonId, 263, 164, 50, 14),
  };
  RegisterDialogTemplate(list);

  DialogTemplate add;
  add.id = kAddDecoderDialogTemplate;
  add.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  add.cx = 246;
  add.cy = 118;
  // A placeholder title; OnInitDialog replaces it before the dialog is seen.
  add.caption = "Dialog";
  add.items = {
      LText("Decoder name", -1, 7, 7, 100, 8),
      EditText(kDecoderNameId, 7, 18, 232, 14, ES_AUTOHSCROLL),
      LText("Decoder ID", -1, 7, 35, 100, 8),
      EditText(kDecoderIdId, 7, 46, 232, 14, ES_AUTOHSCROLL),
      AutoRadioButton("DirectShow Filter", kDecoderFilterRadioId, 47, 64, 69, 10),
      AutoRadioButton("DirectX Media Object (DMO)", kDecoderDmoRadioId, 133, 64, 106, 10),
      PushButton("Cancel", IDCANCEL, 135, 97, 50, 14),
      DefPushButton("OK", IDOK, 189, 97, 50, 14),
  };
  RegisterDialogTemplate(add);
  return true;
}

// Three row images of 16 by 15: a round multicoloured media mark, a plain
// disc and an empty cell (magenta is the strip's transparent key).
Picture DecoderImages() {
  Picture p;
  p.width = 48;
  p.height = 15;
  // Four bytes a pixel, in the order blue, green, red, alpha: 48 * 15 * 4 = 2880 bytes.
  p.bgra.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      BYTE* px = p.Pixel(x, y);
      // Each pixel starts as opaque magenta, so whatever the drawing below skips stays
      // transparent.
      px[0] = 255, px[1] = 0, px[2] = 255, px[3] = 255;
      int image = x / 16;
      // Offsets from the middle of the 16 by 15 cell, which lies between columns 7 and 8 and on
      // row 7.
      double dx = (x % 16) - 7.5, dy = y - 7.0;
      double r = std::sqrt(dx * dx + dy * dy);
      if (image == 2 || r > 6.5) continue;
      // A black rim between radius 5.5 and 6.5 and a black hub within 1.5; the colour fills the
      // ring between them.
      if (r > 5.5 || r < 1.5) {
        px[0] = px[1] = px[2] = 0;
      } else if (image == 1) {
        px[0] = px[1] = px[2] = 200;
      } else {
        // Four coloured quarters.
        static const BYTE kColours[4][3] = {{40, 40, 220}, {40, 200, 40}, {220, 120, 30}, {30, 200, 230}};
        // Bit 0 is set left of the middle and bit 1 above it. Column 4, row 4 gives dx = -3.5 and
        // dy = -3, so quarter 1 + 2 = 3, the last colour of the table.
        int quarter = (dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2);
        px[0] = kColours[quarter][0], px[1] = kColours[quarter][1], px[2] = kColours[quarter][2];
      }
    }
  }
  return p;
}

// The comma operator runs both registrations in turn and leaves true as the value, so the
// templates and the images exist before a dialog is opened.
[[maybe_unused]] const bool kRegistered =
    (RegisterTemplates(), RegisterBitmapResource(kDecoderImages, DecoderImages()), true);

}  // namespace

// The list.

CPersistList* CDecoderInfoListControl::GetList(CPersistObject* object) {
  // Only the decoder info itself has a list to show; for any other object, such as a single
  // decoder, the result is null.
  auto* decoders = dynamic_cast<CDecoderInfo*>(object);
  return decoders != nullptr ? &decoders->GetCodecs() : nullptr;
}

void CDecoderInfoListControl::CreateListHeaders() {
  InsertColumn(0, "Name", LVCFMT_LEFT, 160);
  InsertColumn(1, "ID", LVCFMT_LEFT, 240);
  InsertColumn(2, "DMO", LVCFMT_RIGHT, 40);
}

UINT CDecoderInfoListControl::GetImageListResource(int& width, int& height) {
  width = 16;
  height = 15;
  return kDecoderImages;
}

// A dash marks an object that is no decoder or a column that does not exist. The DMO column stays
// blank for a plain filter, so only the exceptions stand out.
CString CDecoderInfoListControl::GetObjectText(CPersistObject* object, int column, bool) {
  auto* item = dynamic_cast<CDecoderItem*>(object);
  if (item == nullptr) return "-";
  switch (column) {
    case 0:
      return item->GetName();
    case 1:
      return UGuidUtils::GuidToString(item->GetId());
    case 2:
      return item->GetIsDmo() ? "Yes" : "";
    default:
      return "-";
  }
}

// Each row gets the first image of the strip, the coloured mark.
int CDecoderInfoListControl::GetObjectImage(CPersistObject*) { return 0; }

CObjectDisplay* CDecoderInfoListControl::CreateChildDisplay(CPersistObject*) {
  return new CDecoderInfoListDisplay(this);
}

// The decoder list dialog.

BEGIN_MESSAGE_MAP(CDecoderInfoDialog, CDialog)
ON_BN_CLICKED(kMoveUpButtonId, OnButtonMoveup)
ON_BN_CLICKED(kMoveDownButtonId, OnButtonMovedown)
ON_BN_CLICKED(kRemoveButtonId, OnButtonRemove)
ON_BN_CLICKED(kAddButtonId, OnButtonAdd)
END_MESSAGE_MAP()

CDecoderInfoDialog::CDecoderInfoDialog(CWnd* parent) : CDialog(kDecoderInfoDialogTemplate, parent) {}

CDecoderInfoDialog::~CDecoderInfoDialog() = default;

// Must be called before the dialog opens, since OnInitDialog reads both values once to fill the
// list and choose the title.
void CDecoderInfoDialog::SetDecoders(CDecoderInfo* decoders, bool audio) {
  mDecoders = decoders;
  mAudio = audio;
}

void CDecoderInfoDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kDecoderListId, mList);
}

BOOL CDecoderInfoDialog::OnInitDialog() {
  // The base call runs the data exchange that attaches mList to its window; the list calls after
  // it need that window.
  CDialog::OnInitDialog();
  mList.SetupImageList();
  mList.SetExtendedStyle(mList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  mList.SetObject(mDecoders);
  SetWindowText(mAudio ? "Audio Decoders" : "Video Decoders");
  return TRUE;
}

// Gives null before the list has a window, without a selected row, and for a row whose object is
// not a decoder.
CDecoderItem* CDecoderInfoDialog::GetSelectedItem() {
  CObjectDisplay* row = mList.GetSafeHwnd() != nullptr ? mList.GetSelection() : nullptr;
  return row != nullptr ? dynamic_cast<CDecoderItem*>(row->GetObject()) : nullptr;
}

void CDecoderInfoDialog::SelectItem(CDecoderItem* item) {
  if (mDecoders != nullptr && item != nullptr) UFilterListEditing::SelectRow(mList, mDecoders->GetCodecIndex(item));
}

void CDecoderInfoDialog::Move(int step) {
  CDecoderItem* item = GetSelectedItem();
  // The row is selected again after a successful move, so that repeated clicks carry the same
  // decoder further.
  if (mDecoders != nullptr && UFilterListEditing::Move(mDecoders->GetCodecs(), item, step)) SelectItem(item);
}

void CDecoderInfoDialog::OnButtonMoveup() { Move(-1); }

void CDecoderInfoDialog::OnButtonMovedown() { Move(1); }

void CDecoderInfoDialog::OnButtonRemove() {
  if (MessageBox(kRemoveQuestion, nullptr, MB_YESNO) != IDYES) return;
  CDecoderItem* item = GetSelectedItem();
  if (mDecoders == nullptr || item == nullptr) return;
  // The item leaves the list before it is deleted; the other order would leave the list holding a
  // dangling pointer.
  mDecoders->RemoveCodec(item);
  delete item;
}

// The item is written only on OK, so after Cancel the caller's item is unchanged. It is copied out
// because the dialog, which owns the original, ends with this call.
bool CDecoderInfoDialog::RunAddDialog(CDecoderItem& item) {
  CAddDecoderDialog dialog(this);
  dialog.SetAudio(mAudio);
  if (dialog.DoModal() != IDOK) return false;
  item = dialog.GetItem();
  return true;
}

void CDecoderInfoDialog::OnButtonAdd() {
  if (mDecoders == nullptr) return;
  CDecoderItem entered;
  if (!RunAddDialog(entered)) return;
  // The list keeps the pointer beyond this call, so it gets a heap object rather than the local
  // one; OnButtonRemove later deletes such items.
  auto* item = new CDecoderItem;
  *item = entered;
  mDecoders->AddCodec(item);
  mDecoders->SaveIni();
}

// The add-decoder dialog.

BEGIN_MESSAGE_MAP(CAddDecoderDialog, CDialog)
ON_BN_CLICKED(kDecoderFilterRadioId, OnDirectShowFilter)
ON_BN_CLICKED(kDecoderDmoRadioId, OnDmo)
END_MESSAGE_MAP()

CAddDecoderDialog::CAddDecoderDialog(CWnd* parent) : CDialog(kAddDecoderDialogTemplate, parent) {
  // The dialog listens to the item for changed values and to both fields for committed text. The
  // destructor undoes this while all three members still exist.
  mItem.AddListener(this);
  mName.AddListener(this);
  mId.AddListener(this);
}

CAddDecoderDialog::~CAddDecoderDialog() {
  mId.RemoveListener(this);
  mName.RemoveListener(this);
  mItem.RemoveListener(this);
}

void CAddDecoderDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kDecoderNameId, mName);
  DDX_Control(dx, kDecoderIdId, mId);
  DDX_Control(dx, kDecoderFilterRadioId, mFilterRadio);
  DDX_Control(dx, kDecoderDmoRadioId, mDmoRadio);
}

BOOL CAddDecoderDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(mAudio ? "Add audio decoder" : "Add video decoder");
  // Nothing has changed in the item yet, so no message would fill the controls; the first display
  // is made by hand.
  ShowName();
  ShowId();
  ShowDmo();
  return TRUE;
}

void CAddDecoderDialog::ShowName() {
  if (mName.GetSafeHwnd() != nullptr) mName.SetWindowText(mItem.GetName());
}

void CAddDecoderDialog::ShowId() {
  // The item can send a change while the dialog has no window, hence the check here and in the
  // other two Show methods.
  if (mId.GetSafeHwnd() != nullptr) mId.SetWindowText(UGuidUtils::GuidToString(mItem.GetId()));
}

void CAddDecoderDialog::ShowDmo() {
  // Both buttons are set from the one flag, so exactly one of them is checked.
  if (mFilterRadio.GetSafeHwnd() != nullptr) mFilterRadio.SetCheck(mItem.GetIsDmo() ? BST_UNCHECKED : BST_CHECKED);
  if (mDmoRadio.GetSafeHwnd() != nullptr) mDmoRadio.SetCheck(mItem.GetIsDmo() ? BST_CHECKED : BST_UNCHECKED);
}

void CAddDecoderDialog::EnterName() {
  CString text;
  mName.GetWindowText(text);
  // When the item does not take the text, the field is rewritten from the item, so that the two
  // agree again.
  if (!mItem.SetName(text)) ShowName();
}

void CAddDecoderDialog::EnterId() {
  CString text;
  mId.GetWindowText(text);
  GUID id = UGuidUtils::GuidFromString(text);
  // Only a filter the system knows is taken; anything else keeps the id
  // the item has, and OK says why.
  mKnownIdTyped = id == GUID_NULL || UFilterListEditing::IsKnownFilterId(id);
  // The short circuit keeps an unknown id from ever reaching SetId; the field then goes back to
  // the item's own id.
  if (!mKnownIdTyped || !mItem.SetId(id)) ShowId();
}

void CAddDecoderDialog::OnDirectShowFilter() {
  if (!mItem.SetIsDmo(false)) ShowDmo();
}

void CAddDecoderDialog::OnDmo() {
  if (!mItem.SetIsDmo(true)) ShowDmo();
}

// Committed text goes from the field into the item here, and comes back through Respond once the
// item reports the change.
bool CAddDecoderDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, &mName)) {
      EnterName();
      return true;
    }
    if (UControllerControls::IsSender(p, &mId)) {
      EnterId();
      return true;
    }
  }
  return CListener::ListenToMessage(message, p, q);
}

bool CAddDecoderDialog::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CNamedObject::kNameChanged:
      ShowName();
      return true;
    case CDecoderItem::kIdChanged:
      ShowId();
      return true;
    case CDecoderItem::kIsDmoChanged:
      ShowDmo();
      return true;
    default:
      return CListener::Respond(code, sender, value1, value2);
  }
}

void CAddDecoderDialog::OnOK() {
  // A refused id is named first: the entry shows the item's id again, which
  // would otherwise make the item's own complaint hard to follow.
  const char* message = !mKnownIdTyped ? kUnknownIdText : mItem.Validate(false);
  // mKnownIdTyped speaks only of the last typed text and also accepts a blank one, so the id the
  // item really holds is checked as well.
  if (message == nullptr && !UFilterListEditing::IsKnownFilterId(mItem.GetId())) message = kUnknownIdText;
  if (message != nullptr) {
    MessageBox(message, nullptr, MB_OK);
    // Returning without the base call keeps the dialog open for a correction.
    return;
  }
  CDialog::OnOK();
}
