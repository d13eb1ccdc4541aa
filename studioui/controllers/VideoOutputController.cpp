/*
 * Drives the controls for the codec, frame size, frame rate and rate control type of one video
 * track. Model changes arrive in Respond and are drawn by the Reflect methods, while user input
 * passes through the Enter methods, with the typed fields reporting by commit messages in
 * ListenToMessage. A TV option takes precedence over the codec and the format when sizes and rates
 * are listed or defaulted. Reflecting the codec also writes to the track, because a new codec or
 * TV type can rule out settings the track holds.
 */
#include "studioui/controllers/VideoOutputController.h"

#include <cmath>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/FormatTypes.h"
#include "platform/mfc/Windows.h"
#include "graphengine/graph/FilterUtils2.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/controllers/QuickTimeOutputSettings.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/Panel.h"

namespace {

struct SRateText {
  double rate;
  const char* text;
};

// Searched in both directions, by rate for display and by text for entry, so a listed text gives
// back exactly its rate. Rates missing here, such as 50, are shown with two decimals as "50.00".
const SRateText kRateTexts[] = {
    {23.976, CVideoOutput2Controller::k23976fpsText}, {24, CVideoOutput2Controller::k24fpsText},
    {25, CVideoOutput2Controller::k25fpsText},        {29.97, CVideoOutput2Controller::k2997fpsText},
    {30, CVideoOutput2Controller::k30fpsText},        {59.94, CVideoOutput2Controller::k5994fpsText},
    {60, CVideoOutput2Controller::k60fpsText},
};

// Frame rates are kept in thousandths of a frame per second by the format
// table, so a listed rate may differ from its text's rate in the last bits.
bool SameRate(double a, double b) { return std::fabs(a - b) < 0.0005; }

const double kStandardRates[] = {1, 2, 3, 4, 5, 8, 10, 12, 15, 23.976, 24, 25, 29.97, 30, 50, 60};

}  // namespace

CVideoOutput2Controller::CVideoOutput2Controller() {
  mCodecsInfo = CVideoCodecsInfo::sInfo;
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

CVideoOutput2Controller::CVideoOutput2Controller(const CVideoOutput2Controller& other) : CTrackOutputController(other) {
  if (mCodecsInfo) mCodecsInfo->AddListener(this);
}

CVideoOutput2Controller::~CVideoOutput2Controller() {
  // Done while the overrides of this class are still in force; a virtual call from the base
  // destructor would no longer reach SetObjectSelf here.
  SetObject(nullptr, false);
  if (mCodecsInfo) mCodecsInfo->RemoveListener(this);
  mCodecsInfo = nullptr;
  MoveEntryListening(mWidthEntry, nullptr);
  MoveEntryListening(mHeightEntry, nullptr);
  MoveEntryListening(mFrameRateEntry, nullptr);
}

void CVideoOutput2Controller::MoveEntryListening(CBroadcaster*& slot, CBroadcaster* control) {
  UControllerControls::MoveListening(this, slot, control);
}

bool CVideoOutput2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // The slot and the typed pointer of an entry are cleared together, so neither a later commit nor
  // MoveEntryListening touches the dead control. A dying picture info is forgotten so that
  // SetVideoInfo does not call RemoveListener on it.
  if (message == kBroadcasterDyingMessage) {
    if (mVideoInfo && p == static_cast<CBroadcaster*>(mVideoInfo)) mVideoInfo = nullptr;
    if (p && p == mWidthEntry) mWidthEntry = nullptr, mWidthField = nullptr;
    if (p && p == mHeightEntry) mHeightEntry = nullptr, mHeightField = nullptr;
    if (p && p == mFrameRateEntry) mFrameRateEntry = nullptr, mFrameRateList = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mWidthField)) return EnterWidth(), true;
    if (UControllerControls::IsSender(p, mHeightField)) return EnterHeight(), true;
    if (UControllerControls::IsSender(p, mFrameRateList)) return EnterFrameRateByEditing(), true;
  }
  return CTrackOutputController::ListenToMessage(message, p, q);
}

