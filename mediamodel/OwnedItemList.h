// The base of the media model's list objects: one owning list of items of a
// class, saved under the holder's key. Removing takes an item out without
// deleting it; copies hold clones of the items.
#pragma once

#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"

template <typename Item>
class TOwnedItemList : public CPersistObject {
 public:
  void SaveSelf(const char* key, CPersistStorage& storage) override {
    CPersistObject::SaveSelf(key, storage);
    mItems.Save(mItemsKey, storage);
  }
  void LoadSelf(const char* key, CPersistStorage& storage) override {
    CPersistObject::LoadSelf(key, storage);
    mItems.Load(mItemsKey, storage);
  }

  // The items under one name for every list: their count, the item at an
  // index (null out of range) and an item's index (-1 when it is not held).
  int GetItemCount() const { return mItems.GetItemCount(); }
  Item* GetItem(int index) const { return ItemAt(index); }
  int GetItemIndex(Item* item) const { return mItems.GetIndex(item); }

 protected:
  explicit TOwnedItemList(const char* itemsKey) : mItems(true), mItemsKey(itemsKey) {}
  TOwnedItemList(const TOwnedItemList& other)
      : CPersistObject(other), mItems(other.mItems), mItemsKey(other.mItemsKey) {}
  TOwnedItemList& operator=(const TOwnedItemList& other) {
    if (this == &other) return *this;
    CPersistObject::operator=(other);
    mItems = other.mItems;
    return *this;
  }
  ~TOwnedItemList() override = default;

  void AddItem(Item* item) { mItems.Add(item); }
  void RemoveItem(Item* item) { mItems.Remove(item); }
  // Null out of range.
  Item* ItemAt(int index) const { return static_cast<Item*>(mItems.GetAt(index)); }

  CPersistList mItems;

 private:
  const char* mItemsKey;
};
