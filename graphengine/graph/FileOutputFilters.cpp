/*
 * Turns the settings of one output into the multiplexers and the writer that put it on disk.
 * PrepareOutput settles the final path, claims a temporary file when the format needs
 * post-processing and makes the multiplexers; CreateOutput then makes the writer, configures it
 * and gives it the temporary or the final path before creating its filter. The steps share
 * mFinalFilePath and mTempFilePath, so PrepareOutput has to come first. QuickTime export writers
 * take stored settings when the lookup finds them and composed ones otherwise.
 */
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
  // localtime_r fills the caller's own struct, so concurrent calls do not share a static buffer as
  // they would with localtime.
  localtime_r(&now, &local);
  return local;
};

CFileOutputFilters2::CFileOutputFilters2(CDirectShowGraph* graph) : CMultiplexOutputFilters2(graph) {
  SetOutputType(static_cast<EOutputType>(2));
}

CFileOutputFilters2::~CFileOutputFilters2() { CFileOutputFilters2::Release(); }

// The claimed temporary file stays on disk after a release; this class removes it only through
// DeleteTempFile.
void CFileOutputFilters2::Release() { CMultiplexOutputFilters2::Release(); }

// A tm counts years from 1900 and months from 0, so tm_year 105 and tm_mon 2 become 2005 and 03.
// With day 7 and time 08:09:10, "clips/a.avi" becomes "clips/a_2005_03_07_08_09_10.avi". Only the
// last extension is split off, so "a.tar.gz" gets its stamp after "a.tar".
std::string CFileOutputFilters2::MakeAutoName(const std::string& path, const std::tm& time) {
  const std::filesystem::path p(path);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%d_%02d_%02d_%02d_%02d_%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                time.tm_hour, time.tm_min, time.tm_sec);
  return (p.parent_path() / (p.stem().string() + stamp + p.extension().string())).string();
}

// The clock is read once and the stamped name is kept, so later steps work with the same name and
// not with one a second newer.
void CFileOutputFilters2::UseFilePath() {
  mFinalFilePath = mSettings.file.autoNaming ? CString(MakeAutoName(mSettings.file.path.c_str(), sLocalTime()).c_str())
                                             : mSettings.file.path;
}

bool CFileOutputFilters2::CanCreateFile() {
  // An upload writes no file of its own.
  if (CFormatTypes::Describe(mSettings.splitterType).writerFamily == EWriterFamily::kFtpUpload) return true;
  // The answer replaces mFinalFilePath because it may name another file than the one asked about;
  // an empty path stops PrepareOutput.
  mFinalFilePath = UFileReplace::GetFilePath(mFilePrompter, mFinalFilePath, mSettings.file.option);
  return !mFinalFilePath.IsEmpty();
}

// Without a catalogue, or for a type it does not list, the answer is no and the writer gets the
// final path directly.
bool CFileOutputFilters2::NeedsPostProcessing() const {
  CFormatType* row =
      CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(mSettings.splitterType) : nullptr;
  return row && row->GetPostProcessingFlag() != 0;
}

bool CFileOutputFilters2::PrepareOutput(CInputFilters2*) {
  UseFilePath();
  if (!CanCreateFile()) return false;
  UDirectoryUtils::EstablishPath(mFinalFilePath);
  // The path is settled before anything is released, so a refused file leaves the existing filters
  // and temporary as they were. Release precedes DeleteTempFile because an old writer may still
  // have the temporary open.
  Release();
  // A temporary of an earlier connection goes; a new one is claimed beside
  // the output, under a name no other file has.
  DeleteTempFile();
  if (NeedsPostProcessing()) {
    // The temporary's name comes from the path as set, not from the stamped or resolved final
    // path.
    mTempFilePath = UTemporaryFiles::Claim(mSettings.file.path.c_str());
    if (mTempFilePath.empty()) {
      SetErrorText("Unable to create the temporary file.");
      return false;
    }
  }
  return CreateMux() && CreateMux2();
}

void CFileOutputFilters2::DeleteTempFile() {
  if (!mTempFilePath.empty()) UTemporaryFiles::Delete(mTempFilePath);
  // Forgetting the path makes a second call do nothing.
  mTempFilePath.clear();
}

