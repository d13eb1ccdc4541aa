/*
 * Couples a list of bitrate types, an editable bitrate combo and a quality slider to the rate
 * settings of one video track. Setting an object picks the track at mOutputIndex and listens to it
 * and to its picture info, so model changes come back through Respond and redraw the controls.
 * User input goes the other way through the Enter methods, which write to the track. Filling a
 * list empties it first, so the matching Reflect method has to follow to select the stored value
 * again.
 */
#include "studioui/controllers/VideoModeController.h"

#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/EntryFields.h"

namespace {

// Ties an encoder control bit to its item text in the type list and to the caption of the bitrate.
// CheckBitrateType finds the type again by that text, so list and lookup must share this table.
struct SKindText {
  LONG type;
  const char* text;
  const char* label;
};

// The text alone does not identify a type: kEncoderCbr and kEncoderCbr2 both read "Constant
// Bitrate". CheckBitrateType therefore also requires the bit to be among those the codec offers.
const SKindText kKindTexts[] = {
    {kEncoderQuality, "Quality", ""},
    {kEncoderCbr, "Constant Bitrate", "Constant Bitrate:"},
    {kEncoderVbr, "Variable Bitrate - Target", "Target Bitrate:"},
    {kEncoderVbrPeak, "Variable Bitrate - Peak", "Peak Bitrate:"},
    {kEncoderCbr2, "Constant Bitrate", "Constant Bitrate:"},
    {kEncoderVbr2, "Variable Bitrate - Target", "Target Bitrate:"},
    {kEncoderVbrPeak2, "Variable Bitrate - Peak", "Peak Bitrate:"},
};

}  // namespace

