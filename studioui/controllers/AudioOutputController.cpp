#include "studioui/controllers/AudioOutputController.h"

#include <array>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/WindowsUtils.h"

namespace {

struct SValueText {
  ULONG value;
  const char* text;
};

const SValueText kRateTexts[] = {
    {8000, CAudioOutput2Controller::k8khzText},   {11025, CAudioOutput2Controller::k11khzText},
    {16000, CAudioOutput2Controller::k16khzText}, {22050, CAudioOutput2Controller::k22khzText},
    {24000, CAudioOutput2Controller::k24khzText}, {32000, CAudioOutput2Controller::k32khzText},
    {44100, CAudioOutput2Controller::k44khzText}, {48000, CAudioOutput2Controller::k48khzText},
    {96000, CAudioOutput2Controller::k96khzText},
};
const SValueText kChannelTexts[] = {
    {1, CAudioOutput2Controller::kMonoText},     {2, CAudioOutput2Controller::kStereoText},
    {3, CAudioOutput2Controller::k3ChannelText}, {4, CAudioOutput2Controller::k4ChannelText},
    {5, CAudioOutput2Controller::k5ChannelText}, {6, CAudioOutput2Controller::k6ChannelText},
    {7, CAudioOutput2Controller::k7ChannelText}, {8, CAudioOutput2Controller::k8ChannelText},
};
const SValueText kBitsTexts[] = {
    {0, CAudioOutput2Controller::k0bitText},
    {8, CAudioOutput2Controller::k8bitText},
    {16, CAudioOutput2Controller::k16bitText},
    {24, CAudioOutput2Controller::k24bitText},
};

template <size_t N>
CString TextOf(const SValueText (&table)[N], ULONG value) {
  for (const SValueText& entry : table)
    if (entry.value == value) return entry.text;
  return UControllerControls::Print("%u", static_cast<unsigned>(value));
}

template <size_t N>
ULONG ValueOf(const SValueText (&table)[N], const char* text) {
  for (const SValueText& entry : table)
    if (text && std::strcmp(entry.text, text) == 0) return entry.value;
  return UControllerControls::ReadInteger(text);
}

USHORT Short(ULONG value) { return static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value); }

}  // namespace

CAudioOutput2Controller::CAudioOutput2Controller() {
  mCodecsInfo = CAudioCodecsInfo::sInfo;
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
  FindLameEntry();
}

CAudioOutput2Controller::CAudioOutput2Controller(const CAudioOutput2Controller& other) : CTrackOutputController(other) {
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
  FindLameEntry();
}

CAudioOutput2Controller::~CAudioOutput2Controller() {
  SetObject(nullptr, false);
  if (mLameEntry) mLameEntry->RemoveListener(this);
  mLameEntry = nullptr;
  if (mCodecsInfo) mCodecsInfo->RemoveListener(this);
  mCodecsInfo = nullptr;
}

void CAudioOutput2Controller::FindLameEntry() {
  if (!mCodecsInfo) return;
  mLameEntry = mCodecsInfo->FindCodec(kSplitterWav, CDirectShowSystem2::sLameDllText);
  if (mLameEntry) mLameEntry->AddListener(this);
}

bool CAudioOutput2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage) {
    if (mAudioInfo && p == static_cast<CBroadcaster*>(mAudioInfo)) mAudioInfo = nullptr;
    if (mLameEntry && p == static_cast<CBroadcaster*>(mLameEntry)) mLameEntry = nullptr;
  }
  return CTrackOutputController::ListenToMessage(message, p, q);
}

bool CAudioOutput2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAudioInfo2::kSampleRateChanged:
      ReflectSampleRate();
      SetDefaultChannel();
      return true;
    case CAudioInfo2::kChannelChanged:
      ReflectChannel();
      SetDefaultBitsPerSample();
      return true;
    case CAudioInfo2::kBitsPerSampleChanged:
      ReflectBitsPerSample();
      SetDefaultBitrate();
      return true;
    case CAudioOutput2::kAutoSettingsChanged:
      ReflectAutoSettings();
      return true;
    case CDxDeviceInfo::kActivateChanged:
      SetDefault();
      PopulateCodecCombo();
      ReflectCodec();
      return true;
    case CTrackOutput::kDisplayNameChanged:
      ReflectCodec();
      SetDefaultSampleRate();
      return true;
    default:
      return CTrackOutputController::Respond(code, sender, value1, value2);
  }
}

