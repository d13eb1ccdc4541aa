// "File Source": the async reader that AddSourceFilter places for a local
// file, on the base classes' reader (one output pin of major type stream that
// the downstream splitter pulls bytes from through IAsyncReader; reads are
// queued and served by the reader's worker thread).
//
// Load opens the file for reading at once, so a missing or unreadable file
// fails Load, not the first read; one file per reader.
#pragma once

#include <string>

#include "platform/dshow/base/asyncio.h"

namespace codecs {

// GetCurFile of the file filters: a copy of the name (CoTaskMemAlloc) and a
// byte-stream type without a format block; E_FAIL while no file is named.
HRESULT CurrentFileName(bool named, const std::u16string& name, LPWSTR* file, AM_MEDIA_TYPE* type);

namespace detail {
// The file stream exists before the reader that reads it.
struct FileSourceStream {
  CFileStream m_stream;
};
}  // namespace detail

class CFileSource final : private detail::FileSourceStream, public CAsyncReader, public IFileSourceFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CFileSource(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IFileSourceFilter
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

 private:
  std::u16string m_file;
};

}  // namespace codecs
