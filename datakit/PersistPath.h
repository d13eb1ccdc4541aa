// Folder and file locations: a folder, a pair of folders, a file, a media
// source made of segment files with a range, an output file with its replace
// policy, and an output folder. Paths use '/'; a '\' given to a setter is taken
// as a separator and becomes '/'.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/DataClass.h"
#include "platform/mfc/CString.h"
#include "uikit/transfer/FileReplace.h"

// Path texts as this system uses them.
class UDataPath {
 public:
  // Every '\' becomes '/'.
  static CString Native(const char* path);
  // Native, and cut to fewer than size characters (size counts the terminator).
  static CString NativeBounded(const char* path, int size);
  // The text with '/' at its end; the empty text stays empty.
  static CString AsFolder(const char* path);
  // The folder (its separators made native) followed by the relative name
  // (likewise), with one '/' between them; the name alone for an empty folder.
  static CString Join(const char* folder, const char* name);
};

// A folder path, kept with a '/' at its end.
class CPersistPath : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("pspa");
  static constexpr LONG kFilePathChanged = FourCC("pspb");

  CPersistPath();
  CPersistPath(const CPersistPath& other);
  CPersistPath& operator=(const CPersistPath& other);
  ~CPersistPath() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The folder rule: '\' becomes '/', and a non-empty text ends in '/'.
  virtual CString ValidateFilePath(const char* path);
  virtual void SideEffectFilePathChanged();

  bool SetFilePath(const char* path);
  const CString& GetFilePath() const { return mFilePath; }

 protected:
  static constexpr const char* kFilePathTag = "path";

  CString mFilePath;
};

// A second folder beside the first, under the same rule.
class CDualPersistPath : public CPersistPath {
 public:
  static constexpr LONG kType = FourCC("dpsf");
  static constexpr LONG kFilePath2Changed = FourCC("dpsg");

  CDualPersistPath();
  CDualPersistPath(const CDualPersistPath& other);
  CDualPersistPath& operator=(const CDualPersistPath& other);
  ~CDualPersistPath() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // ValidateFilePath, so that a subclass's folder rule applies to both.
  virtual CString ValidateFilePath2(const char* path);
  virtual void SideEffectFilePath2Changed();

  bool SetFilePath2(const char* path);
  const CString& GetFilePath2() const { return mFilePath2; }

 protected:
  static constexpr const char* kFilePath2Tag = "dppa";

  CString mFilePath2;
};

// A file path.
class CPersistFile2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("psf2");
  static constexpr LONG kFilePathChanged = FourCC("psf3");

  CPersistFile2();
  CPersistFile2(const CPersistFile2& other);
  CPersistFile2& operator=(const CPersistFile2& other);
  ~CPersistFile2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The file rule: '\' becomes '/'.
  virtual CString ValidateFilePath(const char* path);
  virtual void SideEffectFilePathChanged();

  bool SetFilePath(const char* path);
  const CString& GetFilePath() const { return mFilePath; }

  // The parts of the path (a loaded path may still use '\'): the name after
  // the last separator, that name without its extension, and the text before
  // the last separator.
  CString GetFileNameOnly() const;
  CString GetFileNameWithoutExtension() const;
  CString GetPathOnly() const;
  // Sets the path with its extension replaced ("" removes it); true when the
  // path changed.
  bool ReplaceExtension(const char* extension);

 protected:
  static constexpr const char* kFilePathTag = "path";

  CString mFilePath;
};

// A media source: the main file, further segment files of the same source,
// and the range that the input stage is given.
class CPersistMultiFile2 : public CPersistFile2 {
 public:
  static constexpr LONG kType = FourCC("pmf2");
  static constexpr LONG kIsMultiFileChanged = FourCC("pmf3");
  static constexpr LONG kStartChanged = FourCC("pmf4");
  static constexpr LONG kEndChanged = FourCC("pmf5");

  CPersistMultiFile2();
  CPersistMultiFile2(const CPersistMultiFile2& other);
  CPersistMultiFile2& operator=(const CPersistMultiFile2& other);
  ~CPersistMultiFile2() override;

