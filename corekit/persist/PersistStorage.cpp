/*
 * Writes values one after another into a memory block, without their keys, and reads them back in
 * the same order. The typed Save overloads end in the byte Save, which appends through WriteBytes;
 * the typed Loads end in the byte Load, which reads through ReadBytes or skips. The reader must
 * therefore repeat the writer's calls with the same types. All loads share mReadPosition and
 * mLoadFailed: after one failure the later ones fail too, until ResetLoad(true) or SetData starts
 * again.
 */
#include "corekit/persist/PersistStorage.h"

#include <bit>
#include <cstring>
#include <string>

#include "corekit/persist/GuidUtils.h"

// Only float and double are copied as they lie in memory; integers are shifted into place and do
// not depend on the machine's byte order.
static_assert(std::endian::native == std::endian::little, "floats are stored in little-endian order");

// Fixed for good: streams written with it are read only with it.
const unsigned char CPersistStorage::sSaveLookup[256] = {
    0x55, 0x94, 0xF3, 0x7A, 0xCA, 0x04, 0x33, 0xB3, 0x16, 0x0B, 0x91, 0xB2, 0xB8, 0xC5, 0xF2, 0x4B, 0x30, 0x64, 0xA8,
    0x24, 0xDB, 0xFF, 0x13, 0xEE, 0xE7, 0x83, 0x48, 0xA7, 0xB7, 0x7B, 0x79, 0xE4, 0x75, 0x8D, 0x58, 0xB6, 0x63, 0x19,
    0x1D, 0x29, 0x4E, 0x1F, 0xAF, 0xA0, 0x7E, 0xAB, 0x74, 0x9F, 0x92, 0xFD, 0x08, 0xA1, 0x12, 0xF5, 0x8C, 0x99, 0x0E,
    0x09, 0x8E, 0x35, 0x0C, 0xDF, 0xC8, 0xF6, 0x0A, 0x32, 0x57, 0x5F, 0xD4, 0x70, 0xDE, 0xDC, 0x71, 0x5A, 0xE2, 0x20,
    0xA6, 0x15, 0x82, 0x4D, 0x14, 0x6F, 0x9C, 0x6A, 0x9A, 0xE0, 0x72, 0x78, 0x11, 0x53, 0xFA, 0x1C, 0xD2, 0x5E, 0x54,
    0xC2, 0x68, 0xE6, 0x38, 0xF4, 0xF8, 0xAC, 0xC1, 0xD7, 0xE8, 0xFB, 0x05, 0xC6, 0x06, 0x23, 0x5D, 0xF7, 0x85, 0x9D,
    0x10, 0x00, 0x4F, 0xD6, 0x02, 0xAD, 0x96, 0x01, 0x4A, 0x1B, 0xCE, 0xD0, 0xEA, 0xA3, 0xBC, 0xAE, 0x88, 0x25, 0xDA,
    0x07, 0x2A, 0x90, 0x62, 0xA4, 0x22, 0xED, 0x50, 0x51, 0x2F, 0x0F, 0x46, 0xEC, 0x44, 0xB4, 0x73, 0xC0, 0x7F, 0x77,
    0xB5, 0xD1, 0x2C, 0x76, 0x42, 0xFC, 0xC3, 0x6D, 0x66, 0x21, 0x6E, 0xF9, 0xB9, 0x67, 0x37, 0x9B, 0x6C, 0x17, 0x89,
    0x3A, 0x2D, 0xD8, 0x8B, 0xC7, 0xA9, 0xD3, 0xC9, 0x26, 0xE5, 0x1E, 0xA5, 0x84, 0x3C, 0xDD, 0x39, 0x81, 0x8A, 0x4C,
    0x95, 0x3E, 0xEB, 0xCB, 0x3B, 0x2B, 0x43, 0x97, 0x3F, 0x98, 0xF0, 0x69, 0x86, 0x0D, 0x93, 0xBD, 0x6B, 0x31, 0xCC,
    0x45, 0x7C, 0x7D, 0x27, 0x60, 0xE1, 0x41, 0x61, 0x59, 0xBF, 0xFE, 0xA2, 0xBA, 0x9E, 0x40, 0x52, 0xD5, 0xD9, 0x47,
    0x49, 0x87, 0x2E, 0x65, 0xBE, 0xE9, 0xB1, 0x80, 0x03, 0xE3, 0x5B, 0xAA, 0x3D, 0x8F, 0xCF, 0x18, 0x36, 0x28, 0x1A,
    0x56, 0xB0, 0xCD, 0xEF, 0xBB, 0x5C, 0x34, 0xC4, 0xF1,
};
// The inverse, written out so that it holds before any initialiser runs;
// Initialize() derives it again from sSaveLookup.
unsigned char CPersistStorage::sLoadLookup[256] = {
    0x73, 0x79, 0x76, 0xEC, 0x05, 0x6A, 0x6C, 0x85, 0x32, 0x39, 0x40, 0x09, 0x3C, 0xCB, 0x38, 0x8F, 0x72, 0x58, 0x34,
    0x16, 0x50, 0x4D, 0x08, 0xA9, 0xF3, 0x25, 0xF6, 0x7B, 0x5B, 0x26, 0xB5, 0x29, 0x4B, 0xA1, 0x8A, 0x6D, 0x13, 0x83,
    0xB3, 0xD4, 0xF5, 0x27, 0x86, 0xC3, 0x9A, 0xAC, 0xE6, 0x8E, 0x10, 0xCF, 0x41, 0x06, 0xFD, 0x3B, 0xF4, 0xA6, 0x62,
    0xBA, 0xAB, 0xC2, 0xB8, 0xF0, 0xBF, 0xC6, 0xDF, 0xD7, 0x9C, 0xC4, 0x92, 0xD1, 0x90, 0xE3, 0x1A, 0xE4, 0x7A, 0x0F,
    0xBD, 0x4F, 0x28, 0x74, 0x8C, 0x8D, 0xE0, 0x59, 0x5E, 0x00, 0xF7, 0x42, 0x22, 0xD9, 0x49, 0xEE, 0xFC, 0x6E, 0x5D,
    0x43, 0xD5, 0xD8, 0x88, 0x24, 0x11, 0xE7, 0xA0, 0xA5, 0x60, 0xC9, 0x53, 0xCE, 0xA8, 0x9F, 0xA2, 0x51, 0x45, 0x48,
    0x56, 0x94, 0x2E, 0x20, 0x9B, 0x97, 0x57, 0x1E, 0x03, 0x1D, 0xD2, 0xD3, 0x2C, 0x96, 0xEB, 0xBB, 0x4E, 0x19, 0xB7,
    0x70, 0xCA, 0xE5, 0x82, 0xAA, 0xBC, 0xAE, 0x36, 0x21, 0x3A, 0xF1, 0x87, 0x0A, 0x30, 0xCC, 0x01, 0xBE, 0x78, 0xC5,
    0xC7, 0x37, 0x54, 0xA7, 0x52, 0x71, 0xDE, 0x2F, 0x2B, 0x33, 0xDC, 0x7F, 0x89, 0xB6, 0x4C, 0x1B, 0x12, 0xB0, 0xEF,
    0x2D, 0x65, 0x77, 0x81, 0x2A, 0xF8, 0xEA, 0x0B, 0x07, 0x93, 0x98, 0x23, 0x1C, 0x0C, 0xA4, 0xDD, 0xFB, 0x80, 0xCD,
    0xE8, 0xDA, 0x95, 0x66, 0x5F, 0x9E, 0xFE, 0x0D, 0x6B, 0xAF, 0x3E, 0xB2, 0x04, 0xC1, 0xD0, 0xF9, 0x7C, 0xF2, 0x7D,
    0x99, 0x5C, 0xB1, 0x44, 0xE1, 0x75, 0x67, 0xAD, 0xE2, 0x84, 0x14, 0x47, 0xB9, 0x46, 0x3D, 0x55, 0xD6, 0x4A, 0xED,
    0x1F, 0xB4, 0x61, 0x18, 0x68, 0xE9, 0x7E, 0xC0, 0x91, 0x8B, 0x17, 0xFA, 0xC8, 0xFF, 0x0E, 0x02, 0x63, 0x35, 0x3F,
    0x6F, 0x64, 0xA3, 0x5A, 0x69, 0x9D, 0x31, 0xDB, 0x15,
};
bool CPersistStorage::sInitialized = CPersistStorage::Initialize();

