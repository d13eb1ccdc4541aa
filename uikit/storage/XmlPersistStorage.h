// The storages that turn the keyed storage interface into XML files: the
// writing storage builds the tree of the object saved and writes the file
// when its root is left; the reader finds every value by key in the element
// of the object being loaded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/CString.h"
#include "uikit/storage/XmlWriter.h"

class CXmlNode;
class CXmlReader;

class CXmlPersistStorage : public CPersistStorage {
 public:
  // name is not used: the root takes the key of the object saved first.
  CXmlPersistStorage(const char* name, const char* path);
  ~CXmlPersistStorage() override;
  CXmlPersistStorage(const CXmlPersistStorage&) = delete;
  CXmlPersistStorage& operator=(const CXmlPersistStorage&) = delete;

  void EnterObject(const char* key) override;
  void LeaveObject() override;
  void Save(const char* key, const CHandle& value) override;
  void Save(const char* key, const char* text) override;
  void Save(const char* key, float value) override;
  void Save(const char* key, double value) override;
  void Save(const char* key, __int64 value) override;
  void Save(const char* key, LONG value) override;
  void Save(const char* key, ULONG value) override;
  void Save(const char* key, SHORT value) override;
  void Save(const char* key, USHORT value) override;
  void Save(const char* key, bool value) override;
  void Save(const char* key, char value) override;
  void Save(const char* key, unsigned char value) override;
  void Save(const char* key, const unsigned char* bytes, ULONG length) override;
  using CPersistStorage::Save;
  bool IsSequential() const override;

  // Nothing for 0, else the value as a signed 32-bit decimal.
  void SaveValue(const char* key, ULONG value);
  // Nothing for a null or empty text.
  void SaveString(const char* key, const char* text);

  // Whether leaving the root wrote the file.
  bool GetLastWriteResult() const { return mWriter.GetLastWriteResult(); }
  CXmlWriter& GetWriter() { return mWriter; }

 private:
  void SaveNumber(const char* key, LONG value);

  CXmlWriter mWriter;
};

class CXmlPersistReader : public CPersistStorage {
 public:
  // Reads and parses the file at once; name is not used.
  CXmlPersistReader(const char* name, const char* path);
  // Parses the given text.
  explicit CXmlPersistReader(const char* text);
  // Adopts the reader.
  explicit CXmlPersistReader(CXmlReader* reader);
  // Loads from an element of a larger tree, which stays its owner's.
  explicit CXmlPersistReader(CXmlNode* node);
  ~CXmlPersistReader() override;
  CXmlPersistReader(const CXmlPersistReader&) = delete;
  CXmlPersistReader& operator=(const CXmlPersistReader&) = delete;

  void EnterObject(const char* key) override;
  void LeaveObject() override;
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
  void LoadStringLength(const char* key, ULONG& length) override;
  using CPersistStorage::Load;
  unsigned char* GetData(ULONG& size) override;
  void SetData(const unsigned char* bytes, ULONG size) override;
  bool IsSequential() const override;
  // Every stored list item is an element of the current one.
  ULONG GetItemLimit() const override;

  bool HasData() const;
  // Found: the decimal value and true; otherwise false, value untouched.
  bool LoadValue(const char* key, ULONG& value);
  // Found: the text and true; otherwise false, text untouched.
  bool LoadStringA(const char* key, CString& text);

  CXmlReader& GetReader() { return *mReader; }

 private:
  struct Text {
    const char* text;
    size_t length;
    const char* ValueText() const { return text; }
    size_t ValueLength() const { return length; }
  };
  // The text of the current element's child of that key when not empty.
  std::optional<Text> Find(const char* key) const;

  CXmlReader* mReader;
};

// The text conversions of the XML storages, shared with the tools.
namespace XmlValues {
// atoi: blanks, an optional sign and digits; saturates at the 32-bit range.
LONG ParseLong(const char* text);
// The same, but texts up to 4294967295 keep their unsigned value.
ULONG ParseULong(const char* text);
// atof in the C locale: 0 for a text that is no number.
double ParseDouble(const char* text);
// "true"/"yes" true, "false"/"no" false in any case, else ParseLong != 0.
bool ParseBool(const char* text);
// "%f" in the C locale.
std::string FormatFixed(double value);
// Two upper-case digits per byte, high half first.
void AppendHex(std::string& out, const unsigned char* bytes, size_t n);
// Byte i of a hexadecimal text of n digits (lower case accepted, other
// characters count as 0); a last odd digit is a high half.
unsigned char HexByte(const char* text, size_t n, size_t i);
}  // namespace XmlValues
