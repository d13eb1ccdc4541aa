#include "graphengine/catalog/FormatTypes.h"

#include <algorithm>
#include <cmath>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "platform/dshow/guids.h"
#include "corekit/media/FilterIds.h"

namespace {

constexpr ULONG kLyrafoldId = 34921;

// Applications that offer the portable-player rows 662, 660 and 661.
constexpr ULONG kPlayerApplications[] = {kLyrafoldId};

// Writers and multiplexers of the rows, by class id.
constexpr GUID kQuickTime3gpExport = mediafilters::CLSID_Qt3gpExport;
constexpr GUID kAnimatedGifMux = CLSID_FfAnimatedGifMux;
constexpr GUID kQuickTimeAviExport = mediafilters::CLSID_QtAviExport;
constexpr GUID kFlacMux = CLSID_FfFlacMux;
constexpr GUID kFlcWriter = CLSID_FlcWriter;
constexpr GUID kImageFilesWriter = CLSID_PictureWriter;
constexpr GUID kMatroskaMux = CLSID_FfMatroskaMux;
constexpr GUID kffMpeg1Writer = CLSID_FfMpeg1Writer;
constexpr GUID kffMpeg1VcdWriter = CLSID_FfMpeg1VcdWriter;
constexpr GUID kMp3Mux = mediafilters::CLSID_Mp3Mux;
constexpr GUID kffMpeg2Writer = CLSID_FfMpeg2Writer;
constexpr GUID kffMpeg2SvcdWriter = CLSID_FfMpeg2SvcdWriter;
constexpr GUID kffMpeg2DvdWriter = CLSID_FfMpeg2DvdWriter;
constexpr GUID kQuickTimeMp4Export = mediafilters::CLSID_QtMp4Export;
constexpr GUID kQuickTimeiPhoneExport = mediafilters::CLSID_QtIPhoneExport;
constexpr GUID kQuickTimeiPodExport = mediafilters::CLSID_QtIPodExport;
constexpr GUID kQuickTimeAppleTvExport = mediafilters::CLSID_QtAppleTvExport;
constexpr GUID kffMpeg4PspWriter = CLSID_FfMpeg4PspWriter;
constexpr GUID kOggMux = CLSID_FfOggMux;
constexpr GUID kQuickTimeEncoder = mediafilters::CLSID_QtEncoderFilter;
constexpr GUID kQuickTimeMovExport = mediafilters::CLSID_QtMovExport;
constexpr GUID kRealMediaWriter = CLSID_RealWriter;
constexpr GUID kWavMux = mediafilters::CLSID_WavMux;

enum ETvSet { kNoTv, kTvDv, kTvDvPro, kTvVcd, kTvSvcd, kTvDvd };

struct RowData {
  ESplitterType type;
  ESplitterType alias;  // alias rows take the filters of this type
  const char* videoText;
  const char* audioText;
  LONG interfaceType;
  const char* videoExtension;
  const char* audioExtension;
  GUID mux;
  GUID mux2;
  GUID writer;
  ULONG flag1;  // with a QuickTime code, configure flag 1 unless quickTimeFilters
  bool quickTimeFilters;
  bool allowLoop;
  bool supportTags;
  double minimumFrameRate;
  bool mpegFrameRates;
  ULONG postProcessing;
  const char* aliasFilter;
  ETvSet tv;
  bool playerRow;  // only for the applications that offer player formats
};

using T = CFormatTypes;
constexpr GUID kNone = GUID_NULL;

// The rows in table order.
const RowData kRows[] = {
    {kSplitter3gp,
     kSplitterNone,
     T::kVideoGsmText,
     "",
     3,
     "3gp",
     "",
     kNone,
     kNone,
     kQuickTime3gpExport,
     FourCC("3gpp"),
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitter3g2,
     kSplitterNone,
     T::kVideoCdmaText,
     "",
     3,
     "3g2",
     "",
     kNone,
     kNone,
     kQuickTime3gpExport,
     FourCC("3gpp"),
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterAiff,
     kSplitterNone,
     "",
     T::kAudioAiffText,
     2,
     "",
     "aif",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterAnimatedGif,
     kSplitterNone,
     T::kVideoAnimatedGifText,
     "",
     1,
     "gif",
     "",
     kAnimatedGifMux,
     kNone,
     kNone,
     0,
     false,
     true,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterAvi,
     kSplitterNone,
     T::kVideoAviText,
     T::kAudioAviText,
     3,
     "avi",
     "avi",
     CLSID_AviDest,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     2.5,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterQuickTimeAvi,
     kSplitterNone,
     T::kVideoQuickTimeAviText,
     "",
     3,
     "avi",
     "",
     kNone,
     kNone,
     kQuickTimeAviExport,
     FourCC("VfW "),
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterAviDv,
     kSplitterNone,
     T::kVideoAviDvText,
     "",
     3,
     "avi",
     "",
     CLSID_DVMux,
     CLSID_AviDest,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvDv,
     false},
    {kSplitterFlac,
     kSplitterNone,
     "",
     T::kAudioFlacText,
     2,
     "",
     "flac",
     kFlacMux,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterDivx,
     kSplitterAvi,
     T::kVideoDivxText,
     "",
     0,
     "divx",
     "",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "divx",
     kNoTv,
     false},
    {kSplitterDv, kSplitterNone, T::kVideoDvText, "",    3, "dv",  "", CLSID_DVMux, kNone, kNone,
     0,           false,         false,           false, 0, false, 0,  "",          kTvDv, false},
    {kSplitterQuickTimeDv,
     kSplitterNone,
     T::kVideoQuickTimeDvText,
     "",
     3,
     "dv",
     "",
     kNone,
     kNone,
     kNone,
     FourCC("dvc!"),
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvDv,
     false},
    {kSplitterQuickTimeDvPro,
     kSplitterNone,
     T::kVideoQuickTimeDvProText,
     "",
     3,
     "dv",
     "",
     kNone,
     kNone,
     kNone,
     FourCC("dvc!"),
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvDvPro,
     false},
    {kSplitterFlc,
     kSplitterNone,
     T::kVideoQuickTimeFlcText,
     "",
     1,
     "flc",
     "",
     kNone,
     kNone,
     kFlcWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterImageFiles,
     kSplitterNone,
     T::kVideoImageFilesText,
     "",
     1,
     "Images",
     "",
     kNone,
     kNone,
     kImageFilesWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterImageUpload,
     kSplitterNone,
     T::kVideoImageUploadText,
     "",
     1,
     "",
     "",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterMatroska,
     kSplitterNone,
     T::kVideoMatroskaText,
     T::kAudioMkaText,
     3,
     "mkv",
     "mka",
     kMatroskaMux,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterffMpeg1,
     kSplitterNone,
     T::kVideoffMpeg1Text,
     T::kAudioffMpeg1Text,
     3,
     "mpg",
     "mpa",
     kNone,
     kNone,
     kffMpeg1Writer,
     0,
     false,
     false,
     false,
     0,
     true,
     0,
     "",
     kNoTv,
     false},
    {kSplitterffMpeg1Vcd,
     kSplitterNone,
     T::kVideoffMpeg1VcdText,
     "",
     3,
     "dat",
     "",
     kNone,
     kNone,
     kffMpeg1VcdWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvVcd,
     false},
    {kSplitterMp3,
     kSplitterNone,
     "",
     T::kAudioMp3Text,
     2,
     "",
     "mp3",
     kMp3Mux,
     kNone,
     kNone,
     0,
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterffMpeg2,
     kSplitterNone,
     T::kVideoffMpeg2Text,
     "",
     3,
     "mpg",
     "mpa",
     kNone,
     kNone,
     kffMpeg2Writer,
     0,
     false,
     false,
     false,
     0,
     true,
     0,
     "",
     kNoTv,
     false},
    {kSplitterffMpeg2Svcd,
     kSplitterNone,
     T::kVideoffMpeg2SvcdText,
     "",
     3,
     "dat",
     "",
     kNone,
     kNone,
     kffMpeg2SvcdWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvSvcd,
     false},
    {kSplitterffMpeg2Dvd,
     kSplitterNone,
     T::kVideoffMpeg2DvdText,
     "",
     3,
     "vob",
     "",
     kNone,
     kNone,
     kffMpeg2DvdWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kTvDvd,
     false},
    {kSplitterMpeg4,
     kSplitterNone,
     T::kVideoMpeg4Text,
     T::kAudioMpeg4Text,
     3,
     "mp4",
     "m4a",
     kNone,
     kNone,
     kQuickTimeMp4Export,
     FourCC("mpg4"),
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitteriPhone,
     kSplitterNone,
     T::kVideoiPhoneText,
     "",
     3,
     "m4v",
     "",
     kNone,
     kNone,
     kQuickTimeiPhoneExport,
     FourCC("M4VP"),
     false,
     false,
     false,
     0,
     false,
     1,
     "",
     kNoTv,
     true},
    {kSplitteriPod,
     kSplitterNone,
     T::kVideoiPodText,
     "",
     3,
     "m4v",
     "",
     kNone,
     kNone,
     kQuickTimeiPodExport,
     FourCC("M4V "),
     false,
     false,
     false,
     0,
     false,
     1,
     "",
     kNoTv,
     true},
    {kSplitterAppleTv,
     kSplitterNone,
     T::kVideoAppleTvText,
     "",
     3,
     "m4v",
     "",
     kNone,
     kNone,
     kQuickTimeAppleTvExport,
     FourCC("M4VH"),
     false,
     false,
     false,
     0,
     false,
     1,
     "",
     kNoTv,
     true},
    {kSplitterffMpeg4Psp,
     kSplitterNone,
     T::kVideoffMpeg4PspText,
     "",
     3,
     "mp4",
     "",
     kNone,
     kNone,
     kffMpeg4PspWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterOgg,
     kSplitterNone,
     T::kVideoOggText,
     T::kAudioOggText,
     3,
     "ogm",
     "ogg",
     kOggMux,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterMov,
     kSplitterNone,
     T::kVideoMovText,
     T::kAudioMovText,
     3,
     "mov",
     "mov",
     kNone,
     kNone,
     kQuickTimeEncoder,
     FourCC("MooV"),
     true,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterMovExport,
     kSplitterNone,
     T::kVideoMovExportText,
     T::kAudioMovExportText,
     3,
     "mov",
     "mov",
     kNone,
     kNone,
     kQuickTimeMovExport,
     FourCC("MooV"),
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterRealMedia,
     kSplitterNone,
     T::kVideoRealMediaText,
     T::kAudioRealAudioText,
     123,
     "rm,rmvb",
     "ra",
     kNone,
     kNone,
     kRealMediaWriter,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterWav,
     kSplitterNone,
     "",
     T::kAudioWavText,
     2,
     "",
     "wav",
     kWavMux,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterWmv,
     kSplitterNone,
     T::kVideoWmvText,
     T::kAudioWmaText,
     3,
     "wmv",
     "wma",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterWmvProfile,
     kSplitterNone,
     T::kVideoWmvProfileText,
     T::kAudioWmaProfileText,
     4,
     "wmv",
     "wma",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterWmvProfileResized,
     kSplitterNone,
     T::kVideoWmvProfileResizedText,
     "",
     4,
     "wmv",
     "",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterWmvProfileCustom,
     kSplitterNone,
     T::kVideoWmvProfileResizedText,
     T::kAudioWmaProfileText,
     7,
     "wmv",
     "wma",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     true,
     0,
     false,
     0,
     "",
     kNoTv,
     false},
    {kSplitterXvid,
     kSplitterAvi,
     T::kVideoXvidText,
     "",
     0,
     "xvid",
     "",
     kNone,
     kNone,
     kNone,
     0,
     false,
     false,
     false,
     0,
     false,
     0,
     "xvid",
     kNoTv,
     false},
};

void AddDvAudio(CTvCodecOption* option) {
  option->AddAudioSetting(32000, 2, 16, 128000);
  option->AddAudioSetting(44100, 2, 16, 176400);
  option->AddAudioSetting(48000, 2, 16, 192000);
}

void AddDvdSizes(CTvCodecOption* option, USHORT height, USHORT lowHeight) {
  option->AddVideoSetting(720, height, 1000000, 7000000);
  option->AddVideoSetting(704, height, 1000000, 7000000);
  option->AddVideoSetting(352, height, 500000, 4000000);
  option->AddVideoSetting(352, lowHeight, 256000, 2500000);
}

void AddTvOptions(CFormatType* row, ETvSet set) {
  if (set == kNoTv) return;
  for (ETvType tv : {kTvNtsc, kTvPal}) {
    bool ntsc = tv == kTvNtsc;
    CTvCodecOption* option = row->Add(tv);
    switch (set) {
      case kNoTv:
        break;
      case kTvDv:
        option->AddVideoSetting(720, ntsc ? 480 : 576);
        AddDvAudio(option);
        break;
      case kTvDvPro:
        option->AddVideoSetting(720, ntsc ? 480 : 576);
        option->AddAudioSetting(48000, 2, 16, 192000);
        break;
      case kTvVcd:
        option->AddVideoSetting(352, ntsc ? 240 : 288, 1150000, 1150000);
        option->AddAudioSetting(44100, 2, 16, 224000);
        break;
      case kTvSvcd:
        option->AddVideoSetting(480, ntsc ? 480 : 576, 500000, 2600000);
        option->AddAudioSetting(44100, 2, 16, 224000);
        break;
      case kTvDvd:
        AddDvdSizes(option, ntsc ? 480 : 576, ntsc ? 240 : 288);
        for (ULONG bitrate : {128000u, 160000u, 192000u, 224000u, 256000u, 320000u, 384000u})
          option->AddAudioSetting(48000, 2, 16, bitrate);
        break;
    }
  }
}

bool OffersPlayerRows(ULONG id) {
  return std::find(std::begin(kPlayerApplications), std::end(kPlayerApplications), id) != std::end(kPlayerApplications);
}

LONG Thousandths(double rate) { return static_cast<LONG>(rate * 1000 + 0.5); }

}  // namespace

