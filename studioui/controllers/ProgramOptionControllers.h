// The controllers of the program options: each binds one engine setting to
// one to four controls (an entry field and its Browse button, radio buttons
// or a check box). They work without controls as well.
//
// Two settings share a type id ('ldll': the MP3 encoder library and the
// RealMedia folders); the path controllers also check the object's class, so
// neither takes the other's setting.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CButton;
class CEntryField;
class CFilePrompter;
class CPersistFile2;
class CPersistPath;
class CDualPersistPath;
class CSettingDecodeMpeg;
class CSettingMinimizeTaskBar;
class CSettingDvdRip;
class CAppControl;

// The MP3 encoder library's path. The engine checks the library once the
// options were accepted, against the accepted path (never the dialog's copy).
class CLameDllPathController : public CObjectController2 {
 public:
  static constexpr const char* kRegistrySection = "Open";
  static constexpr const char* kRegistryKey = "Lame";

  CLameDllPathController();
  ~CLameDllPathController() override;
  bool SetObject(CPersistObject* object, bool refresh) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The file name without its folder; "" when unbound.
  char* GetText() override;

  void SetControls(CEntryField* path, CButton* browse);
  void ReflectFilePath();
  void EnterFilePath();
  void PromptFilePath();
  // "lame_enc.dll" for "*.dll".
  static void FillPrompter(CFilePrompter& prompter);

 protected:
  // The chosen file; false on Cancel.
  virtual bool RunPrompter(CFilePrompter& prompter, CString& path);

 private:
  CPersistFile2* GetPath() const;
  CEntryField* mPath = nullptr;
  CButton* mBrowse = nullptr;
};

// A folder path (the recording folder) or a pair of them (the Real
// Alternative and Real Player folders).
class CFolderPathController : public CObjectController2 {
 public:
  CFolderPathController(LONG acceptedType, bool dual);
  ~CFolderPathController() override;
  bool SetObject(CPersistObject* object, bool refresh) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // The first path; "" when unbound.
  char* GetText() override;

  void ReflectFilePath();
  void ReflectFilePath2();
  void EnterFilePath();
  void EnterFilePath2();
  void PromptFilePath();
  void PromptFilePath2();

 protected:
  void SetFields(CEntryField* path, CButton* browse, CEntryField* path2, CButton* browse2);
  // The chosen folder; false on Cancel.
  virtual bool RunPrompter(const CString& start, CString& folder);

 private:
  CPersistPath* GetPath() const;
  CDualPersistPath* GetDualPath() const;
  bool mDual;
  CEntryField* mPath = nullptr;
  CButton* mBrowse = nullptr;
  CEntryField* mPath2 = nullptr;
  CButton* mBrowse2 = nullptr;
};

class CRealAlternativePathController : public CFolderPathController {
 public:
  CRealAlternativePathController();
  void SetControls(CEntryField* path, CButton* browse, CEntryField* path2, CButton* browse2) {
    SetFields(path, browse, path2, browse2);
  }
};

class CRecordingPathController : public CFolderPathController {
 public:
  CRecordingPathController();
  void SetControls(CEntryField* path, CButton* browse) { SetFields(path, browse, nullptr, nullptr); }
};

class CMpegAudioDecoderController : public CObjectController2 {
 public:
  CMpegAudioDecoderController();
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  void SetControls(CButton* left, CButton* right, CButton* both);
  void ReflectChannel();
  // The channel that stays on is set first: the setting never has both off.
  void EnterLeft();
  void EnterRight();
  void EnterBoth();

 private:
  CSettingDecodeMpeg* GetSetting() const;
  CButton* mLeft = nullptr;
  CButton* mRight = nullptr;
  CButton* mBoth = nullptr;
};

// One flag of a setting shown as a check box.
class CCheckSettingController : public CObjectController2 {
 public:
  CCheckSettingController(LONG acceptedType, LONG changeCode);
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  void SetControls(CButton* box) { mBox = box; }
  void Reflect();
  void Enter();

 protected:
  virtual bool GetFlag() const = 0;
  virtual bool SetFlag(bool on) = 0;

 private:
  LONG mChangeCode;
  CButton* mBox = nullptr;
};

class CMinimizeTaskBarController : public CCheckSettingController {
 public:
  CMinimizeTaskBarController();
  void ReflectMinimizeTaskBar() { Reflect(); }
  void EnterMinimizeTaskBar() { Enter(); }

 protected:
  bool GetFlag() const override;
  bool SetFlag(bool on) override;
};

class CDvdRipSettingsController : public CCheckSettingController {
 public:
  CDvdRipSettingsController();
  void ReflectMergeSeamlessCells() { Reflect(); }
  void EnterMergeSeamlessCells() { Enter(); }

 protected:
  bool GetFlag() const override;
  bool SetFlag(bool on) override;
};

class CAppControlController : public CCheckSettingController {
 public:
  CAppControlController();
  void ReflectMinimize() { Reflect(); }
  void EnterMinimize() { Enter(); }
  // "Minimize" when set, else "".
  char* GetText() override;

 protected:
  bool GetFlag() const override;
  bool SetFlag(bool on) override;
};
