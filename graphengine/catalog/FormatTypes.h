// The table of output format types: one row per format the system writes,
// with its texts, file extensions, writing filters, setting groups, frame
// rates and TV options; and which formats the running application offers.
#pragma once

#include <array>
#include <span>

#include "corekit/persist/PointerList.h"
#include "graphengine/catalog/CodecsInfo.h"

class CDirectShowGraph;
class COutputFilter;
struct SFormatRow;

// The kind of writer wrapper a format is written by; one wrapper class each,
// but for the QuickTime exporters and the ffmpeg writers, whose members share
// a class and its configuration.
enum class EWriterFamily : int32_t {
  kNone,
  kStandardFile,                  // CStandardFileWriter
  kOwnFile,                       // CFileWriter, the system's own file writer
  kWmCodec,                       // CWmCodecFileWriter2
  kWmProfile,                     // CWmProfileFileWriter2
  kWmProfileResizing,             // CWmProfileResizingFileWriter2
  kWmProfileResizingWithBitrate,  // CWmProfileResizingWithBitrateFileWriter2
  kHalvindMpeg,                   // CHalvindMpegWriter
  kQuickTimeFile,                 // CQuickTimeFileWriter
  kQuickTimeFlc,                  // CQuickTimeFlcExportWriter
  kQuickTimeAif,                  // CQuickTimeAifExportWriter
  kQuickTimeExport,               // the members of CQtExportFilterWriter
  kRealMedia,                     // CRealFileWriter
  kFlash,                         // CFlashWriter
  kImageFiles,                    // CImageFileWriter
  kFtpUpload,                     // CFtpFileWriter
  kff,                            // CffWriter
};

// Makes a new, not yet created writer wrapper for a row.
using WriterMaker = COutputFilter* (*)(CDirectShowGraph* graph, const SFormatRow& row);

// The TV options a row offers for NTSC and PAL.
enum class ETvSet : int32_t { kNone, kDv, kDvPro, kVcd, kSvcd, kDvd };

// The QuickTime export settings file a format's exporter reads.
enum class EQtExportFile : int32_t { kNone, kAvi, kDv, kDvPro, kMovie, kMp4, k3gp, k3g2 };

// The stream code the MPEG writer is given: for NTSC, for PAL, for neither;
// -1 for none.
struct SStreamCodes {
  int plain = -1;
  int ntsc = -1;
  int pal = -1;
};

// One output format as the system knows it: what its table row holds, the
// writer that writes it, and the facts the graph and the conversion run-time
// ask about it. A format is described here and nowhere else.
struct SFormatRow {
  ESplitterType type = kSplitterNone;
  // Table row: alias rows take the multiplexer and settings of this type.
  ESplitterType alias = kSplitterNone;
  const char* videoText = "";
  const char* audioText = "";
  LONG interfaceType = 0;
  const char* videoExtension = "";  // "first,second" for two
  const char* audioExtension = "";
  GUID mux = GUID_NULL;
  GUID mux2 = GUID_NULL;
  GUID writerId = GUID_NULL;
  // The QuickTime file type: configure flag 1 and the QuickTime exporter
  // unless quickTimeFilters.
  ULONG quickTimeCode = 0;
  bool quickTimeFilters = false;
  bool allowLoop = false;
  bool supportTags = false;
  double minimumFrameRate = 0;
  bool mpegFrameRates = false;
  ULONG postProcessing = 0;
  const char* aliasFilter = "";
  ETvSet tv = ETvSet::kNone;
  // Only for the applications that offer the portable-player formats.
  bool playerRow = false;
  // No row in the format table: a writer alone, never offered.
  bool writerOnly = false;
  // Not offered by the running application although known.
  bool notOffered = false;

  // The writer wrapper.
  EWriterFamily writerFamily = EWriterFamily::kNone;
  const char* writerName = "";
  WriterMaker makeWriter = nullptr;
  // What the user is asked to install when the format is missing; none
  // for a format without such a message.
  const char* installMessage = nullptr;

