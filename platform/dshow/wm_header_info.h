// The Windows Media header attributes of a file: what a Windows Media source
// reads from a file's header (title, author, album, duration ...) and a
// Windows Media writer puts into the header it writes. Declared once, here,
// for the sources of platform/codecs, the writer of platform/wmf and the
// graph layer's tag reader and writer alike.
//
// Attributes belong to a stream number; 0 holds those of the whole file.
// Names are wide texts; values are bytes whose layout the data type gives:
// DWORD and BOOL 4 bytes, QWORD 8, WORD 2, STRING a wide text with its
// terminator (the length counts it, in bytes), BINARY any bytes, GUID 16.
#pragma once

#include "platform/com/unknown.h"

enum WMT_ATTR_DATATYPE {
  WMT_TYPE_DWORD = 0,
  WMT_TYPE_STRING = 1,
  WMT_TYPE_BINARY = 2,
  WMT_TYPE_BOOL = 3,
  WMT_TYPE_QWORD = 4,
  WMT_TYPE_WORD = 5,
  WMT_TYPE_GUID = 6,
};

// A buffer given is shorter than the name or the value to copy into it.
inline constexpr HRESULT ASF_E_BUFFERTOOSMALL = static_cast<HRESULT>(0xC00D07D1);
// The attribute asked for by name is not in the header.
inline constexpr HRESULT ASF_E_NOTFOUND = static_cast<HRESULT>(0xC00D07F0);

inline constexpr IID IID_IWMHeaderInfo = com::MakeGuid("96406BDA-2B2B-11D3-B36B-00C04F6108FF");

class IWMHeaderInfo : public IUnknown {
 public:
  virtual HRESULT GetAttributeCount(WORD stream, WORD* count) = 0;
  // With a null name (or value) only its length is given back: the name in
  // wide characters with its terminator, the value in bytes. A buffer
  // shorter than that gives ASF_E_BUFFERTOOSMALL; *stream gets the
  // attribute's stream number.
  virtual HRESULT GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                                      BYTE* value, WORD* length) = 0;
  // *stream names the stream to look in; a name not there gives ASF_E_NOTFOUND.
  virtual HRESULT GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                     WORD* length) = 0;
  // Replaces (or adds) the attribute; a header that is only read refuses it.
  virtual HRESULT SetAttribute(WORD stream, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) = 0;
};
