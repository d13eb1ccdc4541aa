/*
 * Builds trees of path objects from the disk and deletes what they name. Removal follows the tree
 * gathered earlier, not the disk's present content, so an entry that appeared since the search
 * stays, and so does the folder holding it. A parent owns the objects in its list and deletes them
 * unless LetLoose takes them out.
 */
#include "uikit/transfer/Path.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"

namespace {

// The last name of a path, without a trailing '/'.
std::string LastName(const CString& path) {
  std::string text(path);
  while (!text.empty() && text.back() == '/') text.pop_back();
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The folder's entry names, sorted so that a search gives the same order
// every time; the descriptor stays the caller's.
std::vector<std::string> ReadNames(int folder) {
  std::vector<std::string> names;
  // closedir closes the descriptor it was given, so the reading uses a copy. Both share one read
  // position: a second call on the same descriptor would start at the end.
  int copy = dup(folder);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    // A failed fdopendir does not take the descriptor over.
    close(copy);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// A "*.*" search takes every name; another pattern matches without case.
bool Matches(const char* pattern, const std::string& name) {
  // As a real pattern "*.*" needs a dot and would miss a name such as "README".
  if (std::string(pattern) == "*.*") return true;
  return fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0;
}

bool IsRealFolderAt(int folder, const std::string& name) {
  struct stat info {};
  // The entry itself is examined, so a link to a folder gives false.
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

int OpenFolderAt(int folder, const std::string& name) {
  return openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenFolder(const CString& path) {
  if (path.IsEmpty()) return -1;
  // Unlike OpenFolderAt, this follows a link: the folder the caller names may be one, only those
  // inside the tree are refused.
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool CPath::IsDir(const char* path) {
  struct stat info {};
  return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void CFilePath::PhysicalRemove() { UFileUtils::DeleteFileA(mPath); }

CDirectoryPath::~CDirectoryPath() { DeleteChildren(); }

void CDirectoryPath::DeleteChildren() {
  for (int i = 0; i < mChildren.GetItemCount(); ++i) delete static_cast<CPath*>(mChildren.GetAt(i));
  mChildren.RemoveAll();
}

void CDirectoryPath::Populate() { Populate(nullptr); }

void CDirectoryPath::Populate(const char* extension) { Populate(extension, -1); }

void CDirectoryPath::Populate(const char* extension, int depth) {
  // No extension means every name; "jpg" gives "*.jpg", which also takes "A.JPG".
  std::string pattern = extension == nullptr ? "*.*" : std::string("*.") + extension;
  int folder = OpenFolder(mPath);
  if (folder < 0) return;
  PopulateAt(folder, pattern.c_str(), depth);
  close(folder);
}

void CDirectoryPath::PopulateAt(int folder, const char* pattern, int depth) {
  for (const std::string& name : ReadNames(folder)) {
    // The pattern also applies to sub-folders of the first level: a search for "jpg" leaves out a
    // folder named "old" with all it holds.
    if (!Matches(pattern, name)) continue;
    std::string full = std::string(mPath) + name;
    CPath* child = nullptr;
    // Only a real sub-folder is searched; a link to a folder stays a plain
    // entry so that the search never leaves the tree.
    if (IsRealFolderAt(folder, name)) {
      auto* sub = new CDirectoryPath;
      sub->SetFilePath((full + "/").c_str());
      // Depth counts the levels still to open. With 1, a sub-folder is searched with 0 and its own
      // sub-folders are listed empty; a negative depth stays -1 and never runs out.
      int subFolder = depth != 0 ? OpenFolderAt(folder, name) : -1;
      if (subFolder >= 0) {
        sub->PopulateAt(subFolder, "*.*", depth > 0 ? depth - 1 : -1);
        close(subFolder);
      }
      child = sub;
    } else {
      child = new CFilePath;
      child->SetFilePath(full.c_str());
    }
    mChildren.Add(child);
  }
}

bool CDirectoryPath::Exclude(const char* path) {
  if (path == nullptr) return false;
  for (int i = 0; i < mChildren.GetItemCount(); ++i) {
    auto* child = static_cast<CPath*>(mChildren.GetAt(i));
    // The texts must be equal to the character, so a folder is found only with its final '/'.
    if (std::string(child->GetFilePath()) == path) {
      mChildren.RemoveAt(i);
      delete child;
      return true;
    }
    if (child->IsDir() && static_cast<CDirectoryPath*>(child)->Exclude(path)) return true;
  }
  return false;
}

void CDirectoryPath::PhysicalRemoveChildren() {
  int folder = OpenFolder(mPath);
  if (folder >= 0) {
    RemoveChildrenAt(folder);
    close(folder);
  }
  // The child objects go even when the folder could not be opened and nothing was removed on disk.
  DeleteChildren();
}

void CDirectoryPath::RemoveChildrenAt(int folder) {
  for (int i = 0; i < mChildren.GetItemCount(); ++i) {
    auto* child = static_cast<CPath*>(mChildren.GetAt(i));
    // Only the last name is used, relative to the open folder, so a change higher up in the path
    // cannot lead the removal elsewhere.
    std::string name = LastName(child->GetFilePath());
    if (name.empty()) continue;
    if (child->IsDir()) {
      // Emptied through a descriptor of its own, opened without following a
      // link put in its place since the search.
      int sub = OpenFolderAt(folder, name);
      if (sub < 0) continue;
      static_cast<CDirectoryPath*>(child)->RemoveChildrenAt(sub);
      close(sub);
      // Succeeds only on an empty folder; one with entries left in it stays.
      unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    } else if (!IsRealFolderAt(folder, name)) {
      // An entry listed as a file that has since become a folder does not get here. For a link,
      // the link itself goes.
      unlinkat(folder, name.c_str(), 0);
    }
  }
  DeleteChildren();
}

void CDirectoryPath::PhysicalRemove() {
  PhysicalRemoveChildren();
  UDirectoryUtils::RemoveFolder(mPath);
}

CDropFileList::~CDropFileList() {
  for (int i = 0; i < mPaths.GetItemCount(); ++i) delete static_cast<CPath*>(mPaths.GetAt(i));
  mPaths.RemoveAll();
}

void CDropFileList::Populate(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;
    CPath* child = nullptr;
    if (CPath::IsDir(name.c_str())) {
      auto* folder = new CDirectoryPath;
      std::string text = name;
      // PopulateAt joins names directly to the folder's text: "photos" without the slash would
      // yield "photosa.jpg".
      if (text.back() != '/') text += '/';
      folder->SetFilePath(text.c_str());
      folder->Populate();
      child = folder;
    } else {
      child = new CFilePath;
      child->SetFilePath(name.c_str());
    }
    mPaths.Add(child);
  }
}