  // Windows Media: written by the ASF writer; pictures in RGB24, no time
  // shift, the ASF writer's own events.
  bool windowsMedia = false;
  // Windows Media through a profile: the codecs are the profile's.
  bool windowsMediaProfile = false;
  // The scaler keeps the input's frame size whatever the output asks.
  bool keepsInputSize = false;
  // An odd frame width or height is rounded up to even (and scaled).
  bool evenFrameSize = false;
  // Takes the DV Video Encoder's UYVY pictures (and then no scaler).
  bool dvOutput = false;
  // Carries a DV stream: video and audio chains are double-buffered.
  bool carriesDv = false;
  // Written by the QuickTime engine: the input must leave QuickTime's own
  // readers unblocked.
  bool quickTimeEngine = false;
  // The exporter's stored settings come from the exact entry only.
  bool exactExportSettings = false;
  // PCM audio goes in as it comes: no time regulator.
  bool plainPcm = false;
  // The player's own files: numbered names, a thumbnail beside each output.
  bool numberedPlayerFiles = false;
  // The audio may be copied into the output as it comes (remux).
  bool allowsRemux = false;

  // The default video codec: the first of these names (partial) the
  // runtime has activated among the video codecs of videoCodecsOf (the
  // format's own when none); else the format's first codec.
  std::array<const char*, 3> videoCodecNames = {"Video 1"};
  ESplitterType videoCodecsOf = kSplitterNone;
  // The default audio codec the same way; without names the exact "PCM",
  // else the first named "PCM".
  std::array<const char*, 3> audioCodecNames = {};
  // The QuickTime export settings file.
  EQtExportFile qtExportFile = EQtExportFile::kNone;
  // The MPEG writer's stream codes.
  SStreamCodes streamCodes = {};
  // Warn that MPEG Layer-3 sound in this container may not play back.
  bool mp3Warning = false;
  // The audio format tags and video fourccs (upper case) a device copy may
  // keep as they are in this container; 0 ends a list.
  std::array<ULONG, 2> copyAudioCodes = {};
  std::array<ULONG, 3> copyVideoCodes = {};
  // The file extensions (lower case) of the audio-only and of the video
  // files a device copy may take as they are into this container.
  std::array<const char*, 2> copyAudioExtensions = {};
  std::array<const char*, 2> copyVideoExtensions = {};
};

class CFormatType {
 public:
  CFormatType();
  CFormatType(const CFormatType& other);
  CFormatType& operator=(const CFormatType& other);
  virtual ~CFormatType();

  void SetSplitterType(ESplitterType v) { mSplitterType = v; }
  ESplitterType GetSplitterType() const { return mSplitterType; }
  void SetVideoTypeName(const char* v) { mVideoTypeName = v; }
  const CString& GetVideoTypeName() const { return mVideoTypeName; }
  void SetAudioTypeName(const char* v) { mAudioTypeName = v; }
  const CString& GetAudioTypeName() const { return mAudioTypeName; }
  void SetAlias(ESplitterType v) { mAlias = v; }
  ESplitterType GetAlias() const { return mAlias; }
  void SetAliasFilter(const char* v) { mAliasFilter = v; }
  const CString& GetAliasFilter() const { return mAliasFilter; }
  void SetInterfaceType(LONG v) { mInterfaceType = v; }
  LONG GetInterfaceType() const { return mInterfaceType; }
  void SetAllowLoop(bool v) { mAllowLoop = v; }
  bool GetAllowLoop() const { return mAllowLoop; }
  // "first,second" gives two extensions; without a comma both are the text.
  void SetVideoExtension(const char* text);
  const CString& GetVideoExtension(bool second = false) const { return second ? mVideoExtension2 : mVideoExtension; }
  void SetAudioExtension(const char* v) { mAudioExtension = v; }
  const CString& GetAudioExtension() const { return mAudioExtension; }
  void SetExtensions(const char* video, const char* audio);
  void SetMuxId(const GUID& v) { mMuxId = v; }
  const GUID& GetMuxId() const { return mMuxId; }
  void SetMux2Id(const GUID& v) { mMux2Id = v; }
  const GUID& GetMux2Id() const { return mMux2Id; }
  void SetFileWriterId(const GUID& v) { mFileWriterId = v; }
  const GUID& GetFileWriterId() const { return mFileWriterId; }
  void SetSupportTags(bool v) { mSupportTags = v; }
  bool GetSupportTags() const { return mSupportTags; }
  void SetMinimumFrameRate(double v) { mMinimumFrameRate = v; }
  double GetMinimumFrameRate() const { return mMinimumFrameRate; }
  void SetConfigureFlag(ETypeConfigure v) { mConfigureFlag = v; }
  ETypeConfigure GetConfigureFlag() const { return mConfigureFlag; }
  void SetFlag1(ULONG v) { mFlag1 = v; }
  ULONG GetFlag1() const { return mFlag1; }
  void SetPostProcessingFlag(ULONG v) { mPostProcessingFlag = v; }
  ULONG GetPostProcessingFlag() const { return mPostProcessingFlag; }
  void SetTested(bool v) { mTested = v; }
  bool GetTested() const { return mTested; }
  void SetLoaded(bool v) { mLoaded = v; }
  bool GetLoaded() const { return mLoaded; }

