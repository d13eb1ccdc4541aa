// A list of signed 32-bit values, optionally kept in the order of a compare
// function (equal values allowed).
#pragma once

#include "corekit/persist/Handle.h"

typedef int (*ValueCompareFunc)(LONG a, LONG b);

class CValueList {
 public:
  CValueList();
  CValueList(const CValueList& other);
  CValueList& operator=(const CValueList& other);
  virtual ~CValueList();

  void SetCompareFunction(ValueCompareFunc compare);
  ValueCompareFunc GetCompareFunction() const { return mCompare; }

  // Appends, or inserts before the first value that compares greater. Returns
  // the index.
  int Add(LONG value);
  // Inserts at index; a negative index or one above the count means the end.
  int Add(LONG value, int index);
  // Removes the first equal value.
  void Remove(LONG value);
  void RemoveAt(int index);
  // The value, 0 out of range.
  LONG GetAt(int index) const;
  // Lowest index of the value, -1 when absent.
  int GetIndex(LONG value) const;
  // The value after / before the first equal one, 0 when there is none.
  LONG GetNext(LONG value) const;
  LONG GetPrevious(LONG value) const;
  int GetItemCount() const;
  void RemoveAll();

 private:
  LONG* Entries() const;

  ValueCompareFunc mCompare;
  CHandle mEntries;
};
