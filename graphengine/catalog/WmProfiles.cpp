/*
 * Wraps Windows Media profile objects in records that can describe, copy, reshape and dump them,
 * and keeps such records in lists by runtime version. A change to a bound record runs through
 * ModifyStreams or KeepOnly, which edit the runtime profile itself, and ReadDescription then
 * brings the flags, bitrate and name back in line where the change can affect them. The clone
 * methods first take an independent copy by way of the profile's text and then apply the same
 * change methods to it, so the source profile stays as it was. The catalogue passes ownership
 * downwards: it finds or makes the version, whose list takes the profile or deletes it.
 */
#include "graphengine/catalog/WmProfiles.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/persist/PersistStorage.h"
#include "graphengine/catalog/AudioCodecInfo.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "platform/com/automation.h"
#include "platform/win32/files.h"
#include "platform/wmf/wmsdk.h"
#include "winkit/DirectoryUtils.h"

namespace {

// A non-null result carries a reference from QueryInterface that the caller must release. A null
// object and an unsupported interface both give null, so callers need one test.
template <class I>
I* Query(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

// The media type of a stream's media properties: the structure and its
// format block in one buffer; empty when a step fails.
std::vector<BYTE> ReadMediaType(IWMMediaProps* props) {
  // The first call, without a buffer, asks for the size, which covers the structure and the format
  // block behind it. A size below the structure is refused because callers read its fields
  // straight from the buffer. pbFormat points at memory inside this buffer, so the vector must
  // live as long as the media type is used.
  DWORD size = 0;
  if (FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE)) return {};
  std::vector<BYTE> buffer(size);
  if (FAILED(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size))) return {};
  return buffer;
}

// Runs change(media type) on every stream of the kind whose media type has
// that format type and a format block of the change's size, and reconfigures
// the stream in the profile.
template <class Change>
void ModifyStreams(IWMProfile* profile, const GUID& major, const GUID& formatType, ULONG bitrate, Change change) {
  // A stream that cannot be fetched is skipped and the loop goes on, so one failure does not stop
  // the change for the others. No result is reported to the caller.
  DWORD count = 0;
  if (!profile || FAILED(profile->GetStreamCount(&count))) return;
  for (DWORD i = 0; i < count; ++i) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(profile->GetStream(i, &config)) || !config) continue;
    GUID type = GUID_NULL;
    if (SUCCEEDED(config->GetStreamType(&type)) && type == major) {
      // Zero keeps the stream's present bitrate. The rate is set outside the media type checks, so
      // it also reaches a stream of the right kind whose format block does not match.
      if (bitrate) config->SetBitrate(bitrate);
      if (IWMMediaProps* props = Query<IWMMediaProps>(config, IID_IWMMediaProps)) {
        std::vector<BYTE> buffer = ReadMediaType(props);
        auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
        // The empty test must come first, since mt points at no structure when the read failed.
        // The size test lets the change cast pbFormat to its own header and write there without
        // running past the block.
        if (!buffer.empty() && mt->formattype == formatType && mt->pbFormat && mt->cbFormat >= change.size) {
          change(*mt);
          props->SetMediaType(mt);
        }
        props->Release();
      }
      // The configuration object is apart from the profile: what was set on it takes effect in the
      // profile only through this call.
      profile->ReconfigStream(config);
    }
    config->Release();
  }
}

// Zero stands for "leave as it is" in each value; width and height count only as a pair. The size
// member is what ModifyStreams compares with the format block's length before it calls the change.
struct VideoChange {
  size_t size = sizeof(VIDEOINFOHEADER);
  ULONG width, height;
  double frameRate;
  ULONG bitrate;
  void operator()(WM_MEDIA_TYPE& type) const {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
    if (width && height) {
      // Both rectangles keep their origin and get the new extent: a left edge of 8 with a width of
      // 640 gives a right edge of 648.
      info->rcSource.right = info->rcSource.left + static_cast<LONG>(width);
      info->rcSource.bottom = info->rcSource.top + static_cast<LONG>(height);
      info->rcTarget.right = info->rcTarget.left + static_cast<LONG>(width);
      info->rcTarget.bottom = info->rcTarget.top + static_cast<LONG>(height);
      info->bmiHeader.biWidth = static_cast<LONG>(width);
      // A negative height marks a top-down picture, so the sign is carried over: -240 changed to a
      // height of 480 becomes -480.
      info->bmiHeader.biHeight = info->bmiHeader.biHeight < 0 ? -static_cast<LONG>(height) : static_cast<LONG>(height);
    }
    // Frame time is in units of 100 ns, rounded to the nearest: 25 frames per second give 400000,
    // and 29.97 give 333667. The test for zero also prevents the division by it.
    if (frameRate != 0) info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(10000000.0 / frameRate + 0.5);
    if (bitrate) info->dwBitRate = bitrate;
  }
};

