// The portable-device document: the batch of files to convert, the chosen
// device and one profile per device the user has set up (its rules, what to
// do with files that already fit, where the files go and the device's caps).
#pragma once

#include "datakit/NamedObject.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/TargetDecisions.h"

class CTargetDevice : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tdev");
  static constexpr LONG kQualityChanged = FourCC("tdew");
  static constexpr LONG kVideoMaxBitrateChanged = FourCC("tdex");
  static constexpr LONG kAudioMaxBitrateChanged = FourCC("tdey");

  CTargetDevice();
  CTargetDevice(const CTargetDevice& other);
  CTargetDevice& operator=(const CTargetDevice& other);
  ~CTargetDevice() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // 5 times the integer part of q x 0.2 + 1, within 5..100.
  virtual unsigned char ValidateQuality(unsigned char quality);
  virtual void SideEffectQualityChanged();
  // Within 160000..2500000.
  virtual ULONG ValidateVideoMaxBitrate(ULONG bitrate);
  virtual void SideEffectVideoMaxBitrateChanged();
  // Within 8000..320000.
  virtual ULONG ValidateAudioMaxBitrate(ULONG bitrate);
  virtual void SideEffectAudioMaxBitrateChanged();

  bool SetQuality(unsigned char quality);
  unsigned char GetQuality() const { return mQuality; }
  bool SetVideoMaxBitrate(ULONG bitrate);
  ULONG GetVideoMaxBitrate() const { return mVideoMaxBitrate; }
  bool SetAudioMaxBitrate(ULONG bitrate);
  ULONG GetAudioMaxBitrate() const { return mAudioMaxBitrate; }

 protected:
  static constexpr const char* kQualityTag = "quality";
  static constexpr const char* kVideoMaxBitrateTag = "video max";
  static constexpr const char* kAudioMaxBitrateTag = "audio max";

  unsigned char mQuality;
  ULONG mVideoMaxBitrate;
  ULONG mAudioMaxBitrate;
};

// A device profile; its name is the device's platform name.
class CPortableMediaConversion : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("pmed");
  static constexpr LONG kVideoTargetChanged = FourCC("pmek");
  static constexpr LONG kAudioTargetChanged = FourCC("pmel");
  static constexpr LONG kCopyCompatibleVideoChanged = FourCC("pmee");
  static constexpr LONG kCopyCompatibleAudioChanged = FourCC("pmef");
  static constexpr LONG kAddToSyncChanged = FourCC("pmeg");
  static constexpr LONG kAddToPlayListChanged = FourCC("pmeh");
  static constexpr LONG kCreateAlbumFolderChanged = FourCC("pmei");
  static constexpr LONG kPlayListChanged = FourCC("pmej");

  CPortableMediaConversion();
  CPortableMediaConversion(const CPortableMediaConversion& other);
  CPortableMediaConversion& operator=(const CPortableMediaConversion& other);
  ~CPortableMediaConversion() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Fits the rules to the new platform: drops a rule it lacks, then takes
  // its first active rule where none is set.
  void SideEffectNameChanged() override;
  // The three texts refuse an empty text.
  virtual CString ValidateVideoTarget(const char* name);
  // Takes the rule's bitrate limit into the caps.
  virtual void SideEffectVideoTargetChanged();
  virtual CString ValidateAudioTarget(const char* name);
  virtual void SideEffectAudioTargetChanged();
  virtual bool ValidateCopyCompatibleVideo(bool copy);
  virtual void SideEffectCopyCompatibleVideoChanged();
  virtual bool ValidateCopyCompatibleAudio(bool copy);
  virtual void SideEffectCopyCompatibleAudioChanged();
  virtual bool ValidateAddToSync(bool add);
  virtual void SideEffectAddToSyncChanged();
  virtual bool ValidateAddToPlayList(bool add);
  virtual void SideEffectAddToPlayListChanged();
  virtual bool ValidateCreateAlbumFolder(bool create);
  virtual void SideEffectCreateAlbumFolderChanged();
  virtual CString ValidatePlayList(const char* name);
  virtual void SideEffectPlayListChanged();
  // Its own check, then the save folder.
  using CPersistObject::Validate;
  virtual char* Validate();

  bool SetVideoTarget(const char* name);
  CString GetVideoTarget() const { return mVideoTarget; }
  bool SetAudioTarget(const char* name);
  CString GetAudioTarget() const { return mAudioTarget; }
  bool SetCopyCompatibleVideo(bool copy);
  bool GetCopyCompatibleVideo() const { return mCopyCompatibleVideo; }
  bool SetCopyCompatibleAudio(bool copy);
  bool GetCopyCompatibleAudio() const { return mCopyCompatibleAudio; }
  bool SetAddToSync(bool add);
  bool GetAddToSync() const { return mAddToSync; }
  bool SetAddToPlayList(bool add);
  bool GetAddToPlayList() const { return mAddToPlayList; }
  bool SetCreateAlbumFolder(bool create);
  bool GetCreateAlbumFolder() const { return mCreateAlbumFolder; }
  bool SetPlayList(const char* name);
  CString GetPlayList() const { return mPlayList; }
  CTargetDevice& GetDevice() { return mDevice; }
  CSaveDir2& GetSaveDir() { return mSaveDir; }

  // The folder a converted file goes to: the save folder, and below it a
  // folder named after the album (reduced to one safe name) when album
  // folders are on and the album gives a name; ends with '/'.
  CString GetAlbumFolder(const char* album) const;

 protected:
  static constexpr const char* kVideoTargetTag = "video target";
  static constexpr const char* kAudioTargetTag = "audio target";
  static constexpr const char* kCopyCompatibleVideoTag = "copy compatible video";
  static constexpr const char* kCopyCompatibleAudioTag = "copy compatible audio";
  static constexpr const char* kAddToSyncTag = "add to sync";
  static constexpr const char* kAddToPlayListTag = "add to play list";
  static constexpr const char* kCreateAlbumFolderTag = "create album folder";
  static constexpr const char* kPlayListTag = "play list";
  static constexpr const char* kDeviceTag = "settings";
  static constexpr const char* kSaveDirTag = "dir";

  CString mVideoTarget;
  CString mAudioTarget;
  bool mCopyCompatibleVideo;
  bool mCopyCompatibleAudio;
  bool mAddToSync;
  bool mAddToPlayList;
  bool mCreateAlbumFolder;
  CString mPlayList;
  CTargetDevice mDevice;
  CSaveDir2 mSaveDir;
};