bool CVideoOutput2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CImageInfo2::kWidthChanged:
      ReflectSize();
      ReflectWidth();
      return true;
    case CImageInfo2::kHeightChanged:
      ReflectSize();
      ReflectHeight();
      return true;
    // A new codec may not offer the current size or bitrate type, so both are fitted to it once
    // the controls have been redrawn.
    case CTrackOutput::kDisplayNameChanged:
      ReflectCodec();
      SetDefaultSize();
      SetDefaultBitrateType();
      return true;
    case CVideoInfo2::kFrameRateChanged:
      ReflectFrameRate();
      return true;
    case CVideoOutput2::kKeepSizeChanged:
      ReflectKeepSize();
      return true;
    case CVideoOutput2::kKeepFrameRateChanged:
      ReflectKeepFrameRate();
      return true;
    case CVideoOutput2::kSettingsChanged:
      GetDefaultOutputSettings();
      return true;
    default:
      return CTrackOutputController::Respond(code, sender, value1, value2);
  }
}

void CVideoOutput2Controller::SetMoreControls(CButton* about, CButton* settings, CButton* keepSize,
                                              CButton* specifySize, CEntryField* width, CEntryField* height,
                                              CComboBox* sizeList, CButton* keepRate, CButton* specifyRate,
                                              CEntryCombo* frameRateList) {
  mAboutButton = about;
  mSettingsButton = settings;
  mKeepSize = keepSize;
  mSpecifySize = specifySize;
  mWidthField = width;
  mHeightField = height;
  mSizeList = sizeList;
  mKeepRate = keepRate;
  mSpecifyRate = specifyRate;
  mFrameRateList = frameRateList;
  // These three are listened to because typed input is reported by a commit message. Their
  // broadcaster pointers are kept apart from the typed ones, so ListenToMessage can compare them
  // directly with the address it receives.
  MoveEntryListening(mWidthEntry, width);
  MoveEntryListening(mHeightEntry, height);
  MoveEntryListening(mFrameRateEntry, frameRateList);
}

void CVideoOutput2Controller::SetMoreStatics(CStatic* resolutionLabel, CStatic* sizeSeparator,
                                             CStatic* frameRateLabel) {
  mResolutionLabel = resolutionLabel;
  mSizeSeparator = sizeSeparator;
  mFrameRateLabel = frameRateLabel;
}

void CVideoOutput2Controller::SetPanels(CPanel* quality, CPanel* bitrate, CPanel* qualityAndBitrate,
                                        CPanel* bitrateType) {
  // The positions are the panel numbers that ReflectBitrateType computes, so the order must not
  // change on one side alone.
  mPanels[0] = quality;
  mPanels[1] = bitrate;
  mPanels[2] = qualityAndBitrate;
  mPanels[3] = bitrateType;
}

void CVideoOutput2Controller::SetObjectSelf(CPersistObject* object) {
  CTrackOutputController::SetObjectSelf(object);
  CMediaOutput2* output = GetMediaOutput();
  SetOutput(output ? &output->GetVideoOutput(mOutputIndex) : nullptr);
}

void CVideoOutput2Controller::SetOutput(CTrackOutput* output) {
  CTrackOutputController::SetOutput(output);
  // Goes through GetVideoOutput and its type check, so a track of another type yields null and
  // detaches the picture info.
  CVideoOutput2* video = GetVideoOutput();
  SetVideoInfo(video ? &video->GetVideoInfo() : nullptr);
}

void CVideoOutput2Controller::SetVideoInfo(CVideoInfo2* info) {
  if (info == mVideoInfo) return;
  if (mVideoInfo) mVideoInfo->RemoveListener(this);
  mVideoInfo = info;
  if (mVideoInfo) mVideoInfo->AddListener(this);
}

CVideoOutput2* CVideoOutput2Controller::GetVideoOutput() const {
  return mTrackOutput && mTrackOutput->IsInstanceOf(CVideoOutput2::kType) ? static_cast<CVideoOutput2*>(mTrackOutput)
                                                                          : nullptr;
}

void CVideoOutput2Controller::ShowAboutDialog() {
  if (CVideoOutput2* output = GetVideoOutput()) UFilterUtils2::PromptVideoAbout(output->GetDisplayName().c_str());
}

