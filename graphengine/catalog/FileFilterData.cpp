/*
 * Builds, searches, saves and prunes a tree of filters keyed by file extension, beside a flat list
 * of file sources and a list of named file types. The helpers at the top carry the shared rules:
 * look-ups scan one list and return the first match, and adding by key returns the existing entry
 * before it creates one. Each class saves and loads its base part first, then its own members
 * under its tags, so a whole database is written and read from the top object down. Extensions are
 * lower-cased on entry, on loading and on look-up, and the look-ups depend on that.
 * CFileExtensionChain stands apart: it holds one proposed chain and checks that its parts fit
 * together.
 */
#include "graphengine/catalog/FileFilterData.h"

#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace {

// Linear scan that returns the first item the predicate accepts, so list order decides between
// duplicates. Returns null for an empty list or when nothing matches; the pointer still belongs to
// the list.
template <typename T, typename Match>
T* FindIn(const CCatalogList& list, Match match) {
  // Null items are skipped before match runs, so the predicates may take a reference without
  // testing it.
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (T* item = list.Item<T>(i); item && match(*item)) return item;
  return nullptr;
}

// Looks at this one level only. A filter that sits under another filter's next list is not found
// from the outer list.
CFilterData* FindFilterIn(const CCatalogList& list, const GUID& id) {
  return FindIn<CFilterData>(list, [&](const CFilterData& f) { return f.GetId() == id; });
}

// Adds at most one filter per id to this list. When the id is already there, the name argument is
// ignored: if the id is listed as "A", a call with "B" returns the filter still named "A". Null
// means that the list refused the new filter.
CFilterData* AddFilterTo(CCatalogList& list, const char* name, const GUID& id) {
  if (CFilterData* found = FindFilterIn(list, id)) return found;
  auto* filter = new CFilterData;
  filter->SetName(name);
  filter->SetId(id);
  // A negative result means the list did not take the filter, so it still belongs to this function
  // and has to be deleted here. After success the list owns it and the caller gets a borrowed
  // pointer.
  if (list.Add(filter) < 0) {
    delete filter;
    return nullptr;
  }
  return filter;
}

// Lower-cases the wanted text once, before the scan, because the stored extensions are already
// lower-case. "AVI" therefore finds "avi", but ".avi" does not, since dots count as part of the
// text.
template <typename T>
T* FindExtensionIn(const CCatalogList& list, const char* extension) {
  CString lower = UCatalog::Lower(extension);
  return FindIn<T>(list, [&](const T& e) { return e.GetExtension() == lower; });
}

// The extension counterpart of AddFilterTo, for both plain extension records and those with
// filters. The caller may pass any case: "MPG" after "mpg" returns the existing record instead of
// adding a second one.
template <typename T>
T* AddExtensionTo(CCatalogList& list, const char* extension) {
  if (T* found = FindExtensionIn<T>(list, extension)) return found;
  T* record = new T;
  record->SetExtension(extension);
  // As with filters, a refused record was never owned by the list and would leak without the
  // delete.
  if (list.Add(record) < 0) {
    delete record;
    return nullptr;
  }
  return record;
}

// Turns the list's index result into success or failure. On false the item has not been taken and
// the caller must still dispose of it; on true the list owns it. No search for duplicates is made,
// unlike in the add functions that take a key.
bool Append(CCatalogList& list, CPersistObject* item) { return list.Add(item) >= 0; }

// Takes out and deletes every filter of the list the predicate refuses, then
// does the same under the ones that stay.
void RemoveFiltersDeep(CCatalogList& list, bool (*known)(const GUID& id)) {
  // Runs from the end because a removal shifts the later items down. If item 1 of three goes, the
  // former item 2 lands at index 1, which is harmless here because it has been checked already; a
  // forward loop would step over it.
  for (int i = list.GetItemCount() - 1; i >= 0; --i) {
    // The result is used without a null test, so the list must hold nothing but CFilterData items.
    CFilterData* filter = list.Item<CFilterData>(i);
    if (!known(filter->GetId())) {
      // Remove only detaches the filter, which is why the delete follows. The order matters:
      // deleting first would leave the list holding a dangling pointer during the removal.
      list.Remove(filter);
      delete filter;
    }
  }
  // The descent is a separate pass after the pruning, so it visits surviving filters only.
  // Whatever followed a deleted filter went with it, even if the predicate would have accepted
  // those ids. The cast is valid because GetNextFilters returns mNext, which is a CCatalogList.
  for (int i = 0; i < list.GetItemCount(); ++i)
    RemoveFiltersDeep(static_cast<CCatalogList&>(list.Item<CFilterData>(i)->GetNextFilters()), known);
}

}  // namespace