CString CFileOutputFilters2::GetTempFilePath() const {
  if (!mTempFilePath.empty()) return mTempFilePath.c_str();
  return UTemporaryFiles::GetTempName(mSettings.file.path.c_str()).c_str();
}

CString CFileOutputFilters2::GetDirectShowGraphFilePath() {
  return NeedsPostProcessing() ? GetTempFilePath() : mFinalFilePath;
}

bool CFileOutputFilters2::CreateMux() {
  mMux = UFilterUtils2::CreateMultiplexer(mGraph, mSettings.splitterType);
  // Null counts as success here, as a format may need no multiplexer; CreateOutput, in contrast,
  // fails without a writer.
  return mMux ? mMux->Create() : true;
}

bool CFileOutputFilters2::CreateMux2() {
  mMux2 = UFilterUtils2::CreateMultiplexer2(mGraph, mSettings.splitterType);
  return mMux2 ? mMux2->Create() : true;
}

bool CFileOutputFilters2::CreateOutput() {
  mOutput = UFilterUtils2::CreateOutput(mGraph, mSettings.splitterType);
  if (!mOutput) return false;
  // Settings and path go in before Create, because writers such as CHalvindMpegWriter pass their
  // stored values to the filter while creating it.
  ConfigureOutput();
  mOutput->SetFilePath(GetDirectShowGraphFilePath());
  return mOutput->Create();
}

void CFileOutputFilters2::ConfigureAnimatedGifMux() {
  if (mMux) CAnimatedGifMuxControl(mMux).SetLoop(mSettings.loop);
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
  // A stream that is not wanted is looked up with an empty codec name, while the audio rates are
  // passed as set in either case.
  ExportQuery query{exact,
                    mSettings.splitterType,
                    mSettings.tvType,
                    mWantsVideo ? mSettings.video.codecName.c_str() : "",
                    mWantsAudio ? mSettings.audio.codecName.c_str() : "",
                    mSettings.audio.sampleRate,
                    mSettings.audio.channelCount,
                    mSettings.audio.bitsPerSample,
                    mSettings.audio.bitrate};
  CHandle settings;
  if (!sExportSettingsLookup(query, settings)) return false;
  writer->SetExportSettings(settings);
  return true;
}

void CFileOutputFilters2::ConfigureOutput() {
  const SFormatRow& format = CFormatTypes::Describe(mSettings.splitterType);
  // The animated GIF's loop is its multiplexer's; its writer takes nothing.
  if (format.allowLoop) ConfigureAnimatedGifMux();
  if (!mOutput) return;
  mOutput->TakeSettings(mSettings, GetStreams());
  if (auto* w = dynamic_cast<CQtExportFilterWriter*>(mOutput)) {
    // The device formats (iPod, Apple TV, iPhone) take their stored settings
    // from the exact entry as MP4 does. Without a stored entry the exporter
    // is given the output's own description: the codecs it names, DV or
    // DVCPRO, 3GP or 3G2, the rates.
    if (!ApplyExportSettings(w, format.exactExportSettings))
      w->SetExportSettings(w->ComposeSettings());
  }
}

void CFileOutputFilters2::ConfigureOutputBeforeConnect() {
  const SFormatRow& format = CFormatTypes::Describe(mSettings.splitterType);
  if (format.windowsMedia) {
    ConfigureOutput();
    // The cast is unchecked: it relies on CreateOutput having succeeded and on the factory making
    // a CWmFileWriter2 for formats marked windowsMedia.
    auto* w = static_cast<CWmFileWriter2*>(mOutput);
    // A stream is announced only when it is asked for, supported and has at least one chain; with
    // mWantsVideo set and mVideoChains empty, video is not wanted.
    w->SetVideoWanted(mWantsVideo && SupportVideo() && !mVideoChains.empty());
    w->SetAudioWanted(mWantsAudio && SupportAudio() && !mAudioChains.empty());
    // This method returns nothing, so a failed setup is recorded in the writer as a refusal.
    w->SetRefused(!w->SetupBeforeConnect());
  } else if (format.writerFamily == EWriterFamily::kHalvindMpeg) {
    ConfigureOutput();
  }
}
