/*
 * Stores pointers back to back in one byte handle, so an index times kEntry is a byte offset and
 * the handle's size gives the count. With a compare function, insertion and lookup are binary
 * searches; without one, new entries go to the end and lookups walk the list. Removing an item or
 * stepping to its neighbour first turns the pointer into an index through GetIndex. Setting a
 * compare function sorts nothing, so entries already present must be in its order.
 */
#include "corekit/persist/PointerList.h"

#include <cstdlib>
#include <cstring>
#include <vector>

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

void** CPointerList::Entries() const { return reinterpret_cast<void**>(const_cast<BYTE*>(mEntries.GetBuffer())); }

int CPointerList::GetItemCount() const { return static_cast<int>(mEntries.GetSize() / kEntry); }

int CPointerList::Add(void* item) {
  int index = GetInsertIndex(item);
  if (index < 0) return -1;
  return Add(item, index);
}

int CPointerList::Add(void* item, int index) {
  int count = GetItemCount();
  // An entry placed out of order can make the binary searches of Find and GetInsertIndex miss;
  // GetIndex still finds it by its full scan.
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
    // Going backwards finds the last copy of a pointer stored more than once, which is also the
    // copy Remove takes out.
    for (int i = count - 1; i >= 0; --i)
      if (entries[i] == item) return i;
    return -1;
  }
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    // Only the same pointer is a hit; an entry that merely compares equal sends the search to the
    // right.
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
  // lo is the first entry that sorts after the item: for 25 among 10, 20, 30 it ends at 2.
  return lo;
}

void* CPointerList::Find(const void* key, int argument) const {
  if (!mSearch) return nullptr;
  void** entries = Entries();
  int count = GetItemCount();
  // The search function must follow the compare function's order, as its sign alone chooses the
  // half to keep.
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
  if (count == 0) return;
  void** entries = Entries();
  // Each step draws index = remaining x rand() / RAND_MAX (in 64 bits) among
  // the entries not drawn yet, in their original order, and appends that
  // entry to the result. A Fenwick tree over the undrawn positions finds the
  // index-th of them without moving the others.
  std::vector<int> undrawn(static_cast<size_t>(count) + 1, 0);
  // Builds the tree in one pass: slot i counts the undrawn entries in the i & -i positions ending
  // at i and adds its total to its parent.
  for (int i = 1; i <= count; ++i) {
    undrawn[i] += 1;
    int parent = i + (i & -i);
    if (parent <= count) undrawn[parent] += undrawn[i];
  }
  int top = 1;
  while (top <= count / 2) top *= 2;
  std::vector<void*> drawn;
  drawn.reserve(static_cast<size_t>(count));
  for (int remaining = count; remaining > 0; --remaining) {
    int64_t index = static_cast<int64_t>(remaining) * std::rand() / RAND_MAX;
    if (index < 0) index = 0;
    // rand() can return RAND_MAX, which makes index equal to remaining, one too far.
    if (index > remaining - 1) index = remaining - 1;
    int position = 0;
    int64_t wanted = index + 1;
    // Finds the longest prefix with fewer than wanted undrawn entries. With four undrawn and index
    // 2, wanted is 3: step 4 fails (4), step 2 is taken (2, leaving 1), step 1 fails, and
    // entries[2] is drawn.
    for (int step = top; step; step >>= 1) {
      if (position + step <= count && undrawn[position + step] < wanted) {
        position += step;
        wanted -= undrawn[position];
      }
    }
    drawn.push_back(entries[position]);
    for (int i = position + 1; i <= count; i += i & -i) --undrawn[i];
  }
  std::memcpy(entries, drawn.data(), drawn.size() * sizeof(void*));
}

// The entries keep the other list's order, so a list with a compare function needs a source sorted
// the same way.
void CPointerList::CopyFrom(const CPointerList& other) {
  if (this == &other) return;
  mEntries = other.mEntries;
}
