/*
 * Serves byte ranges of a stream to a pulling pin, either at once on the calling thread or through
 * a queue with one worker thread. The pin turns sample times into a byte range and queues it; the
 * worker moves it from m_work to m_done, and WaitForNext hands it back with its result. m_mutex
 * guards the queues and the flush state, while the stream's own lock keeps each seek together with
 * its read. During a flush new requests are refused and queued ones come back as cancelled, so
 * each accepted sample can still be collected.
 */
#include "platform/dshow/base/asyncio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/dshow/base/allocator.h"
#include "platform/win32/errors.h"

// --- streams ---

HRESULT CMemoryStream::SetPointer(LONGLONG position) {
  // The end itself is a valid position; a read there gives zero bytes.
  if (position < 0 || position > m_length) return S_FALSE;
  m_position = position;
  return S_OK;
}

HRESULT CMemoryStream::Read(BYTE* buffer, DWORD length, BOOL, DWORD* read) {
  LONGLONG left = m_length - m_position;
  DWORD n = static_cast<DWORD>(std::min<LONGLONG>(left < 0 ? 0 : left, length));
  if (n) std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  *read = n;
  return S_OK;
}

LONGLONG CMemoryStream::Size(LONGLONG* available) {
  if (available) *available = m_length;
  return m_length;
}

CFileStream::~CFileStream() { Close(); }

HRESULT CFileStream::Open(const std::string& path) {
  // Closing first means that a failed Open leaves the stream closed, not on the previous file.
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HRESULT_FROM_WIN32(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  struct stat st {};
  // Directories, pipes and devices are refused; only a regular file has the length reported by
  // Size.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  m_fd = fd;
  m_size = st.st_size;
  m_position = 0;
  return S_OK;
}

void CFileStream::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_size = 0;
}

HRESULT CFileStream::SetPointer(LONGLONG position) {
  // A position past the end is accepted, unlike in the memory stream; the read there returns no
  // bytes.
  if (position < 0) return S_FALSE;
  m_position = position;
  return S_OK;
}

HRESULT CFileStream::Read(BYTE* buffer, DWORD length, BOOL, DWORD* read) {
  *read = 0;
  if (m_fd < 0) return E_UNEXPECTED;
  while (*read < length) {
    // pread takes the position explicitly and may return less than asked, so the loop goes on
    // until the request is filled or the file ends.
    ssize_t n = ::pread(m_fd, buffer + *read, length - *read, static_cast<off_t>(m_position));
    if (n < 0) {
      if (errno == EINTR) continue;
      return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }
    // The end of the file is no error here: the short count tells readNow.
    if (n == 0) break;
    *read += static_cast<DWORD>(n);
    m_position += n;
  }
  return S_OK;
}

LONGLONG CFileStream::Size(LONGLONG* available) {
  if (available) *available = m_size;
  return m_size;
}

// --- the request queue ---

CAsyncIo::~CAsyncIo() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep. A read in progress finishes before the join; requests still queued are dropped.
    m_exit = true;
    m_workReady.notify_all();
  }
  if (m_thread.joinable()) m_thread.join();
}

HRESULT CAsyncIo::readNow(Work& work) {
  DWORD read = 0;
  // The worker and callers of SyncRead share one stream position, so another seek must not come
  // between these two calls.
  m_pStream->Lock();
  HRESULT hr = m_pStream->SetPointer(work.position);
  // Compared with S_OK because a refused position gives S_FALSE, which SUCCEEDED would accept.
  if (hr == S_OK) hr = m_pStream->Read(work.buffer, static_cast<DWORD>(work.length), work.aligned, &read);
  m_pStream->Unlock();
  work.read = static_cast<LONG>(read);
  // Asking for 4096 bytes when 1000 are left gives read = 1000 and S_FALSE.
  if (hr == S_OK && work.read < work.length) hr = S_FALSE;
  work.result = hr;
  return hr;
}

