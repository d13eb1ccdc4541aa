/*
 * Keeps the controls of one slide, and those of a whole slide show, in step with the bound model
 * object. The Enter methods read a control and pass the value to the model's setter; when the
 * setter returns false, the matching Reflect method puts the stored value back on screen. In the
 * other direction, the model's change codes reach Respond, which calls the Reflect method
 * concerned. Commits of typed text arrive through ListenToMessage. Each control listened to has a
 * second, broadcaster pointer beside its typed one, and the two must be set and cleared together.
 */
#include "studioui/controllers/SlideShowControllers.h"

#include "platform/mfc/Controls.h"
#include "studioui/controllers/AspectRatioController.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

namespace {

// Gives both the order of the items and the set of types GetDurationType can recognise, so a type
// left out here could be neither listed nor read back.
constexpr ESlideDuration kDurationTypes[] = {kSlideDurationAuto, kSlideDurationSame, kSlideDurationSpecifyEach};
// Suggestions only: EnterDurationByEditing also takes typed times that are not listed.
constexpr const char* kListedDurations[] = {"1", "2", "3", "4", "5"};

}  // namespace

// ---------------------------------------------------------------------------
// One slide

CSlideInfo2Controller::CSlideInfo2Controller() { SetAcceptedType(CSlideInfo2::kType); }

// Listening belongs to each controller, so the copy registers itself through SetControls instead
// of taking over the other's broadcaster pointers.
CSlideInfo2Controller::CSlideInfo2Controller(const CSlideInfo2Controller& other) : CObjectController2(other) {
  SetControls(other.mFilePath, other.mAspectList, other.mDuration);
  SetStatics(other.mDurationLabel, other.mUnitLabel);
  SetObject(other.GetObject(), false);
}

CSlideInfo2Controller& CSlideInfo2Controller::operator=(const CSlideInfo2Controller& other) {
  if (this != &other) {
    SetControls(other.mFilePath, other.mAspectList, other.mDuration);
    SetStatics(other.mDurationLabel, other.mUnitLabel);
    SetObject(other.GetObject(), false);
  }
  return *this;
}

// The record, the combo and the field would otherwise keep a pointer to a destroyed listener.
CSlideInfo2Controller::~CSlideInfo2Controller() {
  SetAspectRecord(nullptr);
  UControllerControls::MoveListening(this, mAspectEntry, nullptr);
  UControllerControls::MoveListening(this, mDurationEntry, nullptr);
}

// Moves the listening from the old record to the new one. The early return keeps a rebind of the
// same record from touching its listener list, and null just drops the old record.
void CSlideInfo2Controller::SetAspectRecord(CAspectRatioInfo2* record) {
  if (record == mAspectRatio) return;
  if (mAspectRatio) mAspectRatio->RemoveListener(this);
  mAspectRatio = record;
  if (mAspectRatio) mAspectRatio->AddListener(this);
}

// The base class binds first, because GetSlide reads the bound object. The record is part of the
// slide, so it has to be exchanged whenever the slide is.
void CSlideInfo2Controller::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  CSlideInfo2* slide = GetSlide();
  SetAspectRecord(slide ? &slide->GetAspectRatio() : nullptr);
}

// The path is only displayed, so just the combo and the field are listened to.
void CSlideInfo2Controller::SetControls(CStatic* filePath, CEntryCombo* aspectRatio, CEntryField* duration) {
  mFilePath = filePath;
  mAspectList = aspectRatio;
  mDuration = duration;
  UControllerControls::MoveListening(this, mAspectEntry, aspectRatio);
  UControllerControls::MoveListening(this, mDurationEntry, duration);
}

CString CSlideInfo2Controller::GetAspectRatioText(double ratio) {
  return CAspectRatioController::GetAspectRatioText(ratio);
}

double CSlideInfo2Controller::GetAspectRatio(CComboBox* list) { return CAspectRatioController::GetAspectRatio(list); }

double CSlideInfo2Controller::GetAspectRatioByEditing(CComboBox* list) {
  return CAspectRatioController::GetAspectRatioByEditing(list);
}

void CSlideInfo2Controller::PopulateAspectRatioCombo() {
  CAspectRatioController::PopulateAspectRatioCombo(mAspectList);
}

