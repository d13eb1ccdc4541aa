/*
 * Manages conversion profiles for target devices and hands out numbers for PSP file names. A
 * profile's name is also its platform key: when it changes, the video and audio targets are
 * matched against the shared catalogue CTargetDecisions::sDecisions, and a chosen target sets the
 * device's maximum bitrate. CZandoroData keeps the list of profiles and the name of the selected
 * one, and creates missing profiles through EnsureDevice. Without a catalogue the targets and
 * limits stay as they are. The PSP counter is static, so all CZandoroData objects share it.
 */
#include "mediamodel/ZandoroData.h"

#include <set>
#include <string>

#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "datakit/DataClass.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/NamedLookup.h"
#include "platform/win32/files.h"

// CTargetDevice

IMPLEMENT_DATA_CLASS(CTargetDevice, kType)

CTargetDevice::CTargetDevice() : mQuality(100), mVideoMaxBitrate(800000), mAudioMaxBitrate(192000) {}
CTargetDevice::CTargetDevice(const CTargetDevice& other)
    : CPersistObject(other),
      mQuality(other.mQuality),
      mVideoMaxBitrate(other.mVideoMaxBitrate),
      mAudioMaxBitrate(other.mAudioMaxBitrate) {}

CTargetDevice& CTargetDevice::operator=(const CTargetDevice& other) {
  CPersistObject::operator=(other);
  mQuality = other.mQuality;
  mVideoMaxBitrate = other.mVideoMaxBitrate;
  mAudioMaxBitrate = other.mAudioMaxBitrate;
  return *this;
}

CTargetDevice::~CTargetDevice() = default;

unsigned char CTargetDevice::ValidateQuality(unsigned char quality) {
  // Up to the next multiple of 5; a multiple of 5 is already valid and stays.
  int q = (quality + 4) / 5 * 5;
  // Works in int, so the rounding cannot overflow the byte: 82 gives 85, 0 is raised to 5, and 255
  // stays 255 until it is cut to 100.
  return static_cast<unsigned char>(q < 5 ? 5 : q > 100 ? 100 : q);
}
void CTargetDevice::SideEffectQualityChanged() {}
IMPLEMENT_DATA_SETTER(CTargetDevice, Quality, unsigned char, mQuality, kQualityChanged)
ULONG CTargetDevice::ValidateVideoMaxBitrate(ULONG bitrate) {
  // Holds the value between 160000 and 2500000: 100000 becomes 160000 and 3000000 becomes 2500000.
  return bitrate < 160000 ? 160000 : bitrate > 2500000 ? 2500000 : bitrate;
}
void CTargetDevice::SideEffectVideoMaxBitrateChanged() {}
IMPLEMENT_DATA_SETTER(CTargetDevice, VideoMaxBitrate, ULONG, mVideoMaxBitrate, kVideoMaxBitrateChanged)
ULONG CTargetDevice::ValidateAudioMaxBitrate(ULONG bitrate) {
  // Holds the value between 8000 and 320000.
  return bitrate < 8000 ? 8000 : bitrate > 320000 ? 320000 : bitrate;
}
void CTargetDevice::SideEffectAudioMaxBitrateChanged() {}
IMPLEMENT_DATA_SETTER(CTargetDevice, AudioMaxBitrate, ULONG, mAudioMaxBitrate, kAudioMaxBitrateChanged)

void CTargetDevice::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kQualityTag, mQuality);
  storage.Save(kVideoMaxBitrateTag, mVideoMaxBitrate);
  storage.Save(kAudioMaxBitrateTag, mAudioMaxBitrate);
}

// Values are taken as stored; the limits of the Validate methods are not applied here.
void CTargetDevice::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kQualityTag, mQuality);
  storage.Load(kVideoMaxBitrateTag, mVideoMaxBitrate);
  storage.Load(kAudioMaxBitrateTag, mAudioMaxBitrate);
}

// CPortableMediaConversion

namespace {

// Looks up a target by name for one platform and media type. Null means there is no catalogue or
// no match, so callers need no catalogue test of their own.
CTargetConversion* ActiveRule(const char* name, const char* platform, EMediaType type) {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  return catalogue ? catalogue->FindTarget(name, platform, type) : nullptr;
}

// Gives a default target when no target name is known yet.
CTargetConversion* FirstRule(const char* platform, EMediaType type) {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  return catalogue ? catalogue->FindTarget(platform, type) : nullptr;
}

// Null or empty text keeps the current value. The properties validated with this can therefore be
// replaced through their setters but not cleared.
CString NotEmpty(const char* text, const CString& current) { return text && *text ? CString(text) : current; }

}  // namespace