HRESULT CAsyncIo::Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, void* context, DWORD_PTR user) {
  if (!buffer && length > 0) return E_POINTER;
  if (position < 0 || length < 0) return E_INVALIDARG;
  if (aligned && (!IsAligned(position) || !IsAligned(length))) return VFW_E_BADALIGN;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_flushing) return VFW_E_WRONG_STATE;
  // Finished requests count until they are collected, so a caller that never calls WaitForNext is
  // refused at the limit.
  if (m_work.size() + m_done.size() + static_cast<size_t>(m_inProgress) >= kMaxRequests) return E_OUTOFMEMORY;
  // The worker starts with the first request, so a reader used only through SyncRead has no
  // thread. It waits for the mutex until this request is queued.
  if (!m_thread.joinable()) {
    try {
      m_thread = std::thread([this] { worker(); });
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  m_work.push_back(Work{position, length, aligned, buffer, context, user, S_OK, 0});
  m_workReady.notify_one();
  return S_OK;
}

void CAsyncIo::worker() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_workReady.wait(lock, [this] { return m_exit || !m_work.empty(); });
    // Exit comes before pending work.
    if (m_exit) return;
    Work work = m_work.front();
    m_work.pop_front();
    // While the request is in neither queue, this count keeps a flushing WaitForNext from
    // concluding that nothing is left.
    ++m_inProgress;
    // The read runs unlocked, so others can queue, collect or flush meanwhile.
    lock.unlock();
    readNow(work);
    lock.lock();
    --m_inProgress;
    m_done.push_back(work);
    m_doneReady.notify_all();
  }
}

HRESULT CAsyncIo::WaitForNext(DWORD milliseconds, void** context, DWORD_PTR* user, LONG* read) {
  if (!context || !user || !read) return E_POINTER;
  *context = nullptr;
  *user = 0;
  *read = 0;
  std::unique_lock<std::mutex> lock(m_mutex);
  // During a flush the wait also ends when nothing is queued, being read or finished. Otherwise an
  // empty queue waits until the timeout, or with INFINITE until a request finishes or a flush
  // begins.
  auto ready = [this] { return !m_done.empty() || (m_flushing && m_inProgress == 0 && m_work.empty()); };
  if (milliseconds == INFINITE)
    m_doneReady.wait(lock, ready);
  else if (!m_doneReady.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
    return VFW_E_TIMEOUT;
  if (m_done.empty()) return VFW_E_WRONG_STATE;
  Work work = m_done.front();
  m_done.pop_front();
  *context = work.context;
  *user = work.user;
  *read = work.read;
  // A failed or cancelled read also arrives here with its context set, so the caller must look at
  // the context and not only at the result to get its sample back.
  return work.result;
}

HRESULT CAsyncIo::SyncRead(LONGLONG position, LONG length, BYTE* buffer, LONG* read) {
  if (!buffer && length > 0) return E_POINTER;
  if (position < 0 || length < 0) return E_INVALIDARG;
  // Does not pass through the queue, so neither a flush nor the request limit affects it.
  Work work{position, length, FALSE, buffer, nullptr, 0, S_OK, 0};
  HRESULT hr = readNow(work);
  if (read) *read = work.read;
  return hr;
}

HRESULT CAsyncIo::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  m_pStream->Lock();
  *total = m_pStream->Size(available);
  m_pStream->Unlock();
  return S_OK;
}

HRESULT CAsyncIo::BeginFlush() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_flushing = true;
  // Queued requests are cancelled; the one being read completes as usual.
  while (!m_work.empty()) {
    // Cancelled requests move to the finished list instead of vanishing, because their contexts
    // carry references that the caller must get back.
    Work work = m_work.front();
    m_work.pop_front();
    work.result = VFW_E_WRONG_STATE;
    work.read = 0;
    m_done.push_back(work);
  }
  // Needed even when nothing was queued: a waiter has to see the flush and return.
  m_doneReady.notify_all();
  return S_OK;
}

