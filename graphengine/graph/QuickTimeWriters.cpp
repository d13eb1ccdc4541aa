/*
 * Writes files through QuickTime-based DirectShow filters, in two families of writers. One passes
 * codecs, quality and key frames through separate input and encoder interfaces; the other passes a
 * block of exporter settings together with bit rates. In both, TakeSettings picks what the format
 * needs from the output's settings, Create requires an initialised QuickTime, builds the filter
 * and queries its interfaces, and Configure sends the values at the end of Create. Settings
 * therefore have to be taken before Create. Codec names are translated to format codes by the
 * shared QuickTime loader.
 */
#include "graphengine/graph/QuickTimeWriters.h"

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/graph/OutputSettings.h"
#include "platform/quicktime/QuickTime.h"
#include "corekit/media/FilterIds.h"
#include "platform/dshow/guids.h"

// Derived constructors run after this one and replace mClsid with their own filter, while the
// disabled prompts carry over to them.
CQuickTimeFileWriter::CQuickTimeFileWriter(CDirectShowGraph* graph, const char* name) : CTwoPinFileWriter(graph, name) {
  mClsid = kQuickTimeEncoder;
  mPromptInstallation = false;
  mPromptDirectX = false;
}

CQuickTimeFileWriter::~CQuickTimeFileWriter() { CQuickTimeFileWriter::Release(); }

// The video and audio input interfaces are required; the extended video, encoder and dialog
// interfaces may be missing. After a failed query, what was already obtained stays held until
// Release.
bool CQuickTimeFileWriter::Create() {
  if (StQuickTime::sInitialized <= 0) return false;
  if (!CFileWriter::Create()) return false;
  if (!QueryHeld(mFilter, IID_IQtVideoInputSettings, mVideoSettings)) return false;
  QueryHeld(mFilter, IID_IQtVideoInputSettingsEx, mVideoSettingsEx);
  QueryHeld(mFilter, IID_IQtEncoderSettings, mEncoderSettings);
  if (!QueryHeld(mFilter, IID_IQtAudioInputSettings, mAudioSettings)) return false;
  QueryHeld(mFilter, IID_IQtExportDialog, mExportDialog);
  Configure();
  return true;
}

void CQuickTimeFileWriter::Release() {
  ReleaseInterface(mExportDialog);
  ReleaseInterface(mAudioSettings);
  ReleaseInterface(mEncoderSettings);
  ReleaseInterface(mVideoSettingsEx);
  ReleaseInterface(mVideoSettings);
  CTwoPinFileWriter::Release();
}

void CQuickTimeFileWriter::Configure() {
  // Without a loader, or without codecs for this file type, the names cannot be translated, so the
  // whole block is skipped and the filter keeps its own codec, quality and key frame settings.
  StQtCodecs* codecs = StQuickTimeLoader::sLoader ? StQuickTimeLoader::sLoader->GetFileTypeCodecs(mFileType) : nullptr;
  if (codecs) {
    if (mVideoSettings) {
      mVideoSettings->SetCodecType(codecs->GetVideoCodecFormatByName(mVideoCodecName));
      mVideoSettings->SetQuality(mVideoQuality);
    }
    if (mVideoSettingsEx) mVideoSettingsEx->SetBitRate(static_cast<LONG>(mVideoBitrate));
    if (mEncoderSettings) {
      mEncoderSettings->SetKeyFrameRate(static_cast<LONG>(mKeyFrame));
      mEncoderSettings->SetSettings(mCodecSettings.GetBuffer(), static_cast<LONG>(mCodecSettings.GetSize()));
    }
    if (mAudioSettings) {
      mAudioSettings->SetCodecType(codecs->GetAudioCodecFormatByName(mAudioCodecName));
      mAudioSettings->SetFlag(CEngineSwitches::sCapturing ? 1 : 0);
    }
  }
  // Kept outside the codec block because it does not depend on the codec table: it applies to
  // every run that is not capturing.
  if (!CEngineSwitches::sCapturing && mExportDialog) mExportDialog->SetWaitForData(true);
}

CQuickTimeExportWriter::CQuickTimeExportWriter(CDirectShowGraph* graph, const char* name)
    : CQuickTimeFileWriter(graph, name) {
  mClsid = dshow::MakeGuid("69C23747-D4A8-42CE-B9E7-45540981E015");
}

