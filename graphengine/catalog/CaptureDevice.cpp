/*
 * Builds and stores trees of capture abilities: a video device owns frame sizes, a size owns frame
 * rates, a rate holds colour formats, and an audio device owns named connectors. A video setting
 * enters at CVideoCaptureDevice2::AddSetting, which finds or creates the node at each level and
 * passes the rest down. Each owning list gets an item type and one of the compare functions below,
 * so the fields a compare function reads have to be set before an item is added. Saving and
 * loading handle the base class first, then the own fields and child lists.
 */
#include "graphengine/catalog/CaptureDevice.h"

#include "corekit/persist/PersistStorage.h"

namespace {

// Slower rates sort first. UCatalog::After never gives 0: 25 against 30 gives -1, 30 against 25
// gives 1, and 25 against 25 also gives 1. The result orders entries but cannot show that two are
// equal, so CVideoCaptureSize2::Find compares the rates itself.
int AscendingFrameRate(const void* a, const void* b) {
  return UCatalog::After(CatalogItem<CVideoCaptureFrameRate2>(a)->GetFrameRate() <
                         CatalogItem<CVideoCaptureFrameRate2>(b)->GetFrameRate());
}

int AscendingCaptureSize(const void* a, const void* b) {
  const CVideoCaptureSize2* x = CatalogItem<CVideoCaptureSize2>(a);
  const CVideoCaptureSize2* y = CatalogItem<CVideoCaptureSize2>(b);
  // Width decides first and height only breaks a tie: 640x480 comes before 720x400, and 640x360
  // before 640x480.
  if (x->GetWidth() != y->GetWidth()) return UCatalog::After(x->GetWidth() < y->GetWidth());
  return UCatalog::After(x->GetHeight() < y->GetHeight());
}

int AscendingConnectorName(const void* a, const void* b) {
  // CompareBytes goes by byte value, so capitals sort before small letters: "Mic" comes before
  // "aux" because 'M' is 0x4D and 'a' is 0x61.
  return UCatalog::After(UCatalog::CompareBytes(CatalogItem<CAudioCaptureConnector2>(a)->GetName(),
                                                CatalogItem<CAudioCaptureConnector2>(b)->GetName()) < 0);
}

}  // namespace

// CCaptureDevice2

IMPLEMENT_DATA_CLASS(CCaptureDevice2, kType, CDxDeviceInfo::kType)

CCaptureDevice2::CCaptureDevice2() : mTempActivated(false) {}

// Copies carry the enumeration mark along, so a copy of a marked entry is marked as well.
CCaptureDevice2::CCaptureDevice2(const CCaptureDevice2& other)
    : CDxDeviceInfo(other), mTempActivated(other.mTempActivated) {}

CCaptureDevice2& CCaptureDevice2::operator=(const CCaptureDevice2& other) {
  CDxDeviceInfo::operator=(other);
  mTempActivated = other.mTempActivated;
  return *this;
}

CCaptureDevice2::~CCaptureDevice2() = default;

// CVideoCaptureFrameRate2

IMPLEMENT_DATA_CLASS(CVideoCaptureFrameRate2, kType)

CVideoCaptureFrameRate2::CVideoCaptureFrameRate2() : mFrameRate(0) {}

CVideoCaptureFrameRate2::CVideoCaptureFrameRate2(const CVideoCaptureFrameRate2& other)
    : CPersistObject(other), mFrameRate(other.mFrameRate), mColors(other.mColors) {}

CVideoCaptureFrameRate2& CVideoCaptureFrameRate2::operator=(const CVideoCaptureFrameRate2& other) {
  CPersistObject::operator=(other);
  mFrameRate = other.mFrameRate;
  mColors = other.mColors;
  return *this;
}

CVideoCaptureFrameRate2::~CVideoCaptureFrameRate2() = default;

