/*
 * Moves codec, bitrate, quality and timecode values between a bound track output and its controls,
 * in both directions. The Reflect methods copy from the track output to a control; the Enter
 * methods read a control, call the setter and reflect again when it answers false. Change codes
 * arriving in Respond run the matching Reflect method, while a new format type or TV standard
 * first repairs the codec and then refreshes everything. SetOutput and SetControls only bind, so a
 * caller has to run Refresh to show the values.
 */
#include "studioui/controllers/TrackOutputController.h"

#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/EntryFields.h"

// GetMediaOutput casts the bound object without a check and relies on this accepted type.
CTrackOutputController::CTrackOutputController() { SetAcceptedType(CMediaOutput2::kType); }

// The listened-to pointers stay null from their member initialisers, so the copy has no
// registrations of its own until it is bound.
CTrackOutputController::CTrackOutputController(const CTrackOutputController& other)
    : CObjectController2(other), mCodecsInfo(other.mCodecsInfo), mOutputIndex(other.mOutputIndex) {}

CTrackOutputController::~CTrackOutputController() {
  // The subclasses' bindings are gone by now; only the base's remain.
  if (mTrackOutput) mTrackOutput->RemoveListener(this);
  mTrackOutput = nullptr;
  if (mCodecList) static_cast<CBroadcaster*>(mCodecList)->RemoveListener(this);
}

bool CTrackOutputController::ListenToMessage(LONG message, const void* p, const void* q) {
  // The cast matters because p is an untyped address: with several bases, the broadcaster part may
  // lie at another address than the object itself. Clearing the pointer keeps later calls and the
  // destructor from using a dead object. There is no return here, so the base class sees the
  // message too.
  if (message == kBroadcasterDyingMessage && mTrackOutput && p == static_cast<CBroadcaster*>(mTrackOutput))
    mTrackOutput = nullptr;
  if (message == kBroadcasterDyingMessage && mCodecList && p == static_cast<CBroadcaster*>(mCodecList))
    mCodecList = nullptr;
  // This class does not add itself as a listener to the catalogue; the branch only works for a
  // controller that has been registered with it elsewhere.
  if (message == kBroadcasterDyingMessage && mCodecsInfo && p == static_cast<CBroadcaster*>(mCodecsInfo))
    mCodecsInfo = nullptr;
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mCodecList)) {
    EnterCodecByEditing();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CTrackOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CMediaOutput2::kTvTypeChanged:
    case COutputType2::kSplitterTypeChanged:
      // The codec is repaired before the refresh because ReflectCodec adds a name the list lacks.
      // Refreshing first could leave the outgoing, unsupported codec among the choices.
      SetDefault();
      Refresh();
      return true;
    case CTrackOutput::kDisplayNameChanged:
      ReflectCodec();
      return true;
    case CTrackOutput::kBitrateChanged:
      ReflectBitrate();
      return true;
    case CTrackOutput::kQualityChanged:
      ReflectQuality();
      return true;
    case CTrackOutput::kRegulateTimecodeChanged:
      ReflectRegulateTimecode();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CTrackOutputController::SetControls(CEntryCombo* codecList, CComboBox* bitrateList, CSliderCtrl* qualitySlider,
                                         CButton* regulateTimecode) {
  // Passing the same list again must not register this controller twice.
  if (codecList != mCodecList) {
    if (mCodecList) static_cast<CBroadcaster*>(mCodecList)->RemoveListener(this);
    mCodecList = codecList;
    if (mCodecList) static_cast<CBroadcaster*>(mCodecList)->AddListener(this);
  }
  mBitrateList = bitrateList;
  mQualitySlider = qualitySlider;
  mRegulateTimecode = regulateTimecode;
  // EnterQuality clamps to this same range.
  UControllerControls::SetSliderRange(mQualitySlider, 0, 100);
}

void CTrackOutputController::SetStatic(CStatic* bitrateLabel, CStatic* qualityLabel, CStatic* qualityValue) {
  mBitrateLabel = bitrateLabel;
  mQualityLabel = qualityLabel;
  mQualityValue = qualityValue;
}

void CTrackOutputController::SetDisableButton(CButton* button) {
  mDisableButton = button;
  UWindowsUtils::ShowWindow(mDisableButton, false);
}

void CTrackOutputController::SetOutput(CTrackOutput* output) {
  // Returning early for the same pointer keeps a single registration; null just unbinds.
  if (output == mTrackOutput) return;
  if (mTrackOutput) mTrackOutput->RemoveListener(this);
  mTrackOutput = output;
  if (mTrackOutput) mTrackOutput->AddListener(this);
}

CMediaOutput2* CTrackOutputController::GetMediaOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }

