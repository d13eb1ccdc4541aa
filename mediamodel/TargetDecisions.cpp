#include "mediamodel/TargetDecisions.h"

#include <sys/stat.h>

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/NamedLookup.h"
#include "uikit/storage/PersistStorageUtils.h"

// CTargetPlatform

IMPLEMENT_DATA_CLASS(CTargetPlatform, kType, CNamedObject::kType)

CTargetPlatform::CTargetPlatform()
    : mQuarnelId(0),
      mCanSync(false),
      mActive(true),
      mQuarnelActive(false),
      mLyrafoldActive(false),
      mSyncText("Sync to device."),
      mDefaultPlayList("Zandoro") {}

CTargetPlatform::CTargetPlatform(const CTargetPlatform& other) : CNamedObject(other) { *this = other; }

CTargetPlatform& CTargetPlatform::operator=(const CTargetPlatform& other) {
  CNamedObject::operator=(other);
  mQuarnelId = other.mQuarnelId;
  mCanSync = other.mCanSync;
  mActive = other.mActive;
  mQuarnelActive = other.mQuarnelActive;
  mLyrafoldActive = other.mLyrafoldActive;
  mSyncText = other.mSyncText;
  mDefaultPlayList = other.mDefaultPlayList;
  mNotes = other.mNotes;
  mRootDir = other.mRootDir;
  mVideoDir = other.mVideoDir;
  mAudioDir = other.mAudioDir;
  mPictureDir = other.mPictureDir;
  mRingtoneDir = other.mRingtoneDir;
  return *this;
}

CTargetPlatform::~CTargetPlatform() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, QuarnelId, LONG, LONG, mQuarnelId, kQuarnelIdChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, CanSync, bool, bool, mCanSync, kCanSyncChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, Active, bool, bool, mActive, kActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, QuarnelActive, bool, bool, mQuarnelActive, kQuarnelActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, LyrafoldActive, bool, bool, mLyrafoldActive, kLyrafoldActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, SyncText, CString, const char*, mSyncText, kSyncTextChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, DefaultPlayList, CString, const char*, mDefaultPlayList,
                              kDefaultPlayListChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, Notes, CString, const char*, mNotes, kNotesChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, RootDir, CString, const char*, mRootDir, kRootDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, VideoDir, CString, const char*, mVideoDir, kVideoDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, AudioDir, CString, const char*, mAudioDir, kAudioDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, PictureDir, CString, const char*, mPictureDir, kPictureDirChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetPlatform, RingtoneDir, CString, const char*, mRingtoneDir, kRingtoneDirChanged)

const CString& CTargetPlatform::GetFolder(EFolder kind) const {
  switch (kind) {
    case kVideoFolder:
      return mVideoDir;
    case kAudioFolder:
      return mAudioDir;
    case kPictureFolder:
      return mPictureDir;
    case kRingtoneFolder:
      break;
  }
  return mRingtoneDir;
}

CString CTargetPlatform::GetDeviceRoot(const char* drive) const {
  if (!UDeviceFolders::IsDriveRoot(drive)) return CString();
  CString root(drive);
  if (mRootDir.IsEmpty()) return root.Right(1) == "/" ? root : root + "/";
  return UDeviceFolders::Join(drive, drive, mRootDir);
}

CString CTargetPlatform::GetLocation(const char* drive, const char* deviceFolder, EFolder kind) const {
  const CString& folder = GetFolder(kind);
  if (folder.IsEmpty()) return CString();
  return UDeviceFolders::Join(drive, deviceFolder, folder);
}

