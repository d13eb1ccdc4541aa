/*
 * Implements copying, storage, lookups and setters for the broadcasting records. The document
 * holds the account by value and the cameras and broadcasts in owning lists, and saving and
 * loading pass from it down to these parts. Classes with stored fields of their own handle the
 * base part first, then their own tags. Property macros supply the setters, and the camera's side
 * effects tie its new flag, id and broadcasting flag together. Lookups scan a list from the front
 * and return the held object itself, which stays owned by its list.
 */
#include "mediamodel/ParlemoData.h"

#include "corekit/persist/StringBuffer.h"
#include "mediamodel/NamedLookup.h"

namespace {

// The first item of the list whose id is the id, or null.
template <typename Item, typename Id>
Item* FindById(const CPersistList& list, Id id) {
  // With duplicate ids the earliest item wins: for ids 5, 7, 7 a search for 7 returns the item at
  // index 1. Null entries are passed over before GetId is called.
  for (int i = 0; i < list.GetItemCount(); ++i) {
    auto* item = static_cast<Item*>(list.GetAt(i));
    if (item && item->GetId() == id) return item;
  }
  return nullptr;
}

}  // namespace

// CParlemoBroadcast

IMPLEMENT_DATA_CLASS(CParlemoBroadcast, kType, CWebObject::kType, CNamedObject::kType)

CParlemoBroadcast::CParlemoBroadcast() : mCategory(0), mSubCategory(0) {}
CParlemoBroadcast::CParlemoBroadcast(const CParlemoBroadcast& other)
    : CWebObject(other), mCategory(other.mCategory), mSubCategory(other.mSubCategory) {}
CParlemoBroadcast& CParlemoBroadcast::operator=(const CParlemoBroadcast& other) {
  CWebObject::operator=(other);
  mCategory = other.mCategory;
  mSubCategory = other.mSubCategory;
  return *this;
}
CParlemoBroadcast::~CParlemoBroadcast() = default;

// A null name counts as empty text, so TrimText is handed a real string.
CString CParlemoBroadcast::ValidateName(const char* name) { return UStringBuffer::TrimText(name ? name : ""); }
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoBroadcast, Category, ULONG, ULONG, mCategory, kCategoryChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoBroadcast, SubCategory, ULONG, ULONG, mSubCategory, kSubCategoryChanged)

// CParlemoSubCategory

IMPLEMENT_DATA_CLASS(CParlemoSubCategory, kType, CNamedObject::kType)
IMPLEMENT_DATA_STORED_TYPE(CParlemoSubCategory, CParlemoSubCategory::kStoredType);

CParlemoSubCategory::CParlemoSubCategory() : mId(0) {}
CParlemoSubCategory::CParlemoSubCategory(const CParlemoSubCategory& other) : CNamedObject(other), mId(other.mId) {}
CParlemoSubCategory& CParlemoSubCategory::operator=(const CParlemoSubCategory& other) {
  CNamedObject::operator=(other);
  mId = other.mId;
  return *this;
}
CParlemoSubCategory::~CParlemoSubCategory() = default;

// An id of 0 is the state of a sub-category that has not been given one.
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoSubCategory, Id, ULONG, ULONG, mId, kIdChanged)

void CParlemoSubCategory::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
}

void CParlemoSubCategory::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
}

// CParlemoCategory

IMPLEMENT_DATA_CLASS(CParlemoCategory, kType, CNamedObject::kType)

CParlemoCategory::CParlemoCategory() : mId(0), mSubCategories(true) {}
CParlemoCategory::CParlemoCategory(const CParlemoCategory& other)
    : CNamedObject(other), mId(other.mId), mSubCategories(other.mSubCategories) {}
// Takes the sub-categories along although SaveSelf leaves them out, so an assigned category has
// them while one loaded into a new object starts with an empty list.
CParlemoCategory& CParlemoCategory::operator=(const CParlemoCategory& other) {
  CNamedObject::operator=(other);
  mId = other.mId;
  mSubCategories = other.mSubCategories;
  return *this;
}
CParlemoCategory::~CParlemoCategory() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoCategory, Id, ULONG, ULONG, mId, kIdChanged)

void CParlemoCategory::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
}

void CParlemoCategory::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
}

CParlemoSubCategory* CParlemoCategory::FindSubCategory(const char* name) const {
  return FindNamed<CParlemoSubCategory>(mSubCategories, name);
}

// Overloaded with the lookup by name: a literal 0 fits a pointer and a ULONG equally well and does
// not compile, so pass a typed id.
CParlemoSubCategory* CParlemoCategory::FindSubCategory(ULONG id) const {
  return FindById<CParlemoSubCategory>(mSubCategories, id);
}

// CParlemoAccount

IMPLEMENT_DATA_CLASS(CParlemoAccount, kType, CWebAccount::kType, CWebObject::kType, CNamedObject::kType)