  bool AllowInterface(LONG bits) const { return (mInterfaceType & bits) != 0; }
  bool MayHaveAudio() const { return (mInterfaceType & (kInterfaceAudio | kInterfaceWmProfile)) != 0; }

  // The option of the TV type, made and appended when there is none.
  CTvCodecOption* Add(ETvType type);
  CTvCodecOption* Find(ETvType type) const;
  int GetTvOptionCount() const { return mTvOptions.GetItemCount(); }
  CTvCodecOption* GetTvOption(int index) const { return mTvOptions.Item<CTvCodecOption>(index); }
  void AddTvOption(CTvCodecOption* option);
  void RemoveTvOption(CTvCodecOption* option);

  // Frame rates are kept in thousandths of a frame per second.
  void AddFrameRate(double rate);
  void RemoveFrameRate(double rate);
  int GetFrameRateCount() const { return mFrameRates.GetItemCount(); }
  double GetFrameRate(int index) const { return mFrameRates.GetAt(index) * 0.001; }
  // The nearest listed rate (the earlier of equally near); without a list the
  // rate itself, raised to the minimum frame rate.
  double FindBestFitFrameRate(double rate) const;

 private:
  ESplitterType mSplitterType;
  CString mVideoTypeName;
  CString mAudioTypeName;
  ESplitterType mAlias;
  CString mAliasFilter;
  LONG mInterfaceType;
  bool mAllowLoop;
  CString mVideoExtension;
  CString mVideoExtension2;
  CString mAudioExtension;
  GUID mMuxId;
  GUID mMux2Id;
  GUID mFileWriterId;
  bool mSupportTags;
  double mMinimumFrameRate;
  CPersistValueList mFrameRates;
  ETypeConfigure mConfigureFlag;
  ULONG mFlag1;
  ULONG mPostProcessingFlag;
  CCatalogList mTvOptions;
  bool mTested;
  bool mLoaded;
};

class CFormatTypes {
 public:
  static constexpr const char* kVideoGsmText = "3GP - 3GPP GSM Mobile Phone Video";
  static constexpr const char* kVideoCdmaText = "3G2 - 3GPP2 CDMA Mobile Phone Video";
  static constexpr const char* kAudioAiffText = "AIF - Audio Interchanged File Format";
  static constexpr const char* kVideoAnimatedGifText = "Animated GIF";
  static constexpr const char* kVideoAviText = "AVI - Audio Video Interleave";
  static constexpr const char* kAudioAviText = "AVI (Audio Only)";
  static constexpr const char* kVideoQuickTimeAviText = "AVI (QuickTime Engine)";
  static constexpr const char* kVideoAviDvText = "AVI-DV (Type-1)";
  static constexpr const char* kAudioFlacText = "FLAC - Free Lossless Audio Codec";
  static constexpr const char* kVideo3dvText = "Qelm - 3D Point of View Video";
  static constexpr const char* kVideoDivxText = "DivX ;)";
  static constexpr const char* kVideoDvText = "DV - Digital Video";
  static constexpr const char* kVideoQuickTimeDvText = "DV - Digital Video (QuickTime Engine)";
  static constexpr const char* kVideoQuickTimeDvProText = "DVPRO - Digital Video (QuickTime Engine)";
  static constexpr const char* kVideoQuickTimeFlcText = "FLC - FLIC Animation";
  static constexpr const char* kVideoImageFilesText = "Image Files";
  static constexpr const char* kVideoImageUploadText = "FTP - Image Upload";
  static constexpr const char* kVideoMatroskaText = "MKV - Matroska Video";
  static constexpr const char* kAudioMkaText = "MKA - Matroska Audio";
  static constexpr const char* kVideoffMpeg1Text = "MPG - MPEG-1";
  static constexpr const char* kAudioffMpeg1Text = "MPA - MPEG Layer-2";
  static constexpr const char* kVideoffMpeg1VcdText = "DAT - VCD MPEG-1";
  static constexpr const char* kAudioMp3Text = "MP3 - MPEG Layer-3";
  static constexpr const char* kVideoffMpeg2Text = "MPG - MPEG-2";
  static constexpr const char* kVideoffMpeg2SvcdText = "DAT - SVCD MPEG-2";
  static constexpr const char* kVideoffMpeg2DvdText = "VOB - DVD MPEG-2";
  static constexpr const char* kVideoMpeg4Text = "MP4 - MPEG-4";
  static constexpr const char* kAudioMpeg4Text = "M4A - MPEG-4 Audio";
  static constexpr const char* kVideoiPhoneText = "M4V - iPhone H.264";
  static constexpr const char* kVideoiPodText = "M4V - iPod H.264";
  static constexpr const char* kVideoAppleTvText = "M4V - Apple TV H.264";
  static constexpr const char* kVideoffMpeg4PspText = "MP4 - MPEG-4 (PSP)";
  static constexpr const char* kVideoOggText = "OGM - OGG Media";
  static constexpr const char* kAudioOggText = "OGG - OGG Audio";
  static constexpr const char* kVideoMovText = "MOV - QuickTime Movie";
  static constexpr const char* kAudioMovText = "MOV - QuickTime Audio";
  static constexpr const char* kVideoMovExportText = "MOV - QuickTime Movie (Export Engine)";
  static constexpr const char* kAudioMovExportText = "MOV - QuickTime Audio (Export Engine)";
  static constexpr const char* kVideoRealMediaText = "RM - RealMedia";
  static constexpr const char* kAudioRealAudioText = "RA - RealAudio";
  static constexpr const char* kAudioWavText = "WAV - Waveform";
  static constexpr const char* kVideoWmvText = "WMV - Windows Media Video";
  static constexpr const char* kAudioWmaText = "WMA - Windows Media Audio";
  static constexpr const char* kVideoWmvProfileText = "WMV - Windows Media Video (Profile)";
  static constexpr const char* kAudioWmaProfileText = "WMA - Windows Media Audio (Profile)";
  static constexpr const char* kVideoWmvProfileResizedText = "WMV - Windows Media Video (Profile Customized)";
  static constexpr const char* kVideoXvidText = "XviD";