// Writes the plain wave values from the arguments, then takes the block alignment from the audio
// codec catalogue, as it cannot be computed from the rate and channels of a compressed format.
struct AudioChange {
  size_t size = sizeof(WAVEFORMATEX);
  const char* codec;
  ULONG sampleRate;
  USHORT channels, sampleSize;
  ULONG bitrate;
  void operator()(WM_MEDIA_TYPE& type) const {
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(type.pbFormat);
    wave->nSamplesPerSec = sampleRate;
    wave->nChannels = channels;
    if (sampleSize) wave->wBitsPerSample = sampleSize;
    // The wave format counts bytes where the argument counts bits: 128000 becomes 16000.
    if (bitrate) wave->nAvgBytesPerSec = bitrate / 8;
    CAudioCodecsInfo* catalogue = CAudioCodecsInfo::sInfo;
    if (!catalogue) return;
    // The lookup descends from codec to sample rate, channels, sample size and bitrate, and each
    // step needs the one before. If a level has no match, node ends up null and the stream keeps
    // its block alignment.
    auto* entry = static_cast<CAudioCodecInfo*>(catalogue->FindCodec(kSplitterWmv, codec));
    CAudioCodecSampleRate* rate = entry ? entry->Find(sampleRate) : nullptr;
    CAudioCodecChannel* channel = rate ? rate->Find(channels) : nullptr;
    CAudioCodecBitsPerSample* bits = channel ? channel->Find(sampleSize) : nullptr;
    CAudioCodecBitrate* node = bits ? bits->Find(bitrate) : nullptr;
    if (node) wave->nBlockAlign = node->GetBlockAlign();
  }
};

// The codec of a video stream: its subtype and its picture's compression.
struct VideoCodecChange {
  size_t size = sizeof(VIDEOINFOHEADER);
  GUID subtype;
  DWORD compression;
  void operator()(WM_MEDIA_TYPE& type) const {
    type.subtype = subtype;
    reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader.biCompression = compression;
  }
};

}  // namespace

// CMediaProfile

IMPLEMENT_DATA_CLASS(CMediaProfile, kType, CNamedObject::kType)

CMediaProfile::CMediaProfile() = default;

CMediaProfile::CMediaProfile(const CMediaProfile& other)
    : CNamedObject(other), mHasVideo(other.mHasVideo), mHasAudio(other.mHasAudio), mBitrate(other.mBitrate) {}

CMediaProfile& CMediaProfile::operator=(const CMediaProfile& other) {
  CNamedObject::operator=(other);
  mHasVideo = other.mHasVideo;
  mHasAudio = other.mHasAudio;
  mBitrate = other.mBitrate;
  return *this;
}

CMediaProfile::~CMediaProfile() = default;

IMPLEMENT_CATALOG_PROPERTY(CMediaProfile, HasVideo, bool, mHasVideo, kHasVideoChanged)
IMPLEMENT_CATALOG_PROPERTY(CMediaProfile, HasAudio, bool, mHasAudio, kHasAudioChanged)
IMPLEMENT_CATALOG_PROPERTY(CMediaProfile, Bitrate, ULONG, mBitrate, kBitrateChanged)

void CMediaProfile::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kHasVideoTag, mHasVideo);
  storage.Save(kHasAudioTag, mHasAudio);
  storage.Save(kBitrateTag, mBitrate);
}

void CMediaProfile::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kHasVideoTag, mHasVideo);
  storage.Load(kHasAudioTag, mHasAudio);
  storage.Load(kBitrateTag, mBitrate);
}

