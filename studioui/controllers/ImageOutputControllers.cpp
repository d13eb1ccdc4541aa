/*
 * Ties combo boxes, a slider, check buttons and entry fields to two kinds of output object, one
 * for a still image and one for a captured thumbnail. Data runs both ways: Reflect methods copy
 * the object's values into the controls, and Enter methods read a control, try to store the value
 * and reflect the stored one again if it is unusable or refused. Change codes from the object
 * arrive in Respond and update just the controls concerned. Picture types travel as text, so each
 * controller must use its own table in both directions. SetControls has to run before the controls
 * can show anything.
 */
#include "studioui/controllers/ImageOutputControllers.h"

#include <cmath>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

namespace {

// One row serves both directions: the text is what the list shows and also the key by which a
// selection is turned back into a type.
struct SImageTypeText {
  EImageType type;
  const char* text;
};

// The image output's list, in the order it offers them.
const SImageTypeText kImageTypes[] = {{kImageJPG, "JPEG"}, {kImageGIF, "GIF"}, {kImageBMP, "BMP"}};
// The snapshot's list.
const SImageTypeText kSnapshotTypes[] = {{kImageGIF, "GIF"}, {kImageJPG, "JPG"}, {kImageBMP, "BMP"}};

// An unlisted type gives an empty string and never null, so callers may test the first character
// or build a CString from the result.
template <size_t N>
const char* TypeText(const SImageTypeText (&table)[N], LONG type) {
  for (const SImageTypeText& row : table)
    if (row.type == type) return row.text;
  return "";
}

// Matches the whole text with case, so "JPG" is found in the snapshot table but not in
// kImageTypes, which spells it "JPEG". On null or unknown text it returns false and leaves type as
// the caller set it.
template <size_t N>
bool TypeOf(const SImageTypeText (&table)[N], const char* text, EImageType& type) {
  for (const SImageTypeText& row : table)
    if (text && std::strcmp(row.text, text) == 0) return type = row.type, true;
  return false;
}

}  // namespace

// CImageOutputController

CImageOutputController::CImageOutputController() { SetAcceptedType(CImageOutput::kType); }

bool CImageOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CImageOutput::kTypeChanged) return ReflectImageType(), true;
  if (code == CImageOutput::kQualityChanged) return ReflectQuality(), true;
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CImageOutputController::SetControls(CComboBox* typeList, CSliderCtrl* qualitySlider) {
  mTypeList = typeList;
  mQualitySlider = qualitySlider;
  // EnterQuality checks against the same 0 to 100, so the two places must change together.
  UControllerControls::SetSliderRange(mQualitySlider, 0, 100);
}

void CImageOutputController::SetStatics(CStatic* qualityValue) { mQualityValue = qualityValue; }

CString CImageOutputController::GetImageTypeText(EImageType type) { return TypeText(kImageTypes, type); }

// The enum value goes along as item data, but EnterImageType looks the type up by its text, so a
// type without a row in kImageTypes could not be chosen this way.
void CImageOutputController::AddImageType(EImageType type) {
  UControllerControls::AddItem(mTypeList, GetImageTypeText(type), static_cast<DWORD_PTR>(type));
}

void CImageOutputController::PopulateImageTypeCombo() {
  if (!mTypeList) return;
  // Refresh can run many times over the same list, so the old items go first; otherwise each pass
  // would add the three types again.
  UControllerControls::ResetContent(mTypeList);
  for (const SImageTypeText& row : kImageTypes) AddImageType(row.type);
}

void CImageOutputController::ReflectImageType() {
  if (GetOutput()) UControllerControls::SelectText(mTypeList, GetImageTypeText(GetOutput()->GetType()), false);
}

void CImageOutputController::ReflectQuality() {
  if (!GetOutput()) return;
  UControllerControls::SetSliderPos(mQualitySlider, GetOutput()->GetQuality());
  UControllerControls::SetText(mQualityValue, UControllerControls::Print("%d", GetOutput()->GetQuality()));
}

// The kImageJPG start value is never stored by itself: the conditions run left to right, and
// SetType is reached only after TypeOf has found a row and written its type.
void CImageOutputController::EnterImageType() {
  CString text;
  EImageType type = kImageJPG;
  if (!GetOutput() || !mTypeList) return;
  if (!UControllerControls::GetSelectedText(mTypeList, text) || !TypeOf(kImageTypes, text, type) ||
      !GetOutput()->SetType(type))
    ReflectImageType();
}

void CImageOutputController::EnterQuality() {
  int position = 0;
  if (!GetOutput() || !UControllerControls::GetSliderPos(mQualitySlider, position)) return;
  // The range test must come before the cast, because an unsigned char would wrap: 300 would turn
  // into 44 and look like a valid quality.
  if (position < 0 || position > 100 || !GetOutput()->SetQuality(static_cast<unsigned char>(position)))
    ReflectQuality();
}

// The list is filled before the type is reflected, since refilling drops the selection and
// SelectText needs the items to be there.
void CImageOutputController::Refresh() {
  PopulateImageTypeCombo();
  ReflectImageType();
  ReflectQuality();
}

