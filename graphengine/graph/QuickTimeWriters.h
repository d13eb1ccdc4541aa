// The writers that end a conversion graph on a filter writing through
// QuickTime: encoder filters that compress the streams themselves (the
// QuickTime file writer and its export subclasses for AIFF and FLC), and
// movie export filters that hand the streams to a QuickTime movie export
// component of a given subtype (MOV, AVI, DV, 3GP, MP4, iPod, Apple TV,
// iPhone). Codec names, rates, quality and stored export settings reach the
// filters through the system's private QuickTime interfaces.
//
// Made by the writer factory, given their values and path by the file output
// set, created before the chains are connected and released with the set.
// Used by the thread that owns the graph.
#pragma once

#include "corekit/media/FilterInterfaces.h"
#include "corekit/persist/Handle.h"
#include "datakit/CatalogTypes.h"
#include "graphengine/graph/FileWriters.h"
#include "corekit/media/FilterIds.h"

class IQtAudioInputSettings;
class IQtExportConfig;
class IQtExportDialog;
class IQtExportRates;
class IQtExportSettings;
class IQtVideoInputSettings;

inline constexpr ULONG MakeOsType(const char (&c)[5]) {
  return (ULONG(BYTE(c[0])) << 24) | (ULONG(BYTE(c[1])) << 16) | (ULONG(BYTE(c[2])) << 8) | ULONG(BYTE(c[3]));
}

// The settings of the device export module's QuickTime Encoder beyond the
// input pins' codecs (the Encoder's video input interface): only its key-frame
// interval and the codec's settings block are set here.
using IQtEncoderSettings = IQtVideoEncoderSettings;
inline constexpr IID IID_IQtEncoderSettings = IID_IQtVideoEncoderSettings3;

// Family A: an encoder filter with "Video" and "Audio" inputs.
class CQuickTimeFileWriter : public CTwoPinFileWriter {
 public:
  static constexpr CLSID kQuickTimeEncoder = mediafilters::CLSID_QtEncoderFilter;

  CQuickTimeFileWriter(CDirectShowGraph* graph, const char* name);
  ~CQuickTimeFileWriter() override;
  // False unless QuickTime is initialised and the filter answers the video
  // and audio input settings.
  bool Create() override;
  void Release() override;
  virtual void Configure();
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetVideoCodecName(const char* name) { mVideoCodecName = name ? name : ""; }
  void SetAudioCodecName(const char* name) { mAudioCodecName = name ? name : ""; }
  void SetVideoQuality(BYTE quality) { mVideoQuality = quality; }
  void SetVideoBitrate(DWORD bitrate) { mVideoBitrate = bitrate; }
  void SetKeyFrame(DWORD interval) { mKeyFrame = interval; }
  void SetCodecSettings(const CHandle& settings) { mCodecSettings = settings; }
  ULONG GetFileType() const { return mFileType; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  BYTE GetVideoQuality() const { return mVideoQuality; }
  DWORD GetVideoBitrate() const { return mVideoBitrate; }
  DWORD GetKeyFrame() const { return mKeyFrame; }
  const CHandle& GetCodecSettings() const { return mCodecSettings; }

 protected:
  ULONG mFileType = MakeOsType("MooV");
  CString mVideoCodecName;
  CString mAudioCodecName;
  BYTE mVideoQuality = 95;
  DWORD mVideoBitrate = 320000;
  DWORD mKeyFrame = 15;
  CHandle mCodecSettings;
  IQtVideoInputSettings* mVideoSettings = nullptr;
  IQtVideoInputSettings* mVideoSettingsEx = nullptr;
  IQtEncoderSettings* mEncoderSettings = nullptr;
  IQtAudioInputSettings* mAudioSettings = nullptr;
  IQtExportDialog* mExportDialog = nullptr;
};

class CQuickTimeExportWriter : public CQuickTimeFileWriter {
 public:
  CQuickTimeExportWriter(CDirectShowGraph* graph, const char* name);
};

class CQuickTimeAifExportWriter : public CQuickTimeExportWriter {
 public:
  CQuickTimeAifExportWriter(CDirectShowGraph* graph, const char* name);
  // The audio codec alone.
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;
};

class CQuickTimeFlcExportWriter : public CQuickTimeExportWriter {
 public:
  CQuickTimeFlcExportWriter(CDirectShowGraph* graph, const char* name);
  // The video codec and its quality alone.
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;
};

// Family B: a movie export filter of an exporter subtype.
class CQtExportFilterWriter : public CTwoPinFileWriter {
 public:
  CQtExportFilterWriter(CDirectShowGraph* graph, const char* name, const CLSID& clsid, ULONG subtype);
  ~CQtExportFilterWriter() override;
  // False unless QuickTime is initialised and, when the version matters,
  // recent enough; every interface of the filter is optional.
  bool Create() override;
  void Release() override;
  virtual void Configure();
  // The rates and the output; the export settings are the output set's.
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetVideoBitrate(DWORD bitrate) { mVideoBitrate = bitrate; }
  void SetQuality(BYTE quality) { mQuality = quality; }
  void SetAudioBitrate(DWORD bitrate) { mAudioBitrate = bitrate; }
  void SetExportSettings(const CHandle& settings) { mExportSettings = settings; }
  const CHandle& GetExportSettings() const { return mExportSettings; }
  DWORD GetVideoBitrate() const { return mVideoBitrate; }
  BYTE GetQuality() const { return mQuality; }
  DWORD GetAudioBitrate() const { return mAudioBitrate; }
  ESplitterType GetFormatType() const { return mFormatType; }
  ETvType GetTvType() const { return mTvType; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  ULONG GetExporterSubtype() const { return mExporterSubtype; }
  // The output the exporter writes: its format type (which of the formats
  // sharing an exporter: DV or DVCPRO, 3GP or 3G2), TV type and the codecs
  // named by the format's codec list.
  void SetOutput(ESplitterType type, ETvType tvType, const char* videoCodecName, const char* audioCodecName);
  // The exporter's settings block for the output (its codecs, file type and
  // rates), with the export settings given laid over them (those alone when
  // QuickTime has no such exporter).
  CHandle ComposeSettings() const;

 protected:
  // Whether the QuickTime version check applies (all but the AVI export).
  bool mCheckVersion = true;
  ULONG mExporterSubtype;
  DWORD mVideoBitrate = 256000;
  BYTE mQuality = 100;
  DWORD mAudioBitrate = 128000;
  CHandle mExportSettings;
  ESplitterType mFormatType = kSplitterNone;
  ETvType mTvType = kTvNone;
  CString mVideoCodecName;
  CString mAudioCodecName;
  IQtExportSettings* mExportSettingsItf = nullptr;
  IQtExportConfig* mExportConfig = nullptr;
  IQtExportDialog* mExportDialog = nullptr;
  IQtExportRates* mExportRates = nullptr;
};

#define LYRA_QT_EXPORT_WRITER(Class)                  \
  class Class : public CQtExportFilterWriter {        \
   public:                                            \
    Class(CDirectShowGraph* graph, const char* name); \
  };
LYRA_QT_EXPORT_WRITER(CQuickTimeMovExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeAviExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeDvExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTime3gpExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeMp4ExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeiPodExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeAppleTvExportWriter)
LYRA_QT_EXPORT_WRITER(CQuickTimeiPhoneExportWriter)
#undef LYRA_QT_EXPORT_WRITER
