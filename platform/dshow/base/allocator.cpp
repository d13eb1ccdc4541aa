/*
 * Samples are cut from one malloc block and circulate between a free list and their users.
 * SetProperties fixes the sizes, Commit builds the block and its samples, and GetBuffer pops one
 * and takes a reference on the allocator. The last Release of a sample leads to ReleaseBuffer,
 * which puts it back and drops that reference. Equal sizes of m_free and m_all mean that every
 * sample is back, the condition for freeing the block. m_mutex guards the lists and the commit
 * state, not the fields of a sample in use.
 */
#include "platform/dshow/base/allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/win32/faults.h"

// --- CMediaSample ---

CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : m_pAllocator(allocator), m_pBuffer(buffer), m_cbBuffer(size) {}

CMediaSample::~CMediaSample() {
  if (m_pMediaType) DeleteMediaType(m_pMediaType);
}

// The stored times stay, but with the flags gone the getters refuse to give them. The data length
// returns to the full buffer size.
void CMediaSample::Clear() {
  m_dwFlags = 0;
  m_bMediaTimeValid = false;
  m_lActual = m_cbBuffer;
  if (m_pMediaType) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
  }
}

HRESULT CMediaSample::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IMediaSample || iid == IID_IUnknown) return GetInterface(static_cast<IMediaSample*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CMediaSample::Release() {
  LONG left = --m_cRef;
  // The sample may be deleted inside this call, when it is the last one back after a Decommit, so
  // only the local count is used afterwards.
  if (left == 0) m_pAllocator->ReleaseBuffer(this);
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = m_pBuffer;
  return S_OK;
}

LONG CMediaSample::GetSize() { return m_cbBuffer; }

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (!start || !stop) return E_POINTER;
  if (!(m_dwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = m_Start;
  // Without a stop time the sample counts as one unit long: start 500 gives stop 501. The code
  // returned is still a success, so callers testing FAILED go on with that value.
  if (!(m_dwFlags & AM_SAMPLE_STOPVALID)) {
    *stop = m_Start + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *stop = m_End;
  return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (!start) {
    m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    return S_OK;
  }
  m_Start = *start;
  m_dwFlags |= AM_SAMPLE_TIMEVALID;
  // A start without a stop also drops the stop of an earlier call, which would otherwise be paired
  // with the new start.
  if (stop) {
    m_End = *stop;
    m_dwFlags |= AM_SAMPLE_STOPVALID;
  } else {
    m_dwFlags &= ~AM_SAMPLE_STOPVALID;
  }
  return S_OK;
}

HRESULT CMediaSample::IsSyncPoint() { return (m_dwFlags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }

HRESULT CMediaSample::SetSyncPoint(BOOL sync) {
  if (sync)
    m_dwFlags |= AM_SAMPLE_SPLICEPOINT;
  else
    m_dwFlags &= ~AM_SAMPLE_SPLICEPOINT;
  return S_OK;
}

HRESULT CMediaSample::IsPreroll() { return (m_dwFlags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }

HRESULT CMediaSample::SetPreroll(BOOL preroll) {
  if (preroll)
    m_dwFlags |= AM_SAMPLE_PREROLL;
  else
    m_dwFlags &= ~AM_SAMPLE_PREROLL;
  return S_OK;
}

LONG CMediaSample::GetActualDataLength() { return m_lActual; }

HRESULT CMediaSample::SetActualDataLength(LONG length) {
  if (length < 0 || length > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  m_lActual = length;
  return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  // The caller gets its own copy to delete; S_FALSE with a null pointer means that the type has
  // not changed.
  if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType) return S_FALSE;
  *type = CreateMediaType(m_pMediaType);
  return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
  // The old type goes first, so a failed copy leaves the sample with no type and the flag cleared,
  // not with the previous one.
  if (m_pMediaType) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
  }
  if (!type) {
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return S_OK;
  }
  m_pMediaType = CreateMediaType(type);
  if (!m_pMediaType) {
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return E_OUTOFMEMORY;
  }
  m_dwFlags |= AM_SAMPLE_TYPECHANGED;
  return S_OK;
}

HRESULT CMediaSample::IsDiscontinuity() { return (m_dwFlags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE; }

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity) {
  if (discontinuity)
    m_dwFlags |= AM_SAMPLE_DATADISCONTINUITY;
  else
    m_dwFlags &= ~AM_SAMPLE_DATADISCONTINUITY;
  return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop) {
  if (!start || !stop) return E_POINTER;
  if (!m_bMediaTimeValid) return VFW_E_MEDIA_TIME_NOT_SET;
  *start = m_MediaStart;
  *stop = m_MediaEnd;
  return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop) {
  if (!start) {
    m_bMediaTimeValid = false;
    return S_OK;
  }
  // Unlike SetTime, a media time needs both ends.
  if (!stop) return E_POINTER;
  m_MediaStart = *start;
  m_MediaEnd = *stop;
  m_bMediaTimeValid = true;
  return S_OK;
}

// --- CMemAllocator ---

HRESULT CMemAllocator::Create(IMemAllocator** allocator) {
  if (!allocator) return E_POINTER;
  *allocator = nullptr;
  HRESULT hr = S_OK;
  auto* a = new (std::nothrow) CMemAllocator("CMemAllocator", nullptr, &hr);
  if (!a) return E_OUTOFMEMORY;
  if (FAILED(hr)) {
    delete a;
    return hr;
  }
  // This query takes the reference that the caller receives.
  return a->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(allocator));
}

CUnknown* CMemAllocator::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* a = new (std::nothrow) CMemAllocator("CMemAllocator", outer, result);
  // The constructor did not run, so the failure is reported here.
  if (!a && result) *result = E_OUTOFMEMORY;
  return a;
}

CMemAllocator::CMemAllocator(const char* name, IUnknown* outer, HRESULT* result) : CUnknown(name, outer, result) {}

CMemAllocator::~CMemAllocator() {
  // Every sample holds a reference on us, so all are back by now.
  for (CMediaSample* s : m_all) delete s;
  std::free(m_pBlock);
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (!request || !actual) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
  if (m_free.size() != m_all.size()) return VFW_E_BUFFERS_OUTSTANDING;
  LONG align = request->cbAlign;
  // A power of two shares no bit with its predecessor: 16 & 15 is 0, while 12 & 11 is 8 and is
  // refused. Commit's address mask relies on this.
  if (align <= 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
  if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
  // Each buffer's prefix and data, rounded up to the alignment.
  long long each = static_cast<long long>(request->cbPrefix) + request->cbBuffer;
  // With prefix 8, size 100 and alignment 16, 108 is rounded up to 112, and the granted size
  // becomes 112 - 8 = 104. The sum is made in 64 bits, and the first limit below keeps the product
  // within range too.
  each = (each + align - 1) / align * align;
  if (each > std::numeric_limits<LONG>::max() ||
      each * static_cast<long long>(request->cBuffers) > std::numeric_limits<LONG>::max())
    return E_OUTOFMEMORY;
  m_props.cBuffers = request->cBuffers;
  m_props.cbBuffer = static_cast<LONG>(each) - request->cbPrefix;
  m_props.cbAlign = align;
  m_props.cbPrefix = request->cbPrefix;
  // Keeps Commit from reusing buffers made for the old sizes.
  m_bChanged = true;
  *actual = m_props;
  return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
  if (!properties) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_mutex);
  *properties = m_props;
  return S_OK;
}

HRESULT CMemAllocator::Commit() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bCommitted) return S_OK;
  // The initial properties hold zero buffers, so a Commit without a successful SetProperties ends
  // here.
  if (m_props.cBuffers <= 0 || m_props.cbBuffer <= 0) return VFW_E_SIZENOTSET;
  // A commit after a Decommit whose samples are not all back reuses the buffers.
  if (m_pBlock && !m_bChanged) {
    m_bCommitted = true;
    return S_OK;
  }
  if (m_free.size() != m_all.size()) return VFW_E_BUFFERS_OUTSTANDING;
  if (win32::TakeFault(win32::EFault::kAllocatorCommit)) return E_OUTOFMEMORY;
  freeBuffers();
  LONG align = m_props.cbAlign;
  // SetProperties made this distance a multiple of the alignment, so aligning the first data
  // pointer aligns all the others.
  size_t each = static_cast<size_t>(m_props.cbPrefix) + static_cast<size_t>(m_props.cbBuffer);
  size_t total = each * static_cast<size_t>(m_props.cBuffers);
  // The data pointer (block + prefix) is what must be aligned.
  size_t slack = static_cast<size_t>(align);
  auto* block = static_cast<BYTE*>(std::malloc(total + slack));
  if (!block) return E_OUTOFMEMORY;
  m_pBlock = block;
  uintptr_t first = reinterpret_cast<uintptr_t>(block) + static_cast<uintptr_t>(m_props.cbPrefix);
  // With prefix 8, alignment 16 and a block at 0x1000, first is 0x1008 and is rounded up to
  // 0x1010. The prefix then starts at 0x1008, inside the block. The shift is at most 15 bytes,
  // which the slack covers.
  uintptr_t aligned = (first + static_cast<uintptr_t>(align) - 1) & ~(static_cast<uintptr_t>(align) - 1);
  BYTE* data = block + (aligned - reinterpret_cast<uintptr_t>(block));
  try {
    // Room is reserved before any sample exists, so the push_back calls below cannot throw and
    // lose a new one.
    m_all.reserve(static_cast<size_t>(m_props.cBuffers));
    m_free.reserve(static_cast<size_t>(m_props.cBuffers));
    for (LONG i = 0; i < m_props.cBuffers; ++i) {
      auto* s = new CMediaSample(this, data + static_cast<size_t>(i) * each, m_props.cbBuffer);
      s->Clear();
      m_all.push_back(s);
      m_free.push_back(s);
    }
  } catch (const std::bad_alloc&) {
    // Removes the samples made so far and the block; the allocator stays uncommitted.
    freeBuffers();
    return E_OUTOFMEMORY;
  }
  m_bChanged = false;
  m_bCommitted = true;
  return S_OK;
}