HRESULT CAsyncIo::EndFlush() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Cancelled requests not yet collected stay in m_done and are still handed out after this.
  m_flushing = false;
  m_doneReady.notify_all();
  return S_OK;
}

bool CAsyncIo::IsFlushing() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_flushing;
}

// --- the pin ---

CAsyncOutputPin::CAsyncOutputPin(HRESULT* result, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock)
    : CBasePin("Async output pin", reader, lock, result, u"Output", PINDIR_OUTPUT), m_pReader(reader), m_pIo(io) {}

HRESULT CAsyncOutputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  CheckPointer(Log(), object, E_POINTER);
  if (iid == IID_IAsyncReader) {
    // Asking for this interface is taken as proof that the other pin pulls; CompleteConnect
    // depends on it.
    m_bQueriedForAsyncReader = true;
    return GetInterface(static_cast<IAsyncReader*>(this), object);
  }
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CAsyncOutputPin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
  return CBasePin::Connect(receiver, type);
}

HRESULT CAsyncOutputPin::GetMediaType(int position, CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  CheckArgument(Log(), position >= 0);
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return type->Set(m_pReader->OfferedType());
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* type) {
  const CMediaType& offered = m_pReader->OfferedType();
  if (*type->Type() != *offered.Type()) return S_FALSE;
  // An offered subtype of GUID_NULL matches any subtype; the major type must always be equal.
  if (*offered.Subtype() != GUID_NULL && *type->Subtype() != *offered.Subtype()) return S_FALSE;
  return S_OK;
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
  // Cleared for each attempt, so a query made during an earlier one does not count.
  m_bQueriedForAsyncReader = false;
  return CBasePin::CheckConnect(pin);
}

HRESULT CAsyncOutputPin::CompleteConnect(IPin* receiver) {
  // A pin that does not pull cannot use us.
  if (!m_bQueriedForAsyncReader) return VFW_E_NO_TRANSPORT;
  return CBasePin::CompleteConnect(receiver);
}

HRESULT CAsyncOutputPin::BreakConnect() {
  m_bQueriedForAsyncReader = false;
  return CBasePin::BreakConnect();
}

HRESULT CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                          IMemAllocator** actual) {
  CheckPointer(Log(), properties, E_POINTER);
  CheckPointer(Log(), actual, E_POINTER);
  *actual = nullptr;
  // The request is raised to at least the stream's alignment and one buffer before any allocator
  // sees it.
  ALLOCATOR_PROPERTIES want = *properties;
  LONG align = m_pIo->Alignment();
  if (want.cbAlign < align) want.cbAlign = align;
  if (want.cbAlign <= 0) want.cbAlign = 1;
  if (want.cBuffers < 1) want.cBuffers = 1;
  if (preferred) {
    ALLOCATOR_PROPERTIES granted{};
    HRESULT hr = preferred->SetProperties(&want, &granted);
    // An allocator may succeed and still grant less, so the grant is checked; if it falls short,
    // our own allocator is used instead.
    if (SUCCEEDED(hr) && m_pIo->IsAligned(granted.cbAlign) && granted.cbBuffer >= want.cbBuffer &&
        granted.cBuffers >= want.cBuffers) {
      *properties = granted;
      *actual = preferred;
      // The caller owns a reference to the result on both paths; the other one passes it on with
      // Detach.
      preferred->AddRef();
      return S_OK;
    }
  }
  com::Ptr<IMemAllocator> own;
  HRESULT hr = CMemAllocator::Create(own.Receive());
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES granted{};
  hr = dshow::base::RequestBuffers(own.get(), want, &granted);
  if (FAILED(hr)) return hr;
  *properties = granted;
  *actual = own.Detach();
  return S_OK;
}

