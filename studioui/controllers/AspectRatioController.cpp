/*
 * Edits the input ratio, the output ratio and the scaling mode of an aspect ratio object through
 * two lists that accept typed text and a third for the mode. A picked or typed text becomes a
 * number in ReadAspectRatio and is set on the object; change codes come back through Respond to
 * the Reflect methods. The scaling modes on offer depend on which ratio is larger, so showing
 * either ratio also refills the scaling list. GetText sums up the three settings in one phrase.
 */
#include "studioui/controllers/AspectRatioController.h"

#include <cmath>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

namespace {

// One row joins a ratio to its list text. The table is searched in both directions, so a ratio
// picked by name is shown under the same name again.
struct SNamedRatio {
  double ratio;
  const char* text;
};

// The order here is the order in the lists. GetAspectRatioText compares with ==, so a name is
// found only for exactly the same double: 16.0 / 9.0 is shown as "16 x 9 - Wide", but 1.78 as
// "1.78".
const SNamedRatio kNamedRatios[] = {
    {4.0 / 3.0, "4 x 3 - TV"}, {16.0 / 9.0, "16 x 9 - Wide"}, {2.11, "2.11"}, {2.35, "2.35"}};

}  // namespace

CAspectRatioController::CAspectRatioController() { SetAcceptedType(CAspectRatioInfo2::kType); }

// Only the base part is copied. The copy has no controls and listens to no list until SetControls
// is called.
CAspectRatioController::CAspectRatioController(const CAspectRatioController& other) : CObjectController2(other) {}

CAspectRatioController::~CAspectRatioController() {
  // A null target ends the listening to each list, so neither keeps a pointer to this controller.
  UControllerControls::MoveListening(this, mInputEntry, nullptr);
  UControllerControls::MoveListening(this, mOutputEntry, nullptr);
}

bool CAspectRatioController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // Entry and list are the same control, set together in SetControls, so both pointers must be
    // cleared together.
    if (p == mInputEntry) mInputEntry = nullptr, mInputList = nullptr;
    if (p == mOutputEntry) mOutputEntry = nullptr, mOutputList = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    // A committed entry may hold typed text that is no list item, so it is read from the edit
    // field and not from the selection.
    if (UControllerControls::IsSender(p, mInputList)) return EnterInputByEditing(), true;
    if (UControllerControls::IsSender(p, mOutputList)) return EnterOutputByEditing(), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CAspectRatioController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAspectRatioInfo2::kInputChanged:
      ReflectInput();
      return true;
    case CAspectRatioInfo2::kOutputChanged:
      ReflectOutput();
      return true;
    case CAspectRatioInfo2::kScalingChanged:
      ReflectScaling();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CAspectRatioController::SetControls(CEntryCombo* inputList, CEntryCombo* outputList, CComboBox* scalingList) {
  mInputList = inputList;
  mOutputList = outputList;
  mScalingList = scalingList;
  UControllerControls::MoveListening(this, mInputEntry, inputList);
  UControllerControls::MoveListening(this, mOutputEntry, outputList);
}

void CAspectRatioController::PopulateAspectRatioCombo(CComboBox* list) {
  if (!list) return;
  UControllerControls::ResetContent(list);
  for (const SNamedRatio& named : kNamedRatios) UControllerControls::AddItem(list, named.text);
}

void CAspectRatioController::PopulateInputCombo() { PopulateAspectRatioCombo(mInputList); }

void CAspectRatioController::PopulateOutputCombo() { PopulateAspectRatioCombo(mOutputList); }

void CAspectRatioController::PopulateScalingCombo() {
  CAspectRatioInfo2* info = GetInfo();
  if (!mScalingList || !info) return;
  UControllerControls::ResetContent(mScalingList);
  UControllerControls::AddItem(mScalingList, kScaleToFitText);
  // Going from 16 x 9 to 4 x 3 makes the output smaller (1.33 < 1.78), which offers letter box and
  // pan scan. The opposite way offers pillar box and tilt scan. Equal ratios leave only scale to
  // fit.
  if (info->GetOutput() < info->GetInput()) {
    UControllerControls::AddItem(mScalingList, kLetterBoxText);
    UControllerControls::AddItem(mScalingList, kPanScanText);
  } else if (info->GetOutput() > info->GetInput()) {
    UControllerControls::AddItem(mScalingList, kPillarBoxText);
    UControllerControls::AddItem(mScalingList, kTiltScanText);
  }
}

CString CAspectRatioController::GetAspectRatioText(double ratio) {
  for (const SNamedRatio& named : kNamedRatios)
    if (named.ratio == ratio) return named.text;
  // A ratio without a name is rounded to two decimals for display: 1.8519 becomes "1.85".
  return UControllerControls::Print("%.2f", ratio);
}

CString CAspectRatioController::GetScalingText(LONG mode) const {
  CAspectRatioInfo2* info = GetInfo();
  // One mode has two names, depending on the direction. kVideoScalingLetterBox is called letter
  // box when the output is below the input and pillar box otherwise; equal ratios and a missing
  // object take the second name.
  const bool below = info && info->GetOutput() < info->GetInput();
  switch (mode) {
    case kVideoScalingStretch:
      return kScaleToFitText;
    case kVideoScalingPanScan:
      return below ? kPanScanText : kTiltScanText;
    case kVideoScalingLetterBox:
      return below ? kLetterBoxText : kPillarBoxText;
    default:
      return CString();
  }
}

