// What an application writes and where: an output description with its save
// target. A writer writes one file (or uploads pictures by FTP), a batch
// writes into one folder, a file batch has its own input files, and the DV
// and 3-D writers write one file of an output type.
#pragma once

#include "datakit/FtpAccount.h"
#include "datakit/PersistPath.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/TimedAction.h"

class CMediaWriter2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("awr2");

  CMediaWriter2();
  CMediaWriter2(const CMediaWriter2& other);
  CMediaWriter2& operator=(const CMediaWriter2& other);
  ~CMediaWriter2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the FTP account for a picture upload, else the file.
  using CPersistObject::Validate;
  virtual char* Validate();

  CMediaOutput2& GetMediaOutput() { return mMediaOutput; }
  CSaveFile2& GetFilePath() { return mSaveFile; }
  CTimedAction& GetTimedAction() { return mFtpInterval; }
  CFtpInfo2& GetFtp() { return mFtp; }

 protected:
  static constexpr const char* kOutputTag = "output";
  static constexpr const char* kSaveFileTag = "file";
  static constexpr const char* kFtpIntervalTag = "ftp interval";
  static constexpr const char* kFtpTag = "ftp";

  CMediaOutput2 mMediaOutput;
  CSaveFile2 mSaveFile;
  CTimedAction mFtpInterval;
  CFtpInfo2 mFtp;
};

class CMediaBatch2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("meb2");

  CMediaBatch2();
  CMediaBatch2(const CMediaBatch2& other);
  CMediaBatch2& operator=(const CMediaBatch2& other);
  ~CMediaBatch2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the save folder.
  using CPersistObject::Validate;
  virtual char* Validate();

  CMediaOutput2& GetMediaOutput() { return mMediaOutput; }
  CSaveDir2& GetFilePath() { return mSaveDir; }

 protected:
  static constexpr const char* kOutputTag = "output";
  static constexpr const char* kSaveDirTag = "location";

  CMediaOutput2 mMediaOutput;
  CSaveDir2 mSaveDir;
};

class CFileBatch2 : public CMediaBatch2 {
 public:
  static constexpr LONG kType = FourCC("fil2");

  CFileBatch2();
  CFileBatch2(const CFileBatch2& other);
  CFileBatch2& operator=(const CFileBatch2& other);
  ~CFileBatch2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CMediaList2& GetMediaList() { return mMediaList; }

 protected:
  static constexpr const char* kMediaListTag = "file list";

  CMediaList2 mMediaList;
};

class CDvWriter2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dvwr");

  CDvWriter2();
  CDvWriter2(const CDvWriter2& other);
  CDvWriter2& operator=(const CDvWriter2& other);
  ~CDvWriter2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the save file.
  using CPersistObject::Validate;
  virtual char* Validate();

  COutputType2& GetOutputType() { return mOutputType; }
  CSaveFile2& GetFilePath() { return mSaveFile; }

 protected:
  static constexpr const char* kOutputTag = "output";
  static constexpr const char* kSaveFileTag = "file";

  COutputType2 mOutputType;
  CSaveFile2 mSaveFile;
};

class C3dRecordingWriter2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("3drw");

  C3dRecordingWriter2();
  C3dRecordingWriter2(const C3dRecordingWriter2& other);
  C3dRecordingWriter2& operator=(const C3dRecordingWriter2& other);
  ~C3dRecordingWriter2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the save file.
  using CPersistObject::Validate;
  virtual char* Validate();

  CDvRecording& GetDvRecording() { return mDvRecording; }
  COutputType2& GetOutputType() { return mOutputType; }
  CSaveFile2& GetFilePath() { return mSaveFile; }

 protected:
  static constexpr const char* kDvRecordingTag = "dv recording";
  static constexpr const char* kOutputTag = "output";
  static constexpr const char* kSaveFileTag = "file";

  CDvRecording mDvRecording;
  COutputType2 mOutputType;
  CSaveFile2 mSaveFile;
};
