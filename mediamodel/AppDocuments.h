// The documents of the other applications of the line: each is a writer or
// batch (the output description and where it is saved) with the
// application's own source, and fixes a few output settings whenever it is
// built and again at the end of loading (after the members), so that those
// settings win over what a file held. "Audio output" and "video output" are the first ones of the
// document's media output. The documents have no properties of their own and
// announce nothing themselves; their members do.
#pragma once

#include "datakit/FtpAccount.h"
#include "mediamodel/AudioCd2.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaWriter2.h"
#include "mediamodel/SlideShow2.h"

// Making a 3-D video from one or two input files.
class C3DvConverterData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("dcmc");

  C3DvConverterData();
  C3DvConverterData(const C3DvConverterData& other);
  C3DvConverterData& operator=(const C3DvConverterData& other);
  ~C3DvConverterData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }
  CMediaFile2& GetInput2() { return mInput2; }
  C3dInfo2& Get3dInfo() { return m3dInfo; }

 protected:
  static constexpr const char* kInputTag = "input";
  static constexpr const char* kInput2Tag = "input 2";
  static constexpr const char* k3dInfoTag = "3d";

  CMediaFile2 mInput;
  CMediaFile2 mInput2;
  C3dInfo2 m3dInfo;
};

// 3-D recording from two cameras, written as the 3-D point-of-view video.
class C3DvRecorderData : public C3dRecordingWriter2 {
 public:
  static constexpr LONG kType = FourCC("3dvd");

  C3DvRecorderData();
  C3DvRecorderData(const C3DvRecorderData& other);
  C3DvRecorderData& operator=(const C3DvRecorderData& other);
  ~C3DvRecorderData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CVideoRecorder3d2& GetVideoSource() { return mVideoSource; }

 protected:
  static constexpr const char* kVideoSourceTag = "video recorder";

  CVideoRecorder3d2 mVideoSource;
};

// Audio capture from an input line.
class CAudioCaptureData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("acad");

  CAudioCaptureData();
  CAudioCaptureData(const CAudioCaptureData& other);
  CAudioCaptureData& operator=(const CAudioCaptureData& other);
  ~CAudioCaptureData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CAudioSource2& GetAudioSource() { return mAudioSource; }

 protected:
  static constexpr const char* kAudioSourceTag = "source";

  CAudioSource2 mAudioSource;
};

// Ripping audio CDs; the CD reader is filled from the disc and never stored.
class CAudioCdRipperData : public CMediaBatch2 {
 public:
  static constexpr LONG kType = FourCC("acdd");

  CAudioCdRipperData();
  CAudioCdRipperData(const CAudioCdRipperData& other);
  CAudioCdRipperData& operator=(const CAudioCdRipperData& other);
  ~CAudioCdRipperData() override;

  DECLARE_PERSISTENT_CLASS();
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CAudioCdReader2& GetCd() { return mCd; }

 protected:
  CAudioCdReader2 mCd;  // not stored
};

// Batch conversion of audio files.
class CAudioConverterData : public CFileBatch2 {
 public:
  static constexpr LONG kType = FourCC("acvd");

  CAudioConverterData();
  CAudioConverterData(const CAudioConverterData& other);
  CAudioConverterData& operator=(const CAudioConverterData& other);
  ~CAudioConverterData() override;

  DECLARE_PERSISTENT_CLASS();
  void LoadSelf(const char* key, CPersistStorage& storage) override;
};

// 3-D webcam recording.
class CDuocamData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("dcmd");

  CDuocamData();
  CDuocamData(const CDuocamData& other);
  CDuocamData& operator=(const CDuocamData& other);
  ~CDuocamData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CVideoRecorder3d2& GetVideoSource() { return mVideoSource; }

 protected:
  // The camera set; the audio mode only when built.
  void ApplyCameraSet(bool built);

  static constexpr const char* kVideoSourceTag = "video recorder";

  CVideoRecorder3d2 mVideoSource;
};

// Recording from a video camera.
class CFennigoData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("fngd");

  CFennigoData();
  CFennigoData(const CFennigoData& other);
  CFennigoData& operator=(const CFennigoData& other);
  ~CFennigoData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CVideoRecorder2& GetVideoSource() { return mVideoSource; }

 protected:
  static constexpr const char* kVideoSourceTag = "video recorder";

  CVideoRecorder2 mVideoSource;
};

// An application that works on one media file.
class CWordelleData : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("wrdd");

  CWordelleData();
  CWordelleData(const CWordelleData& other);
  CWordelleData& operator=(const CWordelleData& other);
  // Only the CPersistObject part; the members stay as they are.
  CWordelleData& operator=(const CPersistObject& other);
  ~CWordelleData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kInputTag = "input";

  CMediaFile2 mInput;
};

