/*
 * Holds the catalogue data of devices and codecs and moves it to and from storage. CDxDeviceInfo
 * supplies names, id and activation; CCodecInfo adds a format, state flags and a list of splitter
 * types marked supported or not, and CVideoCodecInfo adds frame sizes with a nearest-size search.
 * Setters pass the value through a validation hook, hand it to UDataClass::Store with a change
 * code and run a side-effect hook when Store returns true. SaveSelf and LoadSelf call the base
 * class first, and loading writes the fields without going through the setters.
 */
#include "graphengine/catalog/CodecInfo.h"

#include <cstdlib>

#include "corekit/persist/PersistStorage.h"

// CDxDeviceInfo

IMPLEMENT_DATA_CLASS(CDxDeviceInfo, kType)

CDxDeviceInfo::CDxDeviceInfo() : mId(GUID_NULL), mVirtual(false), mActivated(false) {}

CDxDeviceInfo::CDxDeviceInfo(const CDxDeviceInfo& other)
    : CPersistObject(other),
      mDisplayName(other.mDisplayName),
      mDeviceName(other.mDeviceName),
      mId(other.mId),
      mVirtual(other.mVirtual),
      mActivated(other.mActivated) {}

CDxDeviceInfo& CDxDeviceInfo::operator=(const CDxDeviceInfo& other) {
  CPersistObject::operator=(other);
  mDisplayName = other.mDisplayName;
  mDeviceName = other.mDeviceName;
  mId = other.mId;
  mVirtual = other.mVirtual;
  mActivated = other.mActivated;
  return *this;
}

CDxDeviceInfo::~CDxDeviceInfo() = default;

// Limits the name to 255 bytes plus the terminator; null becomes an empty text. A name of 300
// ASCII bytes keeps its first 255. If the byte at offset 255 continues a two-byte character that
// starts at 254, the cut moves back to 254 and that character is dropped whole.
CString CDxDeviceInfo::ValidateDisplayName(const char* name) { return UCatalog::Bounded(name); }
void CDxDeviceInfo::SideEffectDisplayNameChanged() {}
CString CDxDeviceInfo::ValidateDeviceName(const char* name) { return UCatalog::Bounded(name); }
void CDxDeviceInfo::SideEffectDeviceNameChanged() {}

bool CDxDeviceInfo::SetDisplayName(const char* name) {
  // Store gets the bounded text, not the argument, so long ASCII names that agree in their first
  // 255 bytes are the same value here.
  if (!UDataClass::Store(*this, mDisplayName, ValidateDisplayName(name), kDisplayNameChanged)) return false;
  SideEffectDisplayNameChanged();
  return true;
}

bool CDxDeviceInfo::SetDeviceName(const char* name) {
  if (!UDataClass::Store(*this, mDeviceName, ValidateDeviceName(name), kDeviceNameChanged)) return false;
  SideEffectDeviceNameChanged();
  return true;
}

IMPLEMENT_CATALOG_PROPERTY(CDxDeviceInfo, Id, GUID, mId, kIdChanged)
IMPLEMENT_CATALOG_PROPERTY(CDxDeviceInfo, Virtual, bool, mVirtual, kVirtualChanged)

bool CDxDeviceInfo::ValidateActivate(bool on) { return on; }
void CDxDeviceInfo::SideEffectActivateChanged() {}

// Takes the same steps as a setter; the state that is kept is the answer of ValidateActivate, not
// the request itself.
bool CDxDeviceInfo::Activate(bool on) {
  if (!UDataClass::Store(*this, mActivated, ValidateActivate(on), kActivateChanged)) return false;
  SideEffectActivateChanged();
  return true;
}

// mActivated is not written and LoadSelf leaves it alone, so a newly built entry is still inactive
// after loading.
void CDxDeviceInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kDxDeviceInfoDeviceTag, mDeviceName.c_str());
  storage.Save(kDxDeviceInfoDisplayNameTag, mDisplayName.c_str());
  storage.Save(kDxDeviceInfoIdTag, mId);
  storage.Save(kDxDeviceVirtualTag, mVirtual);
}

void CDxDeviceInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Loading bypasses the validation hooks, so LoadBounded applies the 255-byte limit to the stored
  // names itself.
  UCatalog::LoadBounded(storage, kDxDeviceInfoDeviceTag, mDeviceName);
  UCatalog::LoadBounded(storage, kDxDeviceInfoDisplayNameTag, mDisplayName);
  storage.Load(kDxDeviceInfoIdTag, mId);
  storage.Load(kDxDeviceVirtualTag, mVirtual);
}