// Sample times carry byte positions multiplied by UNITS: start 4096 * UNITS and stop 8192 * UNITS
// mean 4096 bytes at position 4096. A sample without a time is refused with GetTime's error.
HRESULT CAsyncOutputPin::rangeOf(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  if (start < 0 || stop < start) return E_INVALIDARG;
  *position = start / UNITS;
  // Kept in 64 bits until compared with the buffer size, so the cast below cannot cut it off.
  LONGLONG n = stop / UNITS - *position;
  // Past the end the read comes back short (S_FALSE), not refused.
  if (n > sample->GetSize()) return VFW_E_BUFFER_OVERFLOW;
  *length = static_cast<LONG>(n);
  return sample->GetPointer(buffer);
}

HRESULT CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
  CheckPointer(Log(), sample, E_POINTER);
  LONGLONG position = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  HRESULT hr = rangeOf(sample, &position, &length, &buffer);
  if (FAILED(hr)) return hr;
  // The caller's reference travels with the request until WaitForNext gives
  // it back; a refused request leaves it with the caller.
  return m_pIo->Request(position, length, FALSE, buffer, sample, user);
}

HRESULT CAsyncOutputPin::WaitForNext(DWORD milliseconds, IMediaSample** sample, DWORD_PTR* user) {
  CheckPointer(Log(), sample, E_POINTER);
  CheckPointer(Log(), user, E_POINTER);
  void* context = nullptr;
  LONG read = 0;
  HRESULT hr = m_pIo->WaitForNext(milliseconds, &context, user, &read);
  auto* s = static_cast<IMediaSample*>(context);
  *sample = s;
  // Whoever gets the sample sees only the bytes read, zero for a cancelled request. After a
  // timeout there is no sample to mark.
  if (s) s->SetActualDataLength(read);
  return hr;
}

HRESULT CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
  CheckPointer(Log(), sample, E_POINTER);
  LONGLONG position = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  HRESULT hr = rangeOf(sample, &position, &length, &buffer);
  if (FAILED(hr)) return hr;
  LONG read = 0;
  hr = m_pIo->SyncRead(position, length, buffer, &read);
  // Set after a failure too, so the sample does not claim stale bytes as data.
  sample->SetActualDataLength(read);
  return hr;
}

HRESULT CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  CheckPointer(Log(), buffer, E_POINTER);
  // No count is passed back, so S_FALSE is the only sign of a short read.
  return m_pIo->SyncRead(position, length, buffer, nullptr);
}

HRESULT CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) { return m_pIo->Length(total, available); }
HRESULT CAsyncOutputPin::BeginFlush() { return m_pIo->BeginFlush(); }
HRESULT CAsyncOutputPin::EndFlush() { return m_pIo->EndFlush(); }

// --- the filter ---

CAsyncReader::CAsyncReader(const char* name, IUnknown* outer, CAsyncStream* stream, HRESULT* result, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid, result),
      m_pStream(stream),
      m_Io(stream),
      m_OutputPin(result, this, &m_Io, &m_csFilter) {
  m_mt.SetType(&MEDIATYPE_Stream);
  m_mt.SetSubtype(&GUID_NULL);
  m_mt.SetTemporalCompression(TRUE);
  m_mt.SetSampleSize(1);
}

CAsyncReader::~CAsyncReader() {
  // Requests still queued or done hold their samples: give those back.
  m_Io.BeginFlush();
  // The flush lets WaitForNext return a null context once everything is collected, which ends the
  // loop. The 5000 ms limit covers a request still being read. This must happen while m_Io exists,
  // since its destructor drops requests without releasing their samples.
  for (;;) {
    void* context = nullptr;
    DWORD_PTR user = 0;
    LONG read = 0;
    HRESULT hr = m_Io.WaitForNext(5000, &context, &user, &read);
    if (!context) break;
    static_cast<IMediaSample*>(context)->Release();
    if (hr == VFW_E_TIMEOUT) break;
  }
}