// CWmProfile2

CWmProfile2::CWmProfile2(IWMProfileManager* manager, IWMProfile* profile) : mManager(manager), mProfile(profile) {
  // Only the manager gets a new reference here; the one on the profile came with the argument. The
  // destructor releases both.
  if (mManager) mManager->AddRef();
  ReadDescription();
}

// The copy shares the runtime profile with the source, so a change made through one record alters
// the streams of both, while the other's description is not read again. CloneProfile is the way to
// an independent profile.
CWmProfile2::CWmProfile2(const CWmProfile2& other)
    : CMediaProfile(other), mManager(other.mManager), mProfile(other.mProfile) {
  if (mManager) mManager->AddRef();
  if (mProfile) mProfile->AddRef();
}

CWmProfile2& CWmProfile2::operator=(const CWmProfile2& other) {
  if (this == &other) return *this;
  CMediaProfile::operator=(other);
  // New references are taken before the old ones are released, so an object held by both records
  // cannot drop to zero in between.
  if (other.mManager) other.mManager->AddRef();
  if (other.mProfile) other.mProfile->AddRef();
  if (mProfile) mProfile->Release();
  if (mManager) mManager->Release();
  mManager = other.mManager;
  mProfile = other.mProfile;
  return *this;
}

CWmProfile2::~CWmProfile2() {
  if (mProfile) mProfile->Release();
  if (mManager) mManager->Release();
}

// Rebuilds the description from nothing: without a runtime profile, or when the streams cannot be
// counted, the flags become false and the bitrate 0. The name is different, as it keeps its old
// value when it cannot be read.
void CWmProfile2::ReadDescription() {
  bool video = false, audio = false;
  ULONG bitrate = 0;
  DWORD count = 0;
  if (mProfile && SUCCEEDED(mProfile->GetStreamCount(&count))) {
    for (DWORD i = 0; i < count; ++i) {
      IWMStreamConfig* config = nullptr;
      if (FAILED(mProfile->GetStream(i, &config)) || !config) continue;
      GUID type = GUID_NULL;
      if (SUCCEEDED(config->GetStreamType(&type))) {
        video |= type == WMMEDIATYPE_Video;
        audio |= type == WMMEDIATYPE_Audio;
      }
      DWORD rate = 0;
      if (SUCCEEDED(config->GetBitrate(&rate))) bitrate += rate;  // the whole profile's rate
      config->Release();
    }
  }
  SetHasVideo(video);
  SetHasAudio(audio);
  SetBitrate(bitrate);
  // The length counts characters including the terminating zero. Names above 4096 are not read,
  // which bounds the allocation, and c_str() ends the text at its first zero.
  DWORD length = 0;
  if (mProfile && SUCCEEDED(mProfile->GetName(nullptr, &length)) && length > 0 && length <= 4096) {
    std::u16string name(length, u'\0');
    if (SUCCEEDED(mProfile->GetName(name.data(), &length))) SetName(com::Narrow(name.c_str()).c_str());
  }
}

// Asks for the length first and then fills a buffer of that size. The second call may change the
// length, so it is checked again before it is used to cut the text.
std::u16string CWmProfile2::SaveText(IWMProfileManager* manager, IWMProfile* profile) {
  DWORD length = 0;
  if (!manager || !profile || FAILED(manager->SaveProfile(profile, nullptr, &length)) || length == 0) return {};
  std::u16string text(length, u'\0');
  if (FAILED(manager->SaveProfile(profile, text.data(), &length)) || length == 0 || length > text.size()) return {};
  // The length includes the terminating zero, which is dropped because the string keeps its own: a
  // length of 5 leaves 4 characters.
  text.resize(length - 1);
  return text;
}

// Saving to text and loading that text again yields a profile object with no tie to the source.
// The new record adopts the reference that the load returned.
CWmProfile2* CWmProfile2::CloneProfile() {
  if (!mManager || !mProfile) return nullptr;
  const std::u16string text = SaveText(mManager, mProfile);
  IWMProfile* copy = nullptr;
  if (text.empty() || FAILED(mManager->LoadProfileByData(text.c_str(), &copy)) || !copy) return nullptr;
  return new CWmProfile2(mManager, copy);
}