double CAspectRatioController::ReadAspectRatio(const char* text) {
  // Names are tried before numbers, because "4 x 3 - TV" must give the exact table value. Any
  // other text, such as "1.85", goes on to ReadFraction, as does null.
  for (const SNamedRatio& named : kNamedRatios)
    if (text && std::strcmp(named.text, text) == 0) return named.ratio;
  return UControllerControls::ReadFraction(text);
}

double CAspectRatioController::GetAspectRatio(CComboBox* list) {
  CString text;
  // 0 means that nothing is selected. The Enter methods pass it on to the object, and if the
  // object refuses it the old ratio is shown again.
  if (!UControllerControls::GetSelectedText(list, text)) return 0;
  return ReadAspectRatio(text);
}

double CAspectRatioController::GetAspectRatioByEditing(CComboBox* list) {
  if (!list) return 0;
  // Reads what stands in the field, so a ratio that is not in the list can be entered.
  return ReadAspectRatio(UControllerControls::GetText(list));
}

void CAspectRatioController::ReflectRatio(CComboBox* list, double ratio) {
  UControllerControls::SelectText(list, GetAspectRatioText(ratio), true);
  // A new ratio can turn the comparison round: with an input of 16 x 9, changing the output from 4
  // x 3 to 2.35 replaces letter box and pan scan by pillar box and tilt scan. The list is
  // therefore refilled, and the mode is selected again afterwards because refilling empties it.
  PopulateScalingCombo();
  ReflectScaling();
}

void CAspectRatioController::ReflectInput() {
  if (CAspectRatioInfo2* info = GetInfo()) ReflectRatio(mInputList, info->GetInput());
}

void CAspectRatioController::ReflectOutput() {
  if (CAspectRatioInfo2* info = GetInfo()) ReflectRatio(mOutputList, info->GetOutput());
}

void CAspectRatioController::ReflectScaling() {
  if (CAspectRatioInfo2* info = GetInfo())
    UControllerControls::SelectText(mScalingList, GetScalingText(info->GetScaling()), false);
}

void CAspectRatioController::EnterInput() {
  CAspectRatioInfo2* info = GetInfo();
  if (!info || !mInputList) return;
  // A refused ratio is replaced by the one the object still holds.
  if (!info->SetInput(GetAspectRatio(mInputList))) ReflectInput();
}

void CAspectRatioController::EnterInputByEditing() {
  CAspectRatioInfo2* info = GetInfo();
  if (!info || !mInputList) return;
  if (!info->SetInput(GetAspectRatioByEditing(mInputList))) ReflectInput();
}

void CAspectRatioController::EnterOutput() {
  CAspectRatioInfo2* info = GetInfo();
  if (!info || !mOutputList) return;
  if (!info->SetOutput(GetAspectRatio(mOutputList))) ReflectOutput();
}

void CAspectRatioController::EnterOutputByEditing() {
  CAspectRatioInfo2* info = GetInfo();
  if (!info || !mOutputList) return;
  // As with the input, a refusal overwrites the typed text with the ratio still in force.
  if (!info->SetOutput(GetAspectRatioByEditing(mOutputList))) ReflectOutput();
}

void CAspectRatioController::EnterScaling() {
  CAspectRatioInfo2* info = GetInfo();
  CString text;
  if (!info || !UControllerControls::GetSelectedText(mScalingList, text)) return;
  for (TVideoScaling mode : {kVideoScalingStretch, kVideoScalingLetterBox, kVideoScalingPanScan}) {
    // Finds the mode by naming each one for the current ratios and comparing the names. From 16 x
    // 9 to 4 x 3 the letter box text leads to kVideoScalingLetterBox; with the ratios exchanged,
    // the pillar box text leads to the same mode.
    if (GetScalingText(mode) == text) {
      if (!info->SetScaling(mode)) ReflectScaling();
      return;
    }
  }
  // The text names no mode under the current ratios, so the list goes back to the mode in force.
  ReflectScaling();
}

void CAspectRatioController::ResetInput() {
  // Nothing is shown from here; the lists follow when Respond gets kInputChanged.
  if (CAspectRatioInfo2* info = GetInfo()) info->SetInput(info->GetOriginal());
}

void CAspectRatioController::Refresh() {
  // Each list is filled before its value is selected, since filling empties it. Without an object
  // the two ratio lists still get their names, while the scaling list is left as it is.
  PopulateInputCombo();
  ReflectInput();
  PopulateOutputCombo();
  ReflectOutput();
  PopulateScalingCombo();
  ReflectScaling();
}

char* CAspectRatioController::GetText() {
  CAspectRatioInfo2* info = GetInfo();
  if (!info) return UStringBuffer::Text("");
  CString input = GetAspectRatioText(info->GetInput());
  // Equal ratios need no scaling, so the mode is left out and the text is just "4 x 3 - TV", for
  // example.
  if (info->GetInput() == info->GetOutput()) return UStringBuffer::Text(input);
  CString output = GetAspectRatioText(info->GetOutput());
  // Stretching names only the target, as in "Scale to 16 x 9 - Wide". The other modes name both
  // ends: the mode's text, then "from 16 x 9 - Wide to 4 x 3 - TV".
  if (info->GetScaling() == kVideoScalingStretch)
    return UStringBuffer::Text(UControllerControls::Print("Scale to %s", output.c_str()));
  return UStringBuffer::Text(UControllerControls::Print("%s from %s to %s", GetScalingText(info->GetScaling()).c_str(),
                                                        input.c_str(), output.c_str()));
}
