// The recordings of a folder. A recording's file name (without folder and
// extension) is its title, one separating character and the date and time of
// the recording as "YYYY_MM_DD HH_MM_SS". The folder keeps its recordings in
// memory only: it saves and loads just its path, a recording just its title.
#pragma once

#include "datakit/NamedObject.h"
#include "datakit/PersistPath.h"
#include "datakit/PersistTime.h"
#include "mediamodel/OwnedItemList.h"

class CRecordingFile : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("rfil");
  // "YYYY_MM_DD HH_MM_SS".
  static constexpr int kDateTimeLength = 19;

  CRecordingFile();
  CRecordingFile(const CRecordingFile& other);
  CRecordingFile& operator=(const CRecordingFile& other);
  ~CRecordingFile() override;

  DECLARE_PERSISTENT_CLASS();

  // Takes title, date and time from the path's file name. A name too short
  // for a title changes nothing; otherwise the title is set and the file
  // counts as a recording when every number is made of digits and in range
  // (year 2006 to 9999, a real month, day, hour, minute and second); only
  // then are the date time and the file set.
  void Parse(const char* path);
  bool ValidFormat() const { return mValidFormat; }
  CPersistDateTime& GetDateTime() { return mDateTime; }
  CPersistFile2& GetFile() { return mFile; }

 protected:
  bool mValidFormat;
  CPersistDateTime mDateTime;
  CPersistFile2 mFile;
};

class CRecordingDir : public CPersistPath {
 public:
  static constexpr LONG kType = FourCC("rdir");

  CRecordingDir();
  CRecordingDir(const CRecordingDir& other);
  CRecordingDir& operator=(const CRecordingDir& other);
  ~CRecordingDir() override;

  DECLARE_PERSISTENT_CLASS();

  // The folder owns what is added.
  void AddFile(CRecordingFile* file) { mFileList.Add(file); }
  CPersistList& GetFileList() { return mFileList; }

 protected:
  CPersistList mFileList;
};
