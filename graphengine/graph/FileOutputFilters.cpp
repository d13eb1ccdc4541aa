#include "graphengine/graph/FileOutputFilters.h"

#include <cstdio>
#include <filesystem>

#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterUtils2.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/TemporaryFiles.h"
#include "graphengine/graph/WmFileWriters.h"
#include "winkit/DirectoryUtils.h"

CFileOutputFilters2::ExportSettingsLookup CFileOutputFilters2::sExportSettingsLookup =
    &CFileOutputFilters2::LookUpStoredExportSettings;
std::function<std::tm()> CFileOutputFilters2::sLocalTime = [] {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
};

CFileOutputFilters2::CFileOutputFilters2(CDirectShowGraph* graph) : CMultiplexOutputFilters2(graph) {
  SetOutputType(static_cast<EOutputType>(2));
}

CFileOutputFilters2::~CFileOutputFilters2() { CFileOutputFilters2::Release(); }

void CFileOutputFilters2::Release() { CMultiplexOutputFilters2::Release(); }

std::string CFileOutputFilters2::MakeAutoName(const std::string& path, const std::tm& time) {
  const std::filesystem::path p(path);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%d_%02d_%02d_%02d_%02d_%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                time.tm_hour, time.tm_min, time.tm_sec);
  return (p.parent_path() / (p.stem().string() + stamp + p.extension().string())).string();
}

void CFileOutputFilters2::UseFilePath() {
  mFinalFilePath = mFileAutoNaming ? CString(MakeAutoName(mFilePath.c_str(), sLocalTime()).c_str()) : mFilePath;
}

bool CFileOutputFilters2::CanCreateFile() {
  // An upload writes no file of its own.
  if (CFormatTypes::Describe(mSplitterType).writerFamily == EWriterFamily::kFtpUpload) return true;
  mFinalFilePath = UFileReplace::GetFilePath(mFilePrompter, mFinalFilePath, mFileOption);
  return !mFinalFilePath.IsEmpty();
}

bool CFileOutputFilters2::NeedsPostProcessing() const {
  CFormatType* row = CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(mSplitterType) : nullptr;
  return row && row->GetPostProcessingFlag() != 0;
}

bool CFileOutputFilters2::PrepareOutput(CInputFilters2*) {
  UseFilePath();
  if (!CanCreateFile()) return false;
  UDirectoryUtils::EstablishPath(mFinalFilePath);
  Release();
  // A temporary of an earlier connection goes; a new one is claimed beside
  // the output, under a name no other file has.
  DeleteTempFile();
  if (NeedsPostProcessing()) {
    mTempFilePath = UTemporaryFiles::Claim(mFilePath.c_str());
    if (mTempFilePath.empty()) {
      SetErrorText("Unable to create the temporary file.");
      return false;
    }
  }
  return CreateMux() && CreateMux2();
}

void CFileOutputFilters2::DeleteTempFile() {
  if (!mTempFilePath.empty()) UTemporaryFiles::Delete(mTempFilePath);
  mTempFilePath.clear();
}

CString CFileOutputFilters2::GetTempFilePath() const {
  if (!mTempFilePath.empty()) return mTempFilePath.c_str();
  return UTemporaryFiles::GetTempName(mFilePath.c_str()).c_str();
}

CString CFileOutputFilters2::GetDirectShowGraphFilePath() {
  return NeedsPostProcessing() ? GetTempFilePath() : mFinalFilePath;
}

bool CFileOutputFilters2::CreateMux() {
  mMux = UFilterUtils2::CreateMultiplexer(mGraph, mSplitterType);
  return mMux ? mMux->Create() : true;
}

bool CFileOutputFilters2::CreateMux2() {
  mMux2 = UFilterUtils2::CreateMultiplexer2(mGraph, mSplitterType);
  return mMux2 ? mMux2->Create() : true;
}

bool CFileOutputFilters2::CreateOutput() {
  mOutput = UFilterUtils2::CreateOutput(mGraph, mSplitterType);
  if (!mOutput) return false;
  ConfigureOutput();
  mOutput->SetFilePath(GetDirectShowGraphFilePath());
  return mOutput->Create();
}

void CFileOutputFilters2::ConfigureAnimatedGifMux() {
  if (mMux) CAnimatedGifMuxControl(mMux).SetLoop(mLoop);
}

