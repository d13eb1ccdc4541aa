// The writers at the end of a conversion graph that write a file through
// IFileSinkFilter: the system's own File Writer (the base), the standard
// file writer, the Flash and picture writers, the MPEG, RealMedia and
// ffmpeg-family writers, and the picture upload writer. Each creates its
// filter by class id, hands it the output path and keeps the file sink;
// subclasses choose the filter (the class id and the prompt of a failed
// creation), declare named input pins and pass their settings to the filter
// through its interfaces once it exists.
//
// Writers are made by the writer factory, given their values and path by
// the file output set, created before the chains are connected to them and
// released with the set. Used by the thread that owns the graph.
#pragma once

#include <memory>

#include "graphengine/graph/DynamicPinsFilter.h"
#include "graphengine/graph/FilterPin.h"
#include "corekit/media/FilterIds.h"
#include "platform/dshow/guids.h"

class CFtpUploader;
class IEncodeRates;
class IFfCodecSelection;
class IFileSinkFilter;
class IMpegWriterSettings;
class IRealAudienceSettings;
class IRealAudioSettings;
class IRealVideoSettings;
class IWriteCallback;

class CFileWriter : public COutputFilter {
 public:
  // The system's own File Writer.
  static constexpr CLSID kFileWriter = mediafilters::CLSID_RawFileWriter;

  CFileWriter(CDirectShowGraph* graph, const char* name);
  CFileWriter(const CFileWriter&) = delete;
  CFileWriter& operator=(const CFileWriter&) = delete;
  ~CFileWriter() override;

  // The filter, its file sink and the path; true only when all three succeed
  // (a failure leaves the created filter in the graph until Release).
  bool Create() override;
  void Release() override;
  void SetFilePath(const char* path) override { mFilePath = path ? path : ""; }
  const CString& GetFilePath() const { return mFilePath; }

 protected:
  CString mFilePath;
  IFileSinkFilter* mFileSink = nullptr;
};

// A writer with the input pins "Video" and "Audio" of its filter.
class CTwoPinFileWriter : public CFileWriter {
 public:
  CTwoPinFileWriter(CDirectShowGraph* graph, const char* name);
  ~CTwoPinFileWriter() override;
  void Release() override;
  CFilterPin* GetVideoInputPin() override { return &mVideoPin; }
  CFilterPin* GetAudioInputPin() override { return &mAudioPin; }

 protected:
  CFilterPin mVideoPin;
  CFilterPin mAudioPin;
};

// A two-pin writer whose filter may take its rates through the encoding
// rates interface: Create queries it (optional) and then calls Configure.
class CRatedFileWriter : public CTwoPinFileWriter {
 public:
  using CTwoPinFileWriter::CTwoPinFileWriter;
  ~CRatedFileWriter() override;
  bool Create() override;
  void Release() override;
  virtual void Configure() = 0;

 protected:
  IEncodeRates* mRates = nullptr;
};

// The platform's file writer; an earlier file at the path is deleted first.
class CStandardFileWriter : public CFileWriter {
 public:
  static constexpr CLSID kStandardFileWriter = CLSID_FileWriter;
  CStandardFileWriter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
};

class CFlashWriter : public CFileWriter {
 public:
  static constexpr CLSID kFlashWriter = CLSID_PictureWriter;
  CFlashWriter(CDirectShowGraph* graph, const char* name);
};

// Picture sequences are written into a folder at the output path, made when
// the filter has taken the name.
class CImageFileWriter : public CFileWriter {
 public:
  CImageFileWriter(CDirectShowGraph* graph, const char* name);
  bool Create() override;
};

// The MPEG writer. Its values reach the filter through its two settings
// interfaces when it answers them: the encoding rates (quality and the two
// bitrates) and the MPEG settings (format, TV type, stream layout, size,
// bitrate mode, sample rate), then the stream code chosen by format and TV
// type where there is one.
class CHalvindMpegWriter : public CRatedFileWriter {
 public:
  static constexpr CLSID kMpegWriter = CLSID_HalvindMpegWriter;
  CHalvindMpegWriter(CDirectShowGraph* graph, const char* name);
  ~CHalvindMpegWriter() override;
  // An earlier file at the path is deleted first.
  bool Create() override;
  void Release() override;
  void Configure() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  // The stream code of format and TV type: 300 gives 0; 310 gives 5 (NTSC) or
  // 1 (PAL); 400 gives 2; 410 gives 6 or 3; 420 gives 7 or 4; -1 for none.
  static int GetStreamCode(int format, int tvType);

  void SetFormat(int format) { mFormat = format; }
  void SetTvType(int type) { mTvType = type; }
  void SetStreamLayout(int layout) { mStreamLayout = layout; }
  void SetWidth(WORD width) { mWidth = width; }
  void SetHeight(WORD height) { mHeight = height; }
  void SetVideoBitrateMode(int mode) { mVideoBitrateMode = mode; }
  void SetVideoQuality(BYTE quality) { mVideoQuality = quality; }
  void SetVideoBitrate(DWORD bitrate) { mVideoBitrate = bitrate; }
  void SetSampleRate(DWORD rate) { mSampleRate = rate; }
  void SetAudioBitrate(DWORD bitrate) { mAudioBitrate = bitrate; }
  int GetFormat() const { return mFormat; }
  int GetTvType() const { return mTvType; }
  int GetStreamLayout() const { return mStreamLayout; }
  WORD GetWidth() const { return mWidth; }
  WORD GetHeight() const { return mHeight; }
  int GetVideoBitrateMode() const { return mVideoBitrateMode; }
  BYTE GetVideoQuality() const { return mVideoQuality; }
  DWORD GetVideoBitrate() const { return mVideoBitrate; }
  DWORD GetSampleRate() const { return mSampleRate; }
  DWORD GetAudioBitrate() const { return mAudioBitrate; }

