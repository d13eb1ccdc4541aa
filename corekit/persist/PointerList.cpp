#include "corekit/persist/PointerList.h"

#include <cstdlib>

namespace {
constexpr ULONG kEntry = sizeof(void*);
}

CPointerList::CPointerList() : mCompare(nullptr), mSearch(nullptr) {}

CPointerList::CPointerList(const CPointerList& other)
    : mCompare(other.mCompare), mSearch(other.mSearch), mEntries(other.mEntries) {}

CPointerList& CPointerList::operator=(const CPointerList& other) {
  if (this == &other) return *this;
  mCompare = other.mCompare;
  mSearch = other.mSearch;
  mEntries = other.mEntries;
  return *this;
}

CPointerList::~CPointerList() = default;

void CPointerList::SetCompareFunction(PointerCompareFunc compare) { mCompare = compare; }
void CPointerList::SetSearchFunction(PointerSearchFunc search) { mSearch = search; }

void** CPointerList::Entries() const {
  return reinterpret_cast<void**>(const_cast<BYTE*>(mEntries.GetBuffer()));
}

int CPointerList::GetItemCount() const { return static_cast<int>(mEntries.GetSize() / kEntry); }

int CPointerList::Add(void* item) {
  int index = GetInsertIndex(item);
  if (index < 0) return -1;
  return Add(item, index);
}

int CPointerList::Add(void* item, int index) {
  int count = GetItemCount();
  if (index < 0 || index > count) index = count;
  mEntries.Insert(&item, kEntry, static_cast<ULONG>(index) * kEntry);
  return index;
}

void CPointerList::Remove(const void* item) { RemoveAt(GetIndex(item)); }

void CPointerList::RemoveAt(int index) {
  int count = GetItemCount();
  if (index < 0 || index >= count) return;
  mEntries.Remove(static_cast<ULONG>(index) * kEntry, kEntry);
}

void* CPointerList::GetAt(int index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return Entries()[index];
}

int CPointerList::GetIndex(const void* item) const {
  void** entries = Entries();
  int count = GetItemCount();
  if (!mCompare) {
    for (int i = count - 1; i >= 0; --i)
      if (entries[i] == item) return i;
    return -1;
  }
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (entries[mid] == item) return mid;
    if (mCompare(item, entries[mid]) < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  // The search misses an item among others that sort equal to it (an order
  // that never answers 0), or one changed since it was placed: look at all.
  for (int i = count - 1; i >= 0; --i)
    if (entries[i] == item) return i;
  return -1;
}

int CPointerList::GetInsertIndex(const void* item) const {
  int count = GetItemCount();
  if (!mCompare) return count;
  void** entries = Entries();
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = mCompare(item, entries[mid]);
    if (c == 0) return -1;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo;
}

void* CPointerList::Find(const void* key, int argument) const {
  if (!mSearch) return nullptr;
  void** entries = Entries();
  int count = GetItemCount();
  if (mCompare) {
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      int r = mSearch(entries[mid], key, argument);
      if (r == 0) return entries[mid];
      if (r < 0)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return nullptr;
  }
  for (int i = 0; i < count; ++i)
    if (mSearch(entries[i], key, argument) == 0) return entries[i];
  return nullptr;
}

void* CPointerList::GetNext(const void* item) const {
  int index = GetIndex(item);
  if (index < 0) return nullptr;
  return GetAt(index + 1);
}

void* CPointerList::GetPrevious(const void* item) const {
  int index = GetIndex(item);
  if (index <= 0) return nullptr;
  return GetAt(index - 1);
}

void CPointerList::RemoveAll() { mEntries.Clear(); }

void CPointerList::Randomize() {
  if (mCompare) return;
  int count = GetItemCount();
  void** entries = Entries();
  // Each step draws one of the entries not drawn yet, as a removal into a new
  // list would, with the index computed in 64 bits.
  for (int i = 0; i < count - 1; ++i) {
    int64_t remaining = count - i;
    int64_t pick = remaining * static_cast<int64_t>(std::rand()) / RAND_MAX;
    if (pick >= remaining) pick = remaining - 1;
    void* chosen = entries[i + pick];
    entries[i + pick] = entries[i];
    entries[i] = chosen;
  }
}

void CPointerList::CopyFrom(const CPointerList& other) {
  if (this == &other) return;
  mEntries = other.mEntries;
}