void CVideoOutput2Controller::ShowSettingsDialog() {
  CVideoOutput2* output = GetVideoOutput();
  if (!output) return;
  if (GetSplitterType() == kSplitterMov) {
    ApplyQuickTimeCodecSettings(kSplitterMov, output, true);
    return;
  }
  // The dialog edits a copy: a changed block is stored and announced.
  CHandle settings = output->GetSettings();
  UFilterUtils2::PromptVideoSetting(output->GetDisplayName().c_str(), settings);
  const CHandle& old = output->GetSettings();
  // Sizes are compared first so that memcmp stays inside both blocks, and two empty blocks count
  // as equal without their buffers being read.
  if (settings.GetSize() != old.GetSize() ||
      (settings.GetSize() && std::memcmp(settings.GetBuffer(), old.GetBuffer(), settings.GetSize()) != 0))
    output->SetSettings(settings);
}

// Returns nothing: it applies the QuickTime codec settings to the track, passing false where
// ShowSettingsDialog passes true. Respond calls it when the settings change; for other splitter
// types it does nothing.
void CVideoOutput2Controller::GetDefaultOutputSettings() {
  CVideoOutput2* output = GetVideoOutput();
  if (output && GetSplitterType() == kSplitterMov) ApplyQuickTimeCodecSettings(kSplitterMov, output, false);
}

CVideoCodecInfo* CVideoOutput2Controller::GetVideoCodec() const {
  CCodecInfo* codec = GetCodec();
  return codec && codec->IsInstanceOf(CVideoCodecInfo::kType) ? static_cast<CVideoCodecInfo*>(codec) : nullptr;
}

void CVideoOutput2Controller::OnEnable(bool enable) {
  // Enabling must not switch on all four panels, so it goes through ReflectBitrateType, which
  // picks the one that fits the codec.
  if (enable) {
    ReflectBitrateType();
    return;
  }
  for (CPanel* panel : mPanels) UWindowsUtils::EnablePanel(panel, false);
}

// Permissions

bool CVideoOutput2Controller::AllowSameSize(ETypeConfigure, ULONG) {
  CMediaOutput2* output = GetMediaOutput();
  if (!output || UOutputFormat::IsTv(output)) return false;
  CVideoCodecInfo* codec = GetVideoCodec();
  // A codec with block size 0 works from its list of fixed sizes, so keeping the original size is
  // not offered. Without a codec nothing rules it out.
  return !codec || codec->GetBlockSize() != 0;
}

bool CVideoOutput2Controller::AllowSameFrameRate(ETypeConfigure, ULONG) {
  CMediaOutput2* output = GetMediaOutput();
  return output && !UOutputFormat::IsTv(output);
}

bool CVideoOutput2Controller::AllowChangeFrameRate(ETypeConfigure configure, ULONG flag1) {
  return AllowSameFrameRate(configure, flag1);
}

// SetDefaultFrameRate turns timecode regulation on for a TV option, so the control is locked for
// TV output.
bool CVideoOutput2Controller::AllowChangeRegulateTimecode(ETypeConfigure, ULONG) {
  return !UOutputFormat::IsTv(GetMediaOutput());
}

bool CVideoOutput2Controller::AllowSettingsDialog() {
  if (!GetMediaOutput()) return false;
  if (GetSplitterType() == kSplitterMov) return true;
  CVideoCodecInfo* codec = GetVideoCodec();
  return codec && codec->GetHasSettings();
}

// Reflect operations

void CVideoOutput2Controller::ReflectOutputType() {
  CTrackOutputController::ReflectOutputType();
  CFormatType* format = GetFormat();
  if (!format) return;
  ETypeConfigure configure = format->GetConfigureFlag();
  ULONG flag1 = format->GetFlag1();
  UWindowsUtils::EnableWindow(mKeepSize, AllowSameSize(configure, flag1));
  UWindowsUtils::EnableWindow(mKeepRate, AllowSameFrameRate(configure, flag1));
  UWindowsUtils::EnableWindow(mFrameRateList, AllowChangeFrameRate(configure, flag1));
}

void CVideoOutput2Controller::ReflectTvType() {
  CFormatType* format = GetFormat();
  if (!GetMediaOutput() || !format) return;
  ETypeConfigure configure = format->GetConfigureFlag();
  ULONG flag1 = format->GetFlag1();
  UWindowsUtils::EnableWindow(mKeepSize, AllowSameSize(configure, flag1));
  UWindowsUtils::EnableWindow(mKeepRate, AllowSameFrameRate(configure, flag1));
  UWindowsUtils::EnableWindow(mRegulateTimecode, AllowChangeRegulateTimecode(configure, flag1));
}

