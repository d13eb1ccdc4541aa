/*
 * Keeps the catalogues of video and audio codecs and of capture devices, together with the frame
 * sizes and audio settings one TV standard allows. Lookups walk a list from its start and return
 * the first entry that passes their tests, so list order decides between several matches. Adding
 * by name looks for an existing entry first, and a new object takes its names before it goes into
 * the list, because the list is ordered by them. Each concrete catalogue class shares one static
 * sInfo pointer, taken by the first registering instance and cleared when that instance is
 * destroyed. Saving and loading handle the base object first, then the lists under their own tags.
 */
#include "graphengine/catalog/CodecsInfo.h"

#include <cstring>

#include "corekit/persist/PersistStorage.h"

namespace {

// Display name, then device name, in plain byte order; the same pair is equal.
int CompareCodecs(const void* a, const void* b) {
  const CCodecInfo* x = CatalogItem<CCodecInfo>(a);
  const CCodecInfo* y = CatalogItem<CCodecInfo>(b);
  int c = UCatalog::CompareBytes(x->GetDisplayName(), y->GetDisplayName());
  // The device name decides only between equal display names, so two codecs may share a display
  // name as long as their device names differ. A result of 0 needs both to match, which is the
  // case AddCodecInfo refuses.
  if (c != 0) return c;
  return UCatalog::CompareBytes(x->GetDeviceName(), y->GetDeviceName());
}

// Only whether a sorts before b is passed on, so a device with an equal display name is treated
// the same as one that sorts later. Unlike CompareCodecs, the device name plays no part.
int CompareDevices(const void* a, const void* b) {
  return UCatalog::After(UCatalog::CompareBytes(CatalogItem<CCaptureDevice2>(a)->GetDisplayName(),
                                                CatalogItem<CCaptureDevice2>(b)->GetDisplayName()) < 0);
}

// The codec found, or a new one with the names added to the catalogue.
template <typename Codec>
Codec* AddCodec(CCodecsInfo& catalog, Codec* found, const char* displayName, const char* deviceName) {
  if (found) return found;
  Codec* codec = new Codec;
  // Both names must be set before the codec is added, since CompareCodecs reads them to place it
  // and to detect a duplicate.
  codec->SetDisplayName(displayName);
  codec->SetDeviceName(deviceName);
  // A refused codec still belongs to this function, so it is deleted here and the caller gets
  // null.
  if (!catalog.AddCodecInfo(codec)) {
    delete codec;
    return nullptr;
  }
  return codec;
}

// The first catalogue to register keeps the slot; later ones leave it alone and work as ordinary
// objects.
template <typename Catalog>
void Register(Catalog*& slot, Catalog* catalog) {
  if (!slot) slot = catalog;
}

// Clears the slot only for the catalogue that holds it, so destroying a copy or an unregistered
// catalogue leaves the shared one in place. No other living catalogue moves up; the slot stays
// null until a new one registers.
template <typename Catalog>
void Unregister(Catalog*& slot, Catalog* catalog) {
  if (slot == catalog) slot = nullptr;
}

}  // namespace

// CCodecsInfo

IMPLEMENT_DATA_CLASS(CCodecsInfo, kType)

CCodecsInfo::CCodecsInfo() : CCodecsInfo(CCodecInfo::kType) {}

// The item type limits which class the list takes, and CompareCodecs gives the list its order. The
// video and audio catalogues rely on both.
CCodecsInfo::CCodecsInfo(LONG itemType) : mCodecs(itemType, &CompareCodecs) {}

CCodecsInfo::CCodecsInfo(const CCodecsInfo& other) : CPersistObject(other), mCodecs(other.mCodecs) {}

CCodecsInfo& CCodecsInfo::operator=(const CCodecsInfo& other) {
  CPersistObject::operator=(other);
  mCodecs = other.mCodecs;
  return *this;
}

CCodecsInfo::~CCodecsInfo() = default;

// Add yields a negative value on refusal, and the codec then remains the caller's to delete.
bool CCodecsInfo::AddCodecInfo(CCodecInfo* codec) { return mCodecs.Add(codec) >= 0; }
void CCodecsInfo::RemoveCodecInfo(CCodecInfo* codec) { mCodecs.Remove(codec); }

