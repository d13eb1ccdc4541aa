/*
 * Connects combo boxes and entry fields to the encoding options of an output: TV type, track mode
 * and complexity, key frame and latency, flip and rotation. Constant tables pair stored values
 * with list texts; the same table fills a list, selects its entry and translates the user's choice
 * back. Enter methods pass a choice to the object's setter and reflect the stored value when the
 * setter returns false. Respond answers change codes by reflecting the option concerned. Audio and
 * video tracks share a base controller, whose derived classes supply the mode table and store the
 * mode.
 */
#include "studioui/controllers/EncodingOptionControllers.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

namespace {

// Takes the length from the array's type, so a table can grow without a count to maintain. It
// accepts only real arrays; where a table is passed on as a pointer, its count has to travel with
// it.
template <size_t N>
constexpr int Count(const SOptionChoice (&)[N]) {
  return static_cast<int>(N);
}

// A value that is not in the table gives an empty text, not null, so the result can go straight
// into a CString.
const char* ChoiceText(const SOptionChoice* table, int count, LONG value) {
  for (int i = 0; i < count; ++i)
    if (table[i].value == value) return table[i].text;
  return "";
}

// The comparison is exact, including case. Null or unknown text gives 0, which a caller cannot
// tell from a table entry whose value is 0.
LONG ChoiceValue(const SOptionChoice* table, int count, const char* text) {
  for (int i = 0; i < count; ++i)
    if (text && std::strcmp(table[i].text, text) == 0) return table[i].value;
  return 0;
}

// Entries are added in table order. The flip and rotation lists depend on this, as their Reflect
// and Enter methods use the table index as the list position; such a list must not sort its items.
void PopulateChoices(CComboBox* list, const SOptionChoice* table, int count) {
  if (!list) return;
  UControllerControls::ResetContent(list);
  for (int i = 0; i < count; ++i)
    UControllerControls::AddItem(list, table[i].text, static_cast<DWORD_PTR>(table[i].value));
}

const SOptionChoice kTvTypes[] = {{kTvNtsc, "NTSC"}, {kTvPal, "PAL"}};
// The texts are the class's own constants, and EnterComplexity finds the value again by comparing
// with them, so the texts within a table have to differ.
const SOptionChoice kComplexities[] = {{kComplexityLow, CTrackComplexityController::kComplexityLowText},
                                       {kComplexityMedium, CTrackComplexityController::kComplexityMediumText},
                                       {kComplexityHigh, CTrackComplexityController::kComplexityHighText}};
const SOptionChoice kAudioModes[] = {{kAudioModeMusic, CAudioComplexityController::kModeMusicText},
                                     {kAudioModeVoice, CAudioComplexityController::KModeVoiceText}};
const SOptionChoice kVideoModes[] = {{kVideoModeNormal, CVideoComplexityController::kModeNormalText},
                                     {kVideoModeSmooth, CVideoComplexityController::KModeSmoothText},
                                     {kVideoModeSharp, CVideoComplexityController::KModeSharpText},
                                     {kVideoModeSlideShow, CVideoComplexityController::KModeSlideShowText}};
// List positions, in the order the lists show them: the flip list puts
// vertical (2) before horizontal (1).
const SOptionChoice kFlips[] = {{kImageFlipNone, "None"},
                                {kImageFlipVertical, CVideoTransformationController::kFlipVerticalText},
                                {kImageFlipHorizontal, CVideoTransformationController::kFlipHorizontalText}};
// Here too the order of the rows is the order of the list, and EnterRotate reads the value from
// the row at the selected position.
const SOptionChoice kRotations[] = {{kImageRotationNone, "None"},
                                    {kImageRotationLeft, CVideoTransformationController::kRotateLeftText},
                                    {kImageRotationRight, CVideoTransformationController::kRotateRightText},
                                    {kImageRotation180, CVideoTransformationController::kRotate180Text}};

// Gives the row that holds a value, or -1 if there is none. For flips the position differs from
// the value: horizontal, value 1, is at position 2.
int PositionOf(const SOptionChoice* table, int count, LONG value) {
  for (int i = 0; i < count; ++i)
    if (table[i].value == value) return i;
  return -1;
}

}  // namespace

// CTvOutputTypeController

CTvOutputTypeController::CTvOutputTypeController() { SetAcceptedType(CMediaOutput2::kType); }