// At most one way of entering a size is visible: none when the size is kept, the two fields with
// their separator when it is flexible, and the list otherwise.
void CVideoOutput2Controller::ShowSizeControls(bool keep, bool flexible) {
  UWindowsUtils::ShowWindow(mWidthField, !keep && flexible);
  UWindowsUtils::ShowWindow(mSizeSeparator, !keep && flexible);
  UWindowsUtils::ShowWindow(mHeightField, !keep && flexible);
  UWindowsUtils::ShowWindow(mSizeList, !keep && !flexible);
}

void CVideoOutput2Controller::ReflectCodec() {
  CVideoOutput2* video = GetVideoOutput();
  CFormatType* format = GetFormat();
  if (!video || !format) return;
  CTrackOutputController::ReflectCodec();
  CVideoCodecInfo* codec = GetVideoCodec();
  bool flexible = !codec || codec->GetBlockSize() != 0;
  UWindowsUtils::ShowWindow(mAboutButton, codec && codec->GetHasAbout());
  UWindowsUtils::ShowWindow(mSettingsButton, AllowSettingsDialog());
  // Has to come before the permission tests and defaults below, because they ask whether the
  // output is TV and which TV option applies.
  SetDefaultTvType();
  ShowSizeControls(video->GetKeepSize(), flexible);
  ETypeConfigure configure = format->GetConfigureFlag();
  ULONG flag1 = format->GetFlag1();
  bool sameSize = AllowSameSize(configure, flag1);
  UWindowsUtils::EnableWindow(mKeepSize, sameSize);
  // A choice that is no longer allowed must also be cleared in the track, or the disabled button
  // would leave it in force.
  if (!sameSize) video->SetKeepSize(false);
  bool sameRate = AllowSameFrameRate(configure, flag1);
  UWindowsUtils::EnableWindow(mKeepRate, sameRate);
  if (!sameRate) video->SetKeepFrameRate(false);
  UWindowsUtils::EnableWindow(mRegulateTimecode, AllowChangeRegulateTimecode(configure, flag1));
  SetDefaultSize();
  SetDefaultFrameRate();
  PopulateSizeCombo();
  ReflectSize();
  ReflectWidth();
  ReflectHeight();
  ReflectBitrateType();
}

void CVideoOutput2Controller::ReflectKeepSize() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video) return;
  bool keep = video->GetKeepSize();
  UWindowsUtils::SetCheck(mKeepSize, keep);
  UWindowsUtils::SetCheck(mSpecifySize, !keep);
  CVideoCodecInfo* codec = GetVideoCodec();
  // The free fields need an output without a TV option and a codec whose block size is not 0;
  // otherwise the size list is shown.
  ShowSizeControls(keep, !GetTvOption() && codec && codec->GetBlockSize() != 0);
}

void CVideoOutput2Controller::ReflectSize() {
  if (!mVideoInfo) return;
  UControllerControls::SelectText(mSizeList, GetFixedSizeText(mVideoInfo->GetWidth(), mVideoInfo->GetHeight()), true);
}

void CVideoOutput2Controller::ReflectWidth() {
  if (mVideoInfo) UControllerControls::SetText(mWidthField, UControllerControls::Print("%d", mVideoInfo->GetWidth()));
}

void CVideoOutput2Controller::ReflectHeight() {
  if (mVideoInfo) UControllerControls::SetText(mHeightField, UControllerControls::Print("%d", mVideoInfo->GetHeight()));
}

void CVideoOutput2Controller::ReflectKeepFrameRate() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video) return;
  bool keep = video->GetKeepFrameRate();
  UWindowsUtils::SetCheck(mKeepRate, keep);
  UWindowsUtils::SetCheck(mSpecifyRate, !keep);
  UWindowsUtils::ShowWindow(mFrameRateList, !keep);
}

void CVideoOutput2Controller::ReflectFrameRate() {
  if (mVideoInfo) UControllerControls::SelectText(mFrameRateList, GetFrameRateText(mVideoInfo->GetFrameRate()), true);
}