bool CTargetPlatform::IsOnDrive(const char* drive) const {
  CString root = GetDeviceRoot(drive);
  if (root.IsEmpty()) return false;
  bool named = false;
  for (EFolder kind : {kVideoFolder, kAudioFolder, kPictureFolder, kRingtoneFolder}) {
    if (GetFolder(kind).IsEmpty()) continue;
    named = true;
    CString location = GetLocation(drive, root, kind);
    struct stat st {};
    if (location.IsEmpty() || ::stat(location, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return named;
}

void CTargetPlatform::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kQuarnelIdTag, mQuarnelId);
  storage.Save(kCanSyncTag, mCanSync);
  storage.Save(kActiveTag, mActive);
  storage.Save(kQuarnelActiveTag, mQuarnelActive);
  storage.Save(kLyrafoldActiveTag, mLyrafoldActive);
  storage.Save(kSyncTextTag, mSyncText.c_str());
  storage.Save(kDefaultPlayListTag, mDefaultPlayList.c_str());
  storage.Save(kNotesTag, mNotes.c_str());
  storage.Save(kRootDirTag, mRootDir.c_str());
  storage.Save(kVideoDirTag, mVideoDir.c_str());
  storage.Save(kAudioDirTag, mAudioDir.c_str());
  storage.Save(kPictureDirTag, mPictureDir.c_str());
  storage.Save(kRingtoneDirTag, mRingtoneDir.c_str());
}

void CTargetPlatform::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kQuarnelIdTag, mQuarnelId);
  storage.Load(kCanSyncTag, mCanSync);
  storage.Load(kActiveTag, mActive);
  storage.Load(kQuarnelActiveTag, mQuarnelActive);
  storage.Load(kLyrafoldActiveTag, mLyrafoldActive);
  LoadText(storage, kSyncTextTag, mSyncText);
  LoadText(storage, kDefaultPlayListTag, mDefaultPlayList);
  LoadText(storage, kNotesTag, mNotes);
  LoadText(storage, kRootDirTag, mRootDir);
  LoadText(storage, kVideoDirTag, mVideoDir);
  LoadText(storage, kAudioDirTag, mAudioDir);
  LoadText(storage, kPictureDirTag, mPictureDir);
  LoadText(storage, kRingtoneDirTag, mRingtoneDir);
}

// CTargetDecisions

CTargetDecisions* CTargetDecisions::sDecisions = nullptr;

CMetaClass CTargetDecisions::sMetaClass;
bool CTargetDecisions::sInitialized = CTargetDecisions::Initialize();
CPersistObject* CTargetDecisions::Create() { return new (std::nothrow) CTargetDecisions; }
bool CTargetDecisions::Initialize() {
  sMetaClass.SetType(kType);
  sMetaClass.SetNewObjectFunc(&CTargetDecisions::Create);
  return true;
}
LONG CTargetDecisions::GetObjectType() { return kType; }
bool CTargetDecisions::IsInstanceOf(LONG type) { return type == kType || CPersistObject::IsInstanceOf(type); }

// A clone does not become the current catalogue.
CPersistObject* CTargetDecisions::Clone() {
  CTargetDecisions* current = sDecisions;
  CTargetDecisions* copy = static_cast<CTargetDecisions*>(Create());
  sDecisions = current;
  if (copy) *copy = *this;
  return copy;
}

CTargetDecisions::CTargetDecisions() : mTargets(true), mPlatforms(true) { sDecisions = this; }

CTargetDecisions::CTargetDecisions(const CTargetDecisions& other)
    : CPersistObject(other), mTargets(other.mTargets), mPlatforms(other.mPlatforms) {}

CTargetDecisions& CTargetDecisions::operator=(const CTargetDecisions& other) {
  CPersistObject::operator=(other);
  mTargets = other.mTargets;
  mPlatforms = other.mPlatforms;
  return *this;
}

CTargetDecisions::~CTargetDecisions() {
  if (sDecisions == this) sDecisions = nullptr;
}

void CTargetDecisions::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mTargets.Save(kTargetsTag, storage);
  mPlatforms.Save(kPlatformsTag, storage);
}

void CTargetDecisions::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mTargets.Load(kTargetsTag, storage);
  mPlatforms.Load(kPlatformsTag, storage);
}

bool CTargetDecisions::LoadTargets() { return UPersistStorage::SystemLoad(*this, kStoreName, kFileName); }
bool CTargetDecisions::SaveTargets() { return UPersistStorage::SystemSave(*this, kStoreName, kFileName); }

void CTargetDecisions::AddTarget(CTargetConversion* rule) { mTargets.Add(rule); }
void CTargetDecisions::AddTarget(CTargetConversion* rule, int index) { mTargets.AddAt(rule, index); }
void CTargetDecisions::RemoveTarget(CTargetConversion* rule) { mTargets.Remove(rule); }
void CTargetDecisions::AddPlatform(CTargetPlatform* platform) { mPlatforms.Add(platform); }
void CTargetDecisions::AddPlatformAt(CTargetPlatform* platform, int index) {
  mPlatforms.AddAt(platform, index);
  EnsurePlatforms();
}
void CTargetDecisions::RemovePlatform(CTargetPlatform* platform) { mPlatforms.Remove(platform); }