// CMuxInfo

IMPLEMENT_DATA_CLASS(CMuxInfo, kType)

CMuxInfo::CMuxInfo() : mSplitterType(kSplitterNone), mSupported(false) {}

CMuxInfo::CMuxInfo(const CMuxInfo& other)
    : CPersistObject(other), mSplitterType(other.mSplitterType), mSupported(other.mSupported) {}

CMuxInfo& CMuxInfo::operator=(const CMuxInfo& other) {
  CPersistObject::operator=(other);
  mSplitterType = other.mSplitterType;
  mSupported = other.mSupported;
  return *this;
}

CMuxInfo::~CMuxInfo() = default;

IMPLEMENT_CATALOG_PROPERTY(CMuxInfo, SplitterType, ESplitterType, mSplitterType, kSplitterTypeChanged)
IMPLEMENT_CATALOG_PROPERTY(CMuxInfo, Supported, bool, mSupported, kSupportedChanged)

void CMuxInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kSplitterTypeTag, static_cast<LONG>(mSplitterType));
  storage.Save(kSupportedTag, mSupported);
}

void CMuxInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Starts from the current type, so the field keeps its value if Load leaves the variable
  // untouched.
  LONG type = mSplitterType;
  storage.Load(kSplitterTypeTag, type);
  mSplitterType = static_cast<ESplitterType>(type);
  storage.Load(kSupportedTag, mSupported);
}

// CCodecInfo

IMPLEMENT_DATA_CLASS(CCodecInfo, kType, CDxDeviceInfo::kType)

CCodecInfo::CCodecInfo()
    : mFormat(0),
      mSkipped(false),
      mLoad(true),
      mTested(false),
      mEncoderControl(0),
      mFormats(CMuxInfo::kType, nullptr) {}

CCodecInfo::CCodecInfo(const CCodecInfo& other)
    : CDxDeviceInfo(other),
      mFormat(other.mFormat),
      mSkipped(other.mSkipped),
      mLoad(other.mLoad),
      mTested(other.mTested),
      mEncoderControl(other.mEncoderControl),
      mFormats(other.mFormats) {}

CCodecInfo& CCodecInfo::operator=(const CCodecInfo& other) {
  CDxDeviceInfo::operator=(other);
  mFormat = other.mFormat;
  mSkipped = other.mSkipped;
  mLoad = other.mLoad;
  mTested = other.mTested;
  mEncoderControl = other.mEncoderControl;
  mFormats = other.mFormats;
  return *this;
}

CCodecInfo::~CCodecInfo() = default;

IMPLEMENT_CATALOG_PROPERTY(CCodecInfo, Format, ULONG, mFormat, kFormatChanged)
IMPLEMENT_CATALOG_PROPERTY(CCodecInfo, Skipped, bool, mSkipped, kSkippedChanged)
IMPLEMENT_CATALOG_PROPERTY(CCodecInfo, Load, bool, mLoad, kLoadChanged)
IMPLEMENT_CATALOG_PROPERTY(CCodecInfo, Tested, bool, mTested, kTestedChanged)
IMPLEMENT_CATALOG_PROPERTY(CCodecInfo, EncoderControl, LONG, mEncoderControl, kEncoderControlChanged)

bool CCodecInfo::AddMuxInfo(CMuxInfo* info) { return mFormats.Add(info) >= 0; }
void CCodecInfo::RemoveMuxInfo(CMuxInfo* info) { mFormats.Remove(info); }
void CCodecInfo::ResetMuxInfo() { mFormats.Clear(); }

// Returns the first entry of that type. SetSupported looks here before adding, but AddMuxInfo does
// not, so code that calls it directly has to watch for duplicates.
CMuxInfo* CCodecInfo::Find(ESplitterType type) const {
  for (int i = 0; i < mFormats.GetItemCount(); ++i) {
    CMuxInfo* info = GetMuxInfo(i);
    if (info->GetSplitterType() == type) return info;
  }
  return nullptr;
}

// Records the answer even when it is false: after SetSupported(type, false) on an empty list, Find
// returns an entry while IsSupported gives false. A later call for the same type updates that
// entry instead of adding another.
void CCodecInfo::SetSupported(ESplitterType type, bool supported) {
  CMuxInfo* info = Find(type);
  if (!info) {
    info = new CMuxInfo;
    info->SetSplitterType(type);
    if (!AddMuxInfo(info)) {
      // A refused entry never entered the list, so it has no other owner and is freed here.
      delete info;
      return;
    }
  }
  info->SetSupported(supported);
}