// A value that is not above 0, NaN included, is replaced by the current rate. With 25 stored, 0
// yields 25 and 29.97 yields 29.97.
double CVideoCaptureFrameRate2::ValidateFrameRate(double value) { return value > 0 ? value : mFrameRate; }
void CVideoCaptureFrameRate2::SideEffectFrameRateChanged() {}

bool CVideoCaptureFrameRate2::SetFrameRate(double value) {
  // Store gets the validated value, so the hook has the last word on what is kept. When Store
  // returns false, the side-effect hook is skipped.
  if (!UDataClass::Store(*this, mFrameRate, ValidateFrameRate(value), kFrameRateChanged)) return false;
  SideEffectFrameRateChanged();
  return true;
}

void CVideoCaptureFrameRate2::Add(EColorFormat color) {
  // GetIndex gives a negative number for a colour that is not listed; this check keeps repeated
  // AddSetting calls from listing a colour twice.
  if (mColors.GetIndex(color) < 0) mColors.Add(color);
}

// LoadSelf reads the same tags in the same order, so a new field belongs in both methods.
void CVideoCaptureFrameRate2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kFrameRateTag, mFrameRate);
  mColors.Save(kColorsTag, storage);
}

void CVideoCaptureFrameRate2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kFrameRateTag, mFrameRate);
  mColors.Load(kColorsTag, storage);
}

// CVideoCaptureSize2

IMPLEMENT_DATA_CLASS(CVideoCaptureSize2, kType)

CVideoCaptureSize2::CVideoCaptureSize2()
    : mWidth(0), mHeight(0), mFrameRates(CVideoCaptureFrameRate2::kType, &AscendingFrameRate) {}

CVideoCaptureSize2::CVideoCaptureSize2(const CVideoCaptureSize2& other)
    : CPersistObject(other), mWidth(other.mWidth), mHeight(other.mHeight), mFrameRates(other.mFrameRates) {}

CVideoCaptureSize2& CVideoCaptureSize2::operator=(const CVideoCaptureSize2& other) {
  CPersistObject::operator=(other);
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mFrameRates = other.mFrameRates;
  return *this;
}

CVideoCaptureSize2::~CVideoCaptureSize2() = default;

IMPLEMENT_CATALOG_PROPERTY(CVideoCaptureSize2, Width, USHORT, mWidth, kWidthChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCaptureSize2, Height, USHORT, mHeight, kHeightChanged)

bool CVideoCaptureSize2::AddFrameRate(CVideoCaptureFrameRate2* rate) { return mFrameRates.Add(rate) >= 0; }
void CVideoCaptureSize2::RemoveFrameRate(CVideoCaptureFrameRate2* rate) { mFrameRates.Remove(rate); }

// Rates are compared as exact doubles: an entry stored as 29.97 is not found with 30000.0 / 1001,
// which is about 29.97003. Callers need to pass the same value for the same rate each time.
CVideoCaptureFrameRate2* CVideoCaptureSize2::Find(double frameRate) const {
  for (int i = 0; i < GetFrameRateCount(); ++i)
    if (GetFrameRate(i)->GetFrameRate() == frameRate) return GetFrameRate(i);
  return nullptr;
}

// Returns the existing entry when the rate is already listed, so the colours collected on it are
// kept.
CVideoCaptureFrameRate2* CVideoCaptureSize2::Add(double frameRate) {
  CVideoCaptureFrameRate2* rate = Find(frameRate);
  if (rate) return rate;
  rate = new CVideoCaptureFrameRate2;
  // The rate is set before the entry joins the list, because AscendingFrameRate orders entries by
  // it.
  rate->SetFrameRate(frameRate);
  AddFrameRate(rate);
  return rate;
}

// Calling this twice with 25 and the same colour leaves one rate with that colour once; a second
// colour goes to the same rate.
CVideoCaptureFrameRate2* CVideoCaptureSize2::AddSetting(double frameRate, EColorFormat color) {
  CVideoCaptureFrameRate2* rate = Add(frameRate);
  rate->Add(color);
  return rate;
}