void CAudioOutput2Controller::SetMoreControls(CButton* automatic, CButton* specify, CComboBox* sampleRateList,
                                              CComboBox* channelList, CComboBox* bitsList) {
  mAutomatic = automatic;
  mSpecify = specify;
  mSampleRateList = sampleRateList;
  mChannelList = channelList;
  mBitsList = bitsList;
}

void CAudioOutput2Controller::SetMoreStatics(CStatic* settingsLabel, CStatic* sampleRateLabel, CStatic* channelLabel,
                                             CStatic* bitsLabel) {
  mSettingsLabel = settingsLabel;
  mSampleRateLabel = sampleRateLabel;
  mChannelLabel = channelLabel;
  mBitsLabel = bitsLabel;
}

void CAudioOutput2Controller::SetObjectSelf(CPersistObject* object) {
  CTrackOutputController::SetObjectSelf(object);
  CMediaOutput2* output = GetMediaOutput();
  SetOutput(output ? &output->GetAudioOutput(mOutputIndex) : nullptr);
}

void CAudioOutput2Controller::SetOutput(CTrackOutput* output) {
  CTrackOutputController::SetOutput(output);
  CAudioOutput2* audio = GetAudioOutput();
  SetAudioInfo(audio ? &audio->GetAudioInfo() : nullptr);
}

void CAudioOutput2Controller::SetAudioInfo(CAudioInfo2* info) {
  if (info == mAudioInfo) return;
  if (mAudioInfo) mAudioInfo->RemoveListener(this);
  mAudioInfo = info;
  if (mAudioInfo) mAudioInfo->AddListener(this);
}

CAudioOutput2* CAudioOutput2Controller::GetAudioOutput() const {
  return mTrackOutput && mTrackOutput->IsInstanceOf(CAudioOutput2::kType) ? static_cast<CAudioOutput2*>(mTrackOutput)
                                                                          : nullptr;
}

CAudioCodecInfo* CAudioOutput2Controller::GetAudioCodec() const {
  CCodecInfo* codec = GetCodec();
  return codec && codec->IsInstanceOf(CAudioCodecInfo::kType) ? static_cast<CAudioCodecInfo*>(codec) : nullptr;
}

bool CAudioOutput2Controller::IsCodecSupported(CCodecInfo* codec, CFormatType* format) {
  if (!CTrackOutputController::IsCodecSupported(codec, format)) return false;
  return codec->IsInstanceOf(CAudioCodecInfo::kType) && static_cast<CAudioCodecInfo*>(codec)->GetSampleRateCount() > 0;
}

// Catalogue entries

CAudioCodecSampleRate* CAudioOutput2Controller::GetAudioCodecSampleRate(bool codecOnly) const {
  if (!mAudioInfo) return nullptr;
  CTvCodecOption* tv = GetTvOption();
  if (tv && !codecOnly) return tv->Find(mAudioInfo->GetSampleRate());
  CAudioCodecInfo* codec = GetAudioCodec();
  return codec ? codec->Find(mAudioInfo->GetSampleRate()) : nullptr;
}

CAudioCodecChannel* CAudioOutput2Controller::GetAudioCodecChannel(bool codecOnly) const {
  CAudioCodecSampleRate* rate = GetAudioCodecSampleRate(codecOnly);
  return rate && mAudioInfo ? rate->Find(mAudioInfo->GetChannel()) : nullptr;
}

CAudioCodecBitsPerSample* CAudioOutput2Controller::GetAudioCodecBitsPerSample(bool codecOnly) const {
  CAudioCodecChannel* channel = GetAudioCodecChannel(codecOnly);
  return channel && mAudioInfo ? channel->Find(mAudioInfo->GetBitsPerSample()) : nullptr;
}

CAudioCodecBitsPerSample* CAudioOutput2Controller::GetAudioCodecBitsPerSample(bool codecOnly, ULONG rate,
                                                                              USHORT channels, USHORT bits) const {
  CTvCodecOption* tv = GetTvOption();
  CAudioCodecSampleRate* rateEntry = nullptr;
  if (tv && !codecOnly) {
    rateEntry = tv->Find(rate);
  } else if (CAudioCodecInfo* codec = GetAudioCodec()) {
    rateEntry = codec->Find(rate);
  }
  CAudioCodecChannel* channel = rateEntry ? rateEntry->Find(channels) : nullptr;
  return channel ? channel->Find(bits) : nullptr;
}

ULONG CAudioOutput2Controller::FindBestFit(ULONG& rate, USHORT& channels, USHORT& bits, ULONG bitrate) const {
  if (CAudioCodecInfo* codec = GetAudioCodec()) codec->FindBestFit(rate, channels, bits, bitrate);
  return bitrate;
}