void CVideoOutput2Controller::ReflectBitrateType() {
  CCodecInfo* codec = GetCodec();
  if (!codec) return;
  LONG bits = codec->GetEncoderControl();
  // The whole mask is compared, so a codec with exactly one type gets the panel for that type,
  // while one offering several, such as kEncoderCbr with kEncoderVbr, ends at 3, the bitrate type
  // panel. A mask of 0 keeps -1, which disables the four panels. Without a codec they stay as they
  // are.
  int enabled = -1;
  if (bits == kEncoderQuality)
    enabled = 0;
  else if (bits == kEncoderCbr || bits == kEncoderVbr || bits == kEncoderVbrPeak)
    enabled = 1;
  else if (bits == kEncoderCbr2 || bits == kEncoderVbr2 || bits == kEncoderVbrPeak2)
    enabled = 2;
  else if (bits != 0)
    enabled = 3;
  for (int i = 0; i < 4; ++i)
    if (mPanels[i]) mPanels[i]->SetEnable(i == enabled);
}

// Lists

CString CVideoOutput2Controller::GetFixedSizeText(USHORT width, USHORT height) {
  // GetFixedSize parses this text back, so the "x" between the numbers must stay.
  return UControllerControls::Print("%d x %d", width, height);
}

void CVideoOutput2Controller::AddFixedSize(USHORT width, USHORT height) {
  UControllerControls::AddItem(mSizeList, GetFixedSizeText(width, height));
}

void CVideoOutput2Controller::PopulateSizeCombo() {
  if (!mSizeList) return;
  UControllerControls::ResetContent(mSizeList);
  if (CTvCodecOption* tv = GetTvOption()) {
    for (int i = 0; i < tv->GetSizeCount(); ++i) AddFixedSize(tv->GetSize(i)->GetWidth(), tv->GetSize(i)->GetHeight());
    return;
  }
  if (CVideoCodecInfo* codec = GetVideoCodec())
    for (int i = 0; i < codec->GetSizeCount(); ++i)
      AddFixedSize(codec->GetSize(i)->GetWidth(), codec->GetSize(i)->GetHeight());
}

void CVideoOutput2Controller::PopulateFrameRateCombo() {
  if (!mFrameRateList) return;
  UControllerControls::ResetContent(mFrameRateList);
  // The first source that has rates wins: the TV option with its single rate, then the format,
  // then kStandardRates.
  if (CTvCodecOption* tv = GetTvOption()) {
    UControllerControls::AddItem(mFrameRateList, GetFrameRateText(tv->GetFrameRate()));
    return;
  }
  CFormatType* format = GetFormat();
  if (format && format->GetFrameRateCount() > 0) {
    for (int i = 0; i < format->GetFrameRateCount(); ++i)
      UControllerControls::AddItem(mFrameRateList, GetFrameRateText(format->GetFrameRate(i)));
    return;
  }
  for (double rate : kStandardRates) UControllerControls::AddItem(mFrameRateList, GetFrameRateText(rate));
}

// The table is tried first because two decimals would blur close rates: 23.976 would print as
// "23.98" and be read back as that.
CString CVideoOutput2Controller::GetFrameRateText(double rate) {
  for (const SRateText& entry : kRateTexts)
    if (SameRate(entry.rate, rate)) return entry.text;
  return UControllerControls::Print("%.2f", rate);
}

// Text that is not in the table is parsed as a number, so a typed "12.5" gives 12.5.
double CVideoOutput2Controller::GetFrameRate(const char* text) {
  for (const SRateText& entry : kRateTexts)
    if (text && std::strcmp(entry.text, text) == 0) return entry.rate;
  return UControllerControls::ReadFraction(text);
}

// "720 x 480" is split at the first x: the left part reads as 720, and the right part skips its
// blank and reads as 480. Without an x the result is false and width and height stay untouched.
bool CVideoOutput2Controller::GetFixedSize(const char* text, USHORT& width, USHORT& height) {
  const char* x = text ? std::strchr(text, 'x') : nullptr;
  if (!x) return false;
  auto read = [](const char* p) {
    while (*p == ' ') ++p;
    ULONG value = UControllerControls::ReadInteger(p);
    // Capped before the cast, since 70000 would otherwise wrap to 4464 instead of giving 65535.
    return static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value);
  };
  width = read(text);
  height = read(x + 1);
  return true;
}

