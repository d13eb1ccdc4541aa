#include "corekit/persist/ValueList.h"

namespace {
constexpr ULONG kEntry = sizeof(LONG);
}

CValueList::CValueList() : mCompare(nullptr) {}

CValueList::CValueList(const CValueList& other) : mCompare(other.mCompare), mEntries(other.mEntries) {}

CValueList& CValueList::operator=(const CValueList& other) {
  if (this == &other) return *this;
  mCompare = other.mCompare;
  mEntries = other.mEntries;
  return *this;
}

CValueList::~CValueList() = default;

void CValueList::SetCompareFunction(ValueCompareFunc compare) { mCompare = compare; }

LONG* CValueList::Entries() const { return reinterpret_cast<LONG*>(const_cast<BYTE*>(mEntries.GetBuffer())); }

int CValueList::GetItemCount() const { return static_cast<int>(mEntries.GetSize() / kEntry); }

int CValueList::Add(LONG value) {
  int count = GetItemCount();
  int index = count;
  if (mCompare) {
    LONG* entries = Entries();
    for (int i = 0; i < count; ++i)
      if (mCompare(entries[i], value) > 0) {
        index = i;
        break;
      }
  }
  return Add(value, index);
}

int CValueList::Add(LONG value, int index) {
  int count = GetItemCount();
  if (index < 0 || index > count) index = count;
  mEntries.Insert(&value, kEntry, static_cast<ULONG>(index) * kEntry);
  return index;
}

void CValueList::Remove(LONG value) { RemoveAt(GetIndex(value)); }

void CValueList::RemoveAt(int index) {
  int count = GetItemCount();
  if (index < 0 || index >= count) return;
  mEntries.Remove(static_cast<ULONG>(index) * kEntry, kEntry);
}

LONG CValueList::GetAt(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return Entries()[index];
}

int CValueList::GetIndex(LONG value) const {
  LONG* entries = Entries();
  int count = GetItemCount();
  for (int i = 0; i < count; ++i)
    if (entries[i] == value) return i;
  return -1;
}

LONG CValueList::GetNext(LONG value) const {
  int index = GetIndex(value);
  return index < 0 ? 0 : GetAt(index + 1);
}

LONG CValueList::GetPrevious(LONG value) const {
  int index = GetIndex(value);
  return index <= 0 ? 0 : GetAt(index - 1);
}

void CValueList::RemoveAll() { mEntries.Clear(); }