ULONG CAudioOutput2Controller::FindBestFit(ULONG& rate, USHORT& channels, USHORT& bits, BYTE quality) const {
  CAudioCodecInfo* codec = GetAudioCodec();
  if (!codec) return 0;
  ULONG bitrate = 0;
  codec->FindBestFit(rate, channels, bits, bitrate, quality);
  return bitrate;
}

// Permissions

bool CAudioOutput2Controller::AllowAutomatic(ETypeConfigure, ULONG) {
  CMediaOutput2* output = GetMediaOutput();
  return output && !UOutputFormat::IsTv(output);
}

bool CAudioOutput2Controller::AllowChangeBitrate(ETypeConfigure, ULONG) {
  CAudioCodecBitsPerSample* bits = GetAudioCodecBitsPerSample(false);
  return bits && bits->FindBestFitBitrate(128000) != 0;
}

// Lists and reflection

void CAudioOutput2Controller::PopulateSampleRateCombo() {
  if (!mSampleRateList) return;
  UControllerControls::ResetContent(mSampleRateList);
  if (CTvCodecOption* tv = GetTvOption()) {
    for (int i = 0; i < tv->GetSampleRateCount(); ++i)
      UControllerControls::AddItem(mSampleRateList, GetSampleRateText(tv->GetSampleRate(i)->GetSampleRate()));
  } else if (CAudioCodecInfo* codec = GetAudioCodec()) {
    for (int i = 0; i < codec->GetSampleRateCount(); ++i)
      UControllerControls::AddItem(mSampleRateList, GetSampleRateText(codec->GetSampleRate(i)->GetSampleRate()));
  }
}

void CAudioOutput2Controller::PopulateChannelCombo() {
  if (!mChannelList) return;
  UControllerControls::ResetContent(mChannelList);
  if (CAudioCodecSampleRate* rate = GetAudioCodecSampleRate(false))
    for (int i = 0; i < rate->GetChannelCount(); ++i)
      if (rate->GetChannel(i)->GetChannel() <= 2)
        UControllerControls::AddItem(mChannelList, GetChannelText(rate->GetChannel(i)->GetChannel()));
}

void CAudioOutput2Controller::PopulateBitsPerSampleCombo() {
  if (!mBitsList) return;
  UControllerControls::ResetContent(mBitsList);
  if (CAudioCodecChannel* channel = GetAudioCodecChannel(false))
    for (int i = 0; i < channel->GetBitsPerSampleCount(); ++i)
      if (channel->GetBitsPerSample(i)->GetBitsPerSample() <= 16)
        UControllerControls::AddItem(mBitsList, GetBitsPerSampleText(channel->GetBitsPerSample(i)->GetBitsPerSample()));
}

void CAudioOutput2Controller::PopulateBitrateCombo() {
  if (!mBitrateList) return;
  UControllerControls::ResetContent(mBitrateList);
  if (CAudioCodecBitsPerSample* bits = GetAudioCodecBitsPerSample(false))
    for (int i = 0; i < bits->GetBitrateCount(); ++i) AddBitrateChoice(bits->GetBitrate(i)->GetBitrate());
}

void CAudioOutput2Controller::ReflectOutputType() {
  CTrackOutputController::ReflectOutputType();
  CFormatType* format = GetFormat();
  if (!format) return;
  ETypeConfigure configure = format->GetConfigureFlag();
  ULONG flag1 = format->GetFlag1();
  UWindowsUtils::EnableWindow(mAutomatic, AllowAutomatic(configure, flag1));
  UWindowsUtils::EnableWindow(mSampleRateList, AllowChangeSampleRate(configure, flag1));
  UWindowsUtils::EnableWindow(mChannelList, AllowChangeChannel(configure, flag1));
  UWindowsUtils::EnableWindow(mBitsList, AllowChangeBitsPerSample(configure, flag1));
  UWindowsUtils::EnableWindow(mBitrateList, AllowChangeBitrate(configure, flag1));
}

void CAudioOutput2Controller::ReflectTvType() {
  CFormatType* format = GetFormat();
  if (!GetMediaOutput() || !format) return;
  UWindowsUtils::EnableWindow(mAutomatic, AllowAutomatic(format->GetConfigureFlag(), format->GetFlag1()));
}

void CAudioOutput2Controller::ReflectCodec() {
  CTrackOutputController::ReflectCodec();
  PopulateSampleRateCombo();
  ReflectSampleRate();
}

