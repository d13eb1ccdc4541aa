// Storages that write an object into a window control instead of a file, so
// that any persistent object can be looked at without code of its own: as the
// rows of a report list (name, value) or as a tree (a node per nested object,
// a leaf "name: value" per value). Nothing is ever read back from them.
//
// Values as they are shown: integers in decimal (bool, char and unsigned char
// as 0...255 or signed as stored, long values as signed 32 bits), floating
// point with "%f", texts as they are, byte blocks and handles as upper-case
// hexadecimal, 64-bit numbers and GUIDs as the base storage spells them.
// Every value is shown, 0 and empty texts included.
#pragma once

#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CommonControls.h"

// What the two control storages share: every value becomes a text.
class CControlPersistStorage : public CPersistStorage {
 public:
  void Save(const char* key, const CHandle& value) override;
  void Save(const char* key, const char* text) override;
  void Save(const char* key, float value) override;
  void Save(const char* key, double value) override;
  void Save(const char* key, LONG value) override;
  void Save(const char* key, ULONG value) override;
  void Save(const char* key, SHORT value) override;
  void Save(const char* key, USHORT value) override;
  void Save(const char* key, bool value) override;
  void Save(const char* key, char value) override;
  void Save(const char* key, unsigned char value) override;
  void Save(const char* key, const unsigned char* bytes, ULONG length) override;
  using CPersistStorage::Save;
  // Keyed: lists show only the types that differ from their child class.
  bool IsSequential() const override { return false; }

  virtual void SaveString(const char* key, const char* value) = 0;
  // "%d" of the 32 bits taken as signed.
  void SaveValue(const char* key, ULONG value);
};

class CListControlPersistStorage : public CControlPersistStorage {
 public:
  // The name is not used.
  CListControlPersistStorage(const char* name, CListCtrl& list);

  // The first call makes the columns "Property" and "Value"; each adds a row
  // with the key.
  void EnterObject(const char* key) override;
  void LeaveObject() override;
  // A row of key and value; the object version is not shown.
  void SaveString(const char* key, const char* value) override;

 private:
  CListCtrl* mList;
  int mNextRow = 0;
  int mDepth = 0;
  bool mColumnsMade = false;
};

class CTreeControlPersistStorage : public CControlPersistStorage {
 public:
  // The name is not used.
  CTreeControlPersistStorage(const char* name, CTreeCtrl& tree);

  // An item with the key, last child of the current one, which it becomes.
  void EnterObject(const char* key) override;
  // The current item's parent becomes current (none above a top item).
  void LeaveObject() override;
  // A leaf "key: value" below the current item.
  void SaveString(const char* key, const char* value) override;

 private:
  CTreeCtrl* mTree;
  HTREEITEM mCurrent = nullptr;
};