IMPLEMENT_DATA_CLASS(CPortableMediaConversion, kType, CNamedObject::kType)

CPortableMediaConversion::CPortableMediaConversion()
    : mCopyCompatibleVideo(false),
      mCopyCompatibleAudio(false),
      mAddToSync(true),
      mAddToPlayList(true),
      mCreateAlbumFolder(false),
      mPlayList("Zandoro") {}

CPortableMediaConversion::CPortableMediaConversion(const CPortableMediaConversion& other)
    : CNamedObject(other),
      mVideoTarget(other.mVideoTarget),
      mAudioTarget(other.mAudioTarget),
      mCopyCompatibleVideo(other.mCopyCompatibleVideo),
      mCopyCompatibleAudio(other.mCopyCompatibleAudio),
      mAddToSync(other.mAddToSync),
      mAddToPlayList(other.mAddToPlayList),
      mCreateAlbumFolder(other.mCreateAlbumFolder),
      mPlayList(other.mPlayList),
      mDevice(other.mDevice),
      mSaveDir(other.mSaveDir) {}

CPortableMediaConversion& CPortableMediaConversion::operator=(const CPortableMediaConversion& other) {
  CNamedObject::operator=(other);
  mVideoTarget = other.mVideoTarget;
  mAudioTarget = other.mAudioTarget;
  mCopyCompatibleVideo = other.mCopyCompatibleVideo;
  mCopyCompatibleAudio = other.mCopyCompatibleAudio;
  mAddToSync = other.mAddToSync;
  mAddToPlayList = other.mAddToPlayList;
  mCreateAlbumFolder = other.mCreateAlbumFolder;
  mPlayList = other.mPlayList;
  mDevice = other.mDevice;
  mSaveDir = other.mSaveDir;
  return *this;
}

CPortableMediaConversion::~CPortableMediaConversion() = default;

// Runs in two steps. Targets that the new platform does not offer are dropped first, then empty
// targets get the catalogue's default for the platform. A target that is still offered stays; one
// without a default remains empty.
void CPortableMediaConversion::SideEffectNameChanged() {
  if (!CTargetDecisions::sDecisions) return;
  // Emptied directly, because SetVideoTarget with an empty name would keep the old one.
  if (!mVideoTarget.IsEmpty() && !ActiveRule(mVideoTarget, mName, kMediaTypeVideo)) mVideoTarget.Empty();
  if (!mAudioTarget.IsEmpty() && !ActiveRule(mAudioTarget, mName, kMediaTypeAudio)) mAudioTarget.Empty();
  if (mVideoTarget.IsEmpty())
    if (CTargetConversion* rule = FirstRule(mName, kMediaTypeVideo)) SetVideoTarget(rule->GetName());
  if (mAudioTarget.IsEmpty())
    if (CTargetConversion* rule = FirstRule(mName, kMediaTypeAudio)) SetAudioTarget(rule->GetName());
}

CString CPortableMediaConversion::ValidateVideoTarget(const char* name) { return NotEmpty(name, mVideoTarget); }
// Carries the target's bitrate limit over to the device, whose own range still applies: a limit of
// 3000000 ends up as 2500000. If no target matches, the former limit stays.
void CPortableMediaConversion::SideEffectVideoTargetChanged() {
  if (CTargetConversion* rule = ActiveRule(mVideoTarget, mName, kMediaTypeVideo))
    mDevice.SetVideoMaxBitrate(rule->GetMaxBitrate());
}
IMPLEMENT_DATA_SETTER(CPortableMediaConversion, VideoTarget, const char*, mVideoTarget, kVideoTargetChanged)
CString CPortableMediaConversion::ValidateAudioTarget(const char* name) { return NotEmpty(name, mAudioTarget); }
// The same for audio, where the device's range ends at 320000.
void CPortableMediaConversion::SideEffectAudioTargetChanged() {
  if (CTargetConversion* rule = ActiveRule(mAudioTarget, mName, kMediaTypeAudio))
    mDevice.SetAudioMaxBitrate(rule->GetMaxBitrate());
}
IMPLEMENT_DATA_SETTER(CPortableMediaConversion, AudioTarget, const char*, mAudioTarget, kAudioTargetChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPortableMediaConversion, CopyCompatibleVideo, bool, bool, mCopyCompatibleVideo,
                              kCopyCompatibleVideoChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPortableMediaConversion, CopyCompatibleAudio, bool, bool, mCopyCompatibleAudio,
                              kCopyCompatibleAudioChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPortableMediaConversion, AddToSync, bool, bool, mAddToSync, kAddToSyncChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPortableMediaConversion, AddToPlayList, bool, bool, mAddToPlayList,
                              kAddToPlayListChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPortableMediaConversion, CreateAlbumFolder, bool, bool, mCreateAlbumFolder,
                              kCreateAlbumFolderChanged)