bool CFileOutputFilters2::LookUpStoredExportSettings(const ExportQuery& query, CHandle& settings) {
  CQuickTimeExportPersist* store = CQuickTimeExportPersist::sData;
  if (!store) return false;
  const char* video = query.videoCodec.c_str();
  const char* audio = query.audioCodec.c_str();
  CQtExportSettings* entry = query.exact ? store->Find(query.type, query.tvType, video, audio, query.sampleRate,
                                                       query.channels, query.bits, query.bitrate)
                                         : store->RoughFind(query.type, query.tvType, video, audio, query.sampleRate,
                                                            query.channels, query.bits, query.bitrate);
  if (!entry) return false;
  settings = entry->GetSettings();
  return true;
}

bool CFileOutputFilters2::ApplyExportSettings(CQtExportFilterWriter* writer, bool exact) {
  if (!sExportSettingsLookup) return false;
  ExportQuery query{exact,
                    mSplitterType,
                    mTvType,
                    mWantsVideo ? mVideoCodecName.c_str() : "",
                    mWantsAudio ? mAudioCodecName.c_str() : "",
                    mAudioSampleRate,
                    mAudioChannelCount,
                    mAudioBitsPerSample,
                    mAudioBitrate};
  CHandle settings;
  if (!sExportSettingsLookup(query, settings)) return false;
  writer->SetExportSettings(settings);
  return true;
}