// Enter operations

void CVideoOutput2Controller::EnterKeepSize(bool keep) {
  CVideoOutput2* video = GetVideoOutput();
  // When the setter returns false the buttons are redrawn from the stored value, since the click
  // may already have changed their look.
  if (video && !video->SetKeepSize(keep)) ReflectKeepSize();
}

void CVideoOutput2Controller::EnterKeepFrameRate(bool keep) {
  CVideoOutput2* video = GetVideoOutput();
  if (video && !video->SetKeepFrameRate(keep)) ReflectKeepFrameRate();
}

void CVideoOutput2Controller::EnterSize() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video || !mVideoInfo || !mSizeList) return;
  UWindowsUtils::SetCheck(mKeepSize, video->GetKeepSize());
  UWindowsUtils::SetCheck(mSpecifySize, !video->GetKeepSize());
  CString text;
  if (!GetCodec() || !UControllerControls::GetSelectedText(mSizeList, text)) return;
  USHORT width = 0, height = 0;
  if (!GetFixedSize(text, width, height)) return;
  bool changed = mVideoInfo->SetWidth(width);
  // The call stands before || so that the height is set even if the width has already changed.
  changed = mVideoInfo->SetHeight(height) || changed;
  if (!changed) ReflectSize();
}

void CVideoOutput2Controller::EnterWidth() {
  if (!mVideoInfo || !mWidthField) return;
  ULONG value = UControllerControls::ReadInteger(UControllerControls::GetText(mWidthField));
  // When the setter returns false the field is rewritten from the stored width, which replaces
  // typed text that had no effect.
  if (!mVideoInfo->SetWidth(static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value))) ReflectWidth();
}

void CVideoOutput2Controller::EnterHeight() {
  if (!mVideoInfo || !mHeightField) return;
  ULONG value = UControllerControls::ReadInteger(UControllerControls::GetText(mHeightField));
  if (!mVideoInfo->SetHeight(static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value))) ReflectHeight();
}

void CVideoOutput2Controller::EnterFrameRate() {
  CString text;
  if (!mVideoInfo || !UControllerControls::GetSelectedText(mFrameRateList, text)) return;
  double rate = GetFrameRate(text);
  // The format may move the rate to another one than the picked item, so the list is redrawn
  // whatever the setter returns.
  if (CFormatType* format = GetFormat()) rate = format->FindBestFitFrameRate(rate);
  mVideoInfo->SetFrameRate(rate);
  ReflectFrameRate();
}

void CVideoOutput2Controller::EnterFrameRateByEditing() {
  if (!mVideoInfo || !mFrameRateList) return;
  if (!mVideoInfo->SetFrameRate(GetFrameRate(UControllerControls::GetText(mFrameRateList)))) ReflectFrameRate();
}

// Defaults

void CVideoOutput2Controller::SetDefault() {
  // The codec comes first because sizes and bitrate types are taken from it, and the TV type
  // before size and rate because a TV option overrides both.
  SetDefaultCodec();
  SetDefaultTvType();
  SetDefaultSize();
  SetDefaultFrameRate();
  SetDefaultBitrateType();
}

CCodecInfo* CVideoOutput2Controller::GetDefaultCodec() {
  if (!mCodecsInfo) return nullptr;
  ESplitterType type = GetSplitterType();
  const SFormatRow& row = CFormatTypes::Describe(type);
  // A row can point to another splitter type whose codecs it uses. The names are then tried in row
  // order, with null slots skipped, and the first that gives an activated codec wins.
  const ESplitterType codecsOf = row.videoCodecsOf != kSplitterNone ? row.videoCodecsOf : type;
  for (const char* name : row.videoCodecNames)
    if (name)
      if (CCodecInfo* codec = IfActivated(mCodecsInfo->FindCodecPartialName(codecsOf, name))) return codec;
  return mCodecsInfo->FindCodec(type);
}

void CVideoOutput2Controller::SetDefaultTvType() {
  CMediaOutput2* output = GetMediaOutput();
  CFormatType* format = GetFormat();
  if (!output || !format) return;
  // A TV type chosen earlier is kept; kTvNtsc fills in only when there is none. A format without
  // TV options resets the type to kTvNone.
  if (format->GetTvOptionCount() > 0) {
    if (output->GetTvType() == kTvNone) output->SetTvType(kTvNtsc);
  } else {
    output->SetTvType(kTvNone);
  }
}

