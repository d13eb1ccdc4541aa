// The general list of untyped pointers, optionally kept sorted by a compare
// function and searchable by a search function. The list never owns what its
// entries point to.
#pragma once

#include "corekit/persist/Handle.h"

// Gives a negative, zero or positive value as a sorts before, with or after b.
typedef int (*PointerCompareFunc)(const void* a, const void* b);
// Gives a negative value when item lies before key, 0 on a hit, positive after.
typedef int (*PointerSearchFunc)(const void* item, const void* key, int argument);

class CPointerList {
 public:
  CPointerList();
  CPointerList(const CPointerList& other);
  CPointerList& operator=(const CPointerList& other);
  virtual ~CPointerList();

  void SetCompareFunction(PointerCompareFunc compare);
  void SetSearchFunction(PointerSearchFunc search);
  PointerCompareFunc GetCompareFunction() const { return mCompare; }
  PointerSearchFunc GetSearchFunction() const { return mSearch; }

  // Appends (or inserts at the sorted position); -1 when a sorted list holds an
  // entry that compares equal.
  int Add(void* item);
  // Inserts at index, ignoring the order; a negative index or one above the
  // count means the end. Returns the index used.
  int Add(void* item, int index);
  void Remove(const void* item);
  void RemoveAt(int index);
  // The entry, or null out of range.
  void* GetAt(int index) const;
  // Index of the very pointer, -1 when absent.
  int GetIndex(const void* item) const;
  // Where Add would put the item; -1 when a sorted list holds an equal one.
  int GetInsertIndex(const void* item) const;
  // The first entry the search function answers 0 for, or null.
  void* Find(const void* key, int argument) const;
  void* GetNext(const void* item) const;
  void* GetPrevious(const void* item) const;
  int GetItemCount() const;
  void RemoveAll();
  // Shuffles the entries with the runtime's generator; nothing on a sorted list.
  void Randomize();
  // Replaces the entries by a copy of the other's entries (not its callbacks).
  void CopyFrom(const CPointerList& other);

 private:
  void** Entries() const;

  PointerCompareFunc mCompare;
  PointerSearchFunc mSearch;
  CHandle mEntries;
};
