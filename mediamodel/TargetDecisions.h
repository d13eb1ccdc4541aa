// Device platforms (a device's name, the folders it keeps its media in, a few
// flags and texts) and the target catalogue: the platforms and their
// conversion rules, kept in "Targets.xml".
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"
#include "mediamodel/TargetConversion.h"

class CTargetPlatform : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("tpla");
  static constexpr LONG kQuarnelIdChanged = FourCC("tpla");
  static constexpr LONG kCanSyncChanged = FourCC("tplb");
  static constexpr LONG kActiveChanged = FourCC("tplc");
  static constexpr LONG kLyrafoldActiveChanged = FourCC("tpld");
  static constexpr LONG kQuarnelActiveChanged = FourCC("tple");
  static constexpr LONG kSyncTextChanged = FourCC("tplf");
  static constexpr LONG kDefaultPlayListChanged = FourCC("tplg");
  static constexpr LONG kNotesChanged = FourCC("tplh");
  static constexpr LONG kRootDirChanged = FourCC("tpli");
  static constexpr LONG kVideoDirChanged = FourCC("tplj");
  static constexpr LONG kAudioDirChanged = FourCC("tplk");
  static constexpr LONG kPictureDirChanged = FourCC("tpll");
  static constexpr LONG kRingtoneDirChanged = FourCC("tplm");

  // The kinds of folder a device keeps.
  enum EFolder { kVideoFolder, kAudioFolder, kPictureFolder, kRingtoneFolder };

  CTargetPlatform();
  CTargetPlatform(const CTargetPlatform& other);
  CTargetPlatform& operator=(const CTargetPlatform& other);
  ~CTargetPlatform() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual LONG ValidateQuarnelId(LONG id);
  virtual void SideEffectQuarnelIdChanged();
  virtual bool ValidateCanSync(bool canSync);
  virtual void SideEffectCanSyncChanged();
  virtual bool ValidateActive(bool active);
  virtual void SideEffectActiveChanged();
  virtual bool ValidateQuarnelActive(bool active);
  virtual void SideEffectQuarnelActiveChanged();
  virtual bool ValidateLyrafoldActive(bool active);
  virtual void SideEffectLyrafoldActiveChanged();
  virtual CString ValidateSyncText(const char* text);
  virtual void SideEffectSyncTextChanged();
  virtual CString ValidateDefaultPlayList(const char* name);
  virtual void SideEffectDefaultPlayListChanged();
  virtual CString ValidateNotes(const char* notes);
  virtual void SideEffectNotesChanged();
  virtual CString ValidateRootDir(const char* dir);
  virtual void SideEffectRootDirChanged();
  virtual CString ValidateVideoDir(const char* dir);
  virtual void SideEffectVideoDirChanged();
  virtual CString ValidateAudioDir(const char* dir);
  virtual void SideEffectAudioDirChanged();
  virtual CString ValidatePictureDir(const char* dir);
  virtual void SideEffectPictureDirChanged();
  virtual CString ValidateRingtoneDir(const char* dir);
  virtual void SideEffectRingtoneDirChanged();

  bool SetQuarnelId(LONG id);
  LONG GetQuarnelId() const { return mQuarnelId; }
  bool SetCanSync(bool canSync);
  bool GetCanSync() const { return mCanSync; }
  bool SetActive(bool active);
  bool GetActive() const { return mActive; }
  bool SetQuarnelActive(bool active);
  bool GetQuarnelActive() const { return mQuarnelActive; }
  bool SetLyrafoldActive(bool active);
  bool GetLyrafoldActive() const { return mLyrafoldActive; }
  bool SetSyncText(const char* text);
  const CString& GetSyncText() const { return mSyncText; }
  bool SetDefaultPlayList(const char* name);
  const CString& GetDefaultPlayList() const { return mDefaultPlayList; }
  bool SetNotes(const char* notes);
  const CString& GetNotes() const { return mNotes; }
  bool SetRootDir(const char* dir);
  const CString& GetRootDir() const { return mRootDir; }
  bool SetVideoDir(const char* dir);
  const CString& GetVideoDir() const { return mVideoDir; }
  bool SetAudioDir(const char* dir);
  const CString& GetAudioDir() const { return mAudioDir; }
  bool SetPictureDir(const char* dir);
  const CString& GetPictureDir() const { return mPictureDir; }
  bool SetRingtoneDir(const char* dir);
  const CString& GetRingtoneDir() const { return mRingtoneDir; }

  const CString& GetFolder(EFolder kind) const;
  // Where the device keeps its media on a drive (a volume's root): the drive
  // joined with the root dir, ending with '/'; empty when the root dir is not
  // a plain relative folder or the drive is no volume root.
  CString GetDeviceRoot(const char* drive) const;
  // The folder of that kind below a device folder (the device root or the
  // folder a profile saves to), ending with '/'; empty when the platform
  // names no such folder, the name is not plain, or the result would not lie
  // below the drive.
  CString GetLocation(const char* drive, const char* deviceFolder, EFolder kind) const;
  // The device finder's test: every folder that the platform names exists
  // below the device root on the drive. A platform naming no folder matches
  // no drive.
  bool IsOnDrive(const char* drive) const;

 protected:
  static constexpr const char* kQuarnelIdTag = "quarnel";
  static constexpr const char* kCanSyncTag = "can sync";
  static constexpr const char* kActiveTag = "active";
  static constexpr const char* kQuarnelActiveTag = "quarnel ok";
  static constexpr const char* kLyrafoldActiveTag = "lyrafold ok";
  static constexpr const char* kSyncTextTag = "sync text";
  static constexpr const char* kDefaultPlayListTag = "play list";
  static constexpr const char* kNotesTag = "notes";
  static constexpr const char* kRootDirTag = "root dir";
  static constexpr const char* kVideoDirTag = "video dir";
  static constexpr const char* kAudioDirTag = "audio dir";
  static constexpr const char* kPictureDirTag = "picture dir";
  static constexpr const char* kRingtoneDirTag = "ring tone dir";

  LONG mQuarnelId;
  bool mCanSync;
  bool mActive;
  bool mQuarnelActive;
  bool mLyrafoldActive;
  CString mSyncText;
  CString mDefaultPlayList;
  CString mNotes;
  CString mRootDir;
  CString mVideoDir;
  CString mAudioDir;
  CString mPictureDir;
  CString mRingtoneDir;
};