CCodecInfo* CCodecsInfo::FindCodec(ESplitterType type) const {
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    // Being supported is not enough here: a codec that is listed but not activated in this run is
    // passed over.
    if (codec->IsSupported(type) && codec->IsActivated()) return codec;
  }
  return nullptr;
}

// Activation is not tested, so a codec that is not activated in this run can be returned. A null
// name is compared as an empty one.
CCodecInfo* CCodecsInfo::FindCodec(ESplitterType type, const char* name) const {
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    if (codec->IsSupported(type) && codec->GetDisplayName() == (name ? name : "")) return codec;
  }
  return nullptr;
}

// As with the exact-name search, activation is ignored. The name sought is lower-cased once before
// the loop, each display name as it is reached.
CCodecInfo* CCodecsInfo::FindCodecPartialName(ESplitterType type, const char* name) const {
  CString wanted = UCatalog::Lower(name);
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    if (codec->IsSupported(type) && UCatalog::Lower(codec->GetDisplayName()).Find(wanted) >= 0) return codec;
  }
  return nullptr;
}

CCodecInfo* CCodecsInfo::FindCloseMatchCodec(ESplitterType type, const char* name) const {
  static const char kPrefix[] = "Windows Media";
  const char* wanted = name ? name : "";
  size_t wantedLength = std::strlen(wanted);
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    const CString& display = codec->GetDisplayName();
    // sizeof counts the terminating zero, hence the minus one: the first 13 characters must be
    // exactly "Windows Media", letter case included.
    if (!codec->IsSupported(type) || std::strncmp(display, kPrefix, sizeof kPrefix - 1) != 0) continue;
    // The text from the last dot on is left out of the comparison. For "Windows Media Video 9.1"
    // the dot is at index 21, so only "Windows Media Video 9" is compared, and a wanted "Windows
    // Media Video 9.2" matches. A name without a dot is compared over its whole length.
    int dot = display.ReverseFind('.');
    size_t length = dot >= 0 ? static_cast<size_t>(dot) : static_cast<size_t>(display.GetLength());
    // A wanted name shorter than that is compared over its own length only, so it matches as a
    // leading part of the display name.
    if (wantedLength < length) length = wantedLength;
    if (std::strncmp(display, wanted, length) == 0) return codec;
  }
  return nullptr;
}

// The pointer leads into the codec's own string, so copy the text if it must outlast a rename or
// the removal of the codec.
const char* CCodecsInfo::GetDeviceName(ESplitterType type, const char* name) const {
  CCodecInfo* codec = FindCodec(type, name);
  return codec ? codec->GetDeviceName().c_str() : "";
}

bool CCodecsInfo::ContainFilteredCodec(ESplitterType type, const char* pattern) const {
  // Both sides lower-cased: a filter text with capitals ("DV Encoder") must
  // still find its encoder.
  CString wanted = UCatalog::Lower(pattern);
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    if (codec->IsSupported(type) && codec->IsActivated() && UCatalog::Lower(codec->GetDisplayName()).Find(wanted) >= 0)
      return true;
  }
  return false;
}

void CCodecsInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mCodecs.Save(kCodecsInfoCodecListTag, storage);
}

void CCodecsInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mCodecs.Load(kCodecsInfoCodecListTag, storage);
}

// CVideoCodecsInfo

IMPLEMENT_DATA_CLASS(CVideoCodecsInfo, kType, CCodecsInfo::kType)

CVideoCodecsInfo* CVideoCodecsInfo::sInfo = nullptr;

// Pass false for a working catalogue that must not become the shared one. The item type makes the
// list take video codecs.
CVideoCodecsInfo::CVideoCodecsInfo(bool registering) : CCodecsInfo(CVideoCodecInfo::kType) {
  if (registering) Register(sInfo, this);
}

// A copy does not register, even when sInfo is null.
CVideoCodecsInfo::CVideoCodecsInfo(const CVideoCodecsInfo& other) : CCodecsInfo(other) {}

CVideoCodecsInfo& CVideoCodecsInfo::operator=(const CVideoCodecsInfo& other) {
  CCodecsInfo::operator=(other);
  return *this;
}

CVideoCodecsInfo::~CVideoCodecsInfo() { Unregister(sInfo, this); }

