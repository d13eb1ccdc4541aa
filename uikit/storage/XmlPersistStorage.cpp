/*
 * Turns keyed values into element texts and back, with both directions sharing the number and
 * hexadecimal conversions at the top. On saving, the typed overloads narrow down to a few
 * formatters that hand key and text to mWriter; a zero, unless it is an __int64, and an empty byte
 * buffer leave no element. Loading goes through Find, which searches the reader's current element,
 * so EnterObject has to come before the first Load. When Find has nothing, numeric loads store 0,
 * while text and byte array loads leave their target as it was.
 */
#include "uikit/storage/XmlPersistStorage.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

#include "uikit/storage/XmlNode.h"
#include "uikit/storage/XmlReader.h"

namespace {

long long ParseInteger(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long v = 0;
  while (*text >= '0' && *text <= '9') {
    // At most twelve significant digits get in: 99999999999 still takes one more, after which v
    // stays put while the loop skips the rest. It cannot overflow, and the callers' range checks
    // still see a value beyond their limits.
    if (v < 100000000000LL) v = v * 10 + (*text - '0');  // saturates far above 32 bits
    ++text;
  }
  return negative ? -v : v;
}

const char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit in either case, 0 for anything else.
struct HexTable {
  unsigned char value[256] = {};
  HexTable() {
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 6; ++i) value['A' + i] = value['a' + i] = static_cast<unsigned char>(10 + i);
  }
};
const HexTable kHex;

inline unsigned char HexDigit(char c) { return kHex.value[static_cast<unsigned char>(c)]; }

// Two upper-case digits per byte into out.
inline void EncodeHex(char* out, const unsigned char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
  }
}

// The caller must keep 2 * i below n, since only the second digit is checked against the end. For
// "A5F" with n = 3, byte 0 is 0xA5, and byte 1 takes F as its high half and 0 as its low half,
// giving 0xF0.
inline unsigned char DecodeHexByte(const char* text, size_t n, size_t i) {
  unsigned char hi = HexDigit(text[2 * i]);
  unsigned char lo = 2 * i + 1 < n ? HexDigit(text[2 * i + 1]) : 0;
  return static_cast<unsigned char>(hi << 4 | lo);
}

}  // namespace

namespace XmlValues {

LONG ParseLong(const char* text) {
  long long v = ParseInteger(text);
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return static_cast<LONG>(-2147483647 - 1);
  return static_cast<LONG>(v);
}

// Negative texts are expected, because SaveNumber writes a ULONG as signed: 4294967295 is stored
// as "-1", and the final cast wraps -1 back to 4294967295. Anything below -2147483648 gets the bit
// pattern of the lowest LONG.
ULONG ParseULong(const char* text) {
  long long v = ParseInteger(text);
  if (v > 4294967295LL) return 0xFFFFFFFFu;
  if (v < -2147483648LL) return 0x80000000u;
  return static_cast<ULONG>(v);
}

double ParseDouble(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // from_chars takes neither leading blanks nor a plus, so both are skipped first. In "+-5" the
  // plus stays, which makes the conversion fail and give 0 rather than -5.
  if (*text == '+' && text[1] != '-') ++text;
  double v = 0;
  auto r = std::from_chars(text, text + std::strlen(text), v);
  return r.ec == std::errc() ? v : 0;
}

std::string FormatFixed(double value) {
  char buf[400];  // "%f" of the largest double has 309 digits before the point
  auto r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed, 6);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

void AppendHex(std::string& out, const unsigned char* bytes, size_t n) {
  size_t at = out.size();
  out.resize(at + 2 * n);
  EncodeHex(&out[at], bytes, n);
}

unsigned char HexByte(const char* text, size_t n, size_t i) { return DecodeHexByte(text, n, i); }

bool ParseBool(const char* text) {
  if (!text) return false;
  char lower[8] = {};
  size_t n = std::strlen(text);
  // The zero filling ends the copy, so at most seven characters fit. That is enough for the four
  // words; longer texts are judged as numbers straight away.
  if (n < sizeof(lower)) {
    for (size_t i = 0; i < n; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (!std::strcmp(lower, "true") || !std::strcmp(lower, "yes")) return true;
    if (!std::strcmp(lower, "false") || !std::strcmp(lower, "no")) return false;
  }
  return ParseLong(text) != 0;
}

}  // namespace XmlValues

// ---------------------------------------------------------------------------
// CXmlPersistStorage

CXmlPersistStorage::CXmlPersistStorage(const char*, const char* path) { mWriter.SetFilePath(path); }

CXmlPersistStorage::~CXmlPersistStorage() = default;

bool CXmlPersistStorage::IsSequential() const { return false; }

void CXmlPersistStorage::EnterObject(const char* key) { mWriter.EnterNode(key); }

void CXmlPersistStorage::LeaveObject() { mWriter.LeaveNode(); }

void CXmlPersistStorage::SaveNumber(const char* key, LONG value) {
  // No element is needed for 0, because the numeric loads give 0 when the key is missing.
  if (value == 0) return;
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  mWriter.WriteValue(key, buf, static_cast<size_t>(r.ptr - buf));
}

void CXmlPersistStorage::SaveValue(const char* key, ULONG value) { SaveNumber(key, static_cast<LONG>(value)); }

void CXmlPersistStorage::SaveString(const char* key, const char* text) { mWriter.WriteValue(key, text); }

void CXmlPersistStorage::Save(const char* key, const CHandle& value) { Save(key, value.GetBuffer(), value.GetSize()); }

void CXmlPersistStorage::Save(const char* key, const char* text) { SaveString(key, text); }

void CXmlPersistStorage::Save(const char* key, float value) { Save(key, static_cast<double>(value)); }

void CXmlPersistStorage::Save(const char* key, double value) {
  if (value == 0) return;
  std::string text = XmlValues::FormatFixed(value);
  mWriter.WriteValue(key, text.data(), text.size());
}

// Written even for 0, as exactly 16 digits with the lowest byte first whatever the machine's byte
// order: 1 becomes "0100000000000000". The matching Load accepts no other length. The local text
// has no NUL, so its size is passed along.
void CXmlPersistStorage::Save(const char* key, __int64 value) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * i));
  char text[16];
  EncodeHex(text, bytes, 8);
  mWriter.WriteValue(key, text, sizeof text);
}

