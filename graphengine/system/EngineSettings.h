// The engine's two settings documents: the machine-wide settings (the LAME
// library and the RealMedia folders) and the per-application settings (MPEG
// audio channels, task bar, DVD input, ffmpeg decoder, recording folder).
// Each is a container of one persistent object per setting.
#pragma once

#include "datakit/PersistPath.h"

// Declares no field and no load or save of its own, so the library path is handled as in any
// CPersistFile2.
class CSettingLameDll : public CPersistFile2 {
 public:
  static constexpr LONG kType = FourCC("ldll");

  CSettingLameDll();
  CSettingLameDll(const CSettingLameDll& other);
  CSettingLameDll& operator=(const CSettingLameDll& other);
  ~CSettingLameDll() override;

  DECLARE_PERSISTENT_CLASS();
};

// Two folders in one setting: the first path of the base class is the Real Alternative folder, the
// second the RealPlayer folder. Neither is left empty by a load.
class CSettingRealAlternative : public CDualPersistPath {
 public:
  static constexpr LONG kType = FourCC("ldll");
  // Used both for a new object and in place of an empty path after a load. The defaults are fixed
  // paths on drive C and are not looked up on the machine.
  static constexpr const char* kDefaultRealAlternativePath = "C:/Program Files/Real Alternative/";
  static constexpr const char* kDefaultRealPlayerPath = "C:/Program Files/Real/RealPlayer/";

  CSettingRealAlternative();
  CSettingRealAlternative(const CSettingRealAlternative& other);
  CSettingRealAlternative& operator=(const CSettingRealAlternative& other);
  ~CSettingRealAlternative() override;

  DECLARE_PERSISTENT_CLASS();
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // These four only give the two inherited paths readable names. Swapping SetFilePath and
  // SetFilePath2 in one of them would cross the folders.
  bool SetRealAlternativePath(const char* path) { return SetFilePath(path); }
  const CString& GetRealAlternativePath() const { return GetFilePath(); }
  bool SetRealPlayerPath(const char* path) { return SetFilePath2(path); }
  const CString& GetRealPlayerPath() const { return GetFilePath2(); }
};

// Which channels of MPEG audio are played. The two flags are not independent: the states are both,
// left only and right only, and a new object starts with both.
class CSettingDecodeMpeg : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dmpa");
  // Each flag has its own change code, which its setter is given in the .cpp, so the two changes
  // can be told apart.
  static constexpr LONG kLeftChanged = FourCC("dmpb");
  static constexpr LONG kRightChanged = FourCC("dmpc");

  CSettingDecodeMpeg();
  CSettingDecodeMpeg(const CSettingDecodeMpeg& other);
  CSettingDecodeMpeg& operator=(const CSettingDecodeMpeg& other);
  ~CSettingDecodeMpeg() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // A stored pair with both channels off (an edited file) loads as both on.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Each keeps the other channel in mind: at least one channel stays on.
  virtual bool ValidateLeft(bool on);
  // Empty for both channels here; being virtual, it can be overridden by a derived class.
  virtual void SideEffectLeftChanged();
  virtual bool ValidateRight(bool on);
  virtual void SideEffectRightChanged();

  bool SetLeft(bool on);
  bool GetLeft() const { return mLeft; }
  bool SetRight(bool on);
  bool GetRight() const { return mRight; }

 protected:
  // The keys under which the flags are stored. Changing the text would leave values in existing
  // documents unread.
  static constexpr const char* kLeftTag = "left";
  static constexpr const char* kRightTag = "right";

  bool mLeft;
  bool mRight;
};

// A single flag, off in a new object. Unlike the channel flags above, it depends on no other
// value.
class CSettingMinimizeTaskBar : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("mitb");
  static constexpr LONG kMinimizeChanged = FourCC("mitc");

  CSettingMinimizeTaskBar();
  CSettingMinimizeTaskBar(const CSettingMinimizeTaskBar& other);
  CSettingMinimizeTaskBar& operator=(const CSettingMinimizeTaskBar& other);
  ~CSettingMinimizeTaskBar() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateMinimize(bool on);
  virtual void SideEffectMinimizeChanged();
  bool SetMinimize(bool on);
  bool GetMinimize() const { return mMinimize; }

 protected:
  static constexpr const char* kMinimizeTag = "minimize";

  bool mMinimize;
};

// A single flag that is on in a new object, so seamless cells are merged unless the setting says
// otherwise.
class CSettingDvdRip : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dvrp");
  static constexpr LONG kMergeSeamlessCellsChanged = FourCC("dvrq");

  CSettingDvdRip();
  CSettingDvdRip(const CSettingDvdRip& other);
  CSettingDvdRip& operator=(const CSettingDvdRip& other);
  ~CSettingDvdRip() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateMergeSeamlessCells(bool on);
  virtual void SideEffectMergeSeamlessCellsChanged();
  bool SetMergeSeamlessCells(bool on);
  bool GetMergeSeamlessCells() const { return mMergeSeamlessCells; }

 protected:
  // The stored key is shorter than the property name, which does no harm: the macro in the .cpp
  // relies on the name of this constant, not on its text.
  static constexpr const char* kMergeSeamlessCellsTag = "merge";

  bool mMergeSeamlessCells;
};