CWmProfile2* CWmProfile2::CloneVideoOnly() {
  CWmProfile2* copy = CloneProfile();
  if (copy) copy->MakeVideoOnly();
  return copy;
}

CWmProfile2* CWmProfile2::CloneWith(ULONG width, ULONG height, double frameRate, bool keepAudio) {
  CWmProfile2* copy = CloneProfile();
  if (!copy) return nullptr;
  if (!keepAudio) copy->MakeVideoOnly();
  // The bitrate of 0 keeps the streams' own rates. With neither a full size nor a frame rate, this
  // call changes nothing.
  copy->ModifyVideo(width, height, frameRate, 0);
  return copy;
}

CWmProfile2* CWmProfile2::CloneWith(bool hasVideo, bool hasAudio, ULONG width, ULONG height, double frameRate,
                                    ULONG videoBitrate, const char* audioCodec, ULONG sampleRate, USHORT channels,
                                    USHORT sampleSize, ULONG audioBitrate) {
  CWmProfile2* copy = CloneProfile();
  if (!copy) return nullptr;
  // Streams are removed before the remaining ones are changed. With both flags set no stream is
  // removed, and with neither the result is a plain clone.
  if (hasVideo) {
    if (!hasAudio) copy->MakeVideoOnly();
    copy->ModifyVideo(width, height, frameRate, videoBitrate);
  } else if (hasAudio) {
    copy->MakeAudioOnly();
  }
  if (hasAudio) copy->ModifyAudio(audioCodec, sampleRate, channels, sampleSize, audioBitrate);
  return copy;
}

void CWmProfile2::KeepOnly(const GUID& major) {
  DWORD count = 0;
  if (!mProfile || FAILED(mProfile->GetStreamCount(&count))) return;
  // Indexes are collected first and removed later, because a removal during the scan would shift
  // the streams still to be visited. With audio, video, audio and video to be kept, the list is 0
  // and 2, and 2 goes first. A stream whose type cannot be read is not listed and stays.
  std::vector<DWORD> others;
  for (DWORD i = 0; i < count; ++i) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(mProfile->GetStream(i, &config)) || !config) continue;
    GUID type = GUID_NULL;
    if (SUCCEEDED(config->GetStreamType(&type)) && type != major) others.push_back(i);
    config->Release();
  }
  // From the highest index down, so the lower ones stay valid.
  for (auto at = others.rbegin(); at != others.rend(); ++at) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(mProfile->GetStream(*at, &config)) || !config) continue;
    mProfile->RemoveStream(config);
    config->Release();
  }
  ReadDescription();
}

void CWmProfile2::MakeVideoOnly() { KeepOnly(WMMEDIATYPE_Video); }

void CWmProfile2::MakeAudioOnly() { KeepOnly(WMMEDIATYPE_Audio); }

void CWmProfile2::ModifyVideo(ULONG width, ULONG height, double frameRate, ULONG bitrate) {
  // A bitrate alone is not enough to start a change. With a width of 640, a height of 0 and 25
  // frames per second the call goes on, but VideoChange then leaves the picture size alone.
  if ((width == 0 || height == 0) && frameRate == 0) return;
  ModifyStreams(mProfile, WMMEDIATYPE_Video, WMFORMAT_VideoInfo, bitrate,
                VideoChange{sizeof(VIDEOINFOHEADER), width, height, frameRate, bitrate});
  ReadDescription();
}

// True means that the codec could be read from the given stream; it does not tell whether a video
// stream was changed. The description is not read again, since it holds neither subtype nor
// compression.
bool CWmProfile2::ModifyVideoCodec(IWMStreamConfig* codec) {
  IWMMediaProps* props = Query<IWMMediaProps>(codec, IID_IWMMediaProps);
  if (!props) return false;
  std::vector<BYTE> buffer = ReadMediaType(props);
  // The properties can go here because the buffer holds its own copy of the media type, and mt
  // points into that buffer until the end of the method.
  props->Release();
  const auto* mt = reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data());
  if (buffer.empty() || mt->majortype != WMMEDIATYPE_Video || mt->formattype != WMFORMAT_VideoInfo || !mt->pbFormat ||
      mt->cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  const DWORD compression = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader.biCompression;
  ModifyStreams(mProfile, WMMEDIATYPE_Video, WMFORMAT_VideoInfo, 0,
                VideoCodecChange{sizeof(VIDEOINFOHEADER), mt->subtype, compression});
  return true;
}