CQuickTimeAifExportWriter::CQuickTimeAifExportWriter(CDirectShowGraph* graph, const char* name)
    : CQuickTimeExportWriter(graph, name) {
  mClsid = mediafilters::CLSID_QtAifExport;
  mFileType = MakeOsType("AIFF");
}

CQuickTimeFlcExportWriter::CQuickTimeFlcExportWriter(CDirectShowGraph* graph, const char* name)
    : CQuickTimeExportWriter(graph, name) {
  mClsid = CLSID_FlcWriter;
  mFileType = MakeOsType("FLC ");
}

// The subtype identifies the QuickTime exporter ComposeSettings opens, while the class id names
// the DirectShow filter Create places; the two must belong to the same format.
CQtExportFilterWriter::CQtExportFilterWriter(CDirectShowGraph* graph, const char* name, const CLSID& clsid,
                                             ULONG subtype)
    : CTwoPinFileWriter(graph, name), mExporterSubtype(subtype) {
  mClsid = clsid;
  mPromptInstallation = false;
  mPromptDirectX = false;
}

CQtExportFilterWriter::~CQtExportFilterWriter() { CQtExportFilterWriter::Release(); }

bool CQtExportFilterWriter::Create() {
  if (StQuickTime::sInitialized <= 0) return false;
  // Tested before the filter is created, so an unsuitable QuickTime version leaves nothing to
  // undo. The AVI writer switches this test off.
  if (mCheckVersion && !StQuickTime::CheckVersion()) return false;
  if (!CFileWriter::Create()) return false;
  // None of these four interfaces is required: Configure tests each one, and Create succeeds even
  // if the filter answers none.
  QueryHeld(mFilter, IID_IQtExportSettings, mExportSettingsItf);
  QueryHeld(mFilter, IID_IQtExportConfig, mExportConfig);
  QueryHeld(mFilter, IID_IQtExportDialog, mExportDialog);
  QueryHeld(mFilter, IID_IQtExportRates, mExportRates);
  Configure();
  return true;
}

void CQtExportFilterWriter::Release() {
  ReleaseInterface(mExportRates);
  ReleaseInterface(mExportDialog);
  ReleaseInterface(mExportConfig);
  ReleaseInterface(mExportSettingsItf);
  CTwoPinFileWriter::Release();
}

void CQtExportFilterWriter::SetOutput(ESplitterType type, ETvType tvType, const char* videoCodecName,
                                      const char* audioCodecName) {
  mFormatType = type;
  mTvType = tvType;
  mVideoCodecName = videoCodecName ? videoCodecName : "";
  mAudioCodecName = audioCodecName ? audioCodecName : "";
}

// Builds an exporter settings block from the bit rates, codecs and file type by letting a
// QuickTime exporter do the encoding. If no exporter of this subtype opens, the stored settings
// are returned unchanged. The method is const and leaves mExportSettings as it is, so the caller
// has to use the returned handle.
CHandle CQtExportFilterWriter::ComposeSettings() const {
  ComponentDescription looking{MakeOsType("spit"), mExporterSubtype, 0, 0, 0};
  MovieExportComponent exporter = OpenComponent(FindNextComponent(nullptr, &looking));
  if (!exporter) return mExportSettings;
  QtExportSettingsValues values;
  values.videoBitRate = static_cast<int32_t>(mVideoBitrate);
  values.audioBitRate = static_cast<int32_t>(mAudioBitrate);
  StQtCodecs* codecs = StQuickTimeLoader::sLoader ? StQuickTimeLoader::sLoader->GetSplitterCodecs(mFormatType) : nullptr;
  if (codecs) {
    values.videoCodec = codecs->GetVideoCodecFormatByName(mVideoCodecName);
    values.audioCodec = codecs->GetAudioCodecFormatByName(mAudioCodecName);
  }
  // The DVCPRO format writes DVCPRO of its TV type whatever its codec's name.
  if (mFormatType == kSplitterQuickTimeDvPro && values.videoCodec == 0)
    values.videoCodec = mTvType == kTvNtsc ? MakeOsType("dvc ") : MakeOsType("dvpp");
  // 3GPP2 shares its exporter with other types, so the file type must be stated explicitly.
  if (mFormatType == kSplitter3g2) values.fileType = MakeOsType("3g2a");
  QtExporterSetSettingsValues(exporter, values);
  // The order matters: the values go in first, the stored settings are applied on top, and the
  // combined result is read back while the exporter is still open.
  UQuickTimeUtils::SetExporterSettings(exporter, mExportSettings);
  CHandle composed = UQuickTimeUtils::GetExporterSettings(exporter);
  CloseComponent(exporter);
  return composed;
}

