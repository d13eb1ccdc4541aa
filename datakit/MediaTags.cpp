/*
 * Keeps tags as named values in one sorted list. A new tag reaches the list through the pointer
 * form of AddValue, where CompareTags picks its place from the item's name. Lookups go by the raw
 * id instead, which is how the text form of AddValue decides between changing, adding and
 * removing. Saving and loading hand the whole list to storage after the base class part.
 */
#include "datakit/MediaTags.h"

#include <cstring>

#include "corekit/persist/TagMaps.h"

IMPLEMENT_DATA_CLASS(CMediaTags, kType)

namespace {

void SetUpList(CPersistList& list) {
  list.SetChildClassId(CNamedValue::kType);
  list.SetCompareFunction(&CMediaTags::CompareTags);
}

// A tag the table does not know gives the empty text, so such tags sort ahead of the named ones.
const char* OrderText(const CString& id) {
  if (!CTagMaps::sMaps) return id.c_str();
  const char* friendly = CTagMaps::sMaps->GetFriendlyText(id.c_str());
  return friendly ? friendly : "";
}

}  // namespace

CMediaTags::CMediaTags() : mValues(true) { SetUpList(mValues); }

CMediaTags::CMediaTags(const CMediaTags& other) : CPersistObject(other), mValues(other.mValues) {}

CMediaTags& CMediaTags::operator=(const CMediaTags& other) {
  CPersistObject::operator=(other);
  mValues = other.mValues;
  return *this;
}

CMediaTags::~CMediaTags() = default;

int CMediaTags::CompareTags(const void* a, const void* b) {
  const auto* first = static_cast<const CNamedValue*>(a);
  const auto* second = static_cast<const CNamedValue*>(b);
  // Two friendly names may share the scratch ring; compare copies.
  CString textA = OrderText(first->GetName());
  CString textB = OrderText(second->GetName());
  return std::strcmp(textA.c_str(), textB.c_str()) < 0 ? -1 : 1;
}

// Scans from the front, because the list is ordered by friendly name and not by id.
CNamedValue* CMediaTags::FindValue(const char* id) const {
  CString wanted(id);
  for (int i = 0; i < mValues.GetItemCount(); ++i) {
    auto* item = GetValue(i);
    if (item->GetName() == wanted) return item;
  }
  return nullptr;
}

void CMediaTags::AddValue(const char* id, const char* text) {
  CNamedValue* item = FindValue(id);
  if (!text || !*text) {
    if (item) {
      // Remove only detaches the item, so it is deleted here, once the list has let go of it.
      mValues.Remove(item);
      delete item;
    }
    return;
  }
  if (item) {
    // The name alone decides the place, so a new text needs no re-insertion.
    item->SetValue(text);
    return;
  }
  item = new CNamedValue;
  // The name must be set before the insertion, which orders by it.
  item->SetName(id);
  item->SetValue(text);
  AddValue(item);
}

void CMediaTags::AddValue(CNamedValue* value) {
  if (value && mValues.Add(value) < 0) delete value;  // cannot happen: the order never answers 0
}

void CMediaTags::RemoveValue(CNamedValue* value) { mValues.Remove(value); }

CString CMediaTags::GetAlbum() const {
  CNamedValue* album = FindValue(kAlbumTag);
  return album ? album->GetValue() : CString();
}

void CMediaTags::SetAlbum(const char* album) { AddValue(kAlbumTag, album); }

void CMediaTags::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mValues.Save(kValuesTag, storage);
}

void CMediaTags::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mValues.Load(kValuesTag, storage);
}
