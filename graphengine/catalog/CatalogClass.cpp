#include "graphengine/catalog/CatalogClass.h"

#include <vector>

#include "corekit/persist/PersistStorage.h"

namespace UCatalog {

CString Bounded(const char* text, ULONG capacity) {
  if (!text) return CString();
  size_t length = std::strlen(text);
  if (capacity == 0) return CString();
  if (length < capacity) return CString(text);
  size_t cut = capacity - 1;
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return CString(text, static_cast<int>(cut));
}

void LoadBounded(CPersistStorage& storage, const char* key, CString& text, ULONG capacity) {
  std::vector<char> buffer(capacity, 0);
  CString current = Bounded(text.c_str(), capacity);
  std::memcpy(buffer.data(), current.c_str(), static_cast<size_t>(current.GetLength()));
  storage.Load(key, buffer.data(), capacity);
  buffer[capacity - 1] = 0;
  text = Bounded(buffer.data(), capacity);
}

CString Lower(const char* text) {
  CString lower(text);
  lower.MakeLower();
  return lower;
}

}  // namespace UCatalog

CCatalogList::CCatalogList(LONG itemType, PointerCompareFunc compare) : CPersistList(true), mItemType(itemType) {
  SetCompareFunction(compare);
}

CCatalogList::CCatalogList(const CCatalogList& other) : CPersistList(other), mItemType(other.mItemType) {}

CCatalogList& CCatalogList::operator=(const CCatalogList& other) {
  CPersistList::operator=(other);
  return *this;
}

CCatalogList::~CCatalogList() = default;

bool CCatalogList::Accepts(CPersistObject* item) const { return item && item->IsInstanceOf(mItemType); }

int CCatalogList::AddAt(CPersistObject* item, int index) {
  // A stored list may name a class of another kind; it would be misread as
  // one of ours. The loading list deletes what is refused.
  if (!Accepts(item)) return -1;
  return CPersistList::AddAt(item, index);
}

int CCatalogList::Add(CPersistObject* item) {
  if (!Accepts(item)) return -1;
  return CPersistList::Add(item);
}
