/*
 * Normalises path texts and keeps them in persistent objects for folders, files, segmented sources
 * and outputs. A path given to a setter passes through the class's ValidateFilePath, which applies
 * the file rule or the folder rule built from the UDataPath helpers. Loading skips that step and
 * fills the fields directly, so code that takes a stored path apart makes it native again first.
 * The output classes add a replace policy and a ValidateSelf check, and CSaveDir2 finally joins a
 * folder and a file name into the output path.
 */
#include "datakit/PersistPath.h"

#include "corekit/persist/EnumMap.h"
#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "winkit/FileUtils.h"

// UDataPath

CString UDataPath::Native(const char* path) {
  CString native(path);
  native.Replace('\\', '/');
  return native;
}

// Replacing separators keeps the length, so the cut falls on the same character as in the given
// text. With size 5, "a\bcdef" becomes "a/bcdef" (7 characters) and is cut to the 4 characters
// "a/bc". A size of 1 gives the empty text.
CString UDataPath::NativeBounded(const char* path, int size) {
  CString native = Native(path);
  return native.GetLength() < size ? native : native.Left(size - 1);
}

CString UDataPath::AsFolder(const char* path) {
  CString folder(path);
  // Only '/' counts as an ending, so the text must be native already. The empty test protects the
  // index and keeps "no folder" from turning into the root "/".
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += '/';
  return folder;
}

CString UDataPath::Join(const char* folder, const char* name) {
  CString joined = Native(folder);
  CString tail = Native(name);
  // Returns before the leading separators are stripped, so with no folder an absolute name such as
  // "/a/b" stays absolute.
  if (joined.IsEmpty()) return tail;
  joined = AsFolder(joined);
  while (!tail.IsEmpty() && tail[0] == '/') tail.Delete(0);
  // The folder now ends in '/' and the tail does not begin with one: "out\" and "/a.mp4" give
  // "out/a.mp4".
  return joined + tail;
}

// CPersistPath

IMPLEMENT_DATA_CLASS(CPersistPath, kType)

CPersistPath::CPersistPath() = default;

CPersistPath::CPersistPath(const CPersistPath& other) : CPersistObject(other), mFilePath(other.mFilePath) {}

CPersistPath& CPersistPath::operator=(const CPersistPath& other) {
  CPersistObject::operator=(other);
  mFilePath = other.mFilePath;
  return *this;
}

CPersistPath::~CPersistPath() = default;

// Native has to run first. "C:\Out\" becomes "C:/Out/", which AsFolder leaves alone; in the other
// order AsFolder would miss the '\' ending and the result would be "C:/Out//".
CString CPersistPath::ValidateFilePath(const char* path) { return UDataPath::AsFolder(UDataPath::Native(path)); }
void CPersistPath::SideEffectFilePathChanged() {}

// Supplies only SetFilePath. The rule and the side effect are written out above because a folder
// needs more than a plain store.
IMPLEMENT_DATA_SETTER(CPersistPath, FilePath, const char*, mFilePath, kFilePathChanged)

void CPersistPath::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kFilePathTag, mFilePath.c_str());
}

void CPersistPath::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // The text is taken as saved, without the folder rule that SetFilePath applies.
  UPersistUtils::Load(storage, kFilePathTag, mFilePath);
}

// CDualPersistPath

IMPLEMENT_DATA_CLASS(CDualPersistPath, kType)

CDualPersistPath::CDualPersistPath() = default;

CDualPersistPath::CDualPersistPath(const CDualPersistPath& other) : CPersistPath(other), mFilePath2(other.mFilePath2) {}

CDualPersistPath& CDualPersistPath::operator=(const CDualPersistPath& other) {
  CPersistPath::operator=(other);
  mFilePath2 = other.mFilePath2;
  return *this;
}

CDualPersistPath::~CDualPersistPath() = default;

CString CDualPersistPath::ValidateFilePath2(const char* path) { return ValidateFilePath(path); }
void CDualPersistPath::SideEffectFilePath2Changed() {}

IMPLEMENT_DATA_SETTER(CDualPersistPath, FilePath2, const char*, mFilePath2, kFilePath2Changed)

void CDualPersistPath::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistPath::SaveSelf(key, storage);
  // Both folders share one storage, so the second has a tag of its own beside the base class's
  // "path".
  storage.Save(kFilePath2Tag, mFilePath2.c_str());
}

void CDualPersistPath::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistPath::LoadSelf(key, storage);
  UPersistUtils::Load(storage, kFilePath2Tag, mFilePath2);
}

// CPersistFile2

IMPLEMENT_DATA_CLASS(CPersistFile2, kType)

CPersistFile2::CPersistFile2() = default;

CPersistFile2::CPersistFile2(const CPersistFile2& other) : CPersistObject(other), mFilePath(other.mFilePath) {}