CVideoCodecInfo* CVideoCodecsInfo::Find(const char* displayName, const char* deviceName) const {
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    // Null names are compared as empty ones. The class check comes before the cast because the
    // list hands out plain CCodecInfo pointers.
    if (codec->GetDisplayName() == (displayName ? displayName : "") &&
        codec->GetDeviceName() == (deviceName ? deviceName : "") && codec->IsInstanceOf(CVideoCodecInfo::kType))
      return static_cast<CVideoCodecInfo*>(codec);
  }
  return nullptr;
}

CVideoCodecInfo* CVideoCodecsInfo::Add(const char* displayName, const char* deviceName) {
  return AddCodec(*this, Find(displayName, deviceName), displayName, deviceName);
}

// CAudioCodecsInfo

IMPLEMENT_DATA_CLASS(CAudioCodecsInfo, kType, CCodecsInfo::kType)

CAudioCodecsInfo* CAudioCodecsInfo::sInfo = nullptr;

CAudioCodecsInfo::CAudioCodecsInfo(bool registering) : CCodecsInfo(CAudioCodecInfo::kType) {
  if (registering) Register(sInfo, this);
}

CAudioCodecsInfo::CAudioCodecsInfo(const CAudioCodecsInfo& other) : CCodecsInfo(other) {}

CAudioCodecsInfo& CAudioCodecsInfo::operator=(const CAudioCodecsInfo& other) {
  CCodecsInfo::operator=(other);
  return *this;
}

CAudioCodecsInfo::~CAudioCodecsInfo() { Unregister(sInfo, this); }

CAudioCodecInfo* CAudioCodecsInfo::Find(const char* displayName, const char* deviceName) const {
  const char* device = deviceName ? deviceName : "";
  for (int i = 0; i < GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = GetCodecInfo(i);
    if (codec->GetDisplayName() == (displayName ? displayName : "") &&
        (*device == 0 || codec->GetDeviceName() == device) && codec->IsInstanceOf(CAudioCodecInfo::kType))
      return static_cast<CAudioCodecInfo*>(codec);
  }
  return nullptr;
}

CAudioCodecInfo* CAudioCodecsInfo::Add(const char* displayName, const char* deviceName) {
  return AddCodec(*this, Find(displayName, deviceName), displayName, deviceName);
}

// CDevicesInfo

IMPLEMENT_DATA_CLASS(CDevicesInfo, kType)

CDevicesInfo::CDevicesInfo() : CDevicesInfo(CCaptureDevice2::kType) {}

CDevicesInfo::CDevicesInfo(LONG itemType) : mDevices(itemType, &CompareDevices) {}

CDevicesInfo::CDevicesInfo(const CDevicesInfo& other) : CPersistObject(other), mDevices(other.mDevices) {}

CDevicesInfo& CDevicesInfo::operator=(const CDevicesInfo& other) {
  CPersistObject::operator=(other);
  mDevices = other.mDevices;
  return *this;
}

CDevicesInfo::~CDevicesInfo() = default;

bool CDevicesInfo::AddDeviceInfo(CCaptureDevice2* device) { return mDevices.Add(device) >= 0; }
void CDevicesInfo::RemoveDeviceInfo(CCaptureDevice2* device) { mDevices.Remove(device); }

// Display names are the key here; the device name is not looked at. Null is treated as an empty
// name.
CCaptureDevice2* CDevicesInfo::Find(const char* displayName) const {
  for (int i = 0; i < GetDeviceInfoCount(); ++i)
    if (GetDeviceInfo(i)->GetDisplayName() == (displayName ? displayName : "")) return GetDeviceInfo(i);
  return nullptr;
}

CString CDevicesInfo::FindDevice(const char* displayName) const {
  CCaptureDevice2* device = Find(displayName);
  return device ? device->GetDeviceName() : CString();
}

