/*
 * Writes an object's fields as a numbered run of values, so a load must ask for the same kinds of
 * field in the same order as the save. The typed overloads end in SaveValue, SaveString, LoadValue
 * or LoadStringA, and these step one counter that saving and loading share; reading back through
 * the same object needs ResetLoad(true) first. Integers take one value, floating-point numbers one
 * text, strings a count and a text, and byte blocks as many hex texts as their length needs.
 */
#include "uikit/storage/RegistryPersistStorage.h"

#include <charconv>
#include <cstring>
#include <string>

#include "uikit/storage/XmlPersistStorage.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

CRegistryPersistStorage::CRegistryPersistStorage(const char* section, const char* iniPath)
    : mSection(section ? section : "") {
  if (iniPath) {
    mProfile = new CIniProfile;
    mProfile->SetIniFile(iniPath);
  }
}

CRegistryPersistStorage::~CRegistryPersistStorage() {
  // Only a storage that wrote something marks the section: a load of an
  // empty section must not make it look written.
  if (mSaved) CRegistry(mSection, kHasDataValue, mProfile).SetValue(1);
  // Deleted only after the marker is written, as that write still goes through the profile. It is
  // null when the registry is used.
  delete mProfile;
}

// The marker is written by the destructor, so a section being saved for the first time still reads
// as empty while its storage is alive.
bool CRegistryPersistStorage::HasData() { return CRegistry(mSection, kHasDataValue, mProfile).GetValue(0) != 0; }

CString CRegistryPersistStorage::GetKey() const {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof(buf), mCounter);
  // to_chars writes no terminator, hence the explicit length.
  return CString(buf, static_cast<int>(r.ptr - buf));
}

void CRegistryPersistStorage::SaveValue(ULONG value) {
  CRegistry(mSection, GetKey(), mProfile).SetValue(value);
  ++mCounter;
  mSaved = true;
}

void CRegistryPersistStorage::SaveString(const char* text) {
  CRegistry(mSection, GetKey(), mProfile).SetTextValue(text ? text : "");
  ++mCounter;
  mSaved = true;
}

// A missing value reads as 0 and still moves the counter on, so the fields after it keep their
// places.
ULONG CRegistryPersistStorage::LoadValue() {
  ULONG v = CRegistry(mSection, GetKey(), mProfile).GetValue(0);
  ++mCounter;
  return v;
}

CString CRegistryPersistStorage::LoadStringA() {
  CString s = CRegistry(mSection, GetKey(), mProfile).GetTextValue("");
  ++mCounter;
  return s;
}

void CRegistryPersistStorage::ResetLoad(bool restart) {
  if (restart) mCounter = 0;
}

// Null tells a caller such as UPersistUtils::Load that there is no byte stream whose size could
// limit a text length; the size argument is left unset.
unsigned char* CRegistryPersistStorage::GetData(ULONG&) { return nullptr; }

void CRegistryPersistStorage::SetData(const unsigned char*, ULONG) {}

// Saving

void CRegistryPersistStorage::Save(const char*, const char* text) {
  if (!text) text = "";
  // The count takes a value of its own before the text: "abc" saved first gives "0" = 3 and "1" =
  // "abc". Both text loaders rely on this pair.
  SaveValue(static_cast<ULONG>(std::strlen(text)));
  SaveString(text);
}

void CRegistryPersistStorage::Save(const char*, float value) { SaveString(XmlValues::FormatFixed(value).c_str()); }
void CRegistryPersistStorage::Save(const char*, double value) { SaveString(XmlValues::FormatFixed(value).c_str()); }
void CRegistryPersistStorage::Save(const char*, LONG value) { SaveValue(static_cast<ULONG>(value)); }
void CRegistryPersistStorage::Save(const char*, ULONG value) { SaveValue(value); }
void CRegistryPersistStorage::Save(const char*, SHORT value) {
  // Widened through LONG to keep the sign: -1 is stored as 0xFFFFFFFF, and the cast back to SHORT
  // gives -1 again.
  SaveValue(static_cast<ULONG>(static_cast<LONG>(value)));
}
void CRegistryPersistStorage::Save(const char*, USHORT value) { SaveValue(value); }
void CRegistryPersistStorage::Save(const char*, bool value) { SaveValue(value ? 1 : 0); }
void CRegistryPersistStorage::Save(const char*, char value) {
  // Going through signed char makes the stored number the same whether plain char is signed or
  // not.
  SaveValue(static_cast<ULONG>(static_cast<LONG>(static_cast<signed char>(value))));
}
void CRegistryPersistStorage::Save(const char*, unsigned char value) { SaveValue(value); }