// CSnapshotOutputController

CSnapshotOutputController::CSnapshotOutputController() { SetAcceptedType(CSnapshotOutput::kType); }

// Copies the base part only. The control pointers and the three entry slots start as null from
// their member initializers, so a copy listens to no field and needs its own SetControls call.
CSnapshotOutputController::CSnapshotOutputController(const CSnapshotOutputController& other)
    : CObjectController2(other) {}

// Moving each slot to null ends the listening, so that no entry field goes on notifying a
// destroyed controller.
CSnapshotOutputController::~CSnapshotOutputController() {
  UControllerControls::MoveListening(this, mPositionEntry, nullptr);
  UControllerControls::MoveListening(this, mWidthEntry, nullptr);
  UControllerControls::MoveListening(this, mHeightEntry, nullptr);
}

bool CSnapshotOutputController::ListenToMessage(LONG message, const void* p, const void* q) {
  // When a field dies, its slot and its control pointer are cleared together, so neither the
  // destructor nor a later Reflect or Enter call touches it. There is no return here: the base
  // class gets the message as well.
  if (message == kBroadcasterDyingMessage && p) {
    if (p == mPositionEntry) mPositionEntry = nullptr, mPositionField = nullptr;
    if (p == mWidthEntry) mWidthEntry = nullptr, mWidthField = nullptr;
    if (p == mHeightEntry) mHeightEntry = nullptr, mHeightField = nullptr;
  }
  // A committed entry is handled by the field that sent it and goes no further; one from any other
  // sender falls through to the base class.
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mPositionField)) return EnterPosition(), true;
    if (UControllerControls::IsSender(p, mWidthField)) return EnterWidth(), true;
    if (UControllerControls::IsSender(p, mHeightField)) return EnterHeight(), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CSnapshotOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CSnapshotOutput::kFrameCaptureChanged:
      ReflectFrameCapture();
      return true;
    case CSnapshotOutput::kImageTypeChanged:
      ReflectImageType();
      return true;
    case CSnapshotOutput::kCapturePositionChanged:
      ReflectPosition();
      return true;
    case CSnapshotOutput::kResizeChanged:
      ReflectResize();
      return true;
    case CSnapshotOutput::kWidthChanged:
      ReflectWidth();
      return true;
    case CSnapshotOutput::kHeightChanged:
      ReflectHeight();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CSnapshotOutputController::SetControls(CButton* saveThumbnails, CComboBox* formatList, CEntryField* positionField,
                                            CButton* resize, CEntryField* widthField, CEntryField* heightField) {
  mSaveThumbnails = saveThumbnails;
  mFormatList = formatList;
  mPositionField = positionField;
  mResize = resize;
  mWidthField = widthField;
  mHeightField = heightField;
  // Each slot remembers the broadcaster now listened to, which lets a second SetControls call
  // leave the former fields before joining the new ones. The values are not shown until a Refresh
  // or a Reflect call.
  UControllerControls::MoveListening(this, mPositionEntry, positionField);
  UControllerControls::MoveListening(this, mWidthEntry, widthField);
  UControllerControls::MoveListening(this, mHeightEntry, heightField);
}

void CSnapshotOutputController::SetStatics(CStatic* formatLabel, CStatic* positionLabel, CStatic* percentLabel,
                                           CStatic* widthLabel, CStatic* heightLabel) {
  mFormatLabel = formatLabel;
  mPositionLabel = positionLabel;
  mPercentLabel = percentLabel;
  mWidthLabel = widthLabel;
  mHeightLabel = heightLabel;
}

bool CSnapshotOutputController::ShowCaptureOptions() const {
  return GetOutput() && GetOutput()->GetFrameCapture() == kFrameCaptureByTime;
}

// ShowCaptureOptions is false without an object, so it must stay on the left to guard the
// GetResize call.
bool CSnapshotOutputController::ShowSizingOptions() const { return ShowCaptureOptions() && GetOutput()->GetResize(); }

// Adding a half before truncating rounds to the nearest percent. It also absorbs binary fractions:
// 0.29 * 100 comes out slightly below 29 and would be cut to 28, but with the half added it gives
// 29.
int CSnapshotOutputController::GetPercent(double position) {
  return static_cast<int>(std::trunc(position * 100 + 0.5));
}

void CSnapshotOutputController::PopulateImageTypeCombo() {
  if (!GetOutput() || !mFormatList) return;
  UControllerControls::ResetContent(mFormatList);
  for (const SImageTypeText& row : kSnapshotTypes) UControllerControls::AddItem(mFormatList, row.text, row.type);
}

// Visibility of the size fields depends on both the capture mode and the resize flag, so
// ReflectFrameCapture and ReflectResize both end here.
void CSnapshotOutputController::ShowSizing() {
  const bool sizing = ShowSizingOptions();
  for (CWnd* window : {static_cast<CWnd*>(mWidthLabel), static_cast<CWnd*>(mWidthField),
                       static_cast<CWnd*>(mHeightLabel), static_cast<CWnd*>(mHeightField)})
    UControllerControls::Show(window, sizing);
}