CString CPortableMediaConversion::ValidatePlayList(const char* name) { return NotEmpty(name, mPlayList); }
void CPortableMediaConversion::SideEffectPlayListChanged() {}
IMPLEMENT_DATA_SETTER(CPortableMediaConversion, PlayList, const char*, mPlayList, kPlayListChanged)

char* CPortableMediaConversion::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mSaveDir.Validate(true);
}

// Builds the folder that files of an album go to. With a save folder "Music/" and the usable name
// "Live" the result is "Music/Live/". If album folders are off, or nothing of the album name is
// left after SafeComponent, the save folder itself is returned.
CString CPortableMediaConversion::GetAlbumFolder(const char* album) const {
  CString folder = UDataPath::AsFolder(mSaveDir.GetFilePath());
  if (!mCreateAlbumFolder) return folder;
  CString name = UDeviceFolders::SafeComponent(album);
  return name.IsEmpty() ? folder : folder + name + "/";
}

void CPortableMediaConversion::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kVideoTargetTag, mVideoTarget.c_str());
  storage.Save(kAudioTargetTag, mAudioTarget.c_str());
  storage.Save(kCopyCompatibleVideoTag, mCopyCompatibleVideo);
  storage.Save(kCopyCompatibleAudioTag, mCopyCompatibleAudio);
  storage.Save(kAddToSyncTag, mAddToSync);
  storage.Save(kAddToPlayListTag, mAddToPlayList);
  storage.Save(kCreateAlbumFolderTag, mCreateAlbumFolder);
  storage.Save(kPlayListTag, mPlayList.c_str());
  mDevice.Save(kDeviceTag, storage);
  mSaveDir.Save(kSaveDirTag, storage);
}

// The reads bypass the setters, so stored targets are not matched against the catalogue here;
// CZandoroData::EnsureDevice does that for a profile it finds.
void CPortableMediaConversion::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  LoadText(storage, kVideoTargetTag, mVideoTarget);
  LoadText(storage, kAudioTargetTag, mAudioTarget);
  storage.Load(kCopyCompatibleVideoTag, mCopyCompatibleVideo);
  storage.Load(kCopyCompatibleAudioTag, mCopyCompatibleAudio);
  storage.Load(kAddToSyncTag, mAddToSync);
  storage.Load(kAddToPlayListTag, mAddToPlayList);
  storage.Load(kCreateAlbumFolderTag, mCreateAlbumFolder);
  LoadText(storage, kPlayListTag, mPlayList);
  mDevice.Load(kDeviceTag, storage);
  mSaveDir.Load(kSaveDirTag, storage);
}

// CZandoroData

USHORT CZandoroData::sPspSequence = 10000;

IMPLEMENT_DATA_CLASS(CZandoroData, kType, CConversionBatch::kType)

CZandoroData::CZandoroData() : mDevices(true) {}
CZandoroData::CZandoroData(const CZandoroData& other)
    : CConversionBatch(other), mDevice(other.mDevice), mDevices(other.mDevices) {}

CZandoroData& CZandoroData::operator=(const CZandoroData& other) {
  CConversionBatch::operator=(other);
  mDevice = other.mDevice;
  mDevices = other.mDevices;
  return *this;
}

CZandoroData::~CZandoroData() = default;

// Clears the content of the profiles but leaves them in the list, and does not touch the selected
// device name.
void CZandoroData::Clear() {
  CConversionBatch::Clear();
  for (int i = 0; i < GetDeviceCount(); ++i) GetDevice(i)->Clear();
}

char* CZandoroData::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  // The selection is stored as a name, so it can point to a profile that is not in the list; that
  // case gives the message below.
  CPortableMediaConversion* profile = FindDevice(mDevice);
  if (!profile) return UStringBuffer::Text("No target profile selected.");
  return profile->Validate();
}

CString CZandoroData::ValidateDevice(const char* name) { return NotEmpty(name, mDevice); }
void CZandoroData::SideEffectDeviceChanged() {}
IMPLEMENT_DATA_SETTER(CZandoroData, Device, const char*, mDevice, kDeviceChanged)

void CZandoroData::AddDevice(CPortableMediaConversion* profile) { mDevices.Add(profile); }
void CZandoroData::RemoveDevice(CPortableMediaConversion* profile) { mDevices.Remove(profile); }

CPortableMediaConversion* CZandoroData::FindDevice(const char* name) const {
  return FindNamed<CPortableMediaConversion>(mDevices, name);
}