void CXmlPersistStorage::Save(const char* key, LONG value) { SaveNumber(key, value); }
void CXmlPersistStorage::Save(const char* key, ULONG value) { SaveNumber(key, static_cast<LONG>(value)); }
void CXmlPersistStorage::Save(const char* key, SHORT value) { SaveNumber(key, value); }
void CXmlPersistStorage::Save(const char* key, USHORT value) { SaveNumber(key, value); }
void CXmlPersistStorage::Save(const char* key, bool value) { SaveNumber(key, value ? 1 : 0); }
// Plain char is unsigned on some platforms. Going through signed char stores the byte 0xFF as "-1"
// on all of them, and the cast back to char in Load restores the same byte.
void CXmlPersistStorage::Save(const char* key, char value) { SaveNumber(key, static_cast<signed char>(value)); }
void CXmlPersistStorage::Save(const char* key, unsigned char value) { SaveNumber(key, value); }

void CXmlPersistStorage::Save(const char* key, const unsigned char* bytes, ULONG length) {
  if (!bytes || !length) return;
  char small[128];
  std::string big;
  char* text = small;
  if (2 * static_cast<size_t>(length) > sizeof small) {
    big.resize(2 * static_cast<size_t>(length));
    text = big.data();
  }
  EncodeHex(text, bytes, length);
  mWriter.WriteValue(key, text, 2 * static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------
// CXmlPersistReader

CXmlPersistReader::CXmlPersistReader(const char*, const char* path) : mReader(new CXmlReader) {
  mReader->SetFilePath(path);
}

CXmlPersistReader::CXmlPersistReader(const char* text) : mReader(new CXmlReader) { mReader->Parse(text); }

CXmlPersistReader::CXmlPersistReader(CXmlReader* reader) : mReader(reader ? reader : new CXmlReader) {}

CXmlPersistReader::CXmlPersistReader(CXmlNode* node) : mReader(new CXmlReader) { mReader->SetTopNode(node, false); }

CXmlPersistReader::~CXmlPersistReader() { delete mReader; }

bool CXmlPersistReader::IsSequential() const { return false; }

// Counts all children, plain values as well as list items, so this is an upper bound and not the
// exact number of items. It is 0 before the first EnterObject.
ULONG CXmlPersistReader::GetItemLimit() const {
  CXmlNode* current = mReader->GetCurrentNode();
  return current ? static_cast<ULONG>(current->GetChildCount()) : 0;
}

bool CXmlPersistReader::HasData() const { return mReader->HasData(); }

void CXmlPersistReader::EnterObject(const char* key) { mReader->EnterNode(key); }

void CXmlPersistReader::LeaveObject() { mReader->LeaveNode(); }

void CXmlPersistReader::ResetLoad(bool) {}

unsigned char* CXmlPersistReader::GetData(ULONG&) { return nullptr; }

void CXmlPersistReader::SetData(const unsigned char*, ULONG) {}

// The result points into the tree without a copy, so it must be used before the element changes.
// The length test makes an empty element look the same as a missing one.
std::optional<CXmlPersistReader::Text> CXmlPersistReader::Find(const char* key) const {
  CXmlNode* current = mReader->GetCurrentNode();
  Text found{nullptr, 0};
  if (!current || !current->FindChildValue(key, found.text, found.length) || !found.length) return std::nullopt;
  return found;
}

bool CXmlPersistReader::LoadValue(const char* key, ULONG& value) {
  const auto n = Find(key);
  if (!n) return false;
  value = XmlValues::ParseULong(n->ValueText());
  return true;
}

bool CXmlPersistReader::LoadStringA(const char* key, CString& text) {
  const auto n = Find(key);
  if (!n) return false;
  text = CString(n->ValueText(), static_cast<int>(n->ValueLength()));
  return true;
}

void CXmlPersistReader::Load(const char* key, CHandle& value) {
  const auto n = Find(key);
  // Halving drops a last odd digit, unlike the byte array Load, which rounds up: "ABC" gives the
  // single byte 0xAB here, but 0xAB and 0xC0 there.
  ULONG size = n ? static_cast<ULONG>(n->ValueLength() / 2) : 0;
  if (!size) {
    value.Clear();
    return;
  }
  value.Allocate(size, false);
  unsigned char* out = value.GetBuffer();
  for (ULONG i = 0; i < size; ++i) out[i] = DecodeHexByte(n->ValueText(), n->ValueLength(), i);
}

void CXmlPersistReader::Load(const char* key, LONG* value) {
  if (value) Load(key, *value);
}

void CXmlPersistReader::Load(const char* key, char* text, ULONG capacity) {
  const auto n = Find(key);
  if (!n || !text || !capacity) return;
  // One byte is kept for the NUL: with capacity 4, "abc" is copied whole and "abcdef" is cut to
  // "abc".
  size_t copy = n->ValueLength() < capacity ? n->ValueLength() : capacity - 1;
  std::memcpy(text, n->ValueText(), copy);
  text[copy] = 0;
}

// The target must have room for the value and its NUL, which is the size LoadStringLength reports.
// Without a value not even a NUL is written.
void CXmlPersistReader::Load(const char* key, char* text) {
  const auto n = Find(key);
  if (!n || !text) return;
  std::memcpy(text, n->ValueText(), n->ValueLength() + 1);
}

void CXmlPersistReader::Load(const char* key, float& value) {
  const auto n = Find(key);
  value = n ? static_cast<float>(XmlValues::ParseDouble(n->ValueText())) : 0.0f;
}

void CXmlPersistReader::Load(const char* key, double& value) {
  const auto n = Find(key);
  value = n ? XmlValues::ParseDouble(n->ValueText()) : 0.0;
}

void CXmlPersistReader::Load(const char* key, __int64& value) {
  const auto n = Find(key);
  uint64_t v = 0;
  // A text of any other length counts as 0; without this check the loop would read past the end of
  // a shorter one.
  if (n && n->ValueLength() == 16)
    for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(DecodeHexByte(n->ValueText(), 16, i)) << (8 * i);
  value = static_cast<__int64>(v);
}

void CXmlPersistReader::Load(const char* key, LONG& value) {
  const auto n = Find(key);
  value = n ? XmlValues::ParseLong(n->ValueText()) : 0;
}

void CXmlPersistReader::Load(const char* key, ULONG& value) {
  const auto n = Find(key);
  value = n ? XmlValues::ParseULong(n->ValueText()) : 0;
}

void CXmlPersistReader::Load(const char* key, SHORT& value) {
  const auto n = Find(key);
  // ParseLong clamps at 32 bits only, so the cast keeps the low 16 bits: "40000" becomes -25536.
  value = n ? static_cast<SHORT>(XmlValues::ParseLong(n->ValueText())) : 0;
}

void CXmlPersistReader::Load(const char* key, USHORT& value) {
  const auto n = Find(key);
  value = n ? static_cast<USHORT>(XmlValues::ParseLong(n->ValueText())) : 0;
}

void CXmlPersistReader::Load(const char* key, bool& value) {
  const auto n = Find(key);
  value = n && XmlValues::ParseBool(n->ValueText());
}

void CXmlPersistReader::Load(const char* key, char& value) {
  const auto n = Find(key);
  value = n ? static_cast<char>(XmlValues::ParseLong(n->ValueText())) : 0;
}

void CXmlPersistReader::Load(const char* key, unsigned char& value) {
  const auto n = Find(key);
  value = n ? static_cast<unsigned char>(XmlValues::ParseLong(n->ValueText())) : 0;
}

void CXmlPersistReader::Load(const char* key, unsigned char* bytes, ULONG length) {
  const auto n = Find(key);
  if (!n || !bytes) return;
  // Rounds up so that a last odd digit still fills a byte. Bytes from count on keep their old
  // content: "0A0B" loaded into a 4-byte array sets just the first two.
  size_t held = (n->ValueLength() + 1) / 2;
  size_t count = held < length ? held : length;
  for (size_t i = 0; i < count; ++i) bytes[i] = DecodeHexByte(n->ValueText(), n->ValueLength(), i);
}

void CXmlPersistReader::LoadStringLength(const char* key, ULONG& length) {
  const auto n = Find(key);
  length = n ? static_cast<ULONG>(n->ValueLength() + 1) : 0;
}