void CAudioOutput2Controller::ReflectAutoSettings() {
  CAudioOutput2* audio = GetAudioOutput();
  if (!audio) return;
  bool automatic = audio->GetAutoSettings();
  UWindowsUtils::SetCheck(mAutomatic, automatic);
  UWindowsUtils::SetCheck(mSpecify, !automatic);
  UWindowsUtils::ShowWindow(mSampleRateLabel, !automatic);
  UWindowsUtils::ShowWindow(mSampleRateList, !automatic);
  UWindowsUtils::ShowWindow(mChannelLabel, !automatic);
  UWindowsUtils::ShowWindow(mChannelList, !automatic);
  UWindowsUtils::ShowWindow(mQualityLabel, automatic);
  UWindowsUtils::ShowWindow(mQualitySlider, automatic);
  UWindowsUtils::ShowWindow(mQualityValue, automatic);
  ReflectBitsPerSample();
}

void CAudioOutput2Controller::ReflectSampleRate() {
  if (!mAudioInfo) return;
  UControllerControls::SelectText(mSampleRateList, GetSampleRateText(mAudioInfo->GetSampleRate()), false);
  PopulateChannelCombo();
  ReflectChannel();
}

void CAudioOutput2Controller::ReflectChannel() {
  if (!mAudioInfo) return;
  UControllerControls::SelectText(mChannelList, GetChannelText(mAudioInfo->GetChannel()), false);
  PopulateBitsPerSampleCombo();
  ReflectBitsPerSample();
}

void CAudioOutput2Controller::ReflectBitsPerSample() {
  CAudioOutput2* audio = GetAudioOutput();
  if (!audio || !mAudioInfo) return;
  bool offered = false;
  if (CAudioCodecChannel* channel = GetAudioCodecChannel(false))
    offered = channel->Find(8) || channel->Find(16) || channel->Find(24);
  bool show = offered && !audio->GetAutoSettings();
  UWindowsUtils::ShowWindow(mBitsLabel, show);
  UWindowsUtils::ShowWindow(mBitsList, show);
  UControllerControls::SelectText(mBitsList, GetBitsPerSampleText(mAudioInfo->GetBitsPerSample()), false);
  PopulateBitrateCombo();
  ReflectBitrate();
}

void CAudioOutput2Controller::ReflectBitrate() {
  CTrackOutputController::ReflectBitrate();
  CAudioOutput2* audio = GetAudioOutput();
  CFormatType* format = GetFormat();
  if (!audio || !format) return;
  bool show = AllowChangeBitrate(format->GetConfigureFlag(), format->GetFlag1()) && !audio->GetAutoSettings();
  UWindowsUtils::ShowWindow(mBitrateLabel, show);
  UWindowsUtils::ShowWindow(mBitrateList, show);
}

// Enter operations

void CAudioOutput2Controller::EnterAutoSettings(bool automatic) {
  CAudioOutput2* audio = GetAudioOutput();
  if (audio && !audio->SetAutoSettings(automatic)) ReflectAutoSettings();
}

void CAudioOutput2Controller::EnterSampleRate() {
  CString text;
  if (!mAudioInfo || !UControllerControls::GetSelectedText(mSampleRateList, text)) return;
  if (!mAudioInfo->SetSampleRate(GetSampleRate(text))) ReflectSampleRate();
}

void CAudioOutput2Controller::EnterChannel() {
  CString text;
  if (!mAudioInfo || !UControllerControls::GetSelectedText(mChannelList, text)) return;
  if (!mAudioInfo->SetChannel(GetChannel(text))) ReflectChannel();
}

void CAudioOutput2Controller::EnterBitsPerSample() {
  CString text;
  if (!mAudioInfo || !UControllerControls::GetSelectedText(mBitsList, text)) return;
  if (!mAudioInfo->SetBitsPerSample(GetBitsPerSample(text))) ReflectBitsPerSample();
}

// Texts

CString CAudioOutput2Controller::GetSampleRateText(ULONG rate) { return TextOf(kRateTexts, rate); }
CString CAudioOutput2Controller::GetChannelText(USHORT channels) { return TextOf(kChannelTexts, channels); }
CString CAudioOutput2Controller::GetBitsPerSampleText(USHORT bits) { return TextOf(kBitsTexts, bits); }
ULONG CAudioOutput2Controller::GetSampleRate(const char* text) { return ValueOf(kRateTexts, text); }
USHORT CAudioOutput2Controller::GetChannel(const char* text) { return Short(ValueOf(kChannelTexts, text)); }
USHORT CAudioOutput2Controller::GetBitsPerSample(const char* text) { return Short(ValueOf(kBitsTexts, text)); }

