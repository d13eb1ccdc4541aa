/*
 * Implements five persistent descriptions of output jobs, each a bundle of parts that copy, check,
 * save and load themselves. The classes mostly pass these tasks on to their parts, after the base
 * class has done its share. The Validate methods stop at the first message and otherwise return
 * what the save target's check gives. CFileBatch2 extends CMediaBatch2, while the others build
 * directly on CPersistObject, so a change to the batch also reaches the file batch.
 */
#include "mediamodel/MediaWriter2.h"

#include "datakit/DataClass.h"

// Members are saved, loaded and copied in their order here.

// CMediaWriter2

IMPLEMENT_DATA_CLASS(CMediaWriter2, kType)

CMediaWriter2::CMediaWriter2() = default;

// The base is named because a hand-written copy constructor would otherwise default-construct it.
// A member added to the class must also be added here, in the assignment, and in SaveSelf and
// LoadSelf.
CMediaWriter2::CMediaWriter2(const CMediaWriter2& other)
    : CPersistObject(other),
      mMediaOutput(other.mMediaOutput),
      mSaveFile(other.mSaveFile),
      mFtpInterval(other.mFtpInterval),
      mFtp(other.mFtp) {}

CMediaWriter2& CMediaWriter2::operator=(const CMediaWriter2& other) {
  CPersistObject::operator=(other);
  mMediaOutput = other.mMediaOutput;
  mSaveFile = other.mSaveFile;
  mFtpInterval = other.mFtpInterval;
  mFtp = other.mFtp;
  return *this;
}

CMediaWriter2::~CMediaWriter2() = default;

char* CMediaWriter2::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  // Only the target in use is checked: a picture upload passes without a valid save file, and a
  // file writer passes with an incomplete FTP account. The upload interval is not checked in
  // either case.
  if (mMediaOutput.GetSplitterType() == kSplitterImageUpload) return mFtp.Validate(true);
  return mSaveFile.Validate(true);
}

// All four parts are saved whatever the splitter type, so the settings of the target not in use
// are kept too.
void CMediaWriter2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mMediaOutput.Save(kOutputTag, storage);
  mSaveFile.Save(kSaveFileTag, storage);
  mFtpInterval.Save(kFtpIntervalTag, storage);
  mFtp.Save(kFtpTag, storage);
}

// Each part must be read under the tag it was saved with.
void CMediaWriter2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mMediaOutput.Load(kOutputTag, storage);
  mSaveFile.Load(kSaveFileTag, storage);
  mFtpInterval.Load(kFtpIntervalTag, storage);
  mFtp.Load(kFtpTag, storage);
}

// CMediaBatch2

IMPLEMENT_DATA_CLASS(CMediaBatch2, kType)

CMediaBatch2::CMediaBatch2() = default;

CMediaBatch2::CMediaBatch2(const CMediaBatch2& other)
    : CPersistObject(other), mMediaOutput(other.mMediaOutput), mSaveDir(other.mSaveDir) {}

CMediaBatch2& CMediaBatch2::operator=(const CMediaBatch2& other) {
  CPersistObject::operator=(other);
  mMediaOutput = other.mMediaOutput;
  mSaveDir = other.mSaveDir;
  return *this;
}

CMediaBatch2::~CMediaBatch2() = default;

// CFileBatch2 inherits this check unchanged, so its list of input files is not examined here.
char* CMediaBatch2::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mSaveDir.Validate(true);
}

void CMediaBatch2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mMediaOutput.Save(kOutputTag, storage);
  mSaveDir.Save(kSaveDirTag, storage);
}

void CMediaBatch2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mMediaOutput.Load(kOutputTag, storage);
  mSaveDir.Load(kSaveDirTag, storage);
}

// CFileBatch2

IMPLEMENT_DATA_CLASS(CFileBatch2, kType, CMediaBatch2::kType)

CFileBatch2::CFileBatch2() = default;
// The base copies the output and the folder, which leaves only the list to this class.
CFileBatch2::CFileBatch2(const CFileBatch2& other) : CMediaBatch2(other), mMediaList(other.mMediaList) {}

CFileBatch2& CFileBatch2::operator=(const CFileBatch2& other) {
  // This already runs the CPersistObject assignment, so it is not called again here.
  CMediaBatch2::operator=(other);
  mMediaList = other.mMediaList;
  return *this;
}

CFileBatch2::~CFileBatch2() = default;

// Base and derived parts go to the same storage under the same key, so the list's tag must differ
// from the batch's "output" and "location".
void CFileBatch2::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaBatch2::SaveSelf(key, storage);
  mMediaList.Save(kMediaListTag, storage);
}

void CFileBatch2::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaBatch2::LoadSelf(key, storage);
  mMediaList.Load(kMediaListTag, storage);
}

// CDvWriter2

IMPLEMENT_DATA_CLASS(CDvWriter2, kType)

CDvWriter2::CDvWriter2() = default;
CDvWriter2::CDvWriter2(const CDvWriter2& other)
    : CPersistObject(other), mOutputType(other.mOutputType), mSaveFile(other.mSaveFile) {}

CDvWriter2& CDvWriter2::operator=(const CDvWriter2& other) {
  CPersistObject::operator=(other);
  mOutputType = other.mOutputType;
  mSaveFile = other.mSaveFile;
  return *this;
}

CDvWriter2::~CDvWriter2() = default;

// Only the save file is checked after the base; the output type is not.
char* CDvWriter2::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mSaveFile.Validate(true);
}

void CDvWriter2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  // The "output" tag holds an output type here but a full output description in CMediaWriter2, so
  // data saved by one class does not fit the other.
  mOutputType.Save(kOutputTag, storage);
  mSaveFile.Save(kSaveFileTag, storage);
}

void CDvWriter2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mOutputType.Load(kOutputTag, storage);
  mSaveFile.Load(kSaveFileTag, storage);
}

// C3dRecordingWriter2

IMPLEMENT_DATA_CLASS(C3dRecordingWriter2, kType)

C3dRecordingWriter2::C3dRecordingWriter2() = default;
// The initializers follow the order of declaration in the class, which is the order in which
// members are constructed whatever is written here.
C3dRecordingWriter2::C3dRecordingWriter2(const C3dRecordingWriter2& other)
    : CPersistObject(other),
      mDvRecording(other.mDvRecording),
      mOutputType(other.mOutputType),
      mSaveFile(other.mSaveFile) {}

C3dRecordingWriter2& C3dRecordingWriter2::operator=(const C3dRecordingWriter2& other) {
  CPersistObject::operator=(other);
  mDvRecording = other.mDvRecording;
  mOutputType = other.mOutputType;
  mSaveFile = other.mSaveFile;
  return *this;
}

C3dRecordingWriter2::~C3dRecordingWriter2() = default;

// Neither the recording settings nor the output type is checked, so a null result speaks only for
// the base and the save file.
char* C3dRecordingWriter2::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mSaveFile.Validate(true);
}

void C3dRecordingWriter2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mDvRecording.Save(kDvRecordingTag, storage);
  mOutputType.Save(kOutputTag, storage);
  mSaveFile.Save(kSaveFileTag, storage);
}

// Mirrors SaveSelf, with the recording settings read before the two parts that CDvWriter2 also
// has.
void C3dRecordingWriter2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mDvRecording.Load(kDvRecordingTag, storage);
  mOutputType.Load(kOutputTag, storage);
  mSaveFile.Load(kSaveFileTag, storage);
}