void CMemAllocator::freeBuffers() {
  for (CMediaSample* s : m_all) delete s;
  m_all.clear();
  m_free.clear();
  std::free(m_pBlock);
  m_pBlock = nullptr;
}

HRESULT CMemAllocator::Decommit() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bCommitted) return S_OK;
  m_bCommitted = false;
  // With samples still out, the block stays until ReleaseBuffer takes the last one back.
  if (m_free.size() == m_all.size()) freeBuffers();
  // Every waiter must wake, find the allocator decommitted and leave GetBuffer.
  m_freed.notify_all();
  return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  CMediaSample* s = nullptr;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // Checked again after each wake-up and before the free list, so a Decommit ends the wait
      // even if a sample has come back.
      if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
      if (!m_free.empty()) break;
      if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
      m_freed.wait(lock);
    }
    if (win32::TakeFault(win32::EFault::kAllocatorGetBuffer)) return E_OUTOFMEMORY;
    s = m_free.back();
    m_free.pop_back();
    // Set directly, not through AddRef: a sample on the free list has a count of zero.
    s->m_cRef = 1;
  }
  // The sample keeps us alive until it comes back.
  GetOwner()->AddRef();
  s->Clear();
  if (start) s->SetTime(start, stop);
  *sample = s;
  return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  CMediaSample* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only our own samples come back here.
    for (CMediaSample* own : m_all)
      if (static_cast<IMediaSample*>(own) == sample) s = own;
    if (!s) return E_INVALIDARG;
    s->Clear();
    m_free.push_back(s);
    // This may delete s itself, so nothing touches the sample afterwards.
    if (!m_bCommitted && m_free.size() == m_all.size()) freeBuffers();
    m_freed.notify_one();
  }
  // Must follow the end of the lock's scope: this can be the last reference, and deleting the
  // allocator destroys the mutex.
  GetOwner()->Release();
  return S_OK;
}

LONG CMemAllocator::Outstanding() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<LONG>(m_all.size() - m_free.size());
}

bool CMemAllocator::HasBuffers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pBlock != nullptr;
}