namespace {

std::string KeyWith(const char* key, const char* suffix) {
  // A null key counts as empty, because a std::string must not be built from a null pointer.
  std::string k = key ? key : "";
  k += suffix;
  return k;
}

// Highest byte first: the LONG 0x01020304 gives 01 02 03 04, shifted by 24, 16, 8 and 0. Widening
// a negative value to 64 bits only adds bits above those taken, so the SHORT -2 gives FF FE.
template <typename T>
void ToBigEndian(T value, unsigned char* out) {
  for (size_t i = 0; i < sizeof(T); ++i)
    out[i] = static_cast<unsigned char>(static_cast<uint64_t>(value) >> (8 * (sizeof(T) - 1 - i)));
}

// Collects in 64 unsigned bits and cuts to T at the end, so FF FE becomes 0xFFFE and, as a SHORT,
// -2 again.
template <typename T>
T FromBigEndian(const unsigned char* in) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | in[i];
  return static_cast<T>(v);
}

}  // namespace

bool CPersistStorage::Initialize() {
  // Reading undoes writing only while sSaveLookup holds each byte value once: two equal entries
  // would share one slot here and the earlier would be lost.
  for (int i = 0; i < 256; ++i) sLoadLookup[sSaveLookup[i]] = static_cast<unsigned char>(i);
  return true;
}