// CFormatType

CFormatType::CFormatType()
    : mSplitterType(kSplitterNone),
      mAlias(kSplitterNone),
      mInterfaceType(0),
      mAllowLoop(false),
      mMuxId(GUID_NULL),
      mMux2Id(GUID_NULL),
      mFileWriterId(GUID_NULL),
      mSupportTags(false),
      mMinimumFrameRate(0),
      mConfigureFlag(kConfigureFilters),
      mFlag1(0),
      mPostProcessingFlag(0),
      mTvOptions(CTvCodecOption::kType, nullptr),
      mTested(false),
      mLoaded(false) {}

CFormatType::CFormatType(const CFormatType& other) = default;
CFormatType& CFormatType::operator=(const CFormatType& other) = default;
CFormatType::~CFormatType() = default;

void CFormatType::SetVideoExtension(const char* text) {
  CString all(text);
  int comma = all.Find(',');
  if (comma < 0) {
    mVideoExtension = all;
    mVideoExtension2 = all;
  } else {
    mVideoExtension = all.Left(comma);
    mVideoExtension2 = all.Mid(comma + 1);
  }
}

void CFormatType::SetExtensions(const char* video, const char* audio) {
  SetVideoExtension(video);
  SetAudioExtension(audio);
}

CTvCodecOption* CFormatType::Find(ETvType type) const {
  for (int i = 0; i < GetTvOptionCount(); ++i)
    if (GetTvOption(i)->GetTvType() == type) return GetTvOption(i);
  return nullptr;
}

