// A sequential storage on one registry section (or one section of an INI
// file): the values of a save go one after another under the names "0",
// "1", "2", ... and a load reads them back in the same order; keys are
// ignored. "Has Data" = 1 in the section records that it was written.
#pragma once

#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CString.h"

class CIniProfile;

class CRegistryPersistStorage : public CPersistStorage {
 public:
  // With iniPath the values go to that INI file instead of the registry.
  CRegistryPersistStorage(const char* section, const char* iniPath);
  ~CRegistryPersistStorage() override;
  CRegistryPersistStorage(const CRegistryPersistStorage&) = delete;
  CRegistryPersistStorage& operator=(const CRegistryPersistStorage&) = delete;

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

  void ResetLoad(bool restart) override;
  void Load(const char* key, CHandle& value) override;
  void Load(const char* key, LONG* value) override;
  void Load(const char* key, char* text, ULONG capacity) override;
  void Load(const char* key, char* text) override;
  void Load(const char* key, float& value) override;
  void Load(const char* key, double& value) override;
  void Load(const char* key, __int64& value) override;
  void Load(const char* key, LONG& value) override;
  void Load(const char* key, ULONG& value) override;
  void Load(const char* key, SHORT& value) override;
  void Load(const char* key, USHORT& value) override;
  void Load(const char* key, bool& value) override;
  void Load(const char* key, char& value) override;
  void Load(const char* key, unsigned char& value) override;
  void Load(const char* key, unsigned char* bytes, ULONG length) override;
  // Consumes the character count written before the next text and gives
  // the room that text needs (its length plus the terminator).
  void LoadStringLength(const char* key, ULONG& length) override;
  using CPersistStorage::Load;
  unsigned char* GetData(ULONG& size) override;
  void SetData(const unsigned char* bytes, ULONG size) override;

  // The section's "Has Data" is not 0.
  bool HasData();
  // The current value name: the counter in decimal.
  CString GetKey() const;
  void SaveValue(ULONG value);
  void SaveString(const char* text);
  ULONG LoadValue();
  CString LoadStringA();

  static constexpr const char* kHasDataValue = "Has Data";
  // Bytes per value of a byte block.
  static constexpr ULONG kBlockBytes = 255;

 private:
  CIniProfile* mProfile = nullptr;
  CString mSection;
  ULONG mCounter = 0;
  bool mSaved = false;
};