CPersistStorage::CPersistStorage() : mReading(false), mReadPosition(0), mLoadFailed(false) {}

// The read state is copied with the bytes, so a copy made halfway through loading goes on from the
// same place.
CPersistStorage::CPersistStorage(const CPersistStorage& other)
    : mData(other.mData),
      mReading(other.mReading),
      mReadPosition(other.mReadPosition),
      mLoadFailed(other.mLoadFailed) {}

CPersistStorage& CPersistStorage::operator=(const CPersistStorage& other) {
  if (this == &other) return *this;
  mData = other.mData;
  mReading = other.mReading;
  mReadPosition = other.mReadPosition;
  mLoadFailed = other.mLoadFailed;
  return *this;
}

CPersistStorage::~CPersistStorage() = default;

// Objects leave no mark in the stream: a nested object's version and fields simply follow what was
// written before.
void CPersistStorage::EnterObject(const char*) {}
void CPersistStorage::LeaveObject() {}

// Lists rely on this answer: they then store the type of every item and stop loading at one they
// cannot create.
bool CPersistStorage::IsSequential() const { return true; }

// The largest ULONG, so no list count is cut here; a count that is too large ends when a load
// fails.
ULONG CPersistStorage::GetItemLimit() const { return 0xFFFFFFFFu; }

// Moving to the end matters as well as the flag, since skipping looks only at Remaining. mReading
// is set so that the next ResetLoad(false) does not wipe out the failure.
void CPersistStorage::StopLoad() {
  mReading = true;
  mReadPosition = mData.GetSize();
  mLoadFailed = true;
}

ULONG CPersistStorage::Remaining() const {
  ULONG size = mData.GetSize();
  ULONG position = mReading ? mReadPosition : 0;
  // The comparison keeps the unsigned subtraction from wrapping round when the position lies
  // beyond the end.
  return position < size ? size - position : 0;
}

void CPersistStorage::WriteBytes(const void* bytes, ULONG length) {
  if (!length) return;
  ULONG start = mData.GetSize();
  mData.Append(bytes, length);
  // Encoding happens in the block, so the caller's bytes stay as they were. The pointer is taken
  // after Append because the new bytes exist only then.
  BYTE* p = mData.GetPtr(start);
  for (ULONG i = 0; i < length; ++i) p[i] = sSaveLookup[p[i]];
}

bool CPersistStorage::ReadBytes(void* bytes, ULONG length) {
  ResetLoad(false);
  // All or nothing: with 3 bytes left, a request for 4 copies none, gives up the rest and returns
  // false.
  if (mLoadFailed || Remaining() < length) {
    StopLoad();
    return false;
  }
  unsigned char* out = static_cast<unsigned char*>(bytes);
  const BYTE* in = mData.GetPtr(mReadPosition);
  for (ULONG i = 0; i < length; ++i) out[i] = sLoadLookup[in[i]];
  mReadPosition += length;
  return true;
}

// Writing

void CPersistStorage::Save(const char* key, const unsigned char* bytes, ULONG length) {
  (void)key;
  if (bytes) WriteBytes(bytes, length);
}

void CPersistStorage::Save(const char* key, const GUID& value) { Save(key, UGuidUtils::GuidToString(value)); }

