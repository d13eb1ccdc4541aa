// The sync program's product document ("Data.xml"): the portable-device
// document with the drive where the device was last found, the sync options,
// the playlists with the user's ticks, and the save locations on the device.
#pragma once

#include "datakit/PersistPath.h"
#include "mediamodel/ZandoroData.h"

// Shares its type id with the product document, which keeps the registry
// entry for that id; lists would store the options under their own id.
class CiTunesSync : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("lyft");
  static constexpr LONG kUserPlayListOnlyChanged = FourCC("lyfu");
  static constexpr LONG kSyncVideoChanged = FourCC("lyfv");
  static constexpr LONG kSyncAudioChanged = FourCC("lyfw");
  static constexpr LONG kSyncPodcastsChanged = FourCC("lyfx");
  static constexpr LONG kSyncPhotosChanged = FourCC("lyfy");
  static constexpr LONG kRandomFillChanged = FourCC("lyfz");

  CiTunesSync();
  CiTunesSync(const CiTunesSync& other);
  CiTunesSync& operator=(const CiTunesSync& other);
  ~CiTunesSync() override;

  static constexpr LONG kStoredType = FourCC("itsy");
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateUserPlayListOnly(bool on);
  virtual void SideEffectUserPlayListOnlyChanged();
  virtual bool ValidateSyncVideo(bool on);
  virtual void SideEffectSyncVideoChanged();
  virtual bool ValidateSyncAudio(bool on);
  virtual void SideEffectSyncAudioChanged();
  virtual bool ValidateSyncPodcasts(bool on);
  virtual void SideEffectSyncPodcastsChanged();
  virtual bool ValidateSyncPhotos(bool on);
  virtual void SideEffectSyncPhotosChanged();
  virtual bool ValidateRandomFill(bool on);
  virtual void SideEffectRandomFillChanged();

  bool SetUserPlayListOnly(bool on);
  bool GetUserPlayListOnly() const { return mUserPlayListOnly; }
  bool SetSyncVideo(bool on);
  bool GetSyncVideo() const { return mSyncVideo; }
  bool SetSyncAudio(bool on);
  bool GetSyncAudio() const { return mSyncAudio; }
  bool SetSyncPodcasts(bool on);
  bool GetSyncPodcasts() const { return mSyncPodcasts; }
  bool SetSyncPhotos(bool on);
  bool GetSyncPhotos() const { return mSyncPhotos; }
  bool SetRandomFill(bool on);
  bool GetRandomFill() const { return mRandomFill; }
  CPersistPath& GetTempDir() { return mTempDir; }

 protected:
  static constexpr const char* kUserPlayListOnlyTag = "user play list only";
  static constexpr const char* kSyncVideoTag = "sync video";
  static constexpr const char* kSyncAudioTag = "sync audio";
  static constexpr const char* kSyncPodcastsTag = "sync podcasts";
  static constexpr const char* kSyncPhotosTag = "sync photos";
  static constexpr const char* kRandomFillTag = "random";
  static constexpr const char* kTempDirTag = "temp dir";

  bool mUserPlayListOnly;
  bool mSyncVideo;
  bool mSyncAudio;
  bool mSyncPodcasts;
  bool mSyncPhotos;
  bool mRandomFill;
  CPersistPath mTempDir;
};

class CPlayListData : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("plls");
  static constexpr LONG kCheckedChanged = FourCC("pllu");

  CPlayListData();
  CPlayListData(const CPlayListData& other);
  // The name and the tick, not the removal mark.
  CPlayListData& operator=(const CPlayListData& other);
  ~CPlayListData() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateChecked(bool checked);
  virtual void SideEffectCheckedChanged();

  bool SetChecked(bool checked);
  bool GetChecked() const { return mChecked; }
  void SetRemoved(bool removed) { mRemoved = removed; }
  bool GetRemoved() const { return mRemoved; }

 protected:
  static constexpr const char* kCheckedTag = "checked";

  bool mChecked;
  bool mRemoved;  // not saved
};

class CLyrafoldData : public CZandoroData {
 public:
  static constexpr LONG kType = FourCC("lyft");
  static constexpr LONG kDriveChanged = FourCC("lyft");
  static constexpr const char* kStoreName = "Settings";
  static constexpr const char* kFileName = "Data.xml";
  static constexpr const char* kDeviceNotFoundText =
      "We could not find any %s on your system. Please make sure it is connected to USB as a removable drive.";

  // The batch replaces existing files.
  CLyrafoldData();
  CLyrafoldData(const CLyrafoldData& other);
  CLyrafoldData& operator=(const CLyrafoldData& other);
  ~CLyrafoldData() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // Then audio that fits is copied, video converted, existing files replaced.
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Also copies fitting audio and converts video.
  void InitializeDevice(CPortableMediaConversion* profile) override;

  // The drive is the root folder of the volume where the device was found
  // (empty for none); anything else is refused.
  virtual CString ValidateDrive(const char* drive);
  virtual void SideEffectDriveChanged();
  bool SetDrive(const char* drive);
  const CString& GetDrive() const { return mDrive; }

  // Points the chosen profile's save folder at the device's root on the
  // drive; false (folder unchanged) without drive, catalogue, platform or
  // profile, or when the platform's root dir is not a plain folder.
  bool FindSaveLocation();
  // The folder of that kind of media on the device, ending with '/'; empty
  // when it cannot be formed or would not lie below the drive.
  CString GetVideoLocation() const;
  CString GetAudioLocation() const;
  CString GetPictureLocation() const;
  CString GetRingtoneLocation() const;

  CiTunesSync& GetSync() { return mSync; }
  CPersistList& GetPlayLists() { return mPlayLists; }
  void AddPlayList(CPlayListData* list);
  void RemovePlayList(CPlayListData* list);
  int GetPlayListCount() const { return mPlayLists.GetItemCount(); }
  CPlayListData* GetPlayList(int index) const { return static_cast<CPlayListData*>(mPlayLists.GetAt(index)); }
  CPlayListData* GetPlayList(const char* name) const;
  void ReadyToRemove();
  void ReallyRemove();

  // "Data.xml" in the user's data folder under "Settings".
  bool LoadDocument();
  bool SaveDocument();

 protected:
  static constexpr const char* kDriveTag = "drive";
  static constexpr const char* kSyncTag = "sync";
  static constexpr const char* kPlayListsTag = "play list";

  CString GetLocation(CTargetPlatform::EFolder kind) const;
  void ApplyLoadRules();

  CString mDrive;
  CiTunesSync mSync;
  CPersistList mPlayLists;
};