char* CAudioOutput2Controller::GetText() {
  CAudioOutput2* audio = GetAudioOutput();
  if (!audio || !mAudioInfo) return UStringBuffer::Reserve(1);
  CString text = audio->GetDisplayName() + ", ";
  if (audio->GetAutoSettings())
    text += kAutoText;
  else
    text += GetSampleRateText(mAudioInfo->GetSampleRate()) + " " + GetChannelText(mAudioInfo->GetChannel());
  return UStringBuffer::Text(text);
}

// Defaults

CCodecInfo* CAudioOutput2Controller::GetDefaultCodec() {
  if (!mCodecsInfo) return nullptr;
  ESplitterType type = GetSplitterType();
  const SFormatRow& row = CFormatTypes::Describe(type);
  if (!row.audioCodecNames[0]) {
    if (CCodecInfo* pcm = mCodecsInfo->FindCodec(type, "PCM")) {
      CCodecInfo* codec = IfActivated(pcm);
      return codec ? codec : mCodecsInfo->FindCodec(type);
    }
  }
  const std::array<const char*, 3> pcm = {"PCM"};
  for (const char* name : row.audioCodecNames[0] ? row.audioCodecNames : pcm)
    if (name)
      if (CCodecInfo* codec = IfActivated(mCodecsInfo->FindCodecPartialName(type, name))) return codec;
  return mCodecsInfo->FindCodec(type);
}

void CAudioOutput2Controller::SetDefault() {
  SetDefaultCodec();
  SetDefaultAutoSetting();
  SetDefaultSampleRate();
}

void CAudioOutput2Controller::SetDefaultAutoSetting() {
  CAudioOutput2* audio = GetAudioOutput();
  if (audio && GetTvOption()) audio->SetAutoSettings(false);
}

CAudioCodecSampleRate* CAudioOutput2Controller::GetDefaultSampleRate() const {
  if (!mAudioInfo) return nullptr;
  if (CTvCodecOption* tv = GetTvOption()) {
    CAudioCodecSampleRate* entry = tv->Find(mAudioInfo->GetSampleRate());
    if (!entry && tv->GetSampleRateCount() > 0) entry = tv->GetSampleRate(tv->GetSampleRateCount() - 1);
    return entry;
  }
  CAudioCodecInfo* codec = GetAudioCodec();
  ULONG rate = mAudioInfo->GetSampleRate();
  return codec ? codec->FindBestFit(rate) : nullptr;
}

void CAudioOutput2Controller::SetDefaultSampleRate() {
  CAudioCodecSampleRate* entry = GetDefaultSampleRate();
  if (!entry || !mAudioInfo) return;
  mAudioInfo->SetSampleRate(entry->GetSampleRate());
  SetDefaultChannel();
}

void CAudioOutput2Controller::SetDefaultChannel() {
  CAudioCodecSampleRate* rate = GetAudioCodecSampleRate(false);
  if (!rate || !mAudioInfo) return;
  USHORT channels = mAudioInfo->GetChannel();
  if (!rate->FindBestFit(channels)) return;
  mAudioInfo->SetChannel(channels);
  SetDefaultBitsPerSample();
}

void CAudioOutput2Controller::SetDefaultBitsPerSample() {
  CAudioCodecChannel* channel = GetAudioCodecChannel(false);
  if (!channel || !mAudioInfo) return;
  USHORT bits = mAudioInfo->GetBitsPerSample();
  if (!channel->FindBestFit(bits)) return;
  mAudioInfo->SetBitsPerSample(bits);
  SetDefaultBitrate();
}

void CAudioOutput2Controller::SetDefaultBitrate() {
  CAudioCodecBitsPerSample* bits = GetAudioCodecBitsPerSample(false);
  CAudioOutput2* audio = GetAudioOutput();
  if (!bits || !audio || bits->GetBitrateCount() == 0) return;
  audio->SetBitrate(bits->FindBestFitBitrate(audio->GetBitrate()));
}

void CAudioOutput2Controller::Refresh() {
  ReflectOutputType();
  ReflectTvType();
  PopulateCodecCombo();
  ReflectCodec();
  ReflectAutoSettings();
  ReflectQuality();
  ReflectRegulateTimecode();
  PopulateSampleRateCombo();
  ReflectSampleRate();
}