// Tries the plain name first, then the name with " 2", " 3" and so on, until one is free or is
// held by the same device. If "Camera" belongs to device "a", a call for device "b" gives "Camera
// 2", and repeating it once "b" is listed under that name gives "Camera 2" again.
CString CDevicesInfo::ValidateDisplayName(const char* displayName, const char* deviceName) const {
  CString name = UCatalog::Bounded(displayName);
  const char* device = deviceName ? deviceName : "";
  for (int number = 1;; ++number) {
    CString candidate = name;
    if (number > 1) {
      // The number always fits: the name gives way to it, so that every
      // candidate differs from the ones before.
      CString suffix;
      suffix.Format(" %d", number);
      // The suffix length is taken off the capacity before the name is cut: " 2" costs 2 bytes, "
      // 10" costs 3.
      candidate = UCatalog::Bounded(name, UCatalog::kNameCapacity - static_cast<ULONG>(suffix.GetLength())) + suffix;
    }
    // Only the unnumbered candidate can be empty, so a device without a name gets its first usable
    // candidate at number 2.
    if (candidate.IsEmpty()) continue;
    CCaptureDevice2* holder = Find(candidate);
    if (!holder || holder->GetDeviceName() == device) return candidate;
  }
}

void CDevicesInfo::SyncActivated(CCaptureDevice2* device) {
  // Does nothing when the two states already agree, so repeated calls do not broadcast again.
  if (!device || device->GetTempActivated() == device->IsActivated()) return;
  device->Activate(device->GetTempActivated());
  // Sent after Activate, so receivers see the device in its new state. The message follows the
  // state the device actually has now, not the one requested.
  Broadcast(device->IsActivated() ? kDeviceArrivedMessage : kDeviceRemovedMessage, this, device);
}

CCaptureDevice2* CDevicesInfo::AddDevice(const char* displayName, const char* deviceName,
                                         CCaptureDevice2* (*factory)()) {
  CString name = ValidateDisplayName(displayName, deviceName);
  // The validated name is either free or held by a device with this same device name, so a hit
  // here is the same device and is returned instead of a duplicate.
  CCaptureDevice2* device = Find(name);
  if (device) return device;
  device = factory();
  // The names go in before the device is added, because CompareDevices orders the list by display
  // name.
  device->SetDisplayName(name);
  device->SetDeviceName(deviceName);
  if (!AddDeviceInfo(device)) {
    delete device;
    return nullptr;
  }
  return device;
}

void CDevicesInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mDevices.Save(kDevicesInfoDeviceListTag, storage);
}

void CDevicesInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mDevices.Load(kDevicesInfoDeviceListTag, storage);
}

// CVideoDevicesInfo

IMPLEMENT_DATA_CLASS(CVideoDevicesInfo, kType, CDevicesInfo::kType)

CVideoDevicesInfo* CVideoDevicesInfo::sInfo = nullptr;

// Every device catalogue built this way tries to register; there is no flag to prevent it as the
// codec catalogues have. Copies do not register.
CVideoDevicesInfo::CVideoDevicesInfo() : CDevicesInfo(CVideoCaptureDevice2::kType) { Register(sInfo, this); }
CVideoDevicesInfo::CVideoDevicesInfo(const CVideoDevicesInfo& other) : CDevicesInfo(other) {}
CVideoDevicesInfo& CVideoDevicesInfo::operator=(const CVideoDevicesInfo& other) {
  CDevicesInfo::operator=(other);
  return *this;
}
CVideoDevicesInfo::~CVideoDevicesInfo() { Unregister(sInfo, this); }

CVideoCaptureDevice2* CVideoDevicesInfo::Add(const char* displayName, const char* deviceName) {
  // The cast relies on the list taking only video capture devices and on the factory making one,
  // so both results of AddDevice have the right class.
  return static_cast<CVideoCaptureDevice2*>(
      AddDevice(displayName, deviceName, []() -> CCaptureDevice2* { return new CVideoCaptureDevice2; }));
}

// CAudioDevicesInfo

IMPLEMENT_DATA_CLASS(CAudioDevicesInfo, kType, CDevicesInfo::kType)

CAudioDevicesInfo* CAudioDevicesInfo::sInfo = nullptr;

CAudioDevicesInfo::CAudioDevicesInfo() : CDevicesInfo(CAudioCaptureDevice2::kType) { Register(sInfo, this); }
CAudioDevicesInfo::CAudioDevicesInfo(const CAudioDevicesInfo& other) : CDevicesInfo(other) {}
CAudioDevicesInfo& CAudioDevicesInfo::operator=(const CAudioDevicesInfo& other) {
  CDevicesInfo::operator=(other);
  return *this;
}
CAudioDevicesInfo::~CAudioDevicesInfo() { Unregister(sInfo, this); }