  // The first table built in the process; null before and after it.
  static CFormatTypes* sFormatTypes;

  // Builds the rows for the running application.
  CFormatTypes();
  CFormatTypes(const CFormatTypes&) = delete;
  CFormatTypes& operator=(const CFormatTypes&) = delete;
  virtual ~CFormatTypes();

  CFormatType* AddFileType(ESplitterType type, const char* videoText, const char* audioText, LONG interfaceType);
  // A row that writes through the filters of the alias type; null (nothing
  // added) when the table has no row of that type.
  CFormatType* AddFileType(ESplitterType type, ESplitterType alias, const char* videoText, const char* audioText);
  CFormatType* CopyFileType(const CFormatType* row);
  void CleanFileTypes();

  int GetFileTypeCount() const { return mRows.GetItemCount(); }
  CFormatType* GetFileType(int index) const { return static_cast<CFormatType*>(mRows.GetAt(index)); }
  CFormatType* FindFileType(ESplitterType type) const;
  // The first offered row with that video or audio type name.
  CFormatType* FindFileType(const char* name) const;
  ESplitterType GetFileTypeFromName(const char* name) const;
  CString GetFileTypeName(ESplitterType type, bool audio) const;
  CString GetFileExtension(ESplitterType type, bool audio, bool second = false) const;
  bool UseInterface(ESplitterType type, LONG bits) const;
  ULONG FindQuickTimeTypeFromSplitterType(ESplitterType type) const;
  ESplitterType FindSplitterTypeFromQuickTimeType(ULONG code) const;

  // Whether the running application offers the type (its id and the engine's
  // video and audio needs decide).
  static bool SupportedByApp(ESplitterType type);
  // The filter of a file-save dialog for the type: pattern extension and
  // description "<name> (*.<extension>)". False when there is no such row.
  static bool GetFileSaveFilter(bool audio, ESplitterType type, bool second, CString& extension, CString& description);
  // Adds that filter to a file dialog object through its AddFilter
  // (extension, description).
  template <typename Prompter>
  static bool FillFileSavePrompter(Prompter& prompter, bool audio, ESplitterType type, bool second = false) {
    CString extension, description;
    if (!GetFileSaveFilter(audio, type, second, extension, description)) return false;
    prompter.AddFilter(extension, description);
    return true;
  }
  static void ReplaceMuxId(ESplitterType type, const GUID& id);

  // Every format the system knows, in table order, with those that have no
  // table row (writer-only) after them.
  static std::span<const SFormatRow> BuiltInRows();
  // The built-in row of a type; a row of no writer and no facts for a type
  // the system does not know.
  static const SFormatRow& Describe(ESplitterType type);

 private:
  void BuildRows();

  CPointerList mRows;
};