// CFilterData

IMPLEMENT_DATA_CLASS(CFilterData, kType, CNamedObject::kType)

CFilterData::CFilterData() : mId(GUID_NULL), mNext(kType, nullptr) {}
CFilterData::CFilterData(const CFilterData& other) : CNamedObject(other), mId(other.mId), mNext(other.mNext) {}
CFilterData& CFilterData::operator=(const CFilterData& other) {
  // The base assignment has to be called explicitly; without it the copy would take over the id
  // and the followers but keep its old name.
  CNamedObject::operator=(other);
  mId = other.mId;
  mNext = other.mNext;
  return *this;
}
CFilterData::~CFilterData() = default;

IMPLEMENT_CATALOG_PROPERTY(CFilterData, Id, GUID, mId, kIdChanged)

void CFilterData::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kFilterDataIdTag, mId);
  // Each filter writes its own followers, so saving one filter carries its whole subtree: a source
  // followed by a splitter with an additional splitter gives three nested levels.
  mNext.Save(kFilterDataNextTag, storage);
}

// Reads with the same tags that SaveSelf writes. A member added to one of the two must be added to
// the other, or it is lost between sessions.
void CFilterData::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kFilterDataIdTag, mId);
  mNext.Load(kFilterDataNextTag, storage);
}

// Takes the filter as it is, even if its id is already in the list. On false the caller keeps
// ownership.
bool CFilterData::AddNextFilter(CFilterData* filter) { return Append(mNext, filter); }
// Detaches without deleting, so the caller has to delete the filter or put it into another list.
void CFilterData::RemoveNextFilter(CFilterData* filter) { mNext.Remove(filter); }
CFilterData* CFilterData::FindNextFilter(const GUID& id) const { return FindFilterIn(mNext, id); }
// Use this overload rather than the one taking a pointer when the id may be present already.
CFilterData* CFilterData::AddNextFilter(const char* name, const GUID& id) { return AddFilterTo(mNext, name, id); }

// CFileExtensionData

IMPLEMENT_DATA_CLASS(CFileExtensionData, kType)

CFileExtensionData::CFileExtensionData() = default;
CFileExtensionData::CFileExtensionData(const CFileExtensionData& other)
    : CPersistObject(other), mExtension(other.mExtension), mOptions(other.mOptions) {}
CFileExtensionData& CFileExtensionData::operator=(const CFileExtensionData& other) {
  CPersistObject::operator=(other);
  mExtension = other.mExtension;
  mOptions = other.mOptions;
  return *this;
}
CFileExtensionData::~CFileExtensionData() = default;

// The single place where the stored form of an extension is decided for the setter. A change here
// has to be matched in LoadSelf and FindExtensionIn, which call UCatalog::Lower themselves.
CString CFileExtensionData::ValidateExtension(const char* extension) { return UCatalog::Lower(extension); }
// Does nothing here; it is virtual so that a subclass can react to a changed extension.
void CFileExtensionData::SideEffectExtensionChanged() {}
IMPLEMENT_DATA_SETTER(CFileExtensionData, Extension, const char*, mExtension, kExtensionChanged)

void CFileExtensionData::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kFileExtensionDataExtensionTag, mExtension.c_str());
  mOptions.Save(kFileExtensionDataNodesTag, storage);
}

void CFileExtensionData::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Writes straight into the member rather than through SetExtension, so ValidateExtension does
  // not run for loaded text and the case has to be corrected by hand.
  UPersistUtils::Load(storage, kFileExtensionDataExtensionTag, mExtension);
  // Look-ups compare with lower-cased texts; an edited file may hold capitals.
  mExtension = UCatalog::Lower(mExtension.c_str());
  mOptions.Load(kFileExtensionDataNodesTag, storage);
}

// CFileExtensionFilterData

IMPLEMENT_DATA_CLASS(CFileExtensionFilterData, kType, CFileExtensionData::kType)