CParlemoAccount::CParlemoAccount()
    : mRefreshInterval(kDefaultRefreshInterval),
      mEncodeQuality(kDefaultEncodeQuality),
      mSupport3d(false),
      mSupportAnimatedThumbnail(false),
      mSupportLargeSize(false),
      mSupportRecording(false),
      mSupportRemote(false),
      mCategories(true),
      mBroadcasts(true) {}

CParlemoAccount::CParlemoAccount(const CParlemoAccount& other)
    : CWebAccount(other),
      mRefreshInterval(other.mRefreshInterval),
      mEncodeQuality(other.mEncodeQuality),
      mSupport3d(other.mSupport3d),
      mSupportAnimatedThumbnail(other.mSupportAnimatedThumbnail),
      mSupportLargeSize(other.mSupportLargeSize),
      mSupportRecording(other.mSupportRecording),
      mSupportRemote(other.mSupportRemote),
      mCategories(other.mCategories),
      mBroadcasts(other.mBroadcasts),
      mFallbackBroadcast(other.mFallbackBroadcast) {}

// The settings are written directly, not through their setters, so these lines run no validation
// or side effects.
CParlemoAccount& CParlemoAccount::operator=(const CParlemoAccount& other) {
  if (this == &other) return *this;
  CWebAccount::operator=(other);
  mRefreshInterval = other.mRefreshInterval;
  mEncodeQuality = other.mEncodeQuality;
  mSupport3d = other.mSupport3d;
  mSupportAnimatedThumbnail = other.mSupportAnimatedThumbnail;
  mSupportLargeSize = other.mSupportLargeSize;
  mSupportRecording = other.mSupportRecording;
  mSupportRemote = other.mSupportRemote;
  mCategories = other.mCategories;
  mBroadcasts = other.mBroadcasts;
  return *this;
}

CParlemoAccount::~CParlemoAccount() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, RefreshInterval, unsigned char, unsigned char, mRefreshInterval,
                              kRefreshIntervalChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, EncodeQuality, unsigned char, unsigned char, mEncodeQuality,
                              kEncodeQualityChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, Support3d, bool, bool, mSupport3d, kSupport3dChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, SupportAnimatedThumbnail, bool, bool, mSupportAnimatedThumbnail,
                              kSupportAnimatedThumbnailChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, SupportLargeSize, bool, bool, mSupportLargeSize,
                              kSupportLargeSizeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, SupportRecording, bool, bool, mSupportRecording,
                              kSupportRecordingChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoAccount, SupportRemote, bool, bool, mSupportRemote, kSupportRemoteChanged)

CParlemoCategory* CParlemoAccount::FindCategory(const char* name) const {
  return FindNamed<CParlemoCategory>(mCategories, name);
}

CParlemoCategory* CParlemoAccount::FindCategory(ULONG id) const { return FindById<CParlemoCategory>(mCategories, id); }

// A miss returns the address of the account's own fallback member, the same object for each failed
// search. Changing the result after a miss therefore changes what later misses return. To tell a
// miss from a match, compare the result with the address of GetFallbackBroadcast().
CParlemoBroadcast* CParlemoAccount::FindBroadcast(const char* name) {
  CParlemoBroadcast* found = FindNamed<CParlemoBroadcast>(mBroadcasts, name);
  return found ? found : &mFallbackBroadcast;
}

// Shares its fallback with the lookup by name, so the result must not be deleted or added to a
// list by the caller.
CParlemoBroadcast* CParlemoAccount::FindBroadcast(LONG id) {
  CParlemoBroadcast* found = FindById<CParlemoBroadcast>(mBroadcasts, id);
  return found ? found : &mFallbackBroadcast;
}

// CParlemoCam

IMPLEMENT_DATA_CLASS(CParlemoCam, kType, CDuocamData::kType, CMediaWriter2::kType)

CParlemoCam::CParlemoCam() : mId(0), mNew(true), mConnected(false), mBroadcasting(false) {
  // Set before the camera set is applied; a new camera starts with the time stamp on, no id, and
  // marked new.
  mVideoSource.SetTimeStamp(true);
  ApplyCameraSet(true);
}

CParlemoCam::CParlemoCam(const CParlemoCam& other)
    : CDuocamData(other),
      mId(other.mId),
      mNew(other.mNew),
      mConnected(other.mConnected),
      mBroadcasting(other.mBroadcasting) {}

// Copies the id and the three flags directly, so a state such as new together with a nonzero id
// arrives unchanged instead of being altered by the side effects.
CParlemoCam& CParlemoCam::operator=(const CParlemoCam& other) {
  if (this == &other) return *this;
  CDuocamData::operator=(other);
  mId = other.mId;
  mNew = other.mNew;
  mConnected = other.mConnected;
  mBroadcasting = other.mBroadcasting;
  // Sent after the last field is in place, so a listener reading the camera sees the complete
  // copy. Self-assignment has already returned and sends nothing here.
  Notify(kBroadcastingChanged, 0, 0);
  return *this;
}