// Without an object it returns early and leaves the windows as visible or hidden as they were.
void CSnapshotOutputController::ReflectFrameCapture() {
  if (!GetOutput()) return;
  UControllerControls::SetCheck(mSaveThumbnails, GetOutput()->GetFrameCapture() == kFrameCaptureByTime);
  const bool capture = ShowCaptureOptions();
  for (CWnd* window :
       {static_cast<CWnd*>(mFormatLabel), static_cast<CWnd*>(mFormatList), static_cast<CWnd*>(mPositionLabel),
        static_cast<CWnd*>(mPositionField), static_cast<CWnd*>(mPercentLabel), static_cast<CWnd*>(mResize)})
    UControllerControls::Show(window, capture);
  ShowSizing();
}

void CSnapshotOutputController::ReflectImageType() {
  if (!GetOutput()) return;
  const char* text = TypeText(kSnapshotTypes, GetOutput()->GetImageType());
  // A type missing from the table leaves the list's selection alone.
  if (*text) UControllerControls::SelectText(mFormatList, text, false);
}

void CSnapshotOutputController::ReflectPosition() {
  if (GetOutput())
    UControllerControls::SetText(mPositionField,
                                 UControllerControls::Print("%d", GetPercent(GetOutput()->GetCapturePosition())));
}

void CSnapshotOutputController::ReflectResize() {
  if (!GetOutput()) return;
  UControllerControls::SetCheck(mResize, GetOutput()->GetResize());
  ShowSizing();
}

void CSnapshotOutputController::ReflectWidth() {
  if (GetOutput()) UControllerControls::SetText(mWidthField, UControllerControls::Print("%d", GetOutput()->GetWidth()));
}

void CSnapshotOutputController::ReflectHeight() {
  if (GetOutput())
    UControllerControls::SetText(mHeightField, UControllerControls::Print("%d", GetOutput()->GetHeight()));
}

// The check box can express two modes only, so checking it stores kFrameCaptureByTime and clearing
// it stores kFrameCaptureNone.
void CSnapshotOutputController::EnterFrameCapture() {
  bool checked = false;
  if (!GetOutput() || !UControllerControls::GetCheck(mSaveThumbnails, checked)) return;
  if (!GetOutput()->SetFrameCapture(checked ? kFrameCaptureByTime : kFrameCaptureNone)) ReflectFrameCapture();
}

void CSnapshotOutputController::EnterImageType() {
  if (!GetOutput() || !mFormatList) return;
  CString text;
  EImageType type = kImageJPG;
  if (!UControllerControls::GetSelectedText(mFormatList, text) || !TypeOf(kSnapshotTypes, text, type) ||
      !GetOutput()->SetImageType(type))
    ReflectImageType();
}

void CSnapshotOutputController::EnterPosition() {
  if (!GetOutput() || !mPositionField) return;
  // The field holds a whole percentage and the object a fraction, so 25 is stored as 0.25. No
  // range is checked here; the object decides, and a refusal brings back the stored percentage.
  const double position = UControllerControls::ReadInteger(UControllerControls::GetText(mPositionField)) * 0.01;
  if (!GetOutput()->SetCapturePosition(position)) ReflectPosition();
}

void CSnapshotOutputController::EnterResize() {
  bool checked = false;
  if (!GetOutput() || !UControllerControls::GetCheck(mResize, checked)) return;
  if (!GetOutput()->SetResize(checked)) ReflectResize();
}

void CSnapshotOutputController::EnterWidth() {
  if (!GetOutput() || !mWidthField) return;
  const ULONG width = UControllerControls::ReadInteger(UControllerControls::GetText(mWidthField));
  // Values above 0xFFFF are turned away before the cast to USHORT, which would otherwise reduce
  // 70000 to 4464. EnterHeight follows the same rule.
  if (width > 0xFFFF || !GetOutput()->SetWidth(static_cast<USHORT>(width))) ReflectWidth();
}

void CSnapshotOutputController::EnterHeight() {
  if (!GetOutput() || !mHeightField) return;
  const ULONG height = UControllerControls::ReadInteger(UControllerControls::GetText(mHeightField));
  if (height > 0xFFFF || !GetOutput()->SetHeight(static_cast<USHORT>(height))) ReflectHeight();
}

// PopulateImageTypeCombo has to precede ReflectImageType, because it empties the list and with it
// the selection.
void CSnapshotOutputController::Refresh() {
  ReflectFrameCapture();
  PopulateImageTypeCombo();
  ReflectImageType();
  ReflectPosition();
  ReflectResize();
  ReflectWidth();
  ReflectHeight();
}

// An unbound controller reads the same as one whose capture is off. For any other mode a stored
// position of 0.25 gives "Capture thumbnail at position 25%", the doubled percent sign printing as
// one.
char* CSnapshotOutputController::GetText() {
  if (GetOutput() && GetOutput()->GetFrameCapture() != kFrameCaptureNone)
    return UStringBuffer::Text(UControllerControls::Print("Capture thumbnail at position %d%%",
                                                          GetPercent(GetOutput()->GetCapturePosition())));
  return UStringBuffer::Text("Do not capture thumbnail");
}
