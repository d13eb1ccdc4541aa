/*
 * Builds tables of byte offsets that map each output sample to a source sample. Changing a length
 * or the gap drops the table, and it must be built again with Initialize before Map is used.
 */
#include "corekit/video/IndexMap.h"

CResizeMap::CResizeMap(const CResizeMap& other)
    : mInputLength(other.mInputLength),
      mOutputLength(other.mOutputLength),
      mGap(other.mGap),
      mFieldAlign(other.mFieldAlign) {}

CResizeMap& CResizeMap::operator=(const CResizeMap& other) {
  if (this != &other) {
    SetInputLength(other.mInputLength);
    SetOutputLength(other.mOutputLength);
    SetGap(other.mGap);
    // Builds only if a setter dropped the table or none existed; with equal lengths and gap the
    // present table stays.
    Initialize();
  }
  return *this;
}

CResizeMap::~CResizeMap() = default;

void CResizeMap::SetInputLength(uint16_t length) {
  if (length != mInputLength) {
    mInputLength = length;
    Reset();
  }
}

void CResizeMap::SetOutputLength(uint16_t length) {
  if (length != mOutputLength) {
    mOutputLength = length;
    Reset();
  }
}

void CResizeMap::SetGap(int16_t gap) {
  if (gap != mGap) {
    mGap = gap;
    Reset();
  }
}

void CResizeMap::Initialize() {
  if (mTable) return;
  // At least one entry, so a map with output length 0 still counts as built; the loop then never
  // divides by zero.
  mTable.reset(new int32_t[mOutputLength ? mOutputLength : 1]());
  const uint32_t in = mInputLength;
  const uint32_t out = mOutputLength;
  for (uint32_t i = 0; i < out; ++i) {
    uint32_t a = (i * in) / out;
    if (mFieldAlign && ((a ^ i) & 1)) {
      // Keep the parity of the destination line; the first source line
      // has no predecessor, so an odd line there takes line 1.
      if (a > 0)
        a -= 1;
      else if (in > 1)
        a = 1;
    }
    mTable[i] = static_cast<int32_t>(a) * mGap;
  }
}

CMemoryMap& CMemoryMap::operator=(const CMemoryMap& other) {
  if (this != &other) {
    CResizeMap::operator=(other);
    mStart = other.mStart;
  }
  return *this;
}

CMemoryMap::~CMemoryMap() = default;