void CSlideInfo2Controller::ReflectFilePath() {
  if (CSlideInfo2* slide = GetSlide()) UControllerControls::SetText(mFilePath, slide->GetImageFile().GetFilePath());
}

void CSlideInfo2Controller::ReflectAspectRatio() {
  if (mAspectRatio) UControllerControls::SelectText(mAspectList, GetAspectRatioText(mAspectRatio->GetInput()), true);
}

// Six decimals are shown, so 2.5 appears as "2.500000".
void CSlideInfo2Controller::ReflectDuration() {
  if (CSlideInfo2* slide = GetSlide())
    UControllerControls::SetText(mDuration, UControllerControls::Print("%f", slide->GetDuration()));
}

void CSlideInfo2Controller::EnterAspectRatio() {
  CString text;
  // The text fetched here only tests that an item is selected; the ratio itself is read from the
  // list below. Without a selection the stored ratio stays.
  if (!mAspectRatio || !UControllerControls::GetSelectedText(mAspectList, text)) return;
  if (!mAspectRatio->SetInput(GetAspectRatio(mAspectList))) ReflectAspectRatio();
}

// Needs no selected item, unlike EnterAspectRatio, since typed text may match none.
void CSlideInfo2Controller::EnterAspectRatioByEditing() {
  if (!mAspectRatio || !mAspectList) return;
  if (!mAspectRatio->SetInput(GetAspectRatioByEditing(mAspectList))) ReflectAspectRatio();
}

void CSlideInfo2Controller::EnterDuration() {
  CSlideInfo2* slide = GetSlide();
  if (!slide || !mDuration) return;
  if (!slide->SetDuration(UControllerControls::ReadFraction(UControllerControls::GetText(mDuration))))
    ReflectDuration();
}

// The combo is filled before the ratio is reflected, so that its text can be found among the
// items.
void CSlideInfo2Controller::Refresh() {
  CObjectController2::Refresh();
  PopulateAspectRatioCombo();
  ReflectFilePath();
  ReflectAspectRatio();
  ReflectDuration();
}

bool CSlideInfo2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // The record is converted to its CBroadcaster part before comparing, as that base may lie at
    // another address than the whole object. Pointers are only compared and cleared here, and the
    // message still goes on to the base class.
    if (mAspectRatio && p == static_cast<CBroadcaster*>(mAspectRatio)) mAspectRatio = nullptr;
    if (p == mAspectEntry) mAspectEntry = nullptr, mAspectList = nullptr;
    if (p == mDurationEntry) mDurationEntry = nullptr, mDuration = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mAspectList)) return EnterAspectRatioByEditing(), true;
    if (UControllerControls::IsSender(p, mDuration)) return EnterDuration(), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CSlideInfo2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    // Sent by the aspect-ratio record, not the slide, and received because SetAspectRecord listens
    // to it separately.
    case CAspectRatioInfo2::kInputChanged:
      ReflectAspectRatio();
      return true;
    case CSlideInfo2::kDurationChanged:
      ReflectDuration();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// ---------------------------------------------------------------------------
// The show

CSlideShow2Controller::CSlideShow2Controller() { SetAcceptedType(CSlideShow2::kType); }

CSlideShow2Controller::CSlideShow2Controller(const CSlideShow2Controller& other) : CObjectController2(other) {
  SetControls(other.mDurationType, other.mDuration);
  SetStatics(other.mUnitLabel);
  SetObject(other.GetObject(), false);
}

CSlideShow2Controller& CSlideShow2Controller::operator=(const CSlideShow2Controller& other) {
  if (this != &other) {
    SetControls(other.mDurationType, other.mDuration);
    SetStatics(other.mUnitLabel);
    SetObject(other.GetObject(), false);
  }
  return *this;
}

CSlideShow2Controller::~CSlideShow2Controller() { UControllerControls::MoveListening(this, mDurationEntry, nullptr); }

// Only the duration combo can be typed into and is listened to; a choice of type is taken over by
// calling EnterDurationType.
void CSlideShow2Controller::SetControls(CComboBox* durationType, CEntryCombo* duration) {
  mDurationType = durationType;
  mDuration = duration;
  UControllerControls::MoveListening(this, mDurationEntry, duration);
}