void CVideoCaptureSize2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
  mFrameRates.Save(kFrameRatesTag, storage);
}

void CVideoCaptureSize2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
  mFrameRates.Load(kFrameRatesTag, storage);
}

// CVideoCaptureDevice2

IMPLEMENT_DATA_CLASS(CVideoCaptureDevice2, kType, CCaptureDevice2::kType, CDxDeviceInfo::kType)

CVideoCaptureDevice2::CVideoCaptureDevice2()
    : mHasStream(false), mIsDv(false), mHasMore(false), mSizes(CVideoCaptureSize2::kType, &AscendingCaptureSize) {}

CVideoCaptureDevice2::CVideoCaptureDevice2(const CVideoCaptureDevice2& other)
    : CCaptureDevice2(other),
      mHasStream(other.mHasStream),
      mIsDv(other.mIsDv),
      mHasMore(other.mHasMore),
      mSizes(other.mSizes) {}

CVideoCaptureDevice2& CVideoCaptureDevice2::operator=(const CVideoCaptureDevice2& other) {
  CCaptureDevice2::operator=(other);
  mHasStream = other.mHasStream;
  mIsDv = other.mIsDv;
  mHasMore = other.mHasMore;
  mSizes = other.mSizes;
  return *this;
}

CVideoCaptureDevice2::~CVideoCaptureDevice2() = default;

IMPLEMENT_CATALOG_PROPERTY(CVideoCaptureDevice2, HasStream, bool, mHasStream, kHasStreamChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCaptureDevice2, IsDv, bool, mIsDv, kIsDvChanged)
IMPLEMENT_CATALOG_PROPERTY(CVideoCaptureDevice2, HasMore, bool, mHasMore, kHasMoreChanged)

bool CVideoCaptureDevice2::AddSize(CVideoCaptureSize2* size) { return mSizes.Add(size) >= 0; }
void CVideoCaptureDevice2::RemoveSize(CVideoCaptureSize2* size) { mSizes.Remove(size); }

CVideoCaptureSize2* CVideoCaptureDevice2::Find(USHORT width, USHORT height) const {
  for (int i = 0; i < GetSizeCount(); ++i) {
    CVideoCaptureSize2* size = GetSize(i);
    // Both sides have to match as given; 480x640 does not find an entry of 640x480.
    if (size->GetWidth() == width && size->GetHeight() == height) return size;
  }
  return nullptr;
}

CVideoCaptureSize2* CVideoCaptureDevice2::Add(USHORT width, USHORT height) {
  CVideoCaptureSize2* size = Find(width, height);
  if (size) return size;
  size = new CVideoCaptureSize2;
  // Both dimensions are needed before AddSize, since AscendingCaptureSize reads them to order the
  // list.
  size->SetWidth(width);
  size->SetHeight(height);
  AddSize(size);
  return size;
}

CVideoCaptureFrameRate2* CVideoCaptureDevice2::AddSetting(USHORT width, USHORT height, double frameRate,
                                                          EColorFormat color) {
  // On an empty device, 640x480 at 25 creates the size, then the rate, then lists the colour. The
  // same size at 30 afterwards reuses the size and adds a second rate. The result is the rate
  // entry, not the size.
  return Add(width, height)->AddSetting(frameRate, color);
}

void CVideoCaptureDevice2::SaveSelf(const char* key, CPersistStorage& storage) {
  CCaptureDevice2::SaveSelf(key, storage);
  storage.Save(kHasStreamTag, mHasStream);
  storage.Save(kIsDvTag, mIsDv);
  storage.Save(kHasMoreTag, mHasMore);
  mSizes.Save(kSizesTag, storage);
}

