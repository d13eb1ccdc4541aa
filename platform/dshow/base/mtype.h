// CMediaType: an AM_MEDIA_TYPE that owns its format block and its pUnk
// reference. Copies are deep; the destructor frees. It can be handed wherever
// an AM_MEDIA_TYPE* is asked for.
//
// A partial type has GUID_NULL in its major type, subtype or format type;
// MatchesPartial compares only the fields the partial type specifies (and the
// format block only when it has a format type and a block).
#pragma once

#include "platform/dshow/interfaces.h"

class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majorType);
  CMediaType(const AM_MEDIA_TYPE& type, HRESULT* result = nullptr);  // NOLINT: a deep copy, as assignment
  CMediaType(const CMediaType& type);
  ~CMediaType();

  CMediaType& operator=(const AM_MEDIA_TYPE& type);
  CMediaType& operator=(const CMediaType& type);
  // Major type, subtype, format type and the format bytes agree.
  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }

  // A deep copy; E_OUTOFMEMORY leaves this type empty.
  HRESULT Set(const CMediaType& type);
  HRESULT Set(const AM_MEDIA_TYPE& type);
  // Frees the format and clears every field (fixed-size samples of size 1, as a fresh type).
  void InitMediaType();
  // A major type was set (not GUID_NULL).
  bool IsValid() const { return majortype != GUID_NULL; }

  const GUID* Type() const { return &majortype; }
  const GUID* Subtype() const { return &subtype; }
  const GUID* FormatType() const { return &formattype; }
  ULONG FormatLength() const { return cbFormat; }
  BYTE* Format() const { return pbFormat; }
  void SetType(const GUID* type) { majortype = *type; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  void SetSampleSize(ULONG size);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }
  bool IsFixedSize() const { return bFixedSizeSamples != FALSE; }
  bool IsTemporalCompressed() const { return bTemporalCompression != FALSE; }
  ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }

  // Copies `length` bytes as the new format block; false when out of memory.
  bool SetFormat(const BYTE* format, ULONG length);
  // A zeroed block of `length` bytes (the old one is freed); null when out of memory.
  BYTE* AllocFormatBuffer(ULONG length);
  // Grows or shrinks the block keeping its first bytes; null when out of memory.
  BYTE* ReallocFormatBuffer(ULONG length);
  void ResetFormatBuffer();

  bool IsPartiallySpecified() const;
  // This (complete) type matches `partial` in every field `partial` specifies.
  bool MatchesPartial(const CMediaType* partial) const;

 private:
  BYTE* newFormatBuffer(ULONG length, bool keep);
};
