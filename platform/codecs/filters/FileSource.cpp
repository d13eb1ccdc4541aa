#include "platform/codecs/filters/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/com/automation.h"
#include "platform/dshow/base/allocator.h"
#include "platform/win32/types.h"

namespace codecs {

namespace {
constexpr size_t kMostPending = 64;
}  // namespace

// ---- The pin -------------------------------------------------------------

CAsyncOutputPin::CAsyncOutputPin(CFileSource* filter, CCritSec* lock, HRESULT* result)
    : CBasePin("File Source output", filter, lock, result, u"Output", PINDIR_OUTPUT), m_source(filter) {}

HRESULT CAsyncOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IAsyncReader) return GetInterface(static_cast<IAsyncReader*>(this), object);
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* type) {
  return type && type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAsyncOutputPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Stream);
  type->SetSubtype(&GUID_NULL);
  type->SetVariableSize();
  return S_OK;
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
  if (!m_source->IsOpen()) return VFW_E_NO_TRANSPORT;  // nothing loaded
  return CBasePin::CheckConnect(pin);
}

HRESULT CAsyncOutputPin::BeginFlush() { return m_source->FlushReads(true); }
HRESULT CAsyncOutputPin::EndFlush() { return m_source->FlushReads(false); }

HRESULT CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                          IMemAllocator** actual) {
  if (!properties || !actual) return E_POINTER;
  *actual = nullptr;
  ALLOCATOR_PROPERTIES want = *properties;
  if (want.cbAlign < 1) want.cbAlign = 1;
  if (preferred) {
    ALLOCATOR_PROPERTIES got{};
    if (SUCCEEDED(preferred->SetProperties(&want, &got))) {
      preferred->AddRef();
      *actual = preferred;
      *properties = got;
      return S_OK;
    }
  }
  IMemAllocator* own = nullptr;
  HRESULT hr = CMemAllocator::Create(&own);
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES got{};
  hr = own->SetProperties(&want, &got);
  if (FAILED(hr)) {
    own->Release();
    return hr;
  }
  *actual = own;
  *properties = got;
  return S_OK;
}

HRESULT CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
  if (!sample) return E_POINTER;
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(sample->GetTime(&start, &stop)) || start < 0 || stop < start) return E_INVALIDARG;
  if (start / UNITS >= m_source->Size()) return HRESULT_FROM_WIN32(38);  // ERROR_HANDLE_EOF
  std::lock_guard<std::mutex> hold(m_queueLock);
  if (m_flushing) return VFW_E_WRONG_STATE;
  if (m_queue.size() >= kMostPending) return E_OUTOFMEMORY;
  sample->AddRef();
  m_queue.push_back({sample, user});
  return S_OK;
}

HRESULT CAsyncOutputPin::WaitForNext(DWORD, IMediaSample** sample, DWORD_PTR* user) {
  if (!sample || !user) return E_POINTER;
  *sample = nullptr;
  *user = 0;
  Pending next;
  {
    std::lock_guard<std::mutex> hold(m_queueLock);
    if (m_queue.empty()) return m_flushing ? VFW_E_WRONG_STATE : VFW_E_TIMEOUT;
    next = m_queue.front();
    m_queue.pop_front();
    if (m_flushing) {  // handed back unread
      *sample = next.sample;
      *user = next.user;
      return VFW_E_WRONG_STATE;
    }
  }
  *sample = next.sample;
  *user = next.user;
  return ReadInto(next.sample);
}

HRESULT CAsyncOutputPin::ReadInto(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  BYTE* buffer = nullptr;
  if (FAILED(sample->GetTime(&start, &stop)) || FAILED(sample->GetPointer(&buffer))) return E_INVALIDARG;
  const LONGLONG position = start / UNITS;
  const LONGLONG wanted = std::min<LONGLONG>((stop - start) / UNITS, sample->GetSize());
  if (wanted < 0) return E_INVALIDARG;
  const LONGLONG got = m_source->ReadAt(position, static_cast<LONG>(wanted), buffer);
  if (got < 0) return E_FAIL;
  sample->SetActualDataLength(static_cast<LONG>(got));
  if (got < wanted) {
    const REFERENCE_TIME end = (position + got) * UNITS;
    sample->SetTime(&start, const_cast<REFERENCE_TIME*>(&end));
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  return ReadInto(sample);
}

HRESULT CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  if (!buffer && length > 0) return E_POINTER;
  if (position < 0 || length < 0) return E_INVALIDARG;
  const LONGLONG got = m_source->ReadAt(position, length, buffer);
  if (got < 0) return E_FAIL;
  return got == length ? S_OK : S_FALSE;
}

HRESULT CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = *available = m_source->Size();
  return S_OK;
}

// ---- The filter ----------------------------------------------------------

CUnknown* CFileSource::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFileSource(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CFileSource::CFileSource(IUnknown* outer, HRESULT* result)
    : CBaseFilter("File Source", outer, &m_lock, CLSID_AsyncReader, result), m_pin(this, &m_lock, result) {}

CFileSource::~CFileSource() {
  {
    std::lock_guard<std::mutex> hold(m_pin.m_queueLock);
    for (auto& p : m_pin.m_queue) p.sample->Release();
    m_pin.m_queue.clear();
  }
  if (m_fd >= 0) ::close(m_fd);
}

HRESULT CFileSource::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFileSource::Load(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (m_fd >= 0) return E_UNEXPECTED;  // one file per reader
  std::u16string name(file);
  const std::string path = com::Narrow(name.c_str(), name.size());
  if (path.empty()) return E_INVALIDARG;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? HRESULT_FROM_WIN32(2) : HRESULT_FROM_WIN32(5);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return HRESULT_FROM_WIN32(2);  // folders and devices are not files
  }
  m_fd = fd;
  m_size = st.st_size;
  m_file = name;
  return S_OK;
}

HRESULT CFileSource::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(m_fd >= 0, m_file, file, type);
}

HRESULT CurrentFileName(bool named, const std::u16string& name, LPWSTR* file, AM_MEDIA_TYPE* type) {
  if (!file) return E_POINTER;
  *file = nullptr;
  if (!named) return E_FAIL;
  *file = dshow::base::CopyWideText(name);
  if (!*file) return E_OUTOFMEMORY;
  if (type) {
    std::memset(type, 0, sizeof *type);
    type->majortype = MEDIATYPE_Stream;
  }
  return S_OK;
}

HRESULT CFileSource::FlushReads(bool begin) {
  std::lock_guard<std::mutex> hold(m_pin.m_queueLock);
  m_pin.m_flushing = begin;
  return S_OK;
}

LONGLONG CFileSource::ReadAt(LONGLONG position, LONG length, BYTE* buffer) {
  if (m_fd < 0) return -1;
  LONGLONG done = 0;
  while (done < length) {
    const ssize_t n = ::pread(m_fd, buffer + done, static_cast<size_t>(length - done), position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace codecs