// Returns the profile of that name, creating it if needed, so the result is not null.
CPortableMediaConversion* CZandoroData::EnsureDevice(const char* name) {
  if (CPortableMediaConversion* profile = FindDevice(name)) {
    // The catalogue may differ from the one the profile was set up with, so its targets are
    // matched again. Its other settings stay as the user left them.
    profile->SideEffectNameChanged();
    return profile;
  }
  auto* profile = new CPortableMediaConversion;
  // The name has to be set before InitializeDevice, which does nothing for a profile without one
  // and uses the name to find the platform.
  profile->SetName(name);
  AddDevice(profile);
  InitializeDevice(profile);
  return profile;
}

// Gives a new profile the defaults of its platform. It overwrites sync, playlist, quality and
// bitrate limits, so calling it on a profile in use would discard the user's choices.
void CZandoroData::InitializeDevice(CPortableMediaConversion* profile) {
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  if (!profile || !catalogue || profile->GetName().IsEmpty()) return;
  const CString& name = profile->GetName();
  CTargetPlatform* platform = catalogue->FindPlatform(name);
  if (platform && platform->GetCanSync()) {
    profile->SetAddToSync(true);
    profile->SetAddToPlayList(true);
    // If the platform has no default playlist name, the setter keeps the present one.
    profile->SetPlayList(platform->GetDefaultPlayList());
    profile->GetDevice().SetQuality(100);
  }
  // Sets the limit from the target already chosen; without a matching target the device keeps its
  // value.
  if (CTargetConversion* rule = catalogue->FindTarget(profile->GetVideoTarget(), name, kMediaTypeVideo))
    profile->GetDevice().SetVideoMaxBitrate(rule->GetMaxBitrate());
  if (CTargetConversion* rule = catalogue->FindTarget(profile->GetAudioTarget(), name, kMediaTypeAudio))
    profile->GetDevice().SetAudioMaxBitrate(rule->GetMaxBitrate());
}

// Returns the current number and moves the shared counter on. From its start value 10000 the
// counter is first raised, so the first call returns 10001 and leaves 10002.
USHORT CZandoroData::UsePspSequence() {
  if (sPspSequence < kFirstPspNumber) sPspSequence = kFirstPspNumber;
  return sPspSequence++;  // 65535 is followed by 0, which starts again at 10001
}

// The capitals matter: the folder search compares this name with names turned to capitals. Number
// 10001 gives "M4V10001.MP4".
CString CZandoroData::PspFileName(ULONG number) {
  CString name;
  name.Format("M4V%u.MP4", static_cast<unsigned>(number));
  return name;
}

// Finds the next number whose file name does not yet exist in the folder. If M4V10001.MP4 and
// M4V10002.MP4 exist and the counter is at its start, the result is 10003. Skipped numbers are
// used up as well. Without a folder the next number is returned unchecked.
USHORT CZandoroData::UsePspSequence(const char* folder) {
  CString base = UDataPath::AsFolder(folder ? folder : "");
  if (base.IsEmpty()) return UsePspSequence();
  // A device's file system does not tell letter cases apart: "m4v10001.mp4"
  // takes the number 10001 as much as "M4V10001.MP4" does.
  std::set<std::string> taken;
  for (std::string& name : win32::ListFolder(base.c_str())) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    taken.insert(std::move(name));
  }
  // The limit allows one try for each number from kFirstPspNumber to 65535, so the search ends
  // after a full round even if the counter started in the middle.
  for (ULONG tries = 0; tries <= 0xFFFFu - kFirstPspNumber; ++tries) {
    USHORT number = UsePspSequence();
    if (!taken.count(PspFileName(number).c_str())) return number;
  }
  // 0 lies below kFirstPspNumber, so it cannot be mistaken for a usable number.
  return 0;  // every number is taken
}

void CZandoroData::SaveSelf(const char* key, CPersistStorage& storage) {
  CConversionBatch::SaveSelf(key, storage);
  storage.Save(kDeviceTag, mDevice.c_str());
  mDevices.Save(kDevicesTag, storage);
  // The static counter is saved with the object, so numbering can go on from here after a load.
  storage.Save(kPspSequenceTag, sPspSequence);
}

void CZandoroData::LoadSelf(const char* key, CPersistStorage& storage) {
  CConversionBatch::LoadSelf(key, storage);
  LoadText(storage, kDeviceTag, mDevice);
  mDevices.Load(kDevicesTag, storage);
  // Starts at 0 so that, if no value is read, the test below fails and the counter stays as it is.
  USHORT stored = 0;
  storage.Load(kPspSequenceTag, stored);
  // Changes the counter for all CZandoroData objects. Values below the first number, such as the
  // start value 10000, are ignored.
  if (stored >= kFirstPspNumber) sPspSequence = stored;
}