void CFileOutputFilters2::ConfigureOutput() {
  const SFormatRow& format = CFormatTypes::Describe(mSplitterType);
  const int type = static_cast<int>(mSplitterType);
  if (format.allowLoop) ConfigureAnimatedGifMux();
  if (!mOutput) return;
  const bool video = mWantsVideo && SupportVideo();
  const bool audio = mWantsAudio && SupportAudio();
  switch (format.writerFamily) {
    case EWriterFamily::kWmCodec: {
      auto* w = static_cast<CWmCodecFileWriter2*>(mOutput);
      w->SetVideoWanted(video);
      w->SetAudioWanted(audio);
      w->SetVideoCodecName(mVideoCodecName);
      w->SetAudioCodecName(mAudioCodecName);
      w->SetSampleRate(mAudioSampleRate);
      w->SetChannels(mAudioChannelCount);
      w->SetBits(mAudioBitsPerSample);
      w->SetAudioBitrateMode(mAudioQualityMode);
      w->SetAudioBitrate(mAudioBitrate);
      w->SetAudioQuality(mAudioQuality);
      w->SetWidth(mVideoWidth);
      w->SetHeight(mVideoHeight);
      w->SetFrameRate(mVideoFrameRate);
      w->SetVideoBitrateMode(mVideoQualityMode);
      if (mVideoBitrate != 0) w->SetVideoBitrate(mVideoBitrate);
      w->SetVideoQuality(LimitQuality(mVideoQuality));
      break;
    }
    case EWriterFamily::kWmProfile:
    case EWriterFamily::kWmProfileResizing:
    case EWriterFamily::kWmProfileResizingWithBitrate: {
      auto* w = static_cast<CWmProfileFileWriter2*>(mOutput);
      w->SetVideoWanted(video);
      w->SetAudioWanted(audio);
      w->SetProfileVersion(static_cast<USHORT>(mWmVersion));
      w->SetProfileName(mWmProfile);
      if (format.writerFamily == EWriterFamily::kWmProfileResizing) {
        auto* r = static_cast<CWmProfileResizingFileWriter2*>(mOutput);
        r->SetWidth(mVideoWidth);
        r->SetHeight(mVideoHeight);
        r->SetFrameRate(mVideoFrameRate);
      } else if (format.writerFamily == EWriterFamily::kWmProfileResizingWithBitrate) {
        auto* r = static_cast<CWmProfileResizingWithBitrateFileWriter2*>(mOutput);
        r->SetVideoCodecName(mVideoCodecName);
        r->SetWidth(mVideoWidth);
        r->SetHeight(mVideoHeight);
        r->SetFrameRate(mVideoFrameRate);
        r->SetVideoBitrate(mVideoBitrate);
        r->SetAudioCodecName(mAudioCodecName);
        r->SetSampleRate(mAudioSampleRate);
        r->SetChannels(mAudioChannelCount);
        r->SetBits(mAudioBitsPerSample);
        r->SetAudioBitrate(mAudioBitrate);
      }
      break;
    }
    case EWriterFamily::kHalvindMpeg: {
      auto* w = static_cast<CHalvindMpegWriter*>(mOutput);
      w->SetFormat(type);
      w->SetStreamLayout(mWantsVideo ? 0 : 2);
      w->SetTvType(mTvType);
      w->SetWidth(mVideoWidth);
      w->SetHeight(mVideoHeight);
      w->SetVideoBitrateMode(mVideoQualityMode);
      w->SetVideoQuality(mVideoQuality);
      w->SetVideoBitrate(mVideoBitrate);
      w->SetSampleRate(mAudioSampleRate);
      w->SetAudioBitrate(mAudioBitrate);
      break;
    }
    case EWriterFamily::kQuickTimeFile: {
      auto* w = static_cast<CQuickTimeFileWriter*>(mOutput);
      w->SetVideoCodecName(mVideoCodecName);
      w->SetVideoQuality(mVideoQuality);
      w->SetVideoBitrate(mVideoBitrate);
      w->SetCodecSettings(mVideoSettings);
      w->SetKeyFrame(mVideoKeyFrame);
      w->SetAudioCodecName(mAudioCodecName);
      break;
    }
    case EWriterFamily::kQuickTimeFlc: {
      auto* w = static_cast<CQuickTimeFlcExportWriter*>(mOutput);
      w->SetVideoCodecName(mVideoCodecName);
      w->SetVideoQuality(mVideoQuality);
      break;
    }
    case EWriterFamily::kQuickTimeAif:
      static_cast<CQuickTimeAifExportWriter*>(mOutput)->SetAudioCodecName(mAudioCodecName);
      break;
    case EWriterFamily::kQuickTimeExport: {
      auto* w = static_cast<CQtExportFilterWriter*>(mOutput);
      w->SetQuality(mVideoQuality);
      w->SetVideoBitrate(mVideoBitrate);
      w->SetAudioBitrate(mAudioBitrate);
      w->SetOutput(mSplitterType, mTvType, mWantsVideo ? mVideoCodecName.c_str() : "",
                   mWantsAudio ? mAudioCodecName.c_str() : "");
      // The device formats (iPod, Apple TV, iPhone) take their stored settings
      // from the exact entry as MP4 does. Without a stored entry the exporter
      // is given the output's own description: the codecs it names, DV or
      // DVCPRO, 3GP or 3G2, the rates.
      if (!ApplyExportSettings(w, format.exactExportSettings)) w->SetExportSettings(w->ComposeSettings());
      break;
    }
    case EWriterFamily::kRealMedia: {
      auto* w = static_cast<CRealFileWriter*>(mOutput);
      w->SetAudience(mRealAudience);
      w->SetVideoMode(mVideoMode);
      w->SetVideoComplexity(mVideoComplexity);
      w->SetKeyFrameInterval(mVideoKeyFrame);
      w->SetLatency(mVideoLatency);
      w->SetAudioMode(mAudioMode);
      w->SetAudioComplexity(mAudioComplexity);
      break;
    }
    case EWriterFamily::kFtpUpload: {
      auto* w = static_cast<CFtpFileWriter*>(mOutput);
      w->SetInterval(mFtpInterval);
      w->SetServer(mFtpServer);
      w->SetPath(mFtpPath);
      w->SetUserName(mFtpUserName);
      w->SetPassword(mFtpPassword);
      w->SetPort(mFtpPort);
      w->SetPassive(mFtpPassive);
      break;
    }
    case EWriterFamily::kff: {
      auto* w = static_cast<CffWriter*>(mOutput);
      w->SetFormat(type);
      w->SetVideoCodecName(mVideoCodecName);
      w->SetAudioCodecName(mAudioCodecName);
      w->SetVideoBitrate(mVideoBitrate);
      w->SetAudioBitrate(mAudioBitrate);
      break;
    }
    default:
      break;
  }
}

void CFileOutputFilters2::ConfigureOutputBeforeConnect() {
  const SFormatRow& format = CFormatTypes::Describe(mSplitterType);
  if (format.windowsMedia) {
    ConfigureOutput();
    auto* w = static_cast<CWmFileWriter2*>(mOutput);
    w->SetVideoWanted(mWantsVideo && SupportVideo() && !mVideoChains.empty());
    w->SetAudioWanted(mWantsAudio && SupportAudio() && !mAudioChains.empty());
    w->SetRefused(!w->SetupBeforeConnect());
  } else if (format.writerFamily == EWriterFamily::kHalvindMpeg) {
    ConfigureOutput();
  }
}