void CWmProfile2::ModifyAudio(const char* codecName, ULONG sampleRate, USHORT channels, USHORT sampleSize,
                              ULONG bitrate) {
  // Rate and channels are written without a test in AudioChange, so both must be given. Sample
  // size and bitrate may be 0, which keeps the stream's values.
  if (sampleRate == 0 || channels == 0) return;
  ModifyStreams(
      mProfile, WMMEDIATYPE_Audio, WMFORMAT_WaveFormatEx, bitrate,
      AudioChange{sizeof(WAVEFORMATEX), codecName ? codecName : "", sampleRate, channels, sampleSize, bitrate});
  ReadDescription();
}

CString CWmProfile2::SafeFileName(const char* name) {
  std::string safe;
  for (const char* p = name ? name : ""; *p; ++p) {
    // Without the unsigned type, bytes from 0x80 up could be negative and be dropped as control
    // characters. They are kept, so multi-byte characters pass through whole.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      continue;
    safe += static_cast<char>(c);
  }
  const size_t first = safe.find_first_not_of(". ");
  safe = first == std::string::npos ? std::string() : safe.substr(first);
  CString bounded = UCatalog::Bounded(safe.c_str(), 121);
  // Trailing spaces and dots are trimmed after the length is bounded, because the cut itself can
  // leave one at the end, and Windows does not keep them in file names. For example, "../a:b. "
  // loses its separators to become "..ab. ", then its leading dots, and ends as "ab".
  std::string text = bounded.c_str();
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text.empty() ? CString("Profile") : CString(text.c_str());
}

// Different profile names can lead to the same path: "A/B" and "A:B" both give "AB.prx", and the
// later dump replaces the earlier.
CString CWmProfile2::GetDumpPath() const {
  CString path = UDirectoryUtils::GetUserAppDataDirectory();
  path += "WM Profiles/";
  path += SafeFileName(GetName());
  path += ".prx";
  return path;
}

bool CWmProfile2::Dump() {
  const std::u16string text = SaveText(mManager, mProfile);
  if (text.empty()) return false;
  const CString path = GetDumpPath();
  // The folder must exist before the file is opened in it.
  if (!UDirectoryUtils::EstablishPath(path)) return false;
  win32::AtomicFile file;
  // The text as the runtime gives it, UTF-16 with its terminating zero.
  return file.Open(path.c_str()) && file.Write(text.c_str(), (text.size() + 1) * sizeof(char16_t)) && file.Commit();
}

// CWmProfileVersion

namespace {

// Ascending by name, byte order; an equal name goes after.
int CompareProfiles(const void* a, const void* b) {
  return UCatalog::After(
      UCatalog::CompareBytes(CatalogItem<CMediaProfile>(a)->GetName(), CatalogItem<CMediaProfile>(b)->GetName()) < 0);
}

}  // namespace

IMPLEMENT_DATA_CLASS(CWmProfileVersion, kType)

CWmProfileVersion::CWmProfileVersion() : mProfiles(CMediaProfile::kType, &CompareProfiles) {}

CWmProfileVersion::CWmProfileVersion(const CWmProfileVersion& other)
    : CPersistObject(other), mVersion(other.mVersion), mProfiles(other.mProfiles) {}

CWmProfileVersion& CWmProfileVersion::operator=(const CWmProfileVersion& other) {
  CPersistObject::operator=(other);
  mVersion = other.mVersion;
  mProfiles = other.mProfiles;
  return *this;
}

CWmProfileVersion::~CWmProfileVersion() = default;

IMPLEMENT_CATALOG_PROPERTY(CWmProfileVersion, Version, USHORT, mVersion, kVersionChanged)

void CWmProfileVersion::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kVersionTag, mVersion);
  mProfiles.Save(kProfilesTag, storage);
}