void CRegistryPersistStorage::Save(const char*, const unsigned char* bytes, ULONG length) {
  if (!bytes) return;
  std::string text;
  // 600 bytes become three values of 255, 255 and 90 bytes. A length of 0 writes no value, and the
  // loader reads none for it.
  for (ULONG offset = 0; offset < length; offset += kBlockBytes) {
    ULONG n = length - offset < kBlockBytes ? length - offset : kBlockBytes;
    text.clear();
    XmlValues::AppendHex(text, bytes + offset, n);
    SaveString(text.c_str());
  }
}

// Loading

void CRegistryPersistStorage::Load(const char*, unsigned char* bytes, ULONG length) {
  ULONG done = 0;
  while (done < length) {
    CString text = LoadStringA();
    size_t digits = static_cast<size_t>(text.GetLength());
    // An empty or missing value ends the block early and leaves the remaining bytes as the caller
    // had them; the counter has already passed that value.
    if (digits == 0) break;
    // Two digits make a byte, and an odd count is rounded up: 5 digits give 3 bytes.
    size_t decoded = (digits + 1) / 2;
    for (size_t i = 0; i < decoded && done + i < length; ++i)
      if (bytes) bytes[done + i] = XmlValues::HexByte(text, digits, i);
    done += static_cast<ULONG>(decoded);
    // A full block has 510 digits. A text of more than 511 is longer than any piece Save writes,
    // so no further piece is read after it.
    if (digits > 2 * kBlockBytes + 1) break;
  }
}

void CRegistryPersistStorage::Load(const char* key, __int64& value) {
  unsigned char bytes[8] = {};
  Load(key, bytes, 8);
  uint64_t v = 0;
  // The first byte is the most significant: bytes ending in 01 02 after six zeros give 258.
  for (int i = 0; i < 8; ++i) v = v << 8 | bytes[i];
  value = static_cast<__int64>(v);
}

void CRegistryPersistStorage::Load(const char* key, CHandle& value) {
  ULONG size = LoadValue();
  if (size == 0) {
    value.Clear();
    return;
  }
  // The size of a block read in pieces; a stored size beyond reason gives
  // no block at all rather than a huge allocation.
  if (size > 0x10000000u) {
    value.Clear();
    return;
  }
  value.Allocate(size, false);
  // Cleared first, so bytes that a short or missing piece does not supply read as zero.
  std::memset(value.GetBuffer(), 0, size);
  Load(key, value.GetBuffer(), size);
}

// Steps over the count but only peeks at the text, so the counter stays on it for the Load that
// follows. For "abc" the length given is 4.
void CRegistryPersistStorage::LoadStringLength(const char*, ULONG& length) {
  LoadValue();
  // The room the text that follows needs, whatever the stored count says.
  length = static_cast<ULONG>(std::strlen(CRegistry(mSection, GetKey(), mProfile).GetTextValue(""))) + 1;
}

// Reads the text alone, so LoadStringLength must have consumed the count before, and the buffer
// needs the room it gave.
void CRegistryPersistStorage::Load(const char*, char* text) {
  CString s = LoadStringA();
  if (text) std::memcpy(text, s.c_str(), static_cast<size_t>(s.GetLength()) + 1);
}

void CRegistryPersistStorage::Load(const char*, char* text, ULONG capacity) {
  // A sized text is stored as any text: the count, then the text.
  LoadValue();
  CString s = LoadStringA();
  // Tested only after both values were consumed, so the next field is read from its right place
  // even without a buffer.
  if (!text || !capacity) return;
  ULONG n = static_cast<ULONG>(s.GetLength());
  // Leaves room for the terminator: "hello" into a capacity of 4 gives "hel".
  ULONG copy = n < capacity ? n : capacity - 1;
  std::memcpy(text, s.c_str(), copy);
  text[copy] = 0;
}

void CRegistryPersistStorage::Load(const char*, float& value) {
  value = static_cast<float>(XmlValues::ParseDouble(LoadStringA()));
}
void CRegistryPersistStorage::Load(const char*, double& value) { value = XmlValues::ParseDouble(LoadStringA()); }
void CRegistryPersistStorage::Load(const char*, LONG& value) { value = static_cast<LONG>(LoadValue()); }
void CRegistryPersistStorage::Load(const char* key, LONG* value) {
  LONG v = 0;
  Load(key, v);
  if (value) *value = v;
}
void CRegistryPersistStorage::Load(const char*, ULONG& value) { value = LoadValue(); }
void CRegistryPersistStorage::Load(const char*, SHORT& value) { value = static_cast<SHORT>(LoadValue()); }
void CRegistryPersistStorage::Load(const char*, USHORT& value) { value = static_cast<USHORT>(LoadValue()); }
void CRegistryPersistStorage::Load(const char*, bool& value) { value = LoadValue() != 0; }
void CRegistryPersistStorage::Load(const char*, char& value) { value = static_cast<char>(LoadValue()); }
void CRegistryPersistStorage::Load(const char*, unsigned char& value) {
  value = static_cast<unsigned char>(LoadValue());
}