CVideoCodecSize* CVideoOutput2Controller::GetDefaultSize() {
  if (!mVideoInfo) return nullptr;
  USHORT width = mVideoInfo->GetWidth();
  USHORT height = mVideoInfo->GetHeight();
  if (CTvCodecOption* tv = GetTvOption()) {
    CVideoCodecSize* size = tv->Find(width, height);
    // The last TV entry stands in when the current size is not found. If that entry is 720 x 480,
    // an unlisted 640 x 400 leads to 720 x 480.
    if (!size && tv->GetSizeCount() > 0) size = tv->GetSize(tv->GetSizeCount() - 1);
    return size;
  }
  CVideoCodecInfo* codec = GetVideoCodec();
  return codec ? codec->FindBestFit(width, height) : nullptr;
}

void CVideoOutput2Controller::SetDefaultSize() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video || !mVideoInfo) return;
  if (CVideoCodecSize* size = GetDefaultSize()) {
    // Both numbers are read before either is set, so whatever reacts to the width change cannot
    // alter the height used. A null size leaves the current one in place.
    USHORT width = size->GetWidth();
    USHORT height = size->GetHeight();
    mVideoInfo->SetWidth(width);
    mVideoInfo->SetHeight(height);
  }
  if (GetTvOption()) video->SetKeepSize(false);
}

void CVideoOutput2Controller::SetDefaultFrameRate() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video || !mVideoInfo) return;
  // A TV option dictates the rate, so keeping the original rate is switched off and timecode
  // regulation on. Otherwise the format fits the current rate.
  if (CTvCodecOption* tv = GetTvOption()) {
    mVideoInfo->SetFrameRate(tv->GetFrameRate());
    video->SetKeepFrameRate(false);
    video->SetRegulateTimecode(true);
    return;
  }
  if (CFormatType* format = GetFormat())
    mVideoInfo->SetFrameRate(format->FindBestFitFrameRate(mVideoInfo->GetFrameRate()));
}

void CVideoOutput2Controller::SetDefaultBitrateType() {
  CVideoOutput2* video = GetVideoOutput();
  CCodecInfo* codec = GetCodec();
  if (!video || !codec) return;
  LONG offered = codec->GetEncoderControl();
  // A control the codec offers is kept. If not, the first offered one in kEncoderControls order is
  // taken, so a track set to kEncoderQuality moves to kEncoderVbr when the codec offers just that.
  // A codec offering none gives 0.
  if ((video->GetEncoderControl() & offered) != 0) return;
  EEncoderControl chosen = static_cast<EEncoderControl>(0);
  for (EEncoderControl control : UControllerControls::kEncoderControls)
    if (offered & control) {
      chosen = control;
      break;
    }
  video->SetEncoderControl(chosen);
}

// ReflectCodec can change the TV type, size and rate, so it runs before the steps that draw them
// for good. Lists are filled ahead of the selection in them.
void CVideoOutput2Controller::Refresh() {
  ReflectOutputType();
  ReflectTvType();
  PopulateCodecCombo();
  ReflectCodec();
  ReflectQuality();
  ReflectRegulateTimecode();
  ReflectKeepSize();
  PopulateSizeCombo();
  ReflectSize();
  ReflectWidth();
  ReflectHeight();
  ReflectKeepFrameRate();
  PopulateFrameRateCombo();
  ReflectFrameRate();
}

char* CVideoOutput2Controller::GetText() {
  CVideoOutput2* video = GetVideoOutput();
  if (!video || !mVideoInfo) return UStringBuffer::Reserve(1);
  CString size = video->GetKeepSize() ? CString(kOriginalSizeText)
                                      : GetFixedSizeText(mVideoInfo->GetWidth(), mVideoInfo->GetHeight());
  CString rate =
      video->GetKeepFrameRate() ? CString(kOriginalFrameRateText) : GetFrameRateText(mVideoInfo->GetFrameRate());
  CString text = video->GetDisplayName() + ", " + size + ", " + rate;
  // Handed over through UStringBuffer because the local string is gone once the method returns.
  return UStringBuffer::Text(text);
}