// These texts are also the keys by which GetDurationType finds the type again, so they must differ
// from each other.
const char* CSlideShow2Controller::GetDurationTypeText(ESlideDuration type) {
  switch (type) {
    case kSlideDurationAuto:
      return kAutomaticDurationText;
    case kSlideDurationSame:
      return kSpecifyDurationAllSlidesText;
    case kSlideDurationSpecifyEach:
      return kSpecifyDurationEachSlideText;
    default:
      return "";
  }
}

ESlideDuration CSlideShow2Controller::GetDurationType(CComboBox* list) {
  CString text;
  if (!UControllerControls::GetSelectedText(list, text)) return kSlideDurationSame;
  // "Specify for each slide", for example, passes the first two types and returns the third,
  // kSlideDurationSpecifyEach.
  for (ESlideDuration type : kDurationTypes)
    if (text == GetDurationTypeText(type)) return type;
  return kSlideDurationSame;
}

void CSlideShow2Controller::PopulateDurationTypeCombo() {
  // Emptied first, so that a repeated Refresh does not list the types twice.
  UControllerControls::ResetContent(mDurationType);
  for (ESlideDuration type : kDurationTypes) UControllerControls::AddItem(mDurationType, GetDurationTypeText(type));
}

void CSlideShow2Controller::PopulateDurationCombo() {
  UControllerControls::ResetContent(mDuration);
  for (const char* text : kListedDurations) UControllerControls::AddItem(mDuration, text);
}

void CSlideShow2Controller::ReflectDurationType() {
  CSlideShow2* show = GetShow();
  if (!show) return;
  UControllerControls::SelectText(mDurationType, GetDurationTypeText(show->GetDurationType()), true);
  // One common time has a meaning only for kSlideDurationSame; for the other types the combo and
  // its unit label are hidden.
  const bool forAll = show->GetDurationType() == kSlideDurationSame;
  UControllerControls::Show(mDuration, forAll);
  UControllerControls::Show(mUnitLabel, forAll);
}

// Written as text, not selected as an item, so a time outside the list can be shown too: 3 appears
// as "3.000000".
void CSlideShow2Controller::ReflectDuration() {
  if (CSlideShow2* show = GetShow())
    UControllerControls::SetText(mDuration, UControllerControls::Print("%f", show->GetSlideDuration()));
}

void CSlideShow2Controller::EnterDurationType() {
  CSlideShow2* show = GetShow();
  if (!show || !mDurationType) return;
  if (!show->SetDurationType(GetDurationType(mDurationType))) ReflectDurationType();
}

// Shared by the list choice and the typed text, so both are converted and refused alike.
void CSlideShow2Controller::EnterDurationText(const char* text) {
  CSlideShow2* show = GetShow();
  if (!show) return;
  if (!show->SetSlideDuration(UControllerControls::ReadFraction(text))) ReflectDuration();
}

// Takes the selected list item; with none selected the stored time stays.
void CSlideShow2Controller::EnterDuration() {
  CString text;
  if (UControllerControls::GetSelectedText(mDuration, text)) EnterDurationText(text);
}

void CSlideShow2Controller::EnterDurationByEditing() {
  if (mDuration) EnterDurationText(UControllerControls::GetText(mDuration));
}

// Each list is filled before its value is reflected, as filling starts by emptying the combo.
void CSlideShow2Controller::Refresh() {
  CObjectController2::Refresh();
  PopulateDurationTypeCombo();
  ReflectDurationType();
  PopulateDurationCombo();
  ReflectDuration();
}

bool CSlideShow2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // Testing p first keeps a null sender from matching an entry that is already null.
  if (message == kBroadcasterDyingMessage && p && p == mDurationEntry) mDurationEntry = nullptr, mDuration = nullptr;
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mDuration))
    return EnterDurationByEditing(), true;
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CSlideShow2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    // Also shows or hides the duration combo, which depends on the type.
    case CSlideShow2::kDurationTypeChanged:
      ReflectDurationType();
      return true;
    case CSlideShow2::kSlideDurationChanged:
      ReflectDuration();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}