CVideoModeController::CVideoModeController() : mCodecsInfo(CVideoCodecsInfo::sInfo) {
  SetAcceptedType(CMediaOutput2::kType);
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

// Controls, track and picture info are not carried over and start null, so the copy needs its own
// SetControls call. It registers with the catalogue itself, as its destructor removes one
// registration.
CVideoModeController::CVideoModeController(const CVideoModeController& other)
    : CObjectController2(other), mCodecsInfo(other.mCodecsInfo), mOutputIndex(other.mOutputIndex) {
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

CVideoModeController::~CVideoModeController() {
  SetObject(nullptr, false);
  if (mCodecsInfo) mCodecsInfo->RemoveListener(this);
  if (mBitrateList) static_cast<CBroadcaster*>(mBitrateList)->RemoveListener(this);
}

bool CVideoModeController::ListenToMessage(LONG message, const void* p, const void* q) {
  // A dying broadcaster is forgotten here so that the destructor, SetOutput and SetControls do not
  // call RemoveListener on it later. The casts give the address of the CBroadcaster part, which
  // may differ from that of the whole object. The test of p covers mCodecsInfo, which has no null
  // check of its own.
  if (message == kBroadcasterDyingMessage && p) {
    if (p == static_cast<CBroadcaster*>(mCodecsInfo)) mCodecsInfo = nullptr;
    if (mVideoInfo && p == static_cast<CBroadcaster*>(mVideoInfo)) mVideoInfo = nullptr;
    if (mVideoOutput && p == static_cast<CBroadcaster*>(mVideoOutput)) mVideoOutput = nullptr;
    if (mBitrateList && p == static_cast<CBroadcaster*>(mBitrateList)) mBitrateList = nullptr;
  }
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mBitrateList)) {
    EnterBitrateByEdit();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CVideoModeController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    // The TV range depends on the frame size, so a new size rebuilds the choices, pulls the stored
    // bitrate into range and then selects it in the refilled list.
    case CImageInfo2::kWidthChanged:
    case CImageInfo2::kHeightChanged:
      PopulateBitrateCombo();
      SetDefaultBitrate();
      ReflectBitrate();
      return true;
    case CTrackOutput::kBitrateChanged:
      ReflectBitrate();
      return true;
    // GetCodec searches by splitter type and display name, so a change of either can alter the
    // offered bitrate types and needs a full Refresh.
    case COutputType2::kSplitterTypeChanged:
    case CTrackOutput::kDisplayNameChanged:
      Refresh();
      return true;
    case CTrackOutput::kQualityChanged:
      ReflectQuality();
      return true;
    case CTrackOutput::kEncoderControlChanged:
      ReflectBitrateType();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CVideoModeController::SetControls(CComboBox* bitrateTypeList, CEntryCombo* bitrateList,
                                       CSliderCtrl* qualitySlider) {
  mBitrateTypeList = bitrateTypeList;
  // Listening moves only when the combo changes, so a repeated call does not register this
  // controller twice. Null detaches the old combo.
  if (bitrateList != mBitrateList) {
    if (mBitrateList) static_cast<CBroadcaster*>(mBitrateList)->RemoveListener(this);
    mBitrateList = bitrateList;
    if (mBitrateList) static_cast<CBroadcaster*>(mBitrateList)->AddListener(this);
  }
  mQualitySlider = qualitySlider;
  UControllerControls::SetSliderRange(mQualitySlider, 0, 100);
}

void CVideoModeController::SetStatic(CStatic* bitrateLabel, CStatic* qualityValue) {
  mBitrateLabel = bitrateLabel;
  mQualityValue = qualityValue;
}

// The base takes the object first, because GetMediaOutput reads it through GetObject. The index is
// applied here, so SetOutputFlag does not affect the current track until this runs again.
void CVideoModeController::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  CMediaOutput2* output = GetMediaOutput();
  SetOutput(output ? &output->GetVideoOutput(mOutputIndex) : nullptr);
}

void CVideoModeController::SetOutput(CVideoOutput2* output) {
  if (output != mVideoOutput) {
    if (mVideoOutput) mVideoOutput->RemoveListener(this);
    mVideoOutput = output;
    if (mVideoOutput) mVideoOutput->AddListener(this);
  }
  CVideoInfo2* info = output ? &output->GetVideoInfo() : nullptr;
  if (info != mVideoInfo) {
    if (mVideoInfo) mVideoInfo->RemoveListener(this);
    mVideoInfo = info;
    if (mVideoInfo) mVideoInfo->AddListener(this);
  }
}

CCodecInfo* CVideoModeController::GetCodec() const {
  CMediaOutput2* output = GetMediaOutput();
  if (!output || !mVideoOutput || !mCodecsInfo) return nullptr;
  CCodecInfo* codec = mCodecsInfo->FindCodec(output->GetSplitterType(), mVideoOutput->GetDisplayName());
  return codec && codec->IsActivated() ? codec : nullptr;
}

CVideoCodecSize* CVideoModeController::GetTvRange() const {
  CTvCodecOption* tv = UOutputFormat::GetTvOption(GetMediaOutput());
  if (!tv || !mVideoInfo) return nullptr;
  CVideoCodecSize* entry = tv->Find(mVideoInfo->GetWidth(), mVideoInfo->GetHeight());
  if (!entry || entry->GetMinBitrate() == 0 || entry->GetMaxBitrate() == 0) return nullptr;
  return entry->GetMaxBitrate() >= entry->GetMinBitrate() ? entry : nullptr;
}

// With a range of 1000000 to 1400000, 64000 becomes 1000000 and 2048000 becomes 1400000.
// GetTvRange ensures that the minimum does not exceed the maximum, so the two tests cannot work
// against each other.
ULONG CVideoModeController::ClampToTvRange(ULONG bitrate) const {
  CVideoCodecSize* range = GetTvRange();
  if (!range) return bitrate;
  if (bitrate < range->GetMinBitrate()) bitrate = range->GetMinBitrate();
  if (bitrate > range->GetMaxBitrate()) bitrate = range->GetMaxBitrate();
  return bitrate;
}

void CVideoModeController::SetDefault() { SetDefaultBitrate(); }

void CVideoModeController::SetDefaultBitrate() {
  if (mVideoOutput) mVideoOutput->SetBitrate(ClampToTvRange(mVideoOutput->GetBitrate()));
}

// Lists

CString CVideoModeController::GetBitrateTypeText(LONG type) {
  for (const SKindText& kind : kKindTexts)
    if (kind.type == type) return kind.text;
  return "";
}

CString CVideoModeController::GetBitrateLabelText(LONG type) {
  for (const SKindText& kind : kKindTexts)
    if (kind.type == type) return kind.label;
  return "";
}

// List items and ReflectBitrate share this format, so the stored bitrate can be matched to its
// item by text: 196000 gives "196.0 kb/sec".
CString CVideoModeController::GetBitrateText(ULONG bitrate) {
  if (bitrate == 0) return "-";
  return UControllerControls::Print("%.1f kb/sec", bitrate * 0.001);
}

// The product is formed in 64 bits and capped, because it can exceed a ULONG: "5000000" gives
// 5000000000 and is stored as 4294967295.
ULONG CVideoModeController::GetBitrate(const char* text) {
  uint64_t value = static_cast<uint64_t>(UControllerControls::ReadInteger(text)) * 1000;
  return static_cast<ULONG>(value > 0xFFFFFFFFull ? 0xFFFFFFFFull : value);
}

void CVideoModeController::AddBitrateType(EEncoderControl type) {
  UControllerControls::AddItem(mBitrateTypeList, GetBitrateTypeText(type), static_cast<DWORD_PTR>(type));
}

void CVideoModeController::AddBitrateChoice(ULONG bitrate) {
  UControllerControls::AddItem(mBitrateList, GetBitrateText(bitrate), bitrate);
}

void CVideoModeController::AddBitrateChoice(ULONG bitrate, ULONG minimum, ULONG maximum) {
  if (minimum <= bitrate && bitrate <= maximum) AddBitrateChoice(bitrate);
}

void CVideoModeController::PopulateBitrateTypeCombo() {
  if (!mBitrateTypeList) return;
  UControllerControls::ResetContent(mBitrateTypeList);
  CCodecInfo* codec = GetCodec();
  if (!codec) return;
  for (EEncoderControl type : UControllerControls::kEncoderControls)
    if (codec->GetEncoderControl() & type) AddBitrateType(type);
}

// With a TV range both bounds are listed even if they are not standard values, with the standard
// ones between them. A range of 100000 to 400000 lists 100000, 128000, 160000, 196000, 240000,
// 320000, 384000 and 400000. Equal bounds give a single item.
void CVideoModeController::PopulateBitrateCombo() {
  if (!mBitrateList) return;
  UControllerControls::ResetContent(mBitrateList);
  if (CVideoCodecSize* range = GetTvRange()) {
    ULONG minimum = range->GetMinBitrate();
    ULONG maximum = range->GetMaxBitrate();
    AddBitrateChoice(minimum);
    for (ULONG bitrate : kStandardBitrates)
      if (bitrate != minimum && bitrate != maximum) AddBitrateChoice(bitrate, minimum, maximum);
    if (maximum != minimum) AddBitrateChoice(maximum);
    return;
  }
  for (ULONG bitrate : kStandardBitrates) AddBitrateChoice(bitrate);
}

void CVideoModeController::ReflectOutputType() {
  CFormatType* format = UOutputFormat::GetFormat(GetMediaOutput());
  if (!format) return;
  UWindowsUtils::EnableWindow(mBitrateTypeList, true);
  UWindowsUtils::EnableWindow(mBitrateList, true);
  UWindowsUtils::EnableWindow(mQualitySlider, true);
}

void CVideoModeController::ReflectBitrateType() {
  if (!mVideoOutput || !mBitrateTypeList || !GetCodec()) return;
  UWindowsUtils::ShowWindow(mQualitySlider, mVideoOutput->HasQualityEncoderControl());
  UWindowsUtils::ShowWindow(mQualityValue, mVideoOutput->HasQualityEncoderControl());
  UWindowsUtils::ShowWindow(mBitrateList, mVideoOutput->HasBitrateEncoderControl());
  UControllerControls::SelectText(mBitrateTypeList, GetBitrateTypeText(mVideoOutput->GetEncoderControl()), false);
  UControllerControls::SetText(mBitrateLabel, GetBitrateLabelText(mVideoOutput->GetEncoderControl()));
}

void CVideoModeController::ReflectBitrate() {
  if (mVideoOutput) UControllerControls::SelectText(mBitrateList, GetBitrateText(mVideoOutput->GetBitrate()), true);
}

void CVideoModeController::ReflectQuality() {
  if (!mVideoOutput) return;
  UControllerControls::SetSliderPos(mQualitySlider, mVideoOutput->GetQuality());
  UControllerControls::SetText(mQualityValue, UControllerControls::Print("%d", mVideoOutput->GetQuality()));
}

// Enter operations

bool CVideoModeController::CheckBitrateType(CCodecInfo* codec, EEncoderControl type, const char* text) {
  // EnterBitrateType has tested mVideoOutput before calling this. True means the text was matched,
  // which ends the search even if the setter returned false; in that case the list goes back to
  // the stored type.
  if (!codec || !(codec->GetEncoderControl() & type) || GetBitrateTypeText(type) != text) return false;
  if (!mVideoOutput->SetEncoderControl(type)) ReflectBitrateType();
  return true;
}

void CVideoModeController::EnterBitrateType() {
  CCodecInfo* codec = GetCodec();
  CString text;
  if (!codec || !mVideoOutput || !UControllerControls::GetSelectedText(mBitrateTypeList, text)) return;
  for (EEncoderControl type : UControllerControls::kEncoderControls)
    if (CheckBitrateType(codec, type, text)) return;
}

// Takes the exact bitrate from the item data, not from the rounded text. PopulateBitrateCombo has
// already limited the items to the TV range, so nothing is clamped here.
void CVideoModeController::EnterBitrate() {
  DWORD_PTR bitrate = 0;
  if (!mVideoOutput || !UControllerControls::GetSelectedData(mBitrateList, bitrate)) return;
  if (!mVideoOutput->SetBitrate(static_cast<ULONG>(bitrate))) ReflectBitrate();
}

void CVideoModeController::EnterBitrateByEdit() {
  if (!mVideoOutput || !mBitrateList) return;
  // A typed bitrate outside what the TV standard allows for the frame size is
  // brought into that range as it is stored, as a size change would do.
  mVideoOutput->SetBitrate(ClampToTvRange(GetBitrate(UControllerControls::GetText(mBitrateList))));
  // Done even if the stored value did not change, so that a typed "500" that is within range
  // becomes "500.0 kb/sec".
  ReflectBitrate();
}

void CVideoModeController::EnterQuality() {
  int position = 0;
  if (!mVideoOutput || !UControllerControls::GetSliderPos(mQualitySlider, position)) return;
  if (position < 0) position = 0;
  if (!mVideoOutput->SetQuality(static_cast<unsigned char>(position > 100 ? 100 : position))) ReflectQuality();
}

// The two Populate calls empty their lists, so the Reflect call that selects the stored value has
// to follow each of them.
void CVideoModeController::Refresh() {
  ReflectOutputType();
  PopulateBitrateTypeCombo();
  ReflectBitrateType();
  PopulateBitrateCombo();
  ReflectBitrate();
  ReflectQuality();
}
