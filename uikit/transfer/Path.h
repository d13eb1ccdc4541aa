// A tree of paths filled by searching a folder, and the paths dropped onto a
// window. Folder texts end with '/'.
//
// A folder is searched and emptied through descriptors opened relative to
// the folder above it: a symbolic link inside is an entry of its own (a file
// entry, never searched), and removal takes away the link, never what it
// points to, so nothing outside the folder given is listed or removed.
#pragma once

#include <string>
#include <vector>

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"

class CPath {
 public:
  CPath() = default;
  CPath(const CPath&) = default;
  CPath& operator=(const CPath&) = default;
  virtual bool IsDir() { return false; }
  virtual ~CPath() = default;
  // Does nothing.
  virtual void PhysicalRemove() {}

  void SetFilePath(const char* path) { mPath = path != nullptr ? path : ""; }
  const CString& GetFilePath() const { return mPath; }
  CString& GetFilePath() { return mPath; }

  // True when the path names a folder (a link to a folder counts).
  static bool IsDir(const char* path);

 protected:
  CString mPath;
};

class CFilePath : public CPath {
 public:
  CFilePath() = default;
  bool IsDir() override { return false; }
  ~CFilePath() override = default;
  // Deletes the file; failures are ignored.
  void PhysicalRemove() override;
};

class CDirectoryPath : public CPath {
 public:
  CDirectoryPath() = default;
  CDirectoryPath(const CDirectoryPath&) = delete;
  CDirectoryPath& operator=(const CDirectoryPath&) = delete;
  bool IsDir() override { return true; }
  // Destroys the children; removes nothing on disk.
  ~CDirectoryPath() override;
  // Removes the children, then the folder when it is empty; failures ignored.
  void PhysicalRemove() override;
  // Removes every child (files, links and emptied sub-folders) and destroys
  // the child objects; the children list ends empty.
  virtual void PhysicalRemoveChildren();

  // Appends the folder's entries (all, or those with the extension, case not
  // counting); sub-folders are filled with all their entries. Never clears
  // the children first. A folder that cannot be searched adds nothing.
  void Populate();
  void Populate(const char* extension);
  // The same, searching sub-folders only down to that many levels below
  // this one; a deeper folder is listed as an empty folder entry.
  void Populate(const char* extension, int depth);

  int GetPathCount() const { return mChildren.GetItemCount(); }
  CPath* GetPath(int index) const { return static_cast<CPath*>(mChildren.GetAt(index)); }
  // Takes the object out of the children; the caller owns it.
  void LetLoose(CPath* path) { mChildren.Remove(path); }
  // Takes the entry with exactly that text out of the tree and destroys it.
  bool Exclude(const char* path);

 private:
  friend class CDropFileList;
  void PopulateAt(int folder, const char* pattern, int depth);
  void RemoveChildrenAt(int folder);
  void DeleteChildren();

  CPointerList mChildren;
};

class CDropFileList {
 public:
  CDropFileList() = default;
  // The names of one drop, in order.
  explicit CDropFileList(const std::vector<std::string>& names) { Populate(names); }
  CDropFileList(const CDropFileList&) = delete;
  CDropFileList& operator=(const CDropFileList&) = delete;
  virtual ~CDropFileList();

  // Each name whole (empty ones skipped) becomes a file entry or a filled
  // folder entry.
  void Populate(const std::vector<std::string>& names);
  int GetPathCount() const { return mPaths.GetItemCount(); }
  CPath* GetPath(int index) const { return static_cast<CPath*>(mPaths.GetAt(index)); }
  void LetLoose(CPath* path) { mPaths.Remove(path); }

 private:
  CPointerList mPaths;
};
