/*
 * Serves a named file through the base classes' async reader, and holds the name query that the
 * file filters share. Load opens the stream first and stores the name only after that succeeded,
 * so GetCurFile can take an open stream as the sign that there is a name to return; both run under
 * the filter's lock.
 */
#include "platform/codecs/filters/FileSource.h"

#include <cstring>
#include <new>

#include "platform/com/automation.h"

namespace codecs {

HRESULT CurrentFileName(bool named, const std::u16string& name, LPWSTR* file, AM_MEDIA_TYPE* type) {
  if (!file) return E_POINTER;
  *file = nullptr;
  if (!named) return E_FAIL;
  *file = dshow::base::CopyWideText(name);
  if (!*file) return E_OUTOFMEMORY;
  if (type) {
    // With everything else zero, the caller has no format block or object to release.
    std::memset(type, 0, sizeof *type);
    type->majortype = MEDIATYPE_Stream;
  }
  return S_OK;
}

CUnknown* CFileSource::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFileSource(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CFileSource::CFileSource(IUnknown* outer, HRESULT* result)
    : CAsyncReader("File Source", outer, &m_stream, result, CLSID_AsyncReader) {}

HRESULT CFileSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), object);
  return CAsyncReader::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFileSource::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_csFilter);
  if (m_stream.IsOpen()) return E_UNEXPECTED;  // one file per reader
  std::u16string name(file);
  // An empty path is refused here, before the stream is touched.
  const std::string path = com::Narrow(name.c_str(), name.size());
  if (path.empty()) return E_INVALIDARG;
  const HRESULT hr = m_stream.Open(path);
  if (FAILED(hr)) return hr;
  m_file = std::move(name);
  return S_OK;
}

HRESULT CFileSource::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_csFilter);
  return CurrentFileName(m_stream.IsOpen(), m_file, file, type);
}

}  // namespace codecs
