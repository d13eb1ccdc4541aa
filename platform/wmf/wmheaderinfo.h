// The attributes of an ASF file ("Title", "Author", "WM/ToolName", ...), as
// the ASF writer takes them before it writes and hands them back: stream 0
// is the file's own; strings are UTF-16 with their terminating zero, lengths
// in bytes. A name set twice keeps the last value.
#pragma once

#include "platform/wmf/wmsdk.h"

inline constexpr IID IID_IWMHeaderInfo = com::MakeGuid("A15749F1-27AC-460F-B74B-3A8D4C991368");

class IWMHeaderInfo : public IUnknown {
 public:
  virtual HRESULT GetAttributeCount(WORD stream, WORD* count) = 0;
  // `nameLength` in characters, `length` in bytes; null buffers ask the sizes.
  virtual HRESULT GetAttributeByIndex(WORD index, WORD* stream, WCHAR* name, WORD* nameLength, WMT_ATTR_DATATYPE* type,
                                      BYTE* value, WORD* length) = 0;
  virtual HRESULT GetAttributeByName(WORD* stream, LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value,
                                     WORD* length) = 0;
  virtual HRESULT SetAttribute(WORD stream, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) = 0;
};