CTargetConversion* CTargetDecisions::FindTarget(const char* platform, EMediaType type) const {
  for (int i = 0; i < GetTargetCount(); ++i) {
    CTargetConversion* rule = GetTarget(i);
    if (rule->GetActive() && rule->GetMediaType() == type && rule->GetPlatform() == CString(platform)) return rule;
  }
  return nullptr;
}

CTargetConversion* CTargetDecisions::FindTarget(const char* name, const char* platform, EMediaType type) const {
  for (int i = 0; i < GetTargetCount(); ++i) {
    CTargetConversion* rule = GetTarget(i);
    if (rule->GetActive() && rule->GetMediaType() == type && rule->GetPlatform() == CString(platform) &&
        rule->GetName() == CString(name))
      return rule;
  }
  return nullptr;
}

CTargetConversion* CTargetDecisions::CreateTarget(const char* name, const char* platform, EMediaType type) {
  CTargetConversion* rule = new CTargetConversion;
  rule->SetPlatform(platform);
  rule->SetName(name);
  rule->SetMediaType(type);
  AddTarget(rule);
  return rule;
}

CTargetConversion* CTargetDecisions::CreateNewTarget(const char* name, const char* platform, EMediaType type) {
  return FindTarget(name, platform, type) ? nullptr : CreateTarget(name, platform, type);
}

CTargetConversion* CTargetDecisions::EnsureTarget(const char* name, const char* platform, EMediaType type) {
  CTargetConversion* rule = FindTarget(name, platform, type);
  return rule ? rule : CreateTarget(name, platform, type);
}

CTargetPlatform* CTargetDecisions::FindPlatform(const char* name) const {
  return FindNamed<CTargetPlatform>(mPlatforms, name);
}

CTargetPlatform* CTargetDecisions::CreatePlatform(const char* name) {
  CTargetPlatform* platform = new CTargetPlatform;
  platform->SetName(name);
  AddPlatform(platform);
  return platform;
}

CTargetPlatform* CTargetDecisions::CreateNewPlatform(const char* name) {
  return FindPlatform(name) ? nullptr : CreatePlatform(name);
}

CTargetPlatform* CTargetDecisions::EnsurePlatform(const char* name) {
  CTargetPlatform* platform = FindPlatform(name);
  return platform ? platform : CreatePlatform(name);
}

void CTargetDecisions::EnsurePlatforms() {
  for (int i = 0; i < GetTargetCount(); ++i) EnsurePlatform(GetTarget(i)->GetPlatform());
}

void CTargetDecisions::EnsureTargets() {}

// Built-in rules. The sample rates are 48000 and 44100 Hz, and the MP3 rules
// write the MP3 format with the LAME encoder's catalogue name.