ESplitterType CTrackOutputController::GetSplitterType() const {
  CMediaOutput2* output = GetMediaOutput();
  return output ? output->GetSplitterType() : kSplitterNone;
}

CFormatType* CTrackOutputController::GetFormat() const { return UOutputFormat::GetFormat(GetMediaOutput()); }

CTvCodecOption* CTrackOutputController::GetTvOption() const { return UOutputFormat::GetTvOption(GetMediaOutput()); }

// Null covers an unknown name as well as a codec that is not activated, and SetDefaultCodec takes
// either as a reason to replace the codec.
CCodecInfo* CTrackOutputController::GetCodec() const {
  if (!mTrackOutput || !mCodecsInfo) return nullptr;
  return IfActivated(mCodecsInfo->FindCodec(GetSplitterType(), mTrackOutput->GetDisplayName()));
}

void CTrackOutputController::PopulateCodecCombo() {
  if (!mCodecList) return;
  // Clearing comes before the catalogue check, so without a catalogue the list ends up empty
  // instead of keeping old entries. A missing format empties it too, since IsCodecSupported then
  // refuses every codec.
  UControllerControls::ResetContent(mCodecList);
  if (!mCodecsInfo) return;
  CFormatType* format = GetFormat();
  for (int i = 0; i < mCodecsInfo->GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = mCodecsInfo->GetCodecInfo(i);
    if (IsCodecSupported(codec, format)) UControllerControls::AddItem(mCodecList, codec->GetDisplayName());
  }
}

bool CTrackOutputController::IsCodecSupported(CCodecInfo* codec, CFormatType* format) {
  return codec && format && codec->IsSupported(format->GetSplitterType()) && codec->IsActivated();
}

void CTrackOutputController::PopulateBitrateCombo() {}

// The exact bitrate travels as item data, which EnterBitrate reads back, so rounding in the text
// never reaches the track output.
void CTrackOutputController::AddBitrateChoice(ULONG bitrate) {
  UControllerControls::AddItem(mBitrateList, GetBitrateText(bitrate), bitrate);
}

CString CTrackOutputController::GetBitrateText(ULONG bitrate) {
  CString text;
  // For example, 128000 gives "128.0 kb/sec", and so does 128040. ReflectBitrate finds its item by
  // this text, so an override must serve both the list and the selection.
  text.Format("%.1f kb/sec", bitrate * 0.001);
  return text;
}

bool CTrackOutputController::AllowChangeRegulateTimecode(ETypeConfigure, ULONG) { return true; }

void CTrackOutputController::ReflectOutputType() {
  CFormatType* format = GetFormat();
  // Without a format the button keeps its present enabled state.
  if (!format) return;
  UWindowsUtils::EnableWindow(mRegulateTimecode,
                              AllowChangeRegulateTimecode(format->GetConfigureFlag(), format->GetFlag1()));
}

void CTrackOutputController::ReflectTvType() {}

void CTrackOutputController::ReflectCodec() {
  if (!mTrackOutput || !mCodecList) return;
  const char* name = mTrackOutput->GetDisplayName();
  // A current codec that the catalogue does not offer is still shown, by adding its name to the
  // list.
  if (!UControllerControls::HasItem(mCodecList, name)) UControllerControls::AddItem(mCodecList, name);
  UControllerControls::SelectText(mCodecList, name, false);
}

void CTrackOutputController::ReflectBitrate() {
  if (!mTrackOutput) return;
  UControllerControls::SelectText(mBitrateList, GetBitrateText(mTrackOutput->GetBitrate()), true);
}