CTvCodecOption* CFormatType::Add(ETvType type) {
  CTvCodecOption* option = Find(type);
  if (option) return option;
  option = new CTvCodecOption;
  option->SetTvType(type);
  AddTvOption(option);
  return option;
}

void CFormatType::AddTvOption(CTvCodecOption* option) {
  if (mTvOptions.Add(option) < 0) delete option;
}

void CFormatType::RemoveTvOption(CTvCodecOption* option) { mTvOptions.Remove(option); }

void CFormatType::AddFrameRate(double rate) { mFrameRates.Add(Thousandths(rate)); }
void CFormatType::RemoveFrameRate(double rate) { mFrameRates.Remove(Thousandths(rate)); }

double CFormatType::FindBestFitFrameRate(double rate) const {
  int count = GetFrameRateCount();
  if (count == 0) return rate < mMinimumFrameRate ? mMinimumFrameRate : rate;
  double best = GetFrameRate(0);
  for (int i = 1; i < count; ++i) {
    double candidate = GetFrameRate(i);
    if (std::fabs(candidate - rate) < std::fabs(best - rate)) best = candidate;
  }
  return best;
}

// CFormatTypes

CFormatTypes* CFormatTypes::sFormatTypes = nullptr;

CFormatTypes::CFormatTypes() {
  BuildRows();
  if (!sFormatTypes) sFormatTypes = this;
}

