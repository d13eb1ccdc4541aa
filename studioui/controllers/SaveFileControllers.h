// Where an output goes: one output file or one output folder, and what
// happens when the file exists already. The file controller also asks for a
// file with the save dialog, offering the file type of the output format it
// is given, and opens the file or its folder with the desktop.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "uikit/transfer/FileReplace.h"

class CButton;
class CComboBox;
class CEntryField;
class CFilePrompter;
class COutputType2;
class CSaveFile2;
class CSaveDir2;

class CSaveFile2Controller : public CObjectController2 {
 public:
  // The file-replace list's order: "Overwrite existing file", "Rename the
  // output file automatically", "Prompt whether to replace".
  static int GetFileReplaceIndex(EFileReplace replace);
  // -1 for an index that names no choice.
  static int GetFileReplace(int index);

  explicit CSaveFile2Controller(bool audio);
  ~CSaveFile2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The file name without folder; empty without an object.
  char* GetText() override;

  virtual void PromptFilePath();
  virtual void FillPrompter(CFilePrompter& prompter);

  void SetOutput(COutputType2* output) { mOutput = output; }
  COutputType2* GetOutput() const { return mOutput; }
  // Stores the controls and listens to the entry; no refresh.
  void SetControls(CEntryField* path, CButton* explore, CButton* browse, CButton* play, CButton* autoRename,
                   CComboBox* fileReplace, CButton* overwrite, CButton* rename, CButton* ask);

  void ReflectFilePath();
  void EnterFilePath();
  void ReflectAutoRename();
  void EnterAutoRename();
  void ReflectFileReplace();
  void EnterFileReplace();
  void EnterFileReplaceOverwrite() { StoreFileReplace(kFileReplaceOverwrite); }
  void EnterFileReplaceRename() { StoreFileReplace(kFileReplaceRename); }
  void EnterFileReplaceAsk() { StoreFileReplace(kFileReplaceAsk); }
  // The stored path, or its folder, opened by the desktop.
  void OpenFile();
  void OpenFolder();

 protected:
  CSaveFile2* GetSaveFile() const;
  void StoreFileReplace(EFileReplace replace);

  COutputType2* mOutput = nullptr;  // not owned
  bool mAudio;
  CEntryField* mPath = nullptr;  // listened to
  CButton* mExplore = nullptr;
  CButton* mBrowse = nullptr;
  CButton* mPlay = nullptr;
  CButton* mAutoRename = nullptr;
  CComboBox* mFileReplace = nullptr;
  CButton* mOverwrite = nullptr;
  CButton* mRename = nullptr;
  CButton* mAsk = nullptr;
};

class CSaveDir2Controller : public CSaveFile2Controller {
 public:
  static constexpr const char* kSameDirText = "Same directory as input";

  // The flag is kept and has no effect.
  explicit CSaveDir2Controller(bool flag = false);

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override {}
  void Refresh() override;
  // kSameDirText with the flag on, else the whole stored path.
  char* GetText() override;
  void PromptFilePath() override;

  void SetMoreControls(CButton* specify, CButton* sameDir) {
    mSpecify = specify;
    mSameDir = sameDir;
  }
  bool GetFlag() const { return mFlag; }
  void ReflectSameDir();
  void EnterSameDir(bool sameDir);

 private:
  CSaveDir2* GetSaveDir() const;

  bool mFlag;
  CButton* mSpecify = nullptr;
  CButton* mSameDir = nullptr;
};