// A single flag, off in a new object, so the ffmpeg decoder setting has to be switched on
// explicitly.
class CSettingffDecoder : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("ffdc");
  static constexpr LONG kEnableChanged = FourCC("ffdd");

  CSettingffDecoder();
  CSettingffDecoder(const CSettingffDecoder& other);
  CSettingffDecoder& operator=(const CSettingffDecoder& other);
  ~CSettingffDecoder() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateEnable(bool on);
  virtual void SideEffectEnableChanged();
  bool SetEnable(bool on);
  bool GetEnable() const { return mEnable; }

 protected:
  static constexpr const char* kEnableTag = "enable";

  bool mEnable;
};

// The recording folder, kept in the first of the two inherited paths. The constructor chooses no
// folder; the default is filled in by LoadSelf, so an object that was never loaded does not have
// it yet.
class CSettingRecordingPath : public CDualPersistPath {
 public:
  static constexpr LONG kType = FourCC("rcpa");

  CSettingRecordingPath();
  CSettingRecordingPath(const CSettingRecordingPath& other);
  CSettingRecordingPath& operator=(const CSettingRecordingPath& other);
  ~CSettingRecordingPath() override;

  DECLARE_PERSISTENT_CLASS();
  // An empty stored folder becomes the running application's folder in the
  // user's documents.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Reads and writes the first path only; the second has no named accessor here.
  bool SetRecordingPathPath(const char* path) { return SetFilePath(path); }
  const CString& GetRecordingPathPath() const { return GetFilePath(); }

  // The folder name in the documents for an application id.
  static const char* GetDefaultFolderName(ULONG applicationId);
};

// The container of the machine-wide settings. It has no values of its own: what it stores is what
// its two member objects store, each under its own tag.
class CGlobalSetting : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("glst");
  // The registered container, or null before the first one is made and after it is destroyed. It
  // does not own the object, so whoever created that one also has to destroy it.
  static CGlobalSetting* sSettings;

  CGlobalSetting();
  CGlobalSetting(const CGlobalSetting& other);
  CGlobalSetting& operator=(const CGlobalSetting& other);
  ~CGlobalSetting() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Returns the member itself and not a copy, so a change made through the reference changes this
  // container. The reference must not outlive it.
  CSettingLameDll& GetLameDll() { return mLameDll; }
  CSettingRealAlternative& GetRealAlternative() { return mRealAlternative; }

 protected:
  static constexpr const char* kLameDllTag = "lame";
  static constexpr const char* kRealAlternativeTag = "real";

  // Held by value, so an assignment to the container changes the contents of these objects but
  // leaves references to them valid.
  CSettingLameDll mLameDll;
  CSettingRealAlternative mRealAlternative;
};

// The container of the per-application settings, built like CGlobalSetting but with five members
// and a pointer of its own.
class CLocalSetting : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("glst");
  // Null whenever no container is registered, so test it before use.
  static CLocalSetting* sSettings;

  CLocalSetting();
  CLocalSetting(const CLocalSetting& other);
  CLocalSetting& operator=(const CLocalSetting& other);
  ~CLocalSetting() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CSettingDecodeMpeg& GetDecodeMpeg() { return mDecodeMpeg; }
  CSettingMinimizeTaskBar& GetMinimizeTaskBar() { return mMinimizeTaskBar; }
  CSettingDvdRip& GetDvdRip() { return mDvdRip; }
  CSettingffDecoder& GetffDecoder() { return mffDecoder; }
  CSettingRecordingPath& GetRecordingPath() { return mRecordingPath; }

 protected:
  // One key per member object, each of which stores its values beneath it. The keys must differ
  // from one another, or two settings would share one place in the document.
  static constexpr const char* kDecodeMpegTag = "mpeg audio";
  static constexpr const char* kMinimizeTaskBarTag = "task bar";
  static constexpr const char* kDvdRipTag = "dvd rip";
  static constexpr const char* kffDecoderTag = "ff decoder";
  static constexpr const char* kRecordingPathTag = "recording path";

  // Each member starts with the defaults of its own constructor, so a container is usable before
  // any document is loaded, apart from the recording folder, which needs a load to get its
  // default.
  CSettingDecodeMpeg mDecodeMpeg;
  CSettingMinimizeTaskBar mMinimizeTaskBar;
  CSettingDvdRip mDvdRip;
  CSettingffDecoder mffDecoder;
  CSettingRecordingPath mRecordingPath;
};
