/*
 * Manages an AM_MEDIA_TYPE that owns its format block and pUnk. Whole-type copies go through Set
 * and new format blocks through newFormatBuffer, which free what was held before and keep pbFormat
 * and cbFormat in step. Two comparisons are offered: operator== wants equality, while
 * MatchesPartial treats GUID_NULL in the partial type as a wildcard.
 */
#include "platform/dshow/base/mtype.h"

#include <cstring>

#include "platform/com/com.h"

CMediaType::CMediaType() {
  // InitMediaType begins by freeing, so the pointers must be null before it runs; on raw memory it
  // would free garbage.
  std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
  InitMediaType();
}

CMediaType::CMediaType(const GUID* majorType) : CMediaType() {
  if (majorType) majortype = *majorType;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& type, HRESULT* result) : CMediaType() {
  HRESULT hr = Set(type);
  if (result) *result = hr;
}

CMediaType::CMediaType(const CMediaType& type) : CMediaType() { Set(type); }

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& type) {
  Set(type);
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& type) {
  Set(type);
  return *this;
}

// Sample size, the two flags and pUnk take no part, so types that differ in them alone compare
// equal.
bool CMediaType::operator==(const CMediaType& other) const {
  if (majortype != other.majortype || subtype != other.subtype || formattype != other.formattype) return false;
  if (cbFormat != other.cbFormat) return false;
  return cbFormat == 0 || (pbFormat && other.pbFormat && std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

HRESULT CMediaType::Set(const CMediaType& type) { return Set(static_cast<const AM_MEDIA_TYPE&>(type)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& type) {
  // Self-assignment has to stop here, since the free below would destroy the source before it is
  // copied.
  if (&type == static_cast<AM_MEDIA_TYPE*>(this)) return S_OK;
  FreeMediaType(*this);
  HRESULT hr = CopyMediaType(this, &type);
  if (FAILED(hr)) {
    // CopyMediaType copies the GUIDs and sizes before it can run out of memory, so they are reset
    // here.
    InitMediaType();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CMediaType::InitMediaType() {
  FreeMediaType(*this);
  majortype = subtype = formattype = GUID_NULL;
  bFixedSizeSamples = TRUE;
  bTemporalCompression = FALSE;
  lSampleSize = 1;
}

void CMediaType::SetSampleSize(ULONG size) {
  if (size == 0) {
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = size;
  }
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
  if (length == 0) {
    ResetFormatBuffer();
    return true;
  }
  if (!format) return false;
  BYTE* block = AllocFormatBuffer(length);
  if (!block) return false;
  std::memcpy(block, format, length);
  return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length) { return newFormatBuffer(length, false); }

BYTE* CMediaType::ReallocFormatBuffer(ULONG length) { return newFormatBuffer(length, true); }

BYTE* CMediaType::newFormatBuffer(ULONG length, bool keep) {
  if (length == 0) {
    ResetFormatBuffer();
    return nullptr;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  // Allocating before the old block is freed means a failure leaves the old format and its length
  // intact.
  if (!block) return nullptr;
  std::memset(block, 0, length);
  if (pbFormat) {
    // Going from 100 bytes to 40 keeps the first 40; going from 40 to 100 keeps all 40 and leaves
    // 60 zeros after them.
    if (keep) std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
    CoTaskMemFree(pbFormat);
  }
  pbFormat = block;
  cbFormat = length;
  return block;
}

void CMediaType::ResetFormatBuffer() {
  if (pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

bool CMediaType::IsPartiallySpecified() const {
  return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const {
  if (!partial) return true;
  if (partial->majortype != GUID_NULL && majortype != partial->majortype) return false;
  if (partial->subtype != GUID_NULL && subtype != partial->subtype) return false;
  if (partial->formattype != GUID_NULL) {
    if (formattype != partial->formattype) return false;
    if (partial->cbFormat != 0 && partial->pbFormat) {
      if (cbFormat != partial->cbFormat || !pbFormat) return false;
      if (std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0) return false;
    }
  }
  return true;
}