CAudioCaptureDevice2* CAudioDevicesInfo::Add(const char* displayName, const char* deviceName) {
  // The same condition holds here for audio: the list's item type and the factory must name the
  // same class.
  return static_cast<CAudioCaptureDevice2*>(
      AddDevice(displayName, deviceName, []() -> CCaptureDevice2* { return new CAudioCaptureDevice2; }));
}

// CTvCodecOption

IMPLEMENT_DATA_CLASS(CTvCodecOption, kType)

CTvCodecOption::CTvCodecOption()
    : mTvType(kTvNtsc), mSizes(CVideoCodecSize::kType, nullptr), mSampleRates(CAudioCodecSampleRate::kType, nullptr) {}

CTvCodecOption::CTvCodecOption(const CTvCodecOption& other)
    : CPersistObject(other), mTvType(other.mTvType), mSizes(other.mSizes), mSampleRates(other.mSampleRates) {}

CTvCodecOption& CTvCodecOption::operator=(const CTvCodecOption& other) {
  CPersistObject::operator=(other);
  mTvType = other.mTvType;
  mSizes = other.mSizes;
  mSampleRates = other.mSampleRates;
  return *this;
}

CTvCodecOption::~CTvCodecOption() = default;

IMPLEMENT_CATALOG_PROPERTY(CTvCodecOption, TvType, ETvType, mTvType, kTvTypeChanged)

double CTvCodecOption::GetFrameRate() const { return mTvType == kTvNtsc ? 29.97 : 25.0; }

bool CTvCodecOption::AddSize(CVideoCodecSize* size) { return mSizes.Add(size) >= 0; }
void CTvCodecOption::RemoveSize(CVideoCodecSize* size) { mSizes.Remove(size); }

CVideoCodecSize* CTvCodecOption::Find(USHORT width, USHORT height) const {
  return UCatalog::FindSize(mSizes, width, height);
}

CVideoCodecSize* CTvCodecOption::Add(USHORT width, USHORT height) { return UCatalog::AddSize(mSizes, width, height); }

CVideoCodecSize* CTvCodecOption::AddVideoSetting(USHORT width, USHORT height) { return Add(width, height); }

CVideoCodecSize* CTvCodecOption::AddVideoSetting(USHORT width, USHORT height, ULONG minBitrate, ULONG maxBitrate) {
  CVideoCodecSize* size = Add(width, height);
  // Add returns the listed size when there already is one, so calling this again for the same
  // width and height replaces the earlier bitrate range.
  size->SetMinBitrate(minBitrate);
  size->SetMaxBitrate(maxBitrate);
  return size;
}

bool CTvCodecOption::AddSampleRate(CAudioCodecSampleRate* node) { return mSampleRates.Add(node) >= 0; }
void CTvCodecOption::RemoveSampleRate(CAudioCodecSampleRate* node) { mSampleRates.Remove(node); }

// The overloads of Find and Add differ by argument count: one number means a sample rate, two mean
// a frame size.
CAudioCodecSampleRate* CTvCodecOption::Find(ULONG sampleRate) const {
  return UCatalog::FindSampleRate(mSampleRates, sampleRate);
}

CAudioCodecSampleRate* CTvCodecOption::Add(ULONG sampleRate) {
  return UCatalog::AddSampleRate(mSampleRates, sampleRate);
}

CAudioCodecBitrate* CTvCodecOption::AddAudioSetting(ULONG sampleRate, USHORT channels, USHORT bitsPerSample,
                                                    ULONG bitrate) {
  return UCatalog::AddAudioSetting(mSampleRates, sampleRate, channels, bitsPerSample, bitrate, 0);
}

void CTvCodecOption::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kTvTypeTag, static_cast<LONG>(mTvType));
  mSizes.Save(kSizesTag, storage);
  mSampleRates.Save(kSampleRatesTag, storage);
}

void CTvCodecOption::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Load needs a LONG to write to, so the enum goes through a local that starts at the current
  // type. The result is assigned directly to the member, not through the property's setter.
  LONG type = mTvType;
  storage.Load(kTvTypeTag, type);
  mTvType = static_cast<ETvType>(type);
  mSizes.Load(kSizesTag, storage);
  mSampleRates.Load(kSampleRatesTag, storage);
}