// Sends mExportSettings as stored, without calling ComposeSettings. The same bytes go to both the
// settings and the configuration interface, so a filter answering either one receives them.
void CQtExportFilterWriter::Configure() {
  const BYTE* bytes = mExportSettings.GetBuffer();
  const LONG length = static_cast<LONG>(mExportSettings.GetSize());
  if (mExportSettingsItf) mExportSettingsItf->SetSettings(bytes, length);
  if (mExportConfig) mExportConfig->SetConfigData(bytes, length);
  if (!CEngineSwitches::sCapturing && mExportDialog) mExportDialog->SetWaitForData(true);
  if (mExportRates) {
    mExportRates->SetVideoBitRate(static_cast<LONG>(mVideoBitrate));
    mExportRates->SetVideoQuality(mQuality);
    mExportRates->SetAudioBitRate(static_cast<LONG>(mAudioBitrate));
  }
}

// These writers differ only in filter class id and exporter subtype, so the macro produces just
// their constructors.
#define LYRA_QT_EXPORT_WRITER(Class, id, subtype)         \
  Class::Class(CDirectShowGraph* graph, const char* name) \
      : CQtExportFilterWriter(graph, name, id, MakeOsType(subtype)) {}
// The subtypes are four-character codes in which case and trailing spaces count: "M4V " and "M4VH"
// are different exporters.
LYRA_QT_EXPORT_WRITER(CQuickTimeMovExportWriter, mediafilters::CLSID_QtMovExport, "MooV")
LYRA_QT_EXPORT_WRITER(CQuickTimeDvExportWriter, mediafilters::CLSID_QtDvExport, "dvc!")
LYRA_QT_EXPORT_WRITER(CQuickTime3gpExportWriter, mediafilters::CLSID_Qt3gpExport, "3gpp")
LYRA_QT_EXPORT_WRITER(CQuickTimeMp4ExportWriter, mediafilters::CLSID_QtMp4Export, "mpg4")
LYRA_QT_EXPORT_WRITER(CQuickTimeiPodExportWriter, mediafilters::CLSID_QtIPodExport, "M4V ")
LYRA_QT_EXPORT_WRITER(CQuickTimeAppleTvExportWriter, mediafilters::CLSID_QtAppleTvExport, "M4VH")
LYRA_QT_EXPORT_WRITER(CQuickTimeiPhoneExportWriter, mediafilters::CLSID_QtIPhoneExport, "M4VP")
#undef LYRA_QT_EXPORT_WRITER

// The AVI export is made without the version check.
CQuickTimeAviExportWriter::CQuickTimeAviExportWriter(CDirectShowGraph* graph, const char* name)
    : CQtExportFilterWriter(graph, name, mediafilters::CLSID_QtAviExport, MakeOsType("VfW ")) {
  // Set after the base constructor has run, which is early enough because Create is what reads it.
  mCheckVersion = false;
}

// What each writer takes of the output's settings.

void CQuickTimeFileWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  SetVideoCodecName(settings.video.codecName);
  SetVideoQuality(settings.video.quality);
  SetVideoBitrate(settings.video.bitrate);
  SetCodecSettings(settings.video.settings);
  SetKeyFrame(settings.video.keyFrame);
  SetAudioCodecName(settings.audio.codecName);
}

// Replaces the base version instead of extending it: an AIFF file holds only audio, so the video
// members keep their defaults.
void CQuickTimeAifExportWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  SetAudioCodecName(settings.audio.codecName);
}

// Takes only codec and quality, since the format has no sound; bit rate and key frame keep their
// defaults.
void CQuickTimeFlcExportWriter::TakeSettings(const COutputSettings& settings, const COutputStreams&) {
  SetVideoCodecName(settings.video.codecName);
  SetVideoQuality(settings.video.quality);
}

// A stream the output does not want gets an empty codec name. The test uses the wanted flags, not
// the taken ones, so a wanted stream keeps its name even if the format does not carry it.
void CQtExportFilterWriter::TakeSettings(const COutputSettings& settings, const COutputStreams& streams) {
  SetQuality(settings.video.quality);
  SetVideoBitrate(settings.video.bitrate);
  SetAudioBitrate(settings.audio.bitrate);
  SetOutput(settings.splitterType, settings.tvType, streams.videoWanted ? settings.video.codecName.c_str() : "",
            streams.audioWanted ? settings.audio.codecName.c_str() : "");
}