CPersistFile2& CPersistFile2::operator=(const CPersistFile2& other) {
  CPersistObject::operator=(other);
  mFilePath = other.mFilePath;
  return *this;
}

CPersistFile2::~CPersistFile2() = default;

// Unlike the folder rule it adds no '/' at the end, which would leave the path without a file
// name.
CString CPersistFile2::ValidateFilePath(const char* path) { return UDataPath::Native(path); }
void CPersistFile2::SideEffectFilePathChanged() {}

IMPLEMENT_DATA_SETTER(CPersistFile2, FilePath, const char*, mFilePath, kFilePathChanged)

CString CPersistFile2::GetFileNameOnly() const { return UFileUtils::GetFileNameOnly(UDataPath::Native(mFilePath)); }

CString CPersistFile2::GetFileNameWithoutExtension() const {
  return UFileUtils::GetFileNameWithoutExtension(UDataPath::Native(mFilePath));
}

CString CPersistFile2::GetPathOnly() const { return UFileUtils::GetPathOnly(UDataPath::Native(mFilePath)); }

// A null extension is treated like "", which removes the extension. The result goes through
// SetFilePath, so the path rule applies and the return value tells whether the path changed.
bool CPersistFile2::ReplaceExtension(const char* extension) {
  CString path = UFileUtils::ReplaceExtension(UDataPath::Native(mFilePath), extension ? extension : "");
  return SetFilePath(path);
}

void CPersistFile2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kFilePathTag, mFilePath.c_str());
}

void CPersistFile2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  UPersistUtils::Load(storage, kFilePathTag, mFilePath);
}

// CPersistMultiFile2

IMPLEMENT_DATA_CLASS(CPersistMultiFile2, kType, CPersistFile2::kType)

CPersistMultiFile2::CPersistMultiFile2() : mIsMultiFile(false), mSegments(true), mStart(0), mEnd(0) {}

CPersistMultiFile2::CPersistMultiFile2(const CPersistMultiFile2& other)
    : CPersistFile2(other),
      mIsMultiFile(other.mIsMultiFile),
      mSegments(other.mSegments),
      mStart(other.mStart),
      mEnd(other.mEnd) {}

CPersistMultiFile2& CPersistMultiFile2::operator=(const CPersistMultiFile2& other) {
  CPersistFile2::operator=(other);
  mIsMultiFile = other.mIsMultiFile;
  mSegments = other.mSegments;
  mStart = other.mStart;
  mEnd = other.mEnd;
  return *this;
}

CPersistMultiFile2::~CPersistMultiFile2() = default;

// Resets the fields directly instead of through the setters, so the flag and range change codes
// are not sent from here.
void CPersistMultiFile2::Clear() {
  CPersistFile2::Clear();
  mIsMultiFile = false;
  mStart = 0;
  mEnd = 0;
  mSegments.Clear();
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistMultiFile2, IsMultiFile, bool, bool, mIsMultiFile, kIsMultiFileChanged)

IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistMultiFile2, Start, __int64, __int64, mStart, kStartChanged)

IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistMultiFile2, End, __int64, __int64, mEnd, kEndChanged)

void CPersistMultiFile2::AddSegment(CPersistFile2* segment) {
  // A null segment is dropped. The multi-file flag is not touched, so the caller sets it
  // separately.
  if (segment) mSegments.Add(segment);
}

// The list no longer owns the segment afterwards, so the caller has to delete it or hand it on.
void CPersistMultiFile2::RemoveSegment(CPersistFile2* segment) { mSegments.Remove(segment); }

void CPersistMultiFile2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistFile2::SaveSelf(key, storage);
  storage.Save(kIsMultiFileTag, mIsMultiFile);
  storage.Save(kStartTag, mStart);
  storage.Save(kEndTag, mEnd);
  mSegments.Save(kSegmentsTag, storage);
}

void CPersistMultiFile2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistFile2::LoadSelf(key, storage);
  storage.Load(kIsMultiFileTag, mIsMultiFile);
  storage.Load(kStartTag, mStart);
  storage.Load(kEndTag, mEnd);
  // The segments are loaded as one nested list under their own tag, matching SaveSelf.
  mSegments.Load(kSegmentsTag, storage);
}

// CSaveFile2

IMPLEMENT_DATA_CLASS(CSaveFile2, kType, CPersistFile2::kType)

CSaveFile2::CSaveFile2() : mAutoNaming(false), mFileReplace(kFileReplaceAsk) {}

CSaveFile2::CSaveFile2(const CSaveFile2& other)
    : CPersistFile2(other), mAutoNaming(other.mAutoNaming), mFileReplace(other.mFileReplace) {}

CSaveFile2& CSaveFile2::operator=(const CSaveFile2& other) {
  CPersistFile2::operator=(other);
  mAutoNaming = other.mAutoNaming;
  mFileReplace = other.mFileReplace;
  return *this;
}

