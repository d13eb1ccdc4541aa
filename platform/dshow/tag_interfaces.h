// The tag interfaces between sources, writers and the graph layer: a source
// that reads a file's metadata answers IFilterTagSource, a writer that stores
// it answers IFilterTagSink. Plain values only; texts are narrow (UTF-8) and
// copied by the callee.
#pragma once

#include "platform/com/unknown.h"

inline constexpr IID IID_IFilterTagSink = com::MakeGuid("8F68C8F6-6BD8-4C60-8FBF-C8311BA00F2A");
inline constexpr IID IID_IFilterTagSource = com::MakeGuid("212156E5-1A84-4B65-91B8-24B11CFCEE86");

// Tags handed to a writer: (name, value) pairs appended in order. An empty or
// null name is ignored; always S_OK.
class IFilterTagSink : public IUnknown {
 public:
  virtual HRESULT AddTag(const char* name, const char* value) = 0;
};

// Tags read from a source. Lengths count the terminator; GetItem copies both
// texts into buffers at least that long. A bad index gives E_FAIL.
class IFilterTagSource : public IUnknown {
 public:
  virtual HRESULT GetCount(int* count) = 0;
  virtual HRESULT GetItemLengths(int* nameLength, int* valueLength, int index) = 0;
  virtual HRESULT GetItem(char* name, char* value, int index) = 0;
};