bool CTvOutputTypeController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CMediaOutput2::kTvTypeChanged) {
    ReflectTvType();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

// Refreshes at once, while the other controllers here only store their controls and leave the
// refresh to the caller.
void CTvOutputTypeController::SetControls(CComboBox* tvList) {
  mTvList = tvList;
  Refresh();
}

void CTvOutputTypeController::PopulateTvTypeCombo() { PopulateChoices(mTvList, kTvTypes, Count(kTvTypes)); }

// A type that is not in the table has no text, and the list then keeps its selection.
void CTvOutputTypeController::ReflectTvType() {
  if (!GetOutput()) return;
  CString text = GetTvTypeText(GetOutput()->GetTvType());
  if (!text.IsEmpty()) UControllerControls::SelectText(mTvList, text, false);
}

// Nothing is stored when no text is selected; otherwise the lookup would turn an empty text into 0
// and set that as the type.
void CTvOutputTypeController::EnterTvType() {
  CString text;
  if (!GetOutput() || !UControllerControls::GetSelectedText(mTvList, text)) return;
  if (!GetOutput()->SetTvType(GetTvType(text))) ReflectTvType();
}

void CTvOutputTypeController::Refresh() {
  PopulateTvTypeCombo();
  ReflectTvType();
}

CString CTvOutputTypeController::GetTvTypeText(ETvType type) { return ChoiceText(kTvTypes, Count(kTvTypes), type); }

ETvType CTvOutputTypeController::GetTvType(const char* text) {
  return static_cast<ETvType>(ChoiceValue(kTvTypes, Count(kTvTypes), text));
}

// CTrackComplexityController

CTrackComplexityController::CTrackComplexityController(LONG type, LONG modeChangedCode, const SOptionChoice* modes,
                                                       int modeCount)
    : mModeChangedCode(modeChangedCode), mModes(modes), mModeCount(modeCount) {
  // Nothing is populated or reflected here: the mode is read through virtual methods of the
  // derived classes, and their part of the object does not exist yet while this constructor runs.
  // The mode table is kept as a pointer, so it has to outlive the controller.
  SetAcceptedType(type);
}

// The mode code is a member that differs between audio and video, so it cannot be a case label and
// is compared with an if.
bool CTrackComplexityController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == mModeChangedCode) {
    ReflectMode();
    return true;
  }
  if (code == CTrackOutput::kComplexityChanged) {
    ReflectComplexity();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CTrackComplexityController::SetControls(CComboBox* modeList, CComboBox* complexityList) {
  mModeList = modeList;
  mComplexityList = complexityList;
}

void CTrackComplexityController::PopulateModeCombo() { PopulateChoices(mModeList, mModes, mModeCount); }

void CTrackComplexityController::PopulateComplexityCombo() {
  PopulateChoices(mComplexityList, kComplexities, Count(kComplexities));
}

// The test for an output also protects GetStoredMode, which uses the output without a test of its
// own.
void CTrackComplexityController::ReflectMode() {
  if (GetOutput()) UControllerControls::SelectText(mModeList, GetModeText(GetStoredMode()), false);
}

void CTrackComplexityController::ReflectComplexity() {
  if (GetOutput())
    UControllerControls::SelectText(mComplexityList, GetComplexityText(GetOutput()->GetComplexity()), false);
}

// The output is tested before StoreMode is reached, since StoreMode relies on it. A false result
// selects the stored mode again.
void CTrackComplexityController::EnterMode() {
  CString text;
  if (!GetOutput() || !UControllerControls::GetSelectedText(mModeList, text)) return;
  if (!StoreMode(GetMode(text))) ReflectMode();
}

void CTrackComplexityController::EnterComplexity() {
  CString text;
  if (!GetOutput() || !UControllerControls::GetSelectedText(mComplexityList, text)) return;
  if (!GetOutput()->SetComplexity(static_cast<EEncodingComplexity>(GetComplexity(text)))) ReflectComplexity();
}

// Each list is selected right after it is filled, because filling resets it and loses the
// selection.
void CTrackComplexityController::Refresh() {
  PopulateModeCombo();
  ReflectMode();
  PopulateComplexityCombo();
  ReflectComplexity();
}

char* CTrackComplexityController::GetText() {
  if (!GetOutput()) return UStringBuffer::Reserve(1);
  // Mode first, then a blank and the complexity; a value missing from its table adds no text, but
  // the blank stays.
  CString text = GetModeText(GetStoredMode()) + " " + GetComplexityText(GetOutput()->GetComplexity());
  return UStringBuffer::Text(text);
}

CString CTrackComplexityController::GetModeText(LONG value) const { return ChoiceText(mModes, mModeCount, value); }

CString CTrackComplexityController::GetComplexityText(LONG value) {
  return ChoiceText(kComplexities, Count(kComplexities), value);
}

LONG CTrackComplexityController::GetMode(const char* text) const { return ChoiceValue(mModes, mModeCount, text); }

LONG CTrackComplexityController::GetComplexity(const char* text) {
  return ChoiceValue(kComplexities, Count(kComplexities), text);
}

// The type, the change code and the table must belong together: the type is what makes the casts
// in GetStoredMode and StoreMode valid, and the table's values are the ones those methods
// exchange.
CAudioComplexityController::CAudioComplexityController()
    : CTrackComplexityController(CAudioOutput2::kType, CAudioOutput2::kAudioModeChanged, kAudioModes,
                                 Count(kAudioModes)) {}

// Needs an output; the callers in the base class test for it first.
LONG CAudioComplexityController::GetStoredMode() const {
  return static_cast<CAudioOutput2*>(GetOutput())->GetAudioMode();
}

bool CAudioComplexityController::StoreMode(LONG mode) {
  return static_cast<CAudioOutput2*>(GetOutput())->SetAudioMode(static_cast<EAudioMode>(mode));
}

CVideoComplexityController::CVideoComplexityController()
    : CTrackComplexityController(CVideoOutput2::kType, CVideoOutput2::kVideoModeChanged, kVideoModes,
                                 Count(kVideoModes)) {}

// As for audio, the caller has to make sure that there is an output.
LONG CVideoComplexityController::GetStoredMode() const {
  return static_cast<CVideoOutput2*>(GetOutput())->GetVideoMode();
}

bool CVideoComplexityController::StoreMode(LONG mode) {
  return static_cast<CVideoOutput2*>(GetOutput())->SetVideoMode(static_cast<EVideoMode>(mode));
}

// CVideoKeyFrameController

CVideoKeyFrameController::CVideoKeyFrameController() { SetAcceptedType(CVideoOutput2::kType); }

// Only the base part is copied. The copy does not take over the other controller's fields, with
// which it was never registered as a listener, so it needs its own SetControls call.
CVideoKeyFrameController::CVideoKeyFrameController(const CVideoKeyFrameController& other) : CObjectController2(other) {}

// Takes this controller off the fields that still exist; those that died earlier were set to null
// in ListenToMessage.
CVideoKeyFrameController::~CVideoKeyFrameController() {
  Listen(mKeyFrameEntry, nullptr);
  Listen(mLatencyEntry, nullptr);
}

// The slot is passed by reference, so the stored pointer and the registration are changed
// together.
void CVideoKeyFrameController::Listen(CBroadcaster*& slot, CBroadcaster* control) {
  UControllerControls::MoveListening(this, slot, control);
}

// Each control is held twice: as a field for reading and writing its text, and as a broadcaster
// for listening. Null for a field ends the listening to the old one.
void CVideoKeyFrameController::SetControls(CEntryField* keyFrameField, CEntryField* latencyField) {
  mKeyFrameField = keyFrameField;
  mLatencyField = latencyField;
  Listen(mKeyFrameEntry, keyFrameField);
  Listen(mLatencyEntry, latencyField);
}

// Both pointers to a dying field are cleared together, so that later neither a Reflect method nor
// the destructor touches it.
bool CVideoKeyFrameController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    if (p == mKeyFrameEntry) mKeyFrameEntry = nullptr, mKeyFrameField = nullptr;
    if (p == mLatencyEntry) mLatencyEntry = nullptr, mLatencyField = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    // The comma operator runs the Enter method, which returns nothing, and then makes true the
    // result, so a committed entry is not passed on.
    if (UControllerControls::IsSender(p, mKeyFrameField)) return EnterKeyFrame(), true;
    if (UControllerControls::IsSender(p, mLatencyField)) return EnterLatency(), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CVideoKeyFrameController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CVideoOutput2::kKeyFrameChanged) {
    ReflectKeyFrame();
    return true;
  }
  if (code == CVideoOutput2::kLatencyChanged) {
    ReflectLatency();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

// The cast makes the argument match %u, since a variable argument list does not convert it to the
// type that the format names.
void CVideoKeyFrameController::ReflectKeyFrame() {
  if (GetOutput())
    UControllerControls::SetText(mKeyFrameField,
                                 UControllerControls::Print("%u", static_cast<unsigned>(GetOutput()->GetKeyFrame())));
}

void CVideoKeyFrameController::ReflectLatency() {
  if (GetOutput())
    UControllerControls::SetText(mLatencyField, UControllerControls::Print("%d", GetOutput()->GetLatency()));
}

// When the setter returns false, the typed text is replaced by the stored number.
void CVideoKeyFrameController::EnterKeyFrame() {
  if (!GetOutput() || !mKeyFrameField) return;
  if (!GetOutput()->SetKeyFrame(UControllerControls::ReadInteger(UControllerControls::GetText(mKeyFrameField))))
    ReflectKeyFrame();
}

void CVideoKeyFrameController::EnterLatency() {
  if (!GetOutput() || !mLatencyField) return;
  ULONG value = UControllerControls::ReadInteger(UControllerControls::GetText(mLatencyField));
  // Values above 65535 are held at that limit before the cast, which would otherwise wrap: 70000
  // would become 4464.
  if (!GetOutput()->SetLatency(static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value))) ReflectLatency();
}