  DECLARE_PERSISTENT_CLASS();
  // Not a multi-file source, range 0 to 0, no segments.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateIsMultiFile(bool isMultiFile);
  virtual void SideEffectIsMultiFileChanged();
  virtual __int64 ValidateStart(__int64 start);
  virtual void SideEffectStartChanged();
  virtual __int64 ValidateEnd(__int64 end);
  virtual void SideEffectEndChanged();

  bool SetIsMultiFile(bool isMultiFile);
  bool GetIsMultiFile() const { return mIsMultiFile; }
  bool SetStart(__int64 start);
  __int64 GetStart() const { return mStart; }
  bool SetEnd(__int64 end);
  __int64 GetEnd() const { return mEnd; }

  // The list owns an added segment; RemoveSegment gives it back undeleted.
  void AddSegment(CPersistFile2* segment);
  void RemoveSegment(CPersistFile2* segment);
  int GetSegmentCount() const { return mSegments.GetItemCount(); }
  // Null out of range.
  CPersistFile2* GetSegment(int index) const { return static_cast<CPersistFile2*>(mSegments.GetAt(index)); }
  CPersistList& GetSegments() { return mSegments; }

 protected:
  static constexpr const char* kIsMultiFileTag = "multi file";
  static constexpr const char* kSegmentsTag = "segments";
  static constexpr const char* kStartTag = "start";
  static constexpr const char* kEndTag = "end";

  bool mIsMultiFile;
  CPersistList mSegments;
  __int64 mStart;
  __int64 mEnd;
};

// An output file with its naming and replace policy.
class CSaveFile2 : public CPersistFile2 {
 public:
  static constexpr LONG kType = FourCC("svf2");
  static constexpr LONG kAutoNamingChanged = FourCC("svf4");
  static constexpr LONG kFileReplaceChanged = FourCC("svf5");

  CSaveFile2();
  CSaveFile2(const CSaveFile2& other);
  CSaveFile2& operator=(const CSaveFile2& other);
  ~CSaveFile2() override;

  DECLARE_PERSISTENT_CLASS();
  // "replace": Ask, Overwrite, Rename.
  bool GetEnumText(const char* key, CEnumMap& map) override;
  char* ValidateSelf() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateAutoNaming(bool autoNaming);
  virtual void SideEffectAutoNamingChanged();
  virtual EFileReplace ValidateFileReplace(EFileReplace replace);
  virtual void SideEffectFileReplaceChanged();

  bool SetAutoNaming(bool autoNaming);
  bool GetAutoNaming() const { return mAutoNaming; }
  bool SetFileReplace(EFileReplace replace);
  EFileReplace GetFileReplace() const { return mFileReplace; }

 protected:
  static constexpr const char* kAutoNamingTag = "auto rename";
  static constexpr const char* kFileReplaceTag = "replace";

  bool mAutoNaming;
  EFileReplace mFileReplace;
};

// An output folder; its FilePath is the folder.
class CSaveDir2 : public CSaveFile2 {
 public:
  static constexpr LONG kType = FourCC("svd2");
  static constexpr LONG kSameDirectoryChanged = FourCC("svd4");

  CSaveDir2();
  CSaveDir2(const CSaveDir2& other);
  CSaveDir2& operator=(const CSaveDir2& other);
  ~CSaveDir2() override;

  DECLARE_PERSISTENT_CLASS();
  char* ValidateSelf() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The output-folder rule: '\' becomes '/', a non-empty text ends in '/'.
  CString ValidateFilePath(const char* path) override;

  virtual bool ValidateSameDirectory(bool sameDirectory);
  // Sets the replace policy again, for a policy rule that depends on the flag.
  virtual void SideEffectSameDirectoryChanged();

  bool SetSameDirectory(bool sameDirectory);
  bool GetSameDirectory() const { return mSameDirectory; }

  // Where an output of that file name goes: the source file's folder when
  // SameDirectory is set, else this folder.
  CString MakeOutputPath(const char* fileName, const char* sourcePath) const;

 protected:
  static constexpr const char* kSameDirectoryTag = "same dir";

  bool mSameDirectory;
};