void CVideoCaptureDevice2::LoadSelf(const char* key, CPersistStorage& storage) {
  CCaptureDevice2::LoadSelf(key, storage);
  storage.Load(kHasStreamTag, mHasStream);
  storage.Load(kIsDvTag, mIsDv);
  storage.Load(kHasMoreTag, mHasMore);
  mSizes.Load(kSizesTag, storage);
}

// CAudioCaptureConnector2

IMPLEMENT_DATA_CLASS(CAudioCaptureConnector2, kType, CNamedObject::kType)

CAudioCaptureConnector2::CAudioCaptureConnector2() = default;
// A connector adds no fields to CNamedObject, so copying is left wholly to that base.
CAudioCaptureConnector2::CAudioCaptureConnector2(const CAudioCaptureConnector2& other) : CNamedObject(other) {}
CAudioCaptureConnector2& CAudioCaptureConnector2::operator=(const CAudioCaptureConnector2& other) {
  CNamedObject::operator=(other);
  return *this;
}
CAudioCaptureConnector2::~CAudioCaptureConnector2() = default;

// CAudioCaptureDevice2

IMPLEMENT_DATA_CLASS(CAudioCaptureDevice2, kType, CCaptureDevice2::kType, CDxDeviceInfo::kType)

CAudioCaptureDevice2::CAudioCaptureDevice2() : mConnectors(CAudioCaptureConnector2::kType, &AscendingConnectorName) {}

CAudioCaptureDevice2::CAudioCaptureDevice2(const CAudioCaptureDevice2& other)
    : CCaptureDevice2(other), mConnectors(other.mConnectors) {}

CAudioCaptureDevice2& CAudioCaptureDevice2::operator=(const CAudioCaptureDevice2& other) {
  CCaptureDevice2::operator=(other);
  mConnectors = other.mConnectors;
  return *this;
}

CAudioCaptureDevice2::~CAudioCaptureDevice2() = default;

bool CAudioCaptureDevice2::AddConnector(CAudioCaptureConnector2* connector) { return mConnectors.Add(connector) >= 0; }
void CAudioCaptureDevice2::RemoveConnector(CAudioCaptureConnector2* connector) { mConnectors.Remove(connector); }

// A null name is searched as an empty one. Letter case counts here, so "mic" does not find "Mic";
// FindClose is the tolerant search.
CAudioCaptureConnector2* CAudioCaptureDevice2::Find(const char* name) const {
  for (int i = 0; i < GetConnectorCount(); ++i)
    if (GetConnector(i)->GetName() == (name ? name : "")) return GetConnector(i);
  return nullptr;
}

CAudioCaptureConnector2* CAudioCaptureDevice2::FindClose(const char* text) const {
  // Both the wanted text and each name are lowered before the substring search, so "MIC" finds
  // "Front Mic". When several names match, the earliest in the list is returned.
  CString wanted = UCatalog::Lower(text);
  for (int i = 0; i < GetConnectorCount(); ++i)
    if (UCatalog::Lower(GetConnector(i)->GetName()).Find(wanted) >= 0) return GetConnector(i);
  return nullptr;
}

// Because the lookup is exact, "Mic" and "mic" become two connectors. The name is set before
// AddConnector, as AscendingConnectorName orders by it.
CAudioCaptureConnector2* CAudioCaptureDevice2::Add(const char* name) {
  CAudioCaptureConnector2* connector = Find(name);
  if (connector) return connector;
  connector = new CAudioCaptureConnector2;
  connector->SetName(name);
  AddConnector(connector);
  return connector;
}

void CAudioCaptureDevice2::SaveSelf(const char* key, CPersistStorage& storage) {
  CCaptureDevice2::SaveSelf(key, storage);
  mConnectors.Save(kConnectorsTag, storage);
}

void CAudioCaptureDevice2::LoadSelf(const char* key, CPersistStorage& storage) {
  CCaptureDevice2::LoadSelf(key, storage);
  mConnectors.Load(kConnectorsTag, storage);
}
