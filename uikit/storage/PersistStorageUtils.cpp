/*
 * Moves one object between memory and an XML file, and decides when a file on disk must not be
 * replaced. Loads from the data folders go through GuardedLoad and then LoadFile, while prompted
 * loads reach LoadFile directly. LoadFile records files found cut short in a set shared by the
 * whole process, and DefaultSave and SystemSave ask that set before they write. CStoredFile adds a
 * flag of its own on top, which also covers files that were skipped or were not recognised.
 */
#include "uikit/storage/PersistStorageUtils.h"

#include <mutex>
#include <set>
#include <string>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/XmlFolders.h"
#include "uikit/storage/XmlNode.h"
#include "uikit/storage/XmlPersistStorage.h"
#include "winkit/FileUtils.h"
#include "uikit/storage/XmlReader.h"

namespace {

const char kPromptKey[] = "Settings";
// Read again at each prompt that gets no chooser of its own, so a chooser about to be destroyed
// has to be replaced here first.
CPersistFileChooser* sChooser = nullptr;

// Files that a load of this run found cut short: the default and system
// saves leave them as they are (the part that was lost may still be
// restored by hand) until a load of the file succeeds again.
std::mutex sHeldMutex;
// Paths are compared as plain text, so a save finds a file held only under the same spelling the
// load used.
std::set<std::string> sHeld;

// A null path counts as the empty string, since a std::string cannot be built from null. Holding a
// path twice or releasing one that is not held changes nothing.
void Hold(const char* path, bool held) {
  std::lock_guard<std::mutex> lock(sHeldMutex);
  if (held)
    sHeld.insert(path ? path : "");
  else
    sHeld.erase(path ? path : "");
}

bool IsHeld(const char* path) {
  std::lock_guard<std::mutex> lock(sHeldMutex);
  return sHeld.count(path ? path : "") != 0;
}

// A document written by these storages: a root element that holds the
// object version, which every saved object writes.
bool IsOurDocument(CXmlPersistReader& reader) {
  CXmlNode* root = reader.GetReader().GetTopNode();
  if (!root) return false;
  CXmlNode* version = root->FindChild(CPersistObject::kPersistObjectVersionTag, false);
  // The version tag must also have a value: an empty element does not make the file a document.
  return version && version->ValueLength();
}

}  // namespace

CPersistFileChooser::~CPersistFileChooser() = default;
void CPersistFileChooser::ReportSaveFailed(const char*) {}
void CPersistFileChooser::ReportNotADocument(const char*) {}

bool UPersistStorage::Save(CPersistObject& obj, const char* key, CPersistStorage& storage) {
  obj.Save(key, storage);
  return true;
}

bool UPersistStorage::Load(CPersistObject& obj, const char* key, CPersistStorage& storage) {
  obj.Load(key, storage);
  return true;
}

CString UPersistStorage::GetDefaultPath(const char* fileName) {
  // The name is appended as it is, with no separator added; a null name gives the folder itself.
  return XmlFolders::UserDataFolder() + (fileName ? fileName : "");
}

CString UPersistStorage::GetSystemPath(const char* fileName) {
  return XmlFolders::CommonDataFolder() + (fileName ? fileName : "");
}

// Does not ask IsHeld, so a save to a file the user picked may replace a held one; the refusal
// sits in DefaultSave and SystemSave.
bool UPersistStorage::SaveFile(CPersistObject& obj, const char* key, const char* path) {
  CXmlPersistStorage storage(key, path);
  obj.Save(key, storage);
  return storage.GetLastWriteResult();
}

bool UPersistStorage::LoadFile(CPersistObject& obj, const char* key, const char* path) {
  CXmlPersistReader reader(key, path);
  // The test comes before obj.Load, which is what leaves the object untouched when the file is
  // refused.
  if (!IsOurDocument(reader)) {
    if (reader.GetReader().IsCutShort()) Hold(path, true);
    return false;
  }
  obj.Load(key, reader);
  Hold(path, false);
  return true;
}