CFormatTypes::~CFormatTypes() {
  if (sFormatTypes == this) sFormatTypes = nullptr;
  CleanFileTypes();
}

void CFormatTypes::BuildRows() {
  ULONG application = StApplicationId::Id();
  for (const RowData& entry : kRows) {
    if (entry.playerRow && !OffersPlayerRows(application)) continue;
    CFormatType* row = entry.alias != kSplitterNone
                           ? AddFileType(entry.type, entry.alias, entry.videoText, entry.audioText)
                           : AddFileType(entry.type, entry.videoText, entry.audioText, entry.interfaceType);
    if (!row) continue;
    row->SetExtensions(entry.videoExtension, entry.audioExtension);
    if (entry.alias != kSplitterNone) {
      row->SetAliasFilter(entry.aliasFilter);
      continue;
    }
    row->SetMuxId(entry.mux);
    row->SetMux2Id(entry.mux2);
    row->SetFileWriterId(entry.writer);
    if (entry.flag1) {
      row->SetConfigureFlag(entry.quickTimeFilters ? kConfigureFilters : kConfigureQuickTime);
      row->SetFlag1(entry.flag1);
    }
    row->SetAllowLoop(entry.allowLoop);
    row->SetSupportTags(entry.supportTags);
    row->SetMinimumFrameRate(entry.minimumFrameRate);
    row->SetPostProcessingFlag(entry.postProcessing);
    if (entry.mpegFrameRates)
      for (double rate : {24.0, 25.0, 29.97, 30.0, 50.0, 60.0}) row->AddFrameRate(rate);
    AddTvOptions(row, entry.tv);
  }
}