CFileExtensionFilterData::CFileExtensionFilterData() : mFilters(CFilterData::kType, nullptr) {}
CFileExtensionFilterData::CFileExtensionFilterData(const CFileExtensionFilterData& other)
    : CFileExtensionData(other), mFilters(other.mFilters) {}
CFileExtensionFilterData& CFileExtensionFilterData::operator=(const CFileExtensionFilterData& other) {
  CFileExtensionData::operator=(other);
  mFilters = other.mFilters;
  return *this;
}
CFileExtensionFilterData::~CFileExtensionFilterData() = default;

// The base writes the extension and its options, then the filters follow in the same record. Their
// order in the list is the order of trial, so it is part of what is saved.
void CFileExtensionFilterData::SaveSelf(const char* key, CPersistStorage& storage) {
  CFileExtensionData::SaveSelf(key, storage);
  mFilters.Save(kFileExtensionFilterDataFiltersTag, storage);
}

void CFileExtensionFilterData::LoadSelf(const char* key, CPersistStorage& storage) {
  CFileExtensionData::LoadSelf(key, storage);
  mFilters.Load(kFileExtensionFilterDataFiltersTag, storage);
}

// Puts the filter behind those already present, which makes it the last one tried for this
// extension.
bool CFileExtensionFilterData::AddFilter(CFilterData* filter) { return Append(mFilters, filter); }
// Chooses the rank of the filter: with A and B in the list, index 1 gives A, the new filter, B.
// Neither this nor the plain pointer overload checks for an id already present.
bool CFileExtensionFilterData::AddFilter(CFilterData* filter, int index) { return mFilters.AddAt(filter, index) >= 0; }
void CFileExtensionFilterData::RemoveFilter(CFilterData* filter) { mFilters.Remove(filter); }
CFilterData* CFileExtensionFilterData::FindFilter(const GUID& id) const { return FindFilterIn(mFilters, id); }
// An id that is already listed keeps its current rank; it is not moved to the end.
CFilterData* CFileExtensionFilterData::AddFilter(const char* name, const GUID& id) {
  return AddFilterTo(mFilters, name, id);
}

// CFileTypeData

IMPLEMENT_DATA_CLASS(CFileTypeData, kType, CNamedObject::kType)

CFileTypeData::CFileTypeData()
    : mAllowVideo(true), mAllowAudio(true), mExtensions(CFileExtensionData::kType, nullptr) {}
CFileTypeData::CFileTypeData(const CFileTypeData& other)
    : CNamedObject(other),
      mAllowVideo(other.mAllowVideo),
      mAllowAudio(other.mAllowAudio),
      mExtensions(other.mExtensions) {}
CFileTypeData& CFileTypeData::operator=(const CFileTypeData& other) {
  // Copies the name, which lives in CNamedObject; the lines below deal only with what this class
  // adds.
  CNamedObject::operator=(other);
  mAllowVideo = other.mAllowVideo;
  mAllowAudio = other.mAllowAudio;
  mExtensions = other.mExtensions;
  return *this;
}
CFileTypeData::~CFileTypeData() = default;

IMPLEMENT_CATALOG_PROPERTY(CFileTypeData, AllowVideo, bool, mAllowVideo, kAllowVideoChanged)
IMPLEMENT_CATALOG_PROPERTY(CFileTypeData, AllowAudio, bool, mAllowAudio, kAllowAudioChanged)

void CFileTypeData::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kFileTypeDataAllowVideoTag, mAllowVideo);
  storage.Save(kFileTypeDataAllowAudioTag, mAllowAudio);
  mExtensions.Save(kFileTypeDataExtensionsTag, storage);
}

// Values are loaded directly into the members, without the property setters.
void CFileTypeData::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kFileTypeDataAllowVideoTag, mAllowVideo);
  storage.Load(kFileTypeDataAllowAudioTag, mAllowAudio);
  mExtensions.Load(kFileTypeDataExtensionsTag, storage);
}