namespace {

struct VideoRule {
  const char* platform;
  const char* name;
  ESplitterType format;
  ULONG maxPixels, minPixels;
  const char* videoCodec;  // null: the default
  USHORT width, height;
  double rate;
  ULONG bitrate;
  USHORT minWidth, minHeight;
  double minRate;
  ULONG minBitrate;
  const char* audioCodec;
  ULONG sampleRate;
  USHORT channels;
  ULONG minSampleRate;
  USHORT minChannels;
  ULONG maxBitrate;
  bool discreteVideo, discreteFrameRate, discreteAudio;
  const char* wmProfile;  // null: no Windows Media settings
};

struct AudioRule {
  const char* platform;
  const char* name;
  ESplitterType format;
  const char* codec;
  ULONG sampleRate;
  USHORT channels;
  ULONG minSampleRate;
  USHORT minChannels;
  ULONG maxBitrate;
};

constexpr double kNtscRate = 29.97;
constexpr const char* kLame = "Lame_enc.dll";

void SetAudio(CAudioOutput2& audio, const char* codec, ULONG rate, USHORT channels) {
  if (codec) audio.SetDisplayName(codec);
  audio.GetAudioInfo().SetSampleRate(rate);
  audio.GetAudioInfo().SetChannel(channels);
}

void SetVideo(CVideoOutput2& video, const char* codec, USHORT width, USHORT height, double rate, ULONG bitrate) {
  if (codec) video.SetDisplayName(codec);
  video.GetVideoInfo().SetWidth(width);
  video.GetVideoInfo().SetHeight(height);
  video.GetVideoInfo().SetFrameRate(rate);
  video.SetBitrate(bitrate);
}

void Apply(CTargetConversion& rule, const VideoRule& r) {
  rule.SetSplitterType(r.format);
  rule.SetWantsVideo(true);
  rule.SetWantsAudio(true);
  rule.SetMaxVideoPixels(r.maxPixels);
  rule.SetMinVideoPixels(r.minPixels);
  SetVideo(rule.GetVideoOutput(0), r.videoCodec, r.width, r.height, r.rate, r.bitrate);
  SetAudio(rule.GetAudioOutput(0), r.audioCodec, r.sampleRate, r.channels);
  SetVideo(rule.GetMinVideoOutput(), nullptr, r.minWidth, r.minHeight, r.minRate, r.minBitrate);
  SetAudio(rule.GetMinAudioOutput(), nullptr, r.minSampleRate, r.minChannels);
  rule.SetMaxBitrate(r.maxBitrate);
  rule.SetDiscreteVideo(r.discreteVideo);
  rule.SetDiscreteFrameRate(r.discreteFrameRate);
  rule.SetDiscreteAudio(r.discreteAudio);
  if (r.wmProfile) {
    rule.GetWmOutput().SetVersion(9);
    rule.GetWmOutput().SetProfile(r.wmProfile);
  }
}

void Apply(CTargetConversion& rule, const AudioRule& r) {
  rule.SetSplitterType(r.format);
  rule.SetWantsAudio(true);
  rule.SetWantsVideo(false);
  SetAudio(rule.GetAudioOutput(0), r.codec, r.sampleRate, r.channels);
  SetAudio(rule.GetMinAudioOutput(), nullptr, r.minSampleRate, r.minChannels);
  rule.SetMaxBitrate(r.maxBitrate);
}

// Where a player keeps its media on its volume, and whether the sync program
// offers it. A player that names no folder is never found on a volume.
struct Folders {
  const char* video;
  const char* audio;
  const char* picture;
  const char* ringtone;
  bool lyrafoldActive;
};

// A player whose media no copy onto a volume reaches: it keeps its media
// in folders that its own database lists (files copied there are never
// played, and emptying them would take its library), or it talks only its
// media-transfer protocol and never shows up as a volume.
constexpr Folders kNotOffered{"", "", "", "", false};

void AddBuiltIn(CTargetDecisions& catalogue, const VideoRule& video, const AudioRule& audio, const Folders& folders) {
  if (CTargetConversion* rule = catalogue.CreateNewTarget(video.name, video.platform, kMediaTypeVideo))
    Apply(*rule, video);
  if (CTargetConversion* rule = catalogue.CreateNewTarget(audio.name, audio.platform, kMediaTypeAudio))
    Apply(*rule, audio);
  // A platform already there is the user's, and stays as it is.
  if (catalogue.FindPlatform(video.platform)) return;
  CTargetPlatform* platform = catalogue.CreatePlatform(video.platform);
  platform->SetVideoDir(folders.video);
  platform->SetAudioDir(folders.audio);
  platform->SetPictureDir(folders.picture);
  platform->SetRingtoneDir(folders.ringtone);
  platform->SetLyrafoldActive(folders.lyrafoldActive);
}

}  // namespace

void CTargetDecisions::AddiPodTarget() {
  AddBuiltIn(*this,
             {"iPod",
              "MPEG-4 for iPod, flexible resolution",
              kSplitterMpeg4,
              307200,
              4800,
              "MPEG-4 Video Improved",
              640,
              480,
              30,
              2500000,
              80,
              60,
              1,
              128000,
              "AAC-LC",
              48000,
              2,
              8000,
              1,
              2500000,
              false,
              true,
              false,
              nullptr},
             {"iPod", "AAC for iPod", kSplitterMpeg4, "AAC-LC", 48000, 2, 8000, 1, 320000},
             kNotOffered);
}