 private:
  int mFormat = 300;
  int mTvType = 1;
  int mStreamLayout = 0;
  WORD mWidth = 320;
  WORD mHeight = 240;
  int mVideoBitrateMode = 2;
  BYTE mVideoQuality = 95;
  DWORD mVideoBitrate = 320000;
  DWORD mSampleRate = 44100;
  DWORD mAudioBitrate = 128000;
  IMpegWriterSettings* mSettings = nullptr;
};

// The RealMedia writer. Its filter must answer the audience and audio
// settings; the video settings are optional (an audio-only writer). Create
// hands the values on through them (Configure).
class CRealFileWriter : public CTwoPinFileWriter {
 public:
  static constexpr CLSID kRealWriter = CLSID_RealWriter;
  CRealFileWriter(CDirectShowGraph* graph, const char* name);
  ~CRealFileWriter() override;
  bool Create() override;
  void Release() override;
  virtual void Configure();
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetAudience(const char* audience) { mAudience = audience ? audience : ""; }
  void SetVideoMode(int mode) { mVideoMode = mode; }
  void SetVideoComplexity(int complexity) { mVideoComplexity = complexity; }
  void SetKeyFrameInterval(DWORD interval) { mKeyFrame = interval; }
  void SetLatency(WORD latency) { mLatency = latency; }
  void SetAudioMode(int mode) { mAudioMode = mode; }
  void SetAudioComplexity(int complexity) { mAudioComplexity = complexity; }
  const CString& GetAudience() const { return mAudience; }
  int GetVideoMode() const { return mVideoMode; }
  int GetVideoComplexity() const { return mVideoComplexity; }
  DWORD GetKeyFrameInterval() const { return mKeyFrame; }
  WORD GetLatency() const { return mLatency; }
  int GetAudioMode() const { return mAudioMode; }
  int GetAudioComplexity() const { return mAudioComplexity; }

 private:
  CString mAudience;
  int mVideoMode = 0;
  int mVideoComplexity = 1;
  DWORD mKeyFrame = 15;
  WORD mLatency = 4;
  int mAudioMode = 0;
  int mAudioComplexity = 1;
  IRealAudienceSettings* mAudienceSettings = nullptr;
  IRealVideoSettings* mVideoSettings = nullptr;
  IRealAudioSettings* mAudioSettings = nullptr;
};

// The ffmpeg-family writers: one class id per output type. Configure hands
// the filter the format codes of the two codec names (the ffmpeg back-end
// loader's list of the format) through its codec selection, and the two
// bitrates; a filter without the selection keeps its own codecs.
class CffWriter : public CRatedFileWriter {
 public:
  CffWriter(CDirectShowGraph* graph, const char* name, const CLSID& clsid);
  ~CffWriter() override;
  void Release() override;
  void Configure() override;

  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  // The class id of the member for an output type; GUID_NULL for none.
  static CLSID GetClassId(int type);

  void SetFormat(int format) { mFormat = format; }
  void SetVideoCodecName(const char* name) { mVideoCodecName = name ? name : ""; }
  void SetAudioCodecName(const char* name) { mAudioCodecName = name ? name : ""; }
  void SetVideoBitrate(DWORD bitrate) { mVideoBitrate = bitrate; }
  void SetAudioBitrate(DWORD bitrate) { mAudioBitrate = bitrate; }
  int GetFormat() const { return mFormat; }
  const CString& GetVideoCodecName() const { return mVideoCodecName; }
  const CString& GetAudioCodecName() const { return mAudioCodecName; }
  DWORD GetVideoBitrate() const { return mVideoBitrate; }
  DWORD GetAudioBitrate() const { return mAudioBitrate; }

 private:
  int mFormat = 0;
  CString mVideoCodecName;
  CString mAudioCodecName;
  DWORD mVideoBitrate = 256000;
  DWORD mAudioBitrate = 128000;
  IFfCodecSelection* mCodecs = nullptr;
};

// The picture upload writer: its filter hands every picture it writes to
// the FTP uploader through the write callback interface (required); the
// uploader sends one picture per interval and drops those in between. The
// output path is not used.
class CFtpFileWriter : public COutputFilter {
 public:
  static constexpr CLSID kFtpWriter = CLSID_PictureUploadWriter;
  CFtpFileWriter(CDirectShowGraph* graph, const char* name);
  ~CFtpFileWriter() override;
  bool Create() override;
  // The interface, the uploader's connection and the filter.
  void Release() override;
  void TakeSettings(const COutputSettings& settings, const COutputStreams& streams) override;

  void SetInterval(short seconds);
  void SetServer(const char* v);
  void SetPath(const char* v);
  void SetUserName(const char* v);
  void SetPassword(const char* v);
  void SetPort(DWORD port);
  void SetPassive(bool passive);
  // The uploader's status text.
  CString GetStatus() override;
  CFtpUploader& GetUploader() const { return *mUploader; }

 private:
  std::unique_ptr<CFtpUploader> mUploader;
  IWriteCallback* mWriteCallback = nullptr;
};