// Does not compare extension texts. If two records carry the same text, FindExtension returns the
// earlier one.
bool CFileTypeData::AddExtension(CFileExtensionData* extension) { return Append(mExtensions, extension); }
void CFileTypeData::RemoveExtension(CFileExtensionData* extension) { mExtensions.Remove(extension); }
CFileExtensionData* CFileTypeData::FindExtension(const char* extension) const {
  return FindExtensionIn<CFileExtensionData>(mExtensions, extension);
}
// The record made here is a plain CFileExtensionData without filters. It is separate from any
// record for the same extension in CFileFilterData, so changing one leaves the other as it was.
CFileExtensionData* CFileTypeData::AddExtension(const char* extension) {
  return AddExtensionTo<CFileExtensionData>(mExtensions, extension);
}

// CFileFilterData

IMPLEMENT_DATA_CLASS(CFileFilterData, kType)

CFileFilterData::CFileFilterData()
    : mFileTypes(CFileTypeData::kType, nullptr),
      mExtensions(CFileExtensionFilterData::kType, nullptr),
      mFileSources(CFilterData::kType, nullptr) {}
CFileFilterData::CFileFilterData(const CFileFilterData& other)
    : CPersistObject(other),
      mFileTypes(other.mFileTypes),
      mExtensions(other.mExtensions),
      mFileSources(other.mFileSources) {}
CFileFilterData& CFileFilterData::operator=(const CFileFilterData& other) {
  CPersistObject::operator=(other);
  mFileTypes = other.mFileTypes;
  mExtensions = other.mExtensions;
  mFileSources = other.mFileSources;
  return *this;
}
CFileFilterData::~CFileFilterData() = default;

// The three lists are written independently. A filter that appears under several extensions and
// among the file sources is saved once for each place, as separate objects.
void CFileFilterData::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mFileTypes.Save(kFileFilterDataFilesTypesTag, storage);
  mExtensions.Save(kFileFilterDataExtensionsTag, storage);
  mFileSources.Save(kFileFilterDataFitlersTag, storage);
}

void CFileFilterData::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mFileTypes.Load(kFileFilterDataFilesTypesTag, storage);
  mExtensions.Load(kFileFilterDataExtensionsTag, storage);
  mFileSources.Load(kFileFilterDataFitlersTag, storage);
}

bool CFileFilterData::AddFileType(CFileTypeData* type) { return Append(mFileTypes, type); }
void CFileFilterData::RemoveFileTypes(CFileTypeData* type) { mFileTypes.Remove(type); }
// A null name is searched for as the empty text. Unlike extensions, names are compared as given,
// without lower-casing either side.
CFileTypeData* CFileFilterData::FindFileType(const char* name) const {
  return FindIn<CFileTypeData>(mFileTypes, [&](const CFileTypeData& t) { return t.GetName() == (name ? name : ""); });
}
// The flags apply to a new type only. If the name exists with audio allowed, a call with audio
// false returns that type with audio still allowed; use SetAllowAudio on the result to change it.
CFileTypeData* CFileFilterData::AddFileType(const char* name, bool video, bool audio) {
  if (CFileTypeData* found = FindFileType(name)) return found;
  auto* type = new CFileTypeData;
  type->SetName(name);
  type->SetAllowVideo(video);
  type->SetAllowAudio(audio);
  // The type is complete before it enters the list; if the list refuses it, it is deleted here and
  // the caller gets null.
  if (mFileTypes.Add(type) < 0) {
    delete type;
    return nullptr;
  }
  return type;
}

// An extension already present is not detected here. Since FindExtension stops at the first match,
// a second record with the same text would stay hidden behind it.
bool CFileFilterData::AddFileExtension(CFileExtensionFilterData* extension) { return Append(mExtensions, extension); }
void CFileFilterData::RemoveFileExtension(CFileExtensionFilterData* extension) { mExtensions.Remove(extension); }
CFileExtensionFilterData* CFileFilterData::FindExtension(const char* extension) const {
  return FindExtensionIn<CFileExtensionFilterData>(mExtensions, extension);
}
// A new record starts with an empty filter list, which the caller fills through AddFilter on the
// result.
CFileExtensionFilterData* CFileFilterData::AddExtension(const char* extension) {
  return AddExtensionTo<CFileExtensionFilterData>(mExtensions, extension);
}