CFormatType* CFormatTypes::AddFileType(ESplitterType type, const char* videoText, const char* audioText,
                                       LONG interfaceType) {
  CFormatType* row = new CFormatType;
  row->SetSplitterType(type);
  row->SetVideoTypeName(videoText);
  row->SetAudioTypeName(audioText);
  row->SetInterfaceType(interfaceType);
  mRows.Add(row);
  return row;
}

CFormatType* CFormatTypes::AddFileType(ESplitterType type, ESplitterType alias, const char* videoText,
                                       const char* audioText) {
  const CFormatType* base = FindFileType(alias);
  if (!base) return nullptr;
  CFormatType* row = AddFileType(type, videoText, audioText, base->GetInterfaceType());
  row->SetAlias(alias);
  row->SetMuxId(base->GetMuxId());
  return row;
}

CFormatType* CFormatTypes::CopyFileType(const CFormatType* row) {
  if (!row) return nullptr;
  CFormatType* copy = new CFormatType(*row);
  mRows.Add(copy);
  return copy;
}

void CFormatTypes::CleanFileTypes() {
  for (int i = 0; i < GetFileTypeCount(); ++i) delete GetFileType(i);
  mRows.RemoveAll();
}

CFormatType* CFormatTypes::FindFileType(ESplitterType type) const {
  for (int i = 0; i < GetFileTypeCount(); ++i)
    if (GetFileType(i)->GetSplitterType() == type) return GetFileType(i);
  return nullptr;
}