class CZandoroData : public CConversionBatch {
 public:
  static constexpr LONG kType = FourCC("zndd");
  static constexpr LONG kDeviceChanged = FourCC("znde");
  static constexpr USHORT kFirstPspNumber = 10001;

  CZandoroData();
  CZandoroData(const CZandoroData& other);
  CZandoroData& operator=(const CZandoroData& other);
  ~CZandoroData() override;
  DECLARE_PERSISTENT_CLASS();
  // Empties the batch; the profiles and the chosen device stay.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Its own check, then the profile of the chosen device.
  using CConversionBatch::Validate;
  char* Validate() override;

  // Refuses an empty text.
  virtual CString ValidateDevice(const char* name);
  virtual void SideEffectDeviceChanged();
  // Applies the platform's sync options and the rules' bitrate limits.
  virtual void InitializeDevice(CPortableMediaConversion* profile);

  bool SetDevice(const char* name);
  CString GetDevice() const { return mDevice; }
  void AddDevice(CPortableMediaConversion* profile);
  void RemoveDevice(CPortableMediaConversion* profile);
  int GetDeviceCount() const { return mDevices.GetItemCount(); }
  CPortableMediaConversion* GetDevice(int index) const {
    return static_cast<CPortableMediaConversion*>(mDevices.GetAt(index));
  }
  CPortableMediaConversion* FindDevice(const char* name) const;
  CPortableMediaConversion* EnsureDevice(const char* name);

  // The next number of the PSP file names ("M4V%d.MP4"), from 10001 on; the
  // 16-bit counter starts again at 10001 after 65535. The form with a folder
  // skips every number whose file already exists there in any letter case
  // (as a device's file system sees it), so a counter that
  // started over does not write over earlier files (0: every number taken).
  static USHORT UsePspSequence();
  static USHORT UsePspSequence(const char* folder);
  static CString PspFileName(ULONG number);
  static USHORT sPspSequence;

 protected:
  static constexpr const char* kDeviceTag = "device";
  static constexpr const char* kDevicesTag = "devices";
  static constexpr const char* kPspSequenceTag = "psp sequence";

  CString mDevice;
  CPersistList mDevices;
};