bool UPersistStorage::GuardedLoad(CPersistObject& obj, const char* key, const CString& path) {
  // The guard has to stay alive until LoadFile returns, because its marker is what tells the next
  // run which file was being loaded.
  StCrashGuard guard(path);
  // A skipped load does not hold the path; it is the kept flag of CStoredFile that then stops a
  // later save from replacing the file.
  if (guard.Crashed()) return false;
  return LoadFile(obj, key, path);
}

bool UPersistStorage::DefaultSave(CPersistObject& obj, const char* key, const char* fileName) {
  CString path = GetDefaultPath(fileName);
  if (IsHeld(path)) return false;
  return SaveFile(obj, key, path);
}

bool UPersistStorage::DefaultLoad(CPersistObject& obj, const char* key, const char* fileName) {
  return GuardedLoad(obj, key, GetDefaultPath(fileName));
}

bool UPersistStorage::SystemSave(CPersistObject& obj, const char* key, const char* fileName) {
  CString path = GetSystemPath(fileName);
  if (IsHeld(path)) return false;
  return SaveFile(obj, key, path);
}

bool UPersistStorage::SystemLoad(CPersistObject& obj, const char* key, const char* fileName) {
  return GuardedLoad(obj, key, GetSystemPath(fileName));
}

// CStoredFile

CStoredFile::CStoredFile(const char* key, const char* fileName, EFolder folder)
    : mKey(key), mFileName(fileName), mFolder(folder) {}

CString CStoredFile::GetPath() const {
  // kCommonUserCopy falls to the per-user path here, so the existence check in Load looks at the
  // user's copy and not at the common file.
  return mFolder == kCommon ? UPersistStorage::GetSystemPath(mFileName) : UPersistStorage::GetDefaultPath(mFileName);
}

bool CStoredFile::Load(CPersistObject& obj) {
  // Load singles out kPerUser while Save singles out kCommon, so kCommonUserCopy is read through
  // SystemLoad but written through DefaultSave.
  bool loaded = mFolder == kPerUser ? UPersistStorage::DefaultLoad(obj, mKey, mFileName)
                                    : UPersistStorage::SystemLoad(obj, mKey, mFileName);
  // Set anew by each load. With no file on disk, a failed load leaves the flag false and Save may
  // create the file; with an unread file there, Save refuses.
  mKept = !loaded && UFileUtils::FileExist(GetPath());
  return loaded;
}

bool CStoredFile::Save(CPersistObject& obj) {
  if (mKept) return false;
  return mFolder == kCommon ? UPersistStorage::SystemSave(obj, mKey, mFileName)
                            : UPersistStorage::DefaultSave(obj, mKey, mFileName);
}

void UPersistStorage::SetFileChooser(CPersistFileChooser* chooser) { sChooser = chooser; }

CPersistFileChooser* UPersistStorage::GetFileChooser() { return sChooser; }

namespace {

void MakeFilter(const char* extension, const char* description, CString& pattern, CString& text) {
  // The pattern is built first because the text contains it; a null extension gives "*.".
  pattern = CString("*.") + (extension ? extension : "");
  text = CString(description ? description : "") + "(" + pattern + ")";
}

}  // namespace

bool UPersistStorage::PromptSave(CPersistObject& obj, const char* extension, const char* description,
                                 CPersistFileChooser* chooser) {
  if (!chooser) chooser = sChooser;
  if (!chooser) return false;
  CString pattern, text, path;
  MakeFilter(extension, description, pattern, text);
  // An empty path counts as Cancel even if the chooser returned true, and nothing is reported.
  if (!chooser->ChooseSaveFile(pattern, text, path) || path.IsEmpty()) return false;
  if (SaveFile(obj, kPromptKey, path)) return true;
  chooser->ReportSaveFailed(path);
  return false;
}

bool UPersistStorage::PromptLoad(CPersistObject& obj, const char* extension, const char* description,
                                 CPersistFileChooser* chooser) {
  if (!chooser) chooser = sChooser;
  if (!chooser) return false;
  CString pattern, text, path;
  MakeFilter(extension, description, pattern, text);
  if (!chooser->ChooseOpenFile(pattern, text, path) || path.IsEmpty()) return false;
  // No crash guard is set on this way in. A successful load also releases the path if it was held.
  if (LoadFile(obj, kPromptKey, path)) return true;
  chooser->ReportNotADocument(path);
  return false;
}