void CTrackOutputController::ReflectQuality() {
  if (!mTrackOutput) return;
  UControllerControls::SetSliderPos(mQualitySlider, mTrackOutput->GetQuality());
  UControllerControls::SetText(mQualityValue, UControllerControls::Print("%d", mTrackOutput->GetQuality()));
}

void CTrackOutputController::ReflectRegulateTimecode() {
  if (mTrackOutput) UWindowsUtils::SetCheck(mRegulateTimecode, mTrackOutput->GetRegulateTimecode());
}

void CTrackOutputController::EnterCodec() {
  CString name;
  if (!mTrackOutput || !UControllerControls::GetSelectedText(mCodecList, name)) return;
  if (!mTrackOutput->SetDisplayName(name)) ReflectCodec();
}

void CTrackOutputController::EnterCodecByEditing() {
  if (!mTrackOutput || !mCodecList) return;
  // The typed text goes to the track output as it is, with no lookup in the catalogue.
  if (!mTrackOutput->SetDisplayName(UControllerControls::GetText(mCodecList))) ReflectCodec();
}

void CTrackOutputController::EnterBitrate() {
  DWORD_PTR bitrate = 0;
  if (!mTrackOutput || !UControllerControls::GetSelectedData(mBitrateList, bitrate)) return;
  if (!mTrackOutput->SetBitrate(static_cast<ULONG>(bitrate))) ReflectBitrate();
}

void CTrackOutputController::EnterQuality() {
  int position = 0;
  if (!mTrackOutput || !UControllerControls::GetSliderPos(mQualitySlider, position)) return;
  // Clamping must precede the narrowing cast: 300 would otherwise wrap to 44, and -1 to 255.
  if (position < 0) position = 0;
  if (!mTrackOutput->SetQuality(static_cast<unsigned char>(position > 100 ? 100 : position))) ReflectQuality();
}

void CTrackOutputController::EnterRegulateTimecode() {
  // Without the button there is no state to read, so the stored flag is left alone.
  if (!mTrackOutput || !mRegulateTimecode) return;
  if (!mTrackOutput->SetRegulateTimecode(UWindowsUtils::GetCheck(mRegulateTimecode))) ReflectRegulateTimecode();
}

void CTrackOutputController::DisableCodec() {
  CCodecInfo* codec = GetCodec();
  // This changes the catalogue entry itself, not just this controller's view. The list on screen
  // keeps the codec until PopulateCodecCombo runs again.
  if (codec) codec->SetSupported(GetSplitterType(), false);
}

// Each list is filled before its value is reflected, because filling the codec list clears it and
// a selection needs its item present.
void CTrackOutputController::Refresh() {
  ReflectOutputType();
  ReflectTvType();
  PopulateCodecCombo();
  ReflectCodec();
  PopulateBitrateCombo();
  ReflectBitrate();
  ReflectQuality();
  ReflectRegulateTimecode();
}

void CTrackOutputController::SetDefault() { SetDefaultCodec(); }

void CTrackOutputController::SetDefaultCodec() {
  // A codec that is still valid is kept, so a change of format type does not discard a usable
  // choice. Otherwise the nearest match to the current name is tried before the default of the
  // format type.
  if (!mTrackOutput || GetCodec()) return;
  CCodecInfo* codec = GetCloseMatchCodec();
  if (!codec) codec = GetDefaultCodec();
  if (codec) mTrackOutput->SetDisplayName(codec->GetDisplayName());
}

CCodecInfo* CTrackOutputController::GetCloseMatchCodec() {
  if (!mTrackOutput || !mCodecsInfo) return nullptr;
  return IfActivated(mCodecsInfo->FindCloseMatchCodec(GetSplitterType(), mTrackOutput->GetDisplayName()));
}

CCodecInfo* CTrackOutputController::GetDefaultCodec() {
  // This lookup goes by format type alone and ignores the current name, so it also works without a
  // track output.
  return mCodecsInfo ? mCodecsInfo->FindCodec(GetSplitterType()) : nullptr;
}