void CTargetDecisions::AddPSPTarget() {
  AddBuiltIn(*this,
             {"PSP",
              "MPEG-4 for PSP, 320 x 240",
              kSplitterffMpeg4Psp,
              76800,
              76800,
              "MPEG-4",
              320,
              240,
              kNtscRate,
              800000,
              320,
              240,
              kNtscRate,
              128000,
              "AAC",
              24000,
              2,
              24000,
              2,
              800000,
              true,
              true,
              true,
              nullptr},
             {"PSP", "MP3 for PSP", kSplitterMp3, kLame, 48000, 2, 8000, 1, 320000},
             // Its memory stick's folders: the player lists the MPEG-4 files
             // of MP_ROOT\100MNV01 (numbered names, a thumbnail beside each).
             {CTargetDecisions::kPspVideoFolder, "MUSIC", "PICTURE", "", true});
}

void CTargetDecisions::AddPMCTarget() {
  AddBuiltIn(*this,
             {"PMC",
              "WMV for PMC",
              kSplitterWmvProfileCustom,
              76800,
              4800,
              nullptr,
              320,
              240,
              kNtscRate,
              800000,
              80,
              60,
              16,
              128000,
              nullptr,
              44100,
              2,
              44100,
              1,
              800000,
              false,
              false,
              false,
              "PMC"},
             {"PMC", "WMA for PMC", kSplitterWmv, nullptr, 44100, 2, 11025, 1, 320000},
             kNotOffered);
}

void CTargetDecisions::AddZenVisionTarget() {
  AddBuiltIn(*this,
             {"Zen Vision",
              "WMV for Zen Vision, up to 320 x 240",
              kSplitterWmvProfileCustom,
              76800,
              4800,
              nullptr,
              320,
              240,
              25,
              800000,
              80,
              60,
              16,
              128000,
              nullptr,
              44100,
              2,
              44100,
              1,
              800000,
              false,
              false,
              false,
              "Zen Vision"},
             {"Zen Vision", "WMA for Zen Vision", kSplitterWmv, nullptr, 44100, 2, 11025, 1, 320000},
             kNotOffered);
}

void CTargetDecisions::AddZuneTarget() {
  AddBuiltIn(*this,
             {"Zune",
              "WMV for Zune, up to 320 x 240",
              kSplitterWmv,
              76800,
              4800,
              nullptr,
              320,
              240,
              kNtscRate,
              800000,
              80,
              60,
              15,
              128000,
              nullptr,
              48000,
              2,
              8000,
              1,
              800000,
              false,
              false,
              false,
              nullptr},
             {"Zune", "WMA for Zune", kSplitterWmv, nullptr, 48000, 2, 8000, 1, 320000},
             kNotOffered);
}

void CTargetDecisions::AddArchosTarget() {
  AddBuiltIn(*this,
             {"Archos",
              "MPEG-4 for Archos",
              kSplitterMpeg4,
              307200,
              4800,
              "MPEG-4 Video Improved",
              640,
              480,
              kNtscRate,
              2500000,
              0,
              0,
              15,
              128000,
              "AAC-LC",
              48000,
              2,
              8000,
              1,
              800000,
              false,
              false,
              false,
              nullptr},
             {"Archos", "WMA for Archos", kSplitterWmv, nullptr, 48000, 2, 8000, 1, 320000},
             // A disk drive with its own media folders at the root.
             {"Video", "Music", "Pictures", "", true});
}

void CTargetDecisions::Add3GPTarget() {
  AddBuiltIn(*this,
             {"Cell Phone",
              "3GP for GSM Phones",
              kSplitter3gp,
              76800,
              12288,
              "MPEG-4 Video",
              320,
              240,
              15,
              160000,
              128,
              96,
              8,
              96000,
              "AAC-LC",
              48000,
              2,
              8000,
              1,
              800000,
              false,
              false,
              false,
              nullptr},
             {"Cell Phone", "MP3 for Cell Phones", kSplitterMp3, kLame, 48000, 2, 8000, 1, 800000},
             // The media folders a phone keeps on its memory card.
             {"Movies", "Music", "Pictures", "Ringtones", true});
}

void CTargetDecisions::AddFlashTarget() {}
void CTargetDecisions::AddQTStreamingTarget() {}
void CTargetDecisions::AddRMStreamingTarget() {}
void CTargetDecisions::AddWMStreamingTarget() {}