// A type with no entry and a type recorded as unsupported both give false; Find tells them apart.
bool CCodecInfo::IsSupported(ESplitterType type) const {
  CMuxInfo* info = Find(type);
  return info && info->GetSupported();
}

// One supported type is enough; an empty list gives false.
bool CCodecInfo::HasSupported() const {
  for (int i = 0; i < mFormats.GetItemCount(); ++i)
    if (GetMuxInfo(i)->GetSupported()) return true;
  return false;
}

void CCodecInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CDxDeviceInfo::SaveSelf(key, storage);
  storage.Save(kFormatTag, mFormat);
  storage.Save(kSkippedTag, mSkipped);
  storage.Save(kLoadTag, mLoad);
  storage.Save(kTestedTag, mTested);
  storage.Save(kEncoderControlTag, mEncoderControl);
  mFormats.Save(kFormatsTag, storage);
}

void CCodecInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CDxDeviceInfo::LoadSelf(key, storage);
  storage.Load(kFormatTag, mFormat);
  storage.Load(kSkippedTag, mSkipped);
  storage.Load(kLoadTag, mLoad);
  storage.Load(kTestedTag, mTested);
  storage.Load(kEncoderControlTag, mEncoderControl);
  mFormats.Load(kFormatsTag, storage);
}

// CVideoCodecSize

IMPLEMENT_DATA_CLASS(CVideoCodecSize, kType)

CVideoCodecSize::CVideoCodecSize() : mWidth(0), mHeight(0), mMinBitrate(0), mMaxBitrate(0) {}

CVideoCodecSize::CVideoCodecSize(const CVideoCodecSize& other)
    : CPersistObject(other),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mMinBitrate(other.mMinBitrate),
      mMaxBitrate(other.mMaxBitrate) {}

CVideoCodecSize& CVideoCodecSize::operator=(const CVideoCodecSize& other) {
  CPersistObject::operator=(other);
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mMinBitrate = other.mMinBitrate;
  mMaxBitrate = other.mMaxBitrate;
  return *this;
}

CVideoCodecSize::~CVideoCodecSize() = default;

IMPLEMENT_CATALOG_PROPERTY(CVideoCodecSize, Width, USHORT, mWidth, kWidthChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCodecSize, Height, USHORT, mHeight, kHeightChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCodecSize, MinBitrate, ULONG, mMinBitrate, kMinBitrateChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCodecSize, MaxBitrate, ULONG, mMaxBitrate, kMaxBitrateChanged)

int CVideoCodecSize::CompareSizes(const void* a, const void* b) {
  const CVideoCodecSize* x = CatalogItem<CVideoCodecSize>(a);
  const CVideoCodecSize* y = CatalogItem<CVideoCodecSize>(b);
  // Width decides, then height: 640x480 gives -1 against 720x400 and 1 against 640x360. Unlike
  // AscendingCaptureSize, this gives 0 for equal sizes.
  if (x->mWidth != y->mWidth) return x->mWidth < y->mWidth ? -1 : 1;
  if (x->mHeight != y->mHeight) return x->mHeight < y->mHeight ? -1 : 1;
  return 0;
}

void CVideoCodecSize::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
  storage.Save(kMinBitrateTag, mMinBitrate);
  storage.Save(kMaxBitrateTag, mMaxBitrate);
}

void CVideoCodecSize::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
  storage.Load(kMinBitrateTag, mMinBitrate);
  storage.Load(kMaxBitrateTag, mMaxBitrate);
}

// The list is a plain CPersistList and the cast below is unchecked, so callers must pass a list
// that holds only CVideoCodecSize items; mSizes of CVideoCodecInfo ensures this through its item
// type.
CVideoCodecSize* UCatalog::FindSize(const CPersistList& sizes, USHORT width, USHORT height) {
  for (int i = 0; i < sizes.GetItemCount(); ++i) {
    CVideoCodecSize* size = static_cast<CVideoCodecSize*>(sizes.GetAt(i));
    if (size->GetWidth() == width && size->GetHeight() == height) return size;
  }
  return nullptr;
}

// An existing entry is returned with its bitrates intact; a new one has both at 0 until the caller
// sets them. Null comes back only when the list refuses the new entry.
CVideoCodecSize* UCatalog::AddSize(CPersistList& sizes, USHORT width, USHORT height) {
  CVideoCodecSize* size = FindSize(sizes, width, height);
  if (size) return size;
  size = new CVideoCodecSize;
  // Width and height are set before the entry is added because CompareSizes orders a codec's list
  // by them.
  size->SetWidth(width);
  size->SetHeight(height);
  if (sizes.Add(size) < 0) {
    delete size;
    return nullptr;
  }
  return size;
}