// Chosen by the static type of the argument: a camera passed as a CDuocamData reference lands here
// too, and its id and flags are not copied.
CParlemoCam& CParlemoCam::operator=(const CDuocamData& other) {
  CDuocamData::operator=(other);
  return *this;
}

CParlemoCam& CParlemoCam::operator=(const CMediaWriter2& other) {
  CMediaWriter2::operator=(other);
  return *this;
}

CParlemoCam::~CParlemoCam() = default;

CString CParlemoCam::ValidateName(const char* name) { return CWebAccount::WithoutSpacesAndEquals(name); }

ULONG CParlemoCam::ValidateId(ULONG id) { return id; }
// Reads mId rather than taking an argument, so it depends on the new id being stored before it
// runs. A nonzero id leaves both broadcasting and the new flag alone.
void CParlemoCam::SideEffectIdChanged() {
  if (mId == 0) SetBroadcasting(false);
}
IMPLEMENT_DATA_SETTER(CParlemoCam, Id, ULONG, mId, kIdChanged)

bool CParlemoCam::ValidateNew(bool isNew) { return isNew; }
// Starts a chain through the setters: for a broadcasting camera with id 7, SetNew(true) leads to
// SetId(0), whose side effect then calls SetBroadcasting(false). Clearing the flag leaves the id
// as it is.
void CParlemoCam::SideEffectNewChanged() {
  if (mNew) SetId(0);
}
IMPLEMENT_DATA_SETTER(CParlemoCam, New, bool, mNew, kNewChanged)

IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoCam, Connected, bool, bool, mConnected, kConnectedChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CParlemoCam, Broadcasting, bool, bool, mBroadcasting, kBroadcastingChanged)

void CParlemoCam::SaveSelf(const char* key, CPersistStorage& storage) {
  CDuocamData::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
}

void CParlemoCam::LoadSelf(const char* key, CPersistStorage& storage) {
  CDuocamData::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
  // Written directly instead of through SetNew. With an id of 0 the flag keeps its earlier value,
  // which is true for a freshly constructed camera.
  if (mId != 0) mNew = false;
  // Comes after the base part has been loaded, and passes false where the constructor passes true.
  ApplyCameraSet(false);
}

// CParlemoData

IMPLEMENT_DATA_CLASS(CParlemoData, kType)

CParlemoData::CParlemoData() : mCams(true), mBroadcasts(true) {}
CParlemoData::CParlemoData(const CParlemoData& other)
    : CPersistObject(other), mAccount(other.mAccount), mCams(other.mCams), mBroadcasts(other.mBroadcasts) {}
// Assigns the account with its own operator, which leaves the fallback broadcast of this document
// in place; the copy constructor above copies the fallback as well.
CParlemoData& CParlemoData::operator=(const CParlemoData& other) {
  CPersistObject::operator=(other);
  mAccount = other.mAccount;
  mCams = other.mCams;
  mBroadcasts = other.mBroadcasts;
  return *this;
}
CParlemoData::~CParlemoData() = default;

void CParlemoData::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mAccount.Save(kAccountTag, storage);
  mCams.Save(kCamsTag, storage);
  mBroadcasts.Save(kBroadcastsTag, storage);
}

void CParlemoData::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mAccount.Load(kAccountTag, storage);
  mCams.Load(kCamsTag, storage);
  mBroadcasts.Load(kBroadcastsTag, storage);
}

// Cameras are tested in list order, each with its first source before its second. If camera A has
// sources "Front" and "Side" with the right one on, and camera B has "Side" as its first, a search
// for "Side" returns A, but B when primaryOnly is set. A null name is searched as empty text and
// so matches a source without a name.
CParlemoCam* CParlemoData::FindCamByName(const char* name, bool primaryOnly, CParlemoCam* except) const {
  const CString wanted(name ? name : "");
  for (int i = 0; i < GetCamCount(); ++i) {
    CParlemoCam* cam = GetCam(i);
    // Skipping except lets a caller ask whether another camera already uses a name without finding
    // its own.
    if (!cam || cam == except) continue;
    CVideoRecorder3d2& recorder = cam->GetVideoSource();
    if (recorder.GetVideoSource().GetName() == wanted) return cam;
    if (!primaryOnly && recorder.GetRightOn() && recorder.GetVideoSource2().GetName() == wanted) return cam;
  }
  return nullptr;
}

// Searches the document's stored list, not the account's, and returns null on a miss, so callers
// must check the result.
CParlemoBroadcast* CParlemoData::FindBroadcastByName(const char* name) const {
  return FindNamed<CParlemoBroadcast>(mBroadcasts, name);
}