// Recording from a video source with a DV writer, as AVI-DV type 1.
class CKestavoData : public CDvWriter2 {
 public:
  static constexpr LONG kType = FourCC("kstd");

  CKestavoData();
  CKestavoData(const CKestavoData& other);
  CKestavoData& operator=(const CKestavoData& other);
  ~CKestavoData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CVideoRecorder2& GetVideoSource() { return mVideoSource; }

 protected:
  static constexpr const char* kVideoSourceTag = "video recorder";

  CVideoRecorder2 mVideoSource;
};

// Screen recording, with hot keys to record, pause and stop.
class CScreenRecorderData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("scrd");
  static constexpr int kHotKeyCount = 3;

  CScreenRecorderData();
  CScreenRecorderData(const CScreenRecorderData& other);
  CScreenRecorderData& operator=(const CScreenRecorderData& other);
  ~CScreenRecorderData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // The writer's message, else the screen recorder's, else null.
  using CMediaWriter2::Validate;
  char* Validate() override;

  CScreenRecorder2& GetScreenSource() { return mScreenSource; }
  // 0 the record key, 1 the pause key, 2 the stop key.
  CHotKey2& GetHotKey(int index) { return mHotKeys[index]; }
  CAppControl& GetAppControl() { return mAppControl; }

 protected:
  static constexpr const char* kScreenSourceTag = "Screen Recorder";
  static constexpr const char* kHotKeyTags[kHotKeyCount] = {"record hot key", "pause hot key", "stop hot key"};
  static constexpr const char* kAppControlTag = "application";

  CScreenRecorder2 mScreenSource;
  CHotKey2 mHotKeys[kHotKeyCount];
  CAppControl mAppControl;
};

// Batch conversion of video files.
class CPolimarData : public CFileBatch2 {
 public:
  static constexpr LONG kType = FourCC("plmd");

  CPolimarData();
  CPolimarData(const CPolimarData& other);
  CPolimarData& operator=(const CPolimarData& other);
  ~CPolimarData() override;

  DECLARE_PERSISTENT_CLASS();
  void LoadSelf(const char* key, CPersistStorage& storage) override;
};

// Conversion of one input video file.
class CVeranthData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("vrtd");

  CVeranthData();
  CVeranthData(const CVeranthData& other);
  CVeranthData& operator=(const CVeranthData& other);
  ~CVeranthData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kInputTag = "input";

  CMediaFile2 mInput;
};

// Cutting one input file into slices.
class CCastemirData : public CMediaBatch2 {
 public:
  static constexpr LONG kType = FourCC("cstd");

  CCastemirData();
  CCastemirData(const CCastemirData& other);
  CCastemirData& operator=(const CCastemirData& other);
  // Only the CMediaBatch2 part; the members stay as they are.
  CCastemirData& operator=(const CMediaBatch2& other);
  ~CCastemirData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kInputTag = "input";

  CMediaFile2 mInput;
};

// 3-D recording with a DV writer; the output type is AVI when built and as stored after loading.
class COrlanthData : public CDvWriter2 {
 public:
  static constexpr LONG kType = FourCC("orld");

  COrlanthData();
  COrlanthData(const COrlanthData& other);
  COrlanthData& operator=(const COrlanthData& other);
  ~COrlanthData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CVideoRecorder3d2& GetVideoSource() { return mVideoSource; }

 protected:
  static constexpr const char* kVideoSourceTag = "video recorder";

  CVideoRecorder3d2 mVideoSource;
};

// Conversion of one input file to an audio file with automatic settings.
class CSonquillData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("snqd");

  CSonquillData();
  CSonquillData(const CSonquillData& other);
  CSonquillData& operator=(const CSonquillData& other);
  // Only the CMediaWriter2 part; the members stay as they are.
  CSonquillData& operator=(const CMediaWriter2& other);
  ~CSonquillData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaFile2& GetInput() { return mInput; }

 protected:
  static constexpr const char* kInputTag = "input";

  CMediaFile2 mInput;
};

// Slide shows.
class CBrivellaData : public CMediaWriter2 {
 public:
  static constexpr LONG kType = FourCC("brvd");

  CBrivellaData();
  CBrivellaData(const CBrivellaData& other);
  CBrivellaData& operator=(const CBrivellaData& other);
  ~CBrivellaData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CSlideShow2& GetSlideShow() { return mSlideShow; }

 protected:
  static constexpr const char* kSlideShowTag = "slide show";

  CSlideShow2 mSlideShow;
};