// CVideoCodecInfo

IMPLEMENT_DATA_CLASS(CVideoCodecInfo, kType, CCodecInfo::kType, CDxDeviceInfo::kType)

CVideoCodecInfo::CVideoCodecInfo()
    : mBlockSize(0),
      mHasAbout(false),
      mHasSettings(false),
      mSizes(CVideoCodecSize::kType, &CVideoCodecSize::CompareSizes) {
  // mEncoderControl belongs to CCodecInfo, whose constructor has just set it to 0, so the video
  // default has to be assigned in the body rather than in the initializer list.
  mEncoderControl = kEncoderQuality;
}

CVideoCodecInfo::CVideoCodecInfo(const CVideoCodecInfo& other)
    : CCodecInfo(other),
      mBlockSize(other.mBlockSize),
      mHasAbout(other.mHasAbout),
      mHasSettings(other.mHasSettings),
      mSizes(other.mSizes) {}

CVideoCodecInfo& CVideoCodecInfo::operator=(const CVideoCodecInfo& other) {
  // Also takes over mEncoderControl, which lives in the base.
  CCodecInfo::operator=(other);
  mBlockSize = other.mBlockSize;
  mHasAbout = other.mHasAbout;
  mHasSettings = other.mHasSettings;
  mSizes = other.mSizes;
  return *this;
}

CVideoCodecInfo::~CVideoCodecInfo() = default;

IMPLEMENT_CATALOG_PROPERTY(CVideoCodecInfo, BlockSize, USHORT, mBlockSize, kBlockSizeChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCodecInfo, HasAbout, bool, mHasAbout, kHasAboutChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCodecInfo, HasSettings, bool, mHasSettings, kHasSettingsChanged)

bool CVideoCodecInfo::AddSize(CVideoCodecSize* size) { return mSizes.Add(size) >= 0; }
void CVideoCodecInfo::RemoveSize(CVideoCodecSize* size) { mSizes.Remove(size); }

CVideoCodecSize* CVideoCodecInfo::FindResolution(USHORT width, USHORT height) const {
  return UCatalog::FindSize(mSizes, width, height);
}

CVideoCodecSize* CVideoCodecInfo::AddResolution(USHORT width, USHORT height) {
  return UCatalog::AddSize(mSizes, width, height);
}

// Finds the size with the smallest sum of width and height differences and writes it back to the
// arguments. For 700x500 with 640x480 and 720x576 listed, the sums are 60 + 20 = 80 and 20 + 76 =
// 96, so the call returns the first and sets 640 and 480. With no sizes it returns null and leaves
// the arguments as they were.
CVideoCodecSize* CVideoCodecInfo::FindBestFit(USHORT& width, USHORT& height) const {
  CVideoCodecSize* best = nullptr;
  int bestDistance = 0;
  for (int i = 0; i < GetSizeCount(); ++i) {
    CVideoCodecSize* size = GetSize(i);
    int distance = std::abs(static_cast<int>(size->GetWidth()) - static_cast<int>(width)) +
                   std::abs(static_cast<int>(size->GetHeight()) - static_cast<int>(height));
    // The null test accepts the first entry whatever its distance, since bestDistance holds no
    // real value yet. The strict comparison keeps the earlier entry on a tie: for 680x480, both
    // 640x480 and 720x480 are 40 away and the one listed first wins.
    if (!best || distance < bestDistance) {
      best = size;
      bestDistance = distance;
    }
  }
  // The arguments are the target of each distance, so they may only be overwritten once the loop
  // is done; changing them earlier would measure the remaining sizes against a moved target.
  if (best) {
    width = best->GetWidth();
    height = best->GetHeight();
  }
  return best;
}

void CVideoCodecInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CCodecInfo::SaveSelf(key, storage);
  storage.Save(kBlockSizeTag, mBlockSize);
  storage.Save(kHasAboutTag, mHasAbout);
  storage.Save(kHasSettingsTag, mHasSettings);
  mSizes.Save(kSizesTag, storage);
}

// Reads the tags SaveSelf wrote, base class first; a field added to one method needs its
// counterpart in the other.
void CVideoCodecInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CCodecInfo::LoadSelf(key, storage);
  storage.Load(kBlockSizeTag, mBlockSize);
  storage.Load(kHasAboutTag, mHasAbout);
  storage.Load(kHasSettingsTag, mHasSettings);
  mSizes.Load(kSizesTag, storage);
}