CFormatType* CFormatTypes::FindFileType(const char* name) const {
  // An empty name would match every row without a text of that kind.
  if (!name || !*name) return nullptr;
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    CFormatType* row = GetFileType(i);
    if ((row->GetVideoTypeName() == name || row->GetAudioTypeName() == name) && SupportedByApp(row->GetSplitterType()))
      return row;
  }
  return nullptr;
}

ESplitterType CFormatTypes::GetFileTypeFromName(const char* name) const {
  const CFormatType* row = FindFileType(name);
  return row ? row->GetSplitterType() : kSplitterNone;
}

CString CFormatTypes::GetFileTypeName(ESplitterType type, bool audio) const {
  const CFormatType* row = FindFileType(type);
  if (!row) return CString();
  return audio ? row->GetAudioTypeName() : row->GetVideoTypeName();
}

CString CFormatTypes::GetFileExtension(ESplitterType type, bool audio, bool second) const {
  const CFormatType* row = FindFileType(type);
  if (!row) return CString();
  return audio ? row->GetAudioExtension() : row->GetVideoExtension(second);
}

bool CFormatTypes::UseInterface(ESplitterType type, LONG bits) const {
  const CFormatType* row = FindFileType(type);
  return row && row->AllowInterface(bits);
}

ULONG CFormatTypes::FindQuickTimeTypeFromSplitterType(ESplitterType type) const {
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    const CFormatType* row = GetFileType(i);
    if (row->GetSplitterType() == type && row->GetConfigureFlag() == kConfigureQuickTime) return row->GetFlag1();
  }
  return 0;
}

ESplitterType CFormatTypes::FindSplitterTypeFromQuickTimeType(ULONG code) const {
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    const CFormatType* row = GetFileType(i);
    if (row->GetConfigureFlag() == kConfigureQuickTime && row->GetFlag1() == code) return row->GetSplitterType();
  }
  return kSplitterNone;
}

bool CFormatTypes::SupportedByApp(ESplitterType type) {
  // The main program offers every type but these; the other applications of
  // the line are given the same decision here.
  if (type == kSplitterWmvProfileResized || type == 421 || type == kSplitterImageUpload) return false;
  const CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  if (!row) return true;
  bool video = CEngineSwitches::sNeedsVideo;
  bool audio = CEngineSwitches::sNeedsAudio;
  if (!video && audio) return !row->GetAudioTypeName().IsEmpty();
  if (video && !audio) return !row->GetVideoTypeName().IsEmpty();
  return true;
}

bool CFormatTypes::GetFileSaveFilter(bool audio, ESplitterType type, bool second, CString& extension,
                                     CString& description) {
  const CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  if (!row) return false;
  extension = audio ? row->GetAudioExtension() : row->GetVideoExtension(second);
  const CString& name = audio ? row->GetAudioTypeName() : row->GetVideoTypeName();
  description = name + " (*." + extension + ")";
  return true;
}

void CFormatTypes::ReplaceMuxId(ESplitterType type, const GUID& id) {
  CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  if (row) row->SetMuxId(id);
}