void CPersistStorage::Save(const char* key, const CHandle& value) {
  ULONG size = value.GetSize();
  Save(KeyWith(key, " size").c_str(), size);
  // An empty block is stored as its size alone. The loader returns at size 0, so both sides must
  // keep this rule to stay in step.
  if (size) Save(KeyWith(key, " data").c_str(), value.GetBuffer(), size);
}

void CPersistStorage::Save(const char* key, const char* text) {
  if (!text) text = "";
  // The length counts the closing zero: "abc" is stored as the length 4 in four bytes, then four
  // bytes of text. Null is stored like an empty text, with length 1.
  ULONG length = static_cast<ULONG>(std::strlen(text)) + 1;
  Save(key, length);
  Save(key, reinterpret_cast<const unsigned char*>(text), length);
}

template <typename T>
void CPersistStorage::SaveBigEndian(const char* key, T value) {
  unsigned char bytes[sizeof(T)];
  ToBigEndian(value, bytes);
  Save(key, bytes, sizeof(T));
}

template <typename T>
void CPersistStorage::SaveNative(const char* key, T value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  Save(key, bytes, sizeof(T));
}

void CPersistStorage::Save(const char* key, float value) { SaveNative(key, value); }
void CPersistStorage::Save(const char* key, double value) { SaveNative(key, value); }
void CPersistStorage::Save(const char* key, __int64 value) { SaveBigEndian(key, value); }
void CPersistStorage::Save(const char* key, LONG value) { SaveBigEndian(key, value); }
void CPersistStorage::Save(const char* key, ULONG value) { SaveBigEndian(key, value); }
void CPersistStorage::Save(const char* key, SHORT value) { SaveBigEndian(key, value); }
void CPersistStorage::Save(const char* key, USHORT value) { SaveBigEndian(key, value); }

void CPersistStorage::Save(const char* key, bool value) {
  unsigned char byte = value ? 1 : 0;
  Save(key, &byte, 1);
}

void CPersistStorage::Save(const char* key, char value) {
  unsigned char byte = static_cast<unsigned char>(value);
  Save(key, &byte, 1);
}

void CPersistStorage::Save(const char* key, unsigned char value) { Save(key, &value, 1); }

// Reading

void CPersistStorage::ResetLoad(bool restart) {
  // The first load of a new storage starts at the beginning. Later calls without restart keep both
  // the position and a failure.
  if (!mReading || restart) {
    mReading = true;
    mReadPosition = 0;
    mLoadFailed = false;
  }
}

void CPersistStorage::Load(const char* key, unsigned char* bytes, ULONG length) {
  (void)key;
  if (!bytes) {
    // Pass the bytes over.
    ResetLoad(false);
    // Tested before moving, so that the position never passes the end.
    if (Remaining() < length)
      StopLoad();
    else
      mReadPosition += length;
    return;
  }
  ReadBytes(bytes, length);
}

void CPersistStorage::Load(const char* key, GUID& value) {
  char text[64] = {};
  Load(key, text, sizeof text);
  value = UGuidUtils::GuidFromString(text);
}

void CPersistStorage::Load(const char* key, CHandle& value) {
  ULONG size = 0;
  Load(KeyWith(key, " size").c_str(), size);
  // A failed read of the size also leaves 0 here, so the old bytes are dropped then too.
  if (size == 0) {
    value.Clear();
    return;
  }
  // This has to come before Allocate, or a damaged size could ask for gigabytes.
  if (IsSequential() && size > Remaining()) {
    // A size the stream cannot hold: the stream is not what this reader expects.
    StopLoad();
    value.Clear();
    return;
  }
  value.Allocate(size, false);
  Load(KeyWith(key, " data").c_str(), value.GetBuffer(), size);
}

void CPersistStorage::Load(const char* key, LONG* value) {
  // A null pointer still reads the value and drops it, which keeps the stream in step.
  LONG v = value ? *value : 0;
  Load(key, v);
  if (value) *value = v;
}

void CPersistStorage::Load(const char* key, char* text, ULONG capacity) {
  ULONG length = 0;
  if (!ReadLength(key, length)) return;
  // Leaves room for the closing zero. "hello" is stored with length 6; with capacity 4, three
  // bytes are copied, the text becomes "hel" and the other three are skipped below.
  ULONG copy = capacity ? (length < capacity - 1 ? length : capacity - 1) : 0;
  if (text && copy) Load(key, reinterpret_cast<unsigned char*>(text), copy);
  if (text && capacity) text[copy] = 0;
  // Without this the next load would start inside the cut text.
  Load(key, static_cast<unsigned char*>(nullptr), length - copy);
}