// File sources are kept in a list of their own, so adding one here does not attach it to an
// extension.
bool CFileFilterData::AddFileSource(CFilterData* source) { return Append(mFileSources, source); }
void CFileFilterData::RemoveFileSource(CFilterData* source) { mFileSources.Remove(source); }
CFilterData* CFileFilterData::FindFileSource(const GUID& id) const { return FindFilterIn(mFileSources, id); }
// Only the file source list is searched for the id, not the filters under the extensions.
CFilterData* CFileFilterData::AddFileSource(const char* name, const GUID& id) {
  return AddFilterTo(mFileSources, name, id);
}

// Prunes each extension's filters and then the file sources. File types are left alone because
// they hold no filters. An extension that loses its last filter stays in the database with an
// empty list. The predicate is also asked about GUID_NULL where a filter has that id, so it must
// accept it if such entries are to survive.
void CFileFilterData::RemoveFilters(bool (*known)(const GUID& id)) {
  for (int i = 0; i < GetFileExtensionCount(); ++i) {
    CFileExtensionFilterData* extension = GetFileExtension(i);
    // GetFilters returns the base type, but the object behind it is the CCatalogList member
    // mFilters, which makes the downcast valid.
    RemoveFiltersDeep(static_cast<CCatalogList&>(extension->GetFilters()), known);
  }
  RemoveFiltersDeep(mFileSources, known);
}

// CFileExtensionChain

IMPLEMENT_DATA_CLASS(CFileExtensionChain, kType)

CFileExtensionChain::CFileExtensionChain()
    : mFileSourceId(GUID_NULL), mSplitter1Id(GUID_NULL), mSplitter2Id(GUID_NULL) {}
CFileExtensionChain::CFileExtensionChain(const CFileExtensionChain& other) = default;
CFileExtensionChain& CFileExtensionChain::operator=(const CFileExtensionChain& other) = default;
CFileExtensionChain::~CFileExtensionChain() = default;

// Applies the same lower-casing as CFileExtensionData, so the extension typed for a chain can be
// matched with one in the database.
CString CFileExtensionChain::ValidateExtension(const char* extension) { return UCatalog::Lower(extension); }
void CFileExtensionChain::SideEffectExtensionChanged() {}
IMPLEMENT_DATA_SETTER(CFileExtensionChain, Extension, const char*, mExtension, kExtensionChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFileExtensionChain, FileSourceName, CString, const char*, mFileSourceName,
                              kFileSourceNameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFileExtensionChain, Splitter1Name, CString, const char*, mSplitter1Name,
                              kSplitter1NameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFileExtensionChain, Splitter2Name, CString, const char*, mSplitter2Name,
                              kSplitter2NameChanged)
IMPLEMENT_CATALOG_PROPERTY(CFileExtensionChain, FileSourceId, GUID, mFileSourceId, kFileSourceIdChanged)
IMPLEMENT_CATALOG_PROPERTY(CFileExtensionChain, Splitter1Id, GUID, mSplitter1Id, kSplitter1IdChanged)
IMPLEMENT_CATALOG_PROPERTY(CFileExtensionChain, Splitter2Id, GUID, mSplitter2Id, kSplitter2IdChanged)

char* CFileExtensionChain::ValidateSelf() {
  // A part counts as chosen when its id is set; the name alone does not make it so. A name left
  // beside a null id is therefore not examined.
  const bool source = !(mFileSourceId == GUID_NULL);
  const bool splitter1 = !(mSplitter1Id == GUID_NULL);
  const bool splitter2 = !(mSplitter2Id == GUID_NULL);
  if (source && mFileSourceName.IsEmpty()) return UStringBuffer::Text("Please enter a name for the reader.");
  if (splitter1 && mSplitter1Name.IsEmpty()) return UStringBuffer::Text("Please enter a name for the splitter.");
  // One of the two is enough: a reader that needs no splitter passes, and so does a splitter
  // without a chosen reader.
  if (!splitter1 && !source) return UStringBuffer::Text("Please specify either the reader or the splitter.");
  // The second splitter can only follow a first one. A chain with a reader and only splitter 2
  // passes the test above but stops here.
  if (!splitter1 && splitter2) return UStringBuffer::Text("Please specify the splitter.");
  if (splitter2 && mSplitter2Name.IsEmpty())
    return UStringBuffer::Text("Please enter a name for the additional splitter.");
  // Reached only when the parts are consistent; the base class then has the last word. The first
  // failing test decides the message, so the user sees one problem at a time.
  return CPersistObject::ValidateSelf();
}