void CWmProfileVersion::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kVersionTag, mVersion);
  mProfiles.Load(kProfilesTag, storage);
}

CMediaProfile* CWmProfileVersion::GetProfile(int index) const {
  return index >= 0 && index < mProfiles.GetItemCount() ? mProfiles.Item<CMediaProfile>(index) : nullptr;
}

// After a false result the pointer must not be used again, as a refused profile is already
// deleted.
bool CWmProfileVersion::AddProfile(CMediaProfile* profile) {
  if (!profile) return false;
  if (mProfiles.Add(profile) >= 0) return true;
  delete profile;
  return false;
}

// A null name searches for a profile with an empty name. Among equal names the first in list order
// is returned.
CMediaProfile* CWmProfileVersion::Find(const char* name) const {
  for (int i = 0; i < mProfiles.GetItemCount(); ++i) {
    CMediaProfile* profile = mProfiles.Item<CMediaProfile>(i);
    if (profile->GetName() == (name ? name : "")) return profile;
  }
  return nullptr;
}

CMediaProfile* CWmProfileVersion::FindFirst(bool audioOnly) const {
  for (int i = 0; i < mProfiles.GetItemCount(); ++i) {
    CMediaProfile* profile = mProfiles.Item<CMediaProfile>(i);
    // Negating the flag makes the two sides comparable: with audioOnly true, a profile without
    // video matches. Its audio flag is not looked at, so a profile with neither kind matches too.
    if (!profile->GetHasVideo() == audioOnly) return profile;
  }
  return nullptr;
}

// CWmProfilesInfo

CWmProfilesInfo* CWmProfilesInfo::sInfo = nullptr;

IMPLEMENT_DATA_CLASS(CWmProfilesInfo, kType)

CWmProfilesInfo::CWmProfilesInfo() : mVersions(CWmProfileVersion::kType, nullptr) {
  // The first catalogue made this way becomes the shared one, and later ones leave it in place.
  if (!sInfo) sInfo = this;
}

// A copy does not register itself as the shared catalogue, even when there is none.
CWmProfilesInfo::CWmProfilesInfo(const CWmProfilesInfo& other) : CPersistObject(other), mVersions(other.mVersions) {}

CWmProfilesInfo& CWmProfilesInfo::operator=(const CWmProfilesInfo& other) {
  CPersistObject::operator=(other);
  mVersions = other.mVersions;
  return *this;
}

CWmProfilesInfo::~CWmProfilesInfo() {
  // Destroying another catalogue must not clear the pointer to the shared one.
  if (sInfo == this) sInfo = nullptr;
}

void CWmProfilesInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mVersions.Save(kVersionsTag, storage);
}

void CWmProfilesInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mVersions.Load(kVersionsTag, storage);
}

CWmProfileVersion* CWmProfilesInfo::Find(USHORT version) const {
  for (int i = 0; i < mVersions.GetItemCount(); ++i) {
    CWmProfileVersion* v = mVersions.Item<CWmProfileVersion>(i);
    if (v->GetVersion() == version) return v;
  }
  return nullptr;
}

// Looks for the version before making one, so repeated calls with the same number return the same
// entry and its profiles.
CWmProfileVersion* CWmProfilesInfo::Add(USHORT version) {
  if (CWmProfileVersion* found = Find(version)) return found;
  auto* v = new CWmProfileVersion;
  v->SetVersion(version);
  if (mVersions.Add(v) < 0) {
    delete v;
    return nullptr;
  }
  return v;
}

// Takes the profile over on every path: it is deleted here when there is no version to hold it,
// and otherwise AddProfile keeps or deletes it. A version made for a profile that is then refused
// stays in the catalogue.
bool CWmProfilesInfo::AddSetting(USHORT version, CWmProfile2* profile) {
  CWmProfileVersion* v = Add(version);
  if (!v) {
    delete profile;
    return false;
  }
  return v->AddProfile(profile);
}

CWmProfileVersion* CWmProfilesInfo::GetVersion(int index) const {
  return index >= 0 && index < mVersions.GetItemCount() ? mVersions.Item<CWmProfileVersion>(index) : nullptr;
}