void CVideoKeyFrameController::Refresh() {
  ReflectKeyFrame();
  ReflectLatency();
}

char* CVideoKeyFrameController::GetText() {
  if (!GetOutput()) return UStringBuffer::Reserve(1);
  // A key frame of 100 and a latency of 5 give "Key Frame: 100, Latency: 5".
  return UStringBuffer::Text(UControllerControls::Print(
      "Key Frame: %u, Latency: %d", static_cast<unsigned>(GetOutput()->GetKeyFrame()), GetOutput()->GetLatency()));
}

// CVideoTransformationController

CVideoTransformationController::CVideoTransformationController() { SetAcceptedType(CVideoTransformation::kType); }

// Flip and rotation have separate codes, so a change of one leaves the selection of the other
// alone.
bool CVideoTransformationController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CVideoTransformation::kFlipChanged) {
    ReflectFlip();
    return true;
  }
  if (code == CVideoTransformation::kRotateChanged) {
    ReflectRotate();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CVideoTransformationController::SetControls(CComboBox* flipList, CComboBox* rotateList) {
  mFlipList = flipList;
  mRotateList = rotateList;
}

void CVideoTransformationController::PopulateFlipCombo() { PopulateChoices(mFlipList, kFlips, Count(kFlips)); }

void CVideoTransformationController::PopulateRotateCombo() {
  PopulateChoices(mRotateList, kRotations, Count(kRotations));
}

// Selects by position and not by text, so the list must have been filled from kFlips. A control
// whose window does not exist is skipped, because there is nothing to send the selection to.
void CVideoTransformationController::ReflectFlip() {
  if (!GetTransformation() || !mFlipList || !mFlipList->GetSafeHwnd()) return;
  int position = PositionOf(kFlips, Count(kFlips), GetTransformation()->GetFlip());
  // A stored value outside the table leaves the present selection as it is.
  if (position >= 0) mFlipList->SetCurSel(position);
}

void CVideoTransformationController::ReflectRotate() {
  if (!GetTransformation() || !mRotateList || !mRotateList->GetSafeHwnd()) return;
  int position = PositionOf(kRotations, Count(kRotations), GetTransformation()->GetRotate());
  if (position >= 0) mRotateList->SetCurSel(position);
}

void CVideoTransformationController::EnterFlip() {
  if (!GetTransformation() || !mFlipList || !mFlipList->GetSafeHwnd()) return;
  int position = mFlipList->GetCurSel();
  // Position 1 gives value 2, vertical. Without a selection GetCurSel returns a negative number,
  // and the range test then makes the value 0 instead of reading outside the table.
  LONG value = position >= 0 && position < Count(kFlips) ? kFlips[position].value : 0;
  if (!GetTransformation()->SetFlip(static_cast<EImageFlip>(value))) ReflectFlip();
}

// Works like EnterFlip, with the position taken as an index into kRotations and 0 for a position
// outside it.
void CVideoTransformationController::EnterRotate() {
  if (!GetTransformation() || !mRotateList || !mRotateList->GetSafeHwnd()) return;
  int position = mRotateList->GetCurSel();
  LONG value = position >= 0 && position < Count(kRotations) ? kRotations[position].value : 0;
  if (!GetTransformation()->SetRotate(static_cast<EImageRotation>(value))) ReflectRotate();
}

// Both lists have to be filled first, since a position can only be selected once its entry exists.
void CVideoTransformationController::Refresh() {
  PopulateFlipCombo();
  PopulateRotateCombo();
  ReflectFlip();
  ReflectRotate();
}

// Describes flip and rotation as one phrase: a horizontal flip with rotation value 3 gives "Flip
// horizontally, then rotate 180 degrees", while rotation value 1 alone gives "Rotate left".
char* CVideoTransformationController::GetText() {
  CVideoTransformation* transformation = GetTransformation();
  if (!transformation) return UStringBuffer::Reserve(1);
  CString text;
  if (transformation->GetFlip() == kImageFlipHorizontal) text = "Flip horizontally";
  if (transformation->GetFlip() == kImageFlipVertical) text = "Flip vertically";
  // Indexed by the stored rotation value and not by list position, so the order of both arrays has
  // to follow the values of the rotation enumeration.
  static const char* const kAfterFlip[] = {"", ", then rotate left", ", then rotate right",
                                           ", then rotate 180 degrees"};
  static const char* const kAlone[] = {"", "Rotate left", "Rotate right", "Rotate 180 degrees"};
  LONG rotate = transformation->GetRotate();
  // The range test keeps the index inside the arrays; 0 or an unknown value adds nothing. An empty
  // text means no flip was named, which selects the wording that stands alone.
  if (rotate >= 1 && rotate <= 3) text += text.IsEmpty() ? kAlone[rotate] : kAfterFlip[rotate];
  return UStringBuffer::Text(text);
}
