/*
 * Ties check boxes to the first audio or video track of a media output. The Enter methods carry a
 * click to the model, the Reflect methods bring the model's value back to the box, and Respond
 * chooses what to show again when the model reports a change. SetObjectSelf binds the media output
 * and hands its track to SetOutput, so the controller listens to the track as well. Whether
 * remuxing is offered is decided in the virtual ShowRemux, which the video controller narrows.
 */
#include "studioui/controllers/AdvTrackOutputControllers.h"

#include "graphengine/catalog/FormatTypes.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/WindowsUtils.h"

// CAdvTrackOutputController

CAdvTrackOutputController::CAdvTrackOutputController(CCodecsInfo* catalogue) : mCodecsInfo(catalogue) {
  SetAcceptedType(CMediaOutput2::kType);
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

CAdvTrackOutputController::CAdvTrackOutputController(const CAdvTrackOutputController& other)
    : CObjectController2(other), mCodecsInfo(other.mCodecsInfo) {
  // The copy registers itself because its destructor will remove it separately. The track output
  // and the remux check box are not taken over: both stay null until SetOutput and SetControls are
  // called.
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

CAdvTrackOutputController::~CAdvTrackOutputController() {
  if (mTrackOutput) mTrackOutput->RemoveListener(this);
  if (mCodecsInfo) mCodecsInfo->RemoveListener(this);
}

bool CAdvTrackOutputController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // The cast makes both sides CBroadcaster addresses, which can differ from the address of the
    // derived object. Clearing the pointer keeps SetOutput and the destructor from calling
    // RemoveListener on an object that is gone.
    if (mTrackOutput && p == static_cast<CBroadcaster*>(mTrackOutput)) mTrackOutput = nullptr;
    if (mCodecsInfo && p == static_cast<CBroadcaster*>(mCodecsInfo)) mCodecsInfo = nullptr;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CAdvTrackOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CMediaOutput2::kTvTypeChanged:
    case COutputType2::kSplitterTypeChanged:
      // The new type may rule out remuxing, so the setting is corrected first and the boxes are
      // then filled from the corrected model.
      SetDefault();
      Refresh();
      return true;
    case CTrackOutput::kRemuxChanged:
      ReflectRemux();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CAdvTrackOutputController::SetOutput(CTrackOutput* output) {
  // Setting the same track again must not touch the registration.
  if (output == mTrackOutput) return;
  if (mTrackOutput) mTrackOutput->RemoveListener(this);
  mTrackOutput = output;
  if (mTrackOutput) mTrackOutput->AddListener(this);
}

void CAdvTrackOutputController::SetControls(CButton* remuxCheck) { mRemuxCheck = remuxCheck; }

CCodecInfo* CAdvTrackOutputController::GetCodec() const {
  if (!mTrackOutput || !mCodecsInfo || !GetMediaOutput()) return nullptr;
  CCodecInfo* codec = mCodecsInfo->FindCodec(GetMediaOutput()->GetSplitterType(), mTrackOutput->GetDisplayName());
  return codec && codec->IsActivated() ? codec : nullptr;
}

bool CAdvTrackOutputController::FormatAllowsRemux(ESplitterType type) {
  return CFormatTypes::Describe(type).allowsRemux;
}

bool CAdvTrackOutputController::ShowRemux() {
  CMediaOutput2* output = GetMediaOutput();
  // Without a media output the answer is false, which leaves the check box disabled.
  return output && FormatAllowsRemux(output->GetSplitterType()) && !UOutputFormat::GetTvOption(output);
}

void CAdvTrackOutputController::ReflectOutputType() { UWindowsUtils::EnableWindow(mRemuxCheck, ShowRemux()); }

void CAdvTrackOutputController::ReflectRemux() {
  if (mTrackOutput) UControllerControls::SetCheck(mRemuxCheck, mTrackOutput->GetRemux());
}

void CAdvTrackOutputController::EnterRemux() {
  bool checked = false;
  if (!mTrackOutput || !UControllerControls::GetCheck(mRemuxCheck, checked)) return;
  // When the model refuses the value, the box is set back to what the model still holds.
  if (!mTrackOutput->SetRemux(checked)) ReflectRemux();
}

void CAdvTrackOutputController::SetDefaultRemux() {
  const bool allowed = ShowRemux();
  UWindowsUtils::EnableWindow(mRemuxCheck, allowed);
  // Works in one direction only: remuxing is switched off when it is not allowed, but never
  // switched on when it is.
  if (!allowed && mTrackOutput) mTrackOutput->SetRemux(false);
}

void CAdvTrackOutputController::SetDefault() { SetDefaultRemux(); }

void CAdvTrackOutputController::Refresh() {
  ReflectOutputType();
  ReflectRemux();
}

// CAdvAudioOutputController

CAdvAudioOutputController::CAdvAudioOutputController() : CAdvTrackOutputController(CAudioCodecsInfo::sInfo) {}

void CAdvAudioOutputController::SetObjectSelf(CPersistObject* object) {
  // The base class must bind the object first, because GetMediaOutput reads it. A null object
  // leads to SetOutput(nullptr), which ends the listening to the former track.
  CAdvTrackOutputController::SetObjectSelf(object);
  SetOutput(GetMediaOutput() ? &GetMediaOutput()->GetAudioOutput(0) : nullptr);
}

// CAdvVideoOutputController

CAdvVideoOutputController::CAdvVideoOutputController() : CAdvTrackOutputController(CVideoCodecsInfo::sInfo) {}

bool CAdvVideoOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Grey scale also decides whether remuxing is offered, so the remux box has to be shown again
  // along with the grey scale box.
  if (code == CVideoOutput2::kGreyScaleChanged) return Refresh(), true;
  return CAdvTrackOutputController::Respond(code, sender, value1, value2);
}

void CAdvVideoOutputController::SetObjectSelf(CPersistObject* object) {
  CAdvTrackOutputController::SetObjectSelf(object);
  // GetVideoOutput casts the stored track to CVideoOutput2 without a check, so this controller
  // must be given video outputs only.
  SetOutput(GetMediaOutput() ? &GetMediaOutput()->GetVideoOutput(0) : nullptr);
}

bool CAdvVideoOutputController::ShowRemux() {
  // A stream that is copied as it is cannot be turned grey. With a suitable format and no TV
  // option, switching grey scale on therefore changes the answer from true to false.
  return CAdvTrackOutputController::ShowRemux() && GetVideoOutput() && !GetVideoOutput()->GetGreyScale();
}

void CAdvVideoOutputController::SetMoreControls(CButton* greyScaleCheck) { mGreyScaleCheck = greyScaleCheck; }

void CAdvVideoOutputController::ReflectGreyScale() {
  if (GetVideoOutput()) UControllerControls::SetCheck(mGreyScaleCheck, GetVideoOutput()->GetGreyScale());
}

void CAdvVideoOutputController::EnterGreyScale() {
  bool checked = false;
  if (!GetVideoOutput() || !UControllerControls::GetCheck(mGreyScaleCheck, checked)) return;
  // Only a refusal is shown from here; an accepted change is shown when Respond gets
  // kGreyScaleChanged.
  if (!GetVideoOutput()->SetGreyScale(checked)) ReflectGreyScale();
}

void CAdvVideoOutputController::Refresh() {
  CAdvTrackOutputController::Refresh();
  ReflectGreyScale();
}
