// The file-level persistence of every subsystem: one object as an XML file
// in the per-user or the common data folder, or in a file the user chooses;
// the string-field loader; one object as a binary-store file.
#pragma once

#include "platform/mfc/CString.h"

class CPersistObject;
class CPersistStorage;

// Asks the user for storage files. The window toolkit supplies one built on
// its file dialogs; tests supply their own.
class CPersistFileChooser {
 public:
  virtual ~CPersistFileChooser();
  // One filter: pattern "*.xml" shown as text "Data(*.xml)". False on Cancel.
  virtual bool ChooseSaveFile(const char* pattern, const char* text, CString& path) = 0;
  virtual bool ChooseOpenFile(const char* pattern, const char* text, CString& path) = 0;
  // Tells the user that the chosen file could not be written, or holds no
  // document of ours. The base tells nobody.
  virtual void ReportSaveFailed(const char* path);
  virtual void ReportNotADocument(const char* path);
};

class UPersistStorage {
 public:
  // obj.Save / obj.Load through the storage; true.
  static bool Save(CPersistObject& obj, const char* key, CPersistStorage& storage);
  static bool Load(CPersistObject& obj, const char* key, CPersistStorage& storage);

  // The XML file fileName of the per-user data folder; true when written.
  // False, and the file left as it is, while the file is held (below).
  static bool DefaultSave(CPersistObject& obj, const char* key, const char* fileName);
  // Loads it unless the previous run died while loading that very file;
  // false (object untouched) when skipped or when the file holds no data.
  // A file cut short (elements left open) is no data either, and it is
  // held: the default and system saves of this run do not replace it until
  // a load of it succeeds.
  static bool DefaultLoad(CPersistObject& obj, const char* key, const char* fileName);
  // The same in the common data folder, with the per-user copy rule.
  static bool SystemSave(CPersistObject& obj, const char* key, const char* fileName);
  static bool SystemLoad(CPersistObject& obj, const char* key, const char* fileName);
  static CString GetDefaultPath(const char* fileName);
  static CString GetSystemPath(const char* fileName);

  // Saves or loads under "Settings" in a file the chooser asks for. False on
  // Cancel, when the file could not be written, or when it holds no
  // document of ours; the object is then as it was. Without a chooser (none
  // given and none set) they do nothing and give false.
  static bool PromptSave(CPersistObject& obj, const char* extension, const char* description,
                         CPersistFileChooser* chooser = nullptr);
  static bool PromptLoad(CPersistObject& obj, const char* extension, const char* description,
                         CPersistFileChooser* chooser = nullptr);
  // The chooser used when none is given; not owned.
  static void SetFileChooser(CPersistFileChooser* chooser);
  static CPersistFileChooser* GetFileChooser();

  // Saves obj under key into the XML file at path; true when written.
  static bool SaveFile(CPersistObject& obj, const char* key, const char* path);
  // Loads obj from the XML file at path when it holds a document of ours
  // (a root element with the object version); false and obj untouched
  // otherwise. No crash guard. A file cut short becomes held, one that
  // loads is released.
  static bool LoadFile(CPersistObject& obj, const char* key, const char* path);

 private:
  static bool GuardedLoad(CPersistObject& obj, const char* key, const CString& path);
};

// One XML file of the per-user or the common data folder that a program
// reads at start and writes at its end. A file that is there but was not read
// (skipped after a crash, cut short, no document of ours) is kept as it is:
// Save then leaves it alone, so that an object still at its defaults never
// replaces what the user had.
//
// kCommonUserCopy is a machine-wide file that an installation may write once
// and that the program keeps up to date for each user: it is read by the
// per-user copy rule (the user's copy when there is one, else the common
// file) and always written to the user's copy, never to the common file, so
// that a program run by a desktop user writes only that user's folders. Only
// the user's copy is kept when it could not be read; a common file that
// could not be read stays as it is and the user's copy is written beside it.
class CStoredFile {
 public:
  enum EFolder { kPerUser, kCommon, kCommonUserCopy };
  CStoredFile(const char* key, const char* fileName, EFolder folder);

  bool Load(CPersistObject& obj);
  // False, the file untouched, while it is kept or when it cannot be written.
  bool Save(CPersistObject& obj);
  bool IsKept() const { return mKept; }
  // The file is the object's to write again (the user chose a document).
  void Release() { mKept = false; }
  // The file Save writes.
  CString GetPath() const;

 private:
  CString mKey;
  CString mFileName;
  EFolder mFolder;
  bool mKept = false;
};

class UPersistUtils {
 public:
  // The string-field protocol: the stored length, room for it, the text,
  // cut at its first terminator. A missing key in the XML reader leaves the
  // string as it was.
  static void Load(CPersistStorage& storage, const char* key, CString& text);
  // obj under "Settings" as a binary-store file, replaced whole; false when
  // it cannot be written (the old file stays).
  static bool Save(const char* path, CPersistObject& obj);
  // Clears obj and loads it from a binary-store file; false when the file
  // cannot be read, or is cut short or damaged so that the store's load
  // failed (obj holds again what it held before).
  static bool Load(const char* path, CPersistObject& obj);
};