// The buffer must hold the whole stored length, closing zero included; LoadStringLength tells it
// beforehand.
void CPersistStorage::Load(const char* key, char* text) {
  ULONG length = 0;
  if (!ReadLength(key, length)) return;
  if (!text) {
    Load(key, static_cast<unsigned char*>(nullptr), length);
    return;
  }
  // With length 0 there is no last byte, and length - 1 would wrap round.
  if (length == 0) return;
  Load(key, reinterpret_cast<unsigned char*>(text), length);
  text[length - 1] = 0;
}

// Sets length only on success; both text loads return on false before they touch the caller's
// buffer.
bool CPersistStorage::ReadLength(const char* key, ULONG& length) {
  ULONG n = 0;
  Load(key, n);
  if (mLoadFailed) return false;
  if (IsSequential() && n > Remaining()) {
    // A length the stream cannot hold: the stream is not what this reader expects.
    StopLoad();
    return false;
  }
  length = n;
  return true;
}

template <typename T>
void CPersistStorage::LoadBigEndian(const char* key, T& value) {
  unsigned char bytes[sizeof(T)] = {};
  // After a failure the value keeps what the caller put there, so a default set before the call
  // survives. The other numeric loads do the same.
  if (ReadValue(key, bytes, sizeof(T))) value = FromBigEndian<T>(bytes);
}

template <typename T>
void CPersistStorage::LoadNative(const char* key, T& value) {
  unsigned char bytes[sizeof(T)] = {};
  if (ReadValue(key, bytes, sizeof(T))) std::memcpy(&value, bytes, sizeof(T));
}

void CPersistStorage::Load(const char* key, float& value) { LoadNative(key, value); }
void CPersistStorage::Load(const char* key, double& value) { LoadNative(key, value); }
void CPersistStorage::Load(const char* key, __int64& value) { LoadBigEndian(key, value); }
void CPersistStorage::Load(const char* key, LONG& value) { LoadBigEndian(key, value); }
void CPersistStorage::Load(const char* key, ULONG& value) { LoadBigEndian(key, value); }
void CPersistStorage::Load(const char* key, SHORT& value) { LoadBigEndian(key, value); }
void CPersistStorage::Load(const char* key, USHORT& value) { LoadBigEndian(key, value); }

void CPersistStorage::Load(const char* key, bool& value) {
  unsigned char byte = 0;
  if (ReadValue(key, &byte, 1)) value = byte != 0;
}

void CPersistStorage::Load(const char* key, char& value) {
  unsigned char byte = 0;
  if (ReadValue(key, &byte, 1)) value = static_cast<char>(byte);
}

void CPersistStorage::Load(const char* key, unsigned char& value) {
  unsigned char byte = 0;
  if (ReadValue(key, &byte, 1)) value = byte;
}

// The flag stays set once a load has failed, so this also returns false for loads that follow an
// earlier failure.
bool CPersistStorage::ReadValue(const char* key, unsigned char* bytes, ULONG length) {
  Load(key, bytes, length);
  return !mLoadFailed;
}

void CPersistStorage::LoadStringLength(const char* key, ULONG& length) {
  ResetLoad(false);
  ULONG position = mReadPosition;
  bool failed = mLoadFailed;
  ULONG n = 0;
  Load(key, n);
  if (!mLoadFailed) length = n;
  // Only a look ahead: the text load that follows reads the length again. Both fields go back,
  // because a failed read moves the position to the end and sets the flag.
  mReadPosition = position;
  mLoadFailed = failed;
}

// Gives the encoded bytes in the storage's own block, not a copy. They are in the form that
// SetData takes.
unsigned char* CPersistStorage::GetData(ULONG& size) {
  size = mData.GetSize();
  return mData.GetBuffer();
}

void CPersistStorage::SetData(const unsigned char* bytes, ULONG size) {
  // The block is emptied first, so bytes must not point into it. They are stored as they come,
  // because they are already encoded. Null or size 0 leaves an empty stream, whose first value
  // fails to load.
  mData.Clear();
  if (bytes && size) mData.Append(bytes, size);
  mReading = true;
  mReadPosition = 0;
  mLoadFailed = false;
}