CSaveFile2::~CSaveFile2() = default;

bool CSaveFile2::GetEnumText(const char* key, CEnumMap& map) {
  // The null test must come before the CString is built, and the comparison is by content, not by
  // pointer. Other keys fall through to the base class.
  if (key && CString(key) == kFileReplaceTag) {
    map.Add(kFileReplaceAsk, "Ask");
    map.Add(kFileReplaceOverwrite, "Overwrite");
    map.Add(kFileReplaceRename, "Rename");
    return true;
  }
  return CPersistFile2::GetEnumText(key, map);
}

// Null means the settings are usable; otherwise the result is the message to show.
char* CSaveFile2::ValidateSelf() {
  if (mFilePath.IsEmpty()) return UStringBuffer::Text("Please specify the output file name.");
  return nullptr;
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CSaveFile2, AutoNaming, bool, bool, mAutoNaming, kAutoNamingChanged)

IMPLEMENT_PLAIN_DATA_PROPERTY(CSaveFile2, FileReplace, EFileReplace, EFileReplace, mFileReplace, kFileReplaceChanged)

void CSaveFile2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistFile2::SaveSelf(key, storage);
  storage.Save(kAutoNamingTag, mAutoNaming);
  // The policy is stored as a LONG, so changing the numeric values of EFileReplace would change
  // the meaning of saved settings.
  storage.Save(kFileReplaceTag, static_cast<LONG>(mFileReplace));
}

void CSaveFile2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistFile2::LoadSelf(key, storage);
  storage.Load(kAutoNamingTag, mAutoNaming);
  // Storage reads into a LONG, not the enum, so a local stands in. It starts from the current
  // policy, which therefore survives a Load that leaves its argument alone.
  LONG replace = mFileReplace;
  storage.Load(kFileReplaceTag, replace);
  mFileReplace = static_cast<EFileReplace>(replace);
}

// CSaveDir2

IMPLEMENT_DATA_CLASS(CSaveDir2, kType, CSaveFile2::kType, CPersistFile2::kType)

CSaveDir2::CSaveDir2() : mSameDirectory(false) {}

CSaveDir2::CSaveDir2(const CSaveDir2& other) : CSaveFile2(other), mSameDirectory(other.mSameDirectory) {}

CSaveDir2& CSaveDir2::operator=(const CSaveDir2& other) {
  CSaveFile2::operator=(other);
  mSameDirectory = other.mSameDirectory;
  return *this;
}

CSaveDir2::~CSaveDir2() = default;

char* CSaveDir2::ValidateSelf() {
  // An empty folder is acceptable with the same-directory flag, because MakeOutputPath then takes
  // the folder from the source and never reads mFilePath.
  if (mFilePath.IsEmpty() && !mSameDirectory) return UStringBuffer::Text("Please specify the output directory path.");
  return nullptr;
}

// Replaces the file rule of the base class, since FilePath holds a folder here.
CString CSaveDir2::ValidateFilePath(const char* path) { return UDataPath::AsFolder(UDataPath::Native(path)); }

bool CSaveDir2::ValidateSameDirectory(bool sameDirectory) { return sameDirectory; }
// Runs SetFileReplace with the value it already has, so the policy changes only if
// ValidateFileReplace now answers differently.
void CSaveDir2::SideEffectSameDirectoryChanged() { SetFileReplace(mFileReplace); }

IMPLEMENT_DATA_SETTER(CSaveDir2, SameDirectory, bool, mSameDirectory, kSameDirectoryChanged)

CString CSaveDir2::MakeOutputPath(const char* fileName, const char* sourcePath) const {
  if (mSameDirectory) {
    CString source = UDataPath::Native(sourcePath);
    int slash = source.ReverseFind('/');
    // The '/' is kept in the cut, so a source in the root, "/a.avi", gives the folder "/" and not
    // an empty one. "D:\in\a.avi" with "b.mp4" has its last '/' at index 5, the folder is "D:/in/"
    // and the result "D:/in/b.mp4". A source without a separator gives the file name alone.
    return UDataPath::Join(slash < 0 ? CString() : source.Left(slash + 1), fileName);
  }
  return UDataPath::Join(mFilePath, fileName);
}

void CSaveDir2::SaveSelf(const char* key, CPersistStorage& storage) {
  CSaveFile2::SaveSelf(key, storage);
  storage.Save(kSameDirectoryTag, mSameDirectory);
}

void CSaveDir2::LoadSelf(const char* key, CPersistStorage& storage) {
  CSaveFile2::LoadSelf(key, storage);
  // Sets the flag directly, so the side effect that renews the replace policy does not run on
  // loading.
  storage.Load(kSameDirectoryTag, mSameDirectory);
}
