// The mix-in through which a main window keeps its product document: save and
// load it to and from a file the user picks, and to and from "Data.xml" in
// the per-user data folder.
#pragma once

#include "platform/mfc/CString.h"

class CPersistObject;
class CPersistFileChooser;

class CPersistDataHost {
 public:
  CPersistDataHost();
  // A copy takes over the data pointer and the chooser.
  CPersistDataHost(const CPersistDataHost&) = default;
  CPersistDataHost& operator=(const CPersistDataHost&) = default;
  virtual ~CPersistDataHost();

  // Each does nothing and gives false without data. True when the document
  // was saved or loaded.
  virtual bool SaveData();
  virtual bool LoadData();
  // Does not write over a default file that exists but was not loaded (a
  // load skipped after a crash, or a file that is no document of ours), so
  // that closing cannot replace the user's document by an empty one.
  virtual bool SaveDefault();
  virtual bool LoadDefault();

  // Not owned; the deriving window keeps the document alive.
  void SetData(CPersistObject* data) { mData = data; }
  CPersistObject* GetData() const { return mData; }
  // The chooser of SaveData and LoadData (not owned); null: the one set
  // for the process (UPersistStorage::SetFileChooser).
  void SetFileChooser(CPersistFileChooser* chooser) { mChooser = chooser; }

  // The application's name and " data", or "Data" without an application id.
  CString GetFileDescription();
  CString GetDefaultFileName();

  static constexpr const char* kDefaultFileName = "Data.xml";
  static constexpr const char* kDocumentKey = "Settings";

 private:
  CPersistObject* mData = nullptr;
  CPersistFileChooser* mChooser = nullptr;
  bool mDefaultProtected = false;
};