class CTargetDecisions : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("decn");
  static constexpr const char* kStoreName = "Targets";
  static constexpr const char* kFileName = "Targets.xml";

  // The catalogue of the run; the default constructor makes a new catalogue
  // current, the destructor of the current one clears it.
  static CTargetDecisions* sDecisions;

  CTargetDecisions();
  // Leaves the current catalogue as it is.
  CTargetDecisions(const CTargetDecisions& other);
  CTargetDecisions& operator=(const CTargetDecisions& other);
  ~CTargetDecisions() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // "Targets.xml" in the common data folder under "Targets".
  bool LoadTargets();
  bool SaveTargets();

  void AddTarget(CTargetConversion* rule);
  void AddTarget(CTargetConversion* rule, int index);
  void RemoveTarget(CTargetConversion* rule);
  int GetTargetCount() const { return mTargets.GetItemCount(); }
  CTargetConversion* GetTarget(int index) const { return static_cast<CTargetConversion*>(mTargets.GetAt(index)); }
  int GetTargetIndex(const CTargetConversion* rule) const { return mTargets.GetIndex(rule); }
  CPersistList* GetTargets() { return &mTargets; }

  void AddPlatform(CTargetPlatform* platform);
  // Inserts, then makes sure every rule's platform exists.
  void AddPlatformAt(CTargetPlatform* platform, int index);
  void RemovePlatform(CTargetPlatform* platform);
  int GetPlatformCount() const { return mPlatforms.GetItemCount(); }
  CTargetPlatform* GetPlatform(int index) const { return static_cast<CTargetPlatform*>(mPlatforms.GetAt(index)); }
  int GetPlatformIndex(const CTargetPlatform* platform) const { return mPlatforms.GetIndex(platform); }
  CPersistList* GetPlatforms() { return &mPlatforms; }

  // The first active rule of the platform and media type (and name).
  CTargetConversion* FindTarget(const char* platform, EMediaType type) const;
  CTargetConversion* FindTarget(const char* name, const char* platform, EMediaType type) const;
  CTargetConversion* CreateTarget(const char* name, const char* platform, EMediaType type);
  CTargetConversion* CreateNewTarget(const char* name, const char* platform, EMediaType type);
  CTargetConversion* EnsureTarget(const char* name, const char* platform, EMediaType type);
  // The first platform of the name, active or not.
  CTargetPlatform* FindPlatform(const char* name) const;
  CTargetPlatform* CreatePlatform(const char* name);
  CTargetPlatform* CreateNewPlatform(const char* name);
  CTargetPlatform* EnsurePlatform(const char* name);
  void EnsurePlatforms();
  void EnsureTargets();

  // The PSP's video folder below the root of its memory stick.
  static constexpr const char* kPspVideoFolder = "MP_ROOT\\100MNV01";

  // The built-in rules of one device, a video rule and an audio rule, and
  // its platform (its media folders and whether the sync program offers it)
  // when the catalogue has no platform of its name.
  void AddiPodTarget();
  void AddPSPTarget();
  void AddPMCTarget();
  void AddZenVisionTarget();
  void AddZuneTarget();
  void AddArchosTarget();
  void Add3GPTarget();
  void AddFlashTarget();
  void AddQTStreamingTarget();
  void AddRMStreamingTarget();
  void AddWMStreamingTarget();

 protected:
  static constexpr const char* kTargetsTag = "targets";
  static constexpr const char* kPlatformsTag = "platforms";

  CPersistList mTargets;
  CPersistList mPlatforms;
};
