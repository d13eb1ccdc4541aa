// Persistent lists: of persistent objects of mixed classes (stored with their
// type ids and recreated through the class registry), of 32-bit values, and of
// tagged byte blocks. Every addition and removal is notified.
#pragma once

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/ValueList.h"

class CPersistList : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("list");
  static constexpr const char* kPersistListCountTag = "count";
  static constexpr const char* kPersistListTypeTag = "type %d";
  static constexpr const char* kPersistListItemTag = "item %d";
  // value 1 = the item, value 2 = its index
  static constexpr LONG kItemAddedNotify = FourCC("lisu");
  // value 1 = the item, value 2 = 0
  static constexpr LONG kItemRemovedNotify = FourCC("lisv");

  explicit CPersistList(bool owning = true);
  // Takes over the owning flag, child class id and callbacks; fills with clones.
  CPersistList(const CPersistList& other);
  // Clear, then Add a clone of each item; flag, child class id and callbacks stay.
  CPersistList& operator=(const CPersistList& other);
  ~CPersistList() override;

  DECLARE_PERSISTENT_CLASS();
  bool IsList() override;
  // From the last item to the first: take it out, notify 'lisv', delete it
  // when owning.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Inserts at index (negative or above the count: the end); notifies 'lisu'.
  virtual int AddAt(CPersistObject* item, int index);
  // Adds at the end or the sorted position; -1 (no notification) when a
  // sorted list refuses an equal item.
  virtual int Add(CPersistObject* item);
  // Takes one entry out without deleting it; notifies 'lisv' in any case.
  virtual void Remove(CPersistObject* item);

  void SetCompareFunction(PointerCompareFunc compare) { mItems.SetCompareFunction(compare); }
  void SetSearchFunction(PointerSearchFunc search) { mItems.SetSearchFunction(search); }
  void SetChildClassId(LONG type) { mChildClassId = type; }
  LONG GetChildClassId() const { return mChildClassId; }
  bool IsOwning() const { return mOwning; }

  int GetIndex(const CPersistObject* item) const { return mItems.GetIndex(item); }
  int GetItemCount() const { return mItems.GetItemCount(); }
  CPersistObject* GetAt(int index) const { return static_cast<CPersistObject*>(mItems.GetAt(index)); }
  CPersistObject* Find(const void* key, int argument) const {
    return static_cast<CPersistObject*>(mItems.Find(key, argument));
  }
  void Randomize() { mItems.Randomize(); }

 protected:
  CPointerList mItems;
  bool mOwning;
  LONG mChildClassId;
};

class CPersistValueList : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vals");
  static constexpr const char* kPersistValueListCountTag = "count";
  static constexpr const char* kPersistValueListValueTag = "value %d";
  // value 1 = the value, value 2 = the index passed to AddAt or -1 from Add
  static constexpr LONG kValueAddedNotify = FourCC("valt");
  // value 1 = the value, value 2 = 0
  static constexpr LONG kValueRemovedNotify = FourCC("valu");

  CPersistValueList();
  CPersistValueList(const CPersistValueList& other);
  CPersistValueList& operator=(const CPersistValueList& other);
  ~CPersistValueList() override;

  DECLARE_PERSISTENT_CLASS();
  bool IsList() override;
  // Removes every value without notifying.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual void AddAt(LONG value, int index);
  virtual void Add(LONG value);
  virtual void Remove(LONG value);

  void SetCompareFunction(ValueCompareFunc compare) { mValues.SetCompareFunction(compare); }
  int GetIndex(LONG value) const { return mValues.GetIndex(value); }
  int GetItemCount() const { return mValues.GetItemCount(); }
  LONG GetAt(int index) const { return mValues.GetAt(index); }

 protected:
  CValueList mValues;
};

// An owning list of tagged byte blocks looked up by tag.
class CTaggedCollection : public CPersistList {
 public:
  static constexpr LONG kType = FourCC("tgcl");

  CTaggedCollection();
  CTaggedCollection(const CTaggedCollection& other);
  CTaggedCollection& operator=(const CTaggedCollection& other);
  ~CTaggedCollection() override;

  DECLARE_PERSISTENT_CLASS();

  // The first item with the tag, or null.
  CTaggedHandle* FindTag(ULONG tag) const;
  // Finds or adds the item with the tag and replaces its bytes by a copy.
  CTaggedHandle* AddTag(ULONG tag, const void* bytes, ULONG length);
};
