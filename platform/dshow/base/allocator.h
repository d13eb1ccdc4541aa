// CMemAllocator and CMediaSample: buffers in memory, handed out by reference.
//
// An allocator owns a fixed set of samples over one block: each buffer has
// cbPrefix bytes before the data pointer and starts on a cbAlign boundary.
// Buffers exist from Commit until Decommit and the return of the last sample
// (whichever comes later): a sample held across a Decommit stays valid.
//
// GetBuffer waits for a free sample; the wait ends with VFW_E_NOT_COMMITTED
// when the allocator is decommitted meanwhile (Stop decommits, so a streaming
// thread waiting for a buffer is never stuck), and with VFW_E_TIMEOUT at once
// under AM_GBF_NOWAIT. A sample handed out holds a reference on its allocator;
// its last Release puts it back (times, flags and media type cleared). Any
// thread may get, release, commit and decommit.
//
// Faults (platform/win32/faults.h): kAllocatorCommit makes Commit fail with
// E_OUTOFMEMORY, kAllocatorGetBuffer makes GetBuffer fail with E_OUTOFMEMORY.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/dshow/base/unknown.h"
#include "platform/dshow/interfaces.h"

class CMemAllocator;

class CMediaSample final : public IMediaSample {
 public:
  CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
  ~CMediaSample();
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  // The last reference returns the sample to its allocator.
  ULONG Release() override;

  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override;
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT IsSyncPoint() override;
  HRESULT SetSyncPoint(BOOL sync) override;
  HRESULT IsPreroll() override;
  HRESULT SetPreroll(BOOL preroll) override;
  LONG GetActualDataLength() override;
  HRESULT SetActualDataLength(LONG length) override;
  HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
  HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT IsDiscontinuity() override;
  HRESULT SetDiscontinuity(BOOL discontinuity) override;
  HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
  HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

  // The AM_SAMPLE_* flags (times valid, sync point, ...).
  DWORD Flags() const { return m_dwFlags; }

 private:
  friend class CMemAllocator;
  void Clear();
  void SetBuffer(BYTE* buffer, LONG size) {
    m_pBuffer = buffer;
    m_cbBuffer = size;
  }

  CMemAllocator* const m_pAllocator;
  std::atomic<LONG> m_cRef{0};
  BYTE* m_pBuffer;
  LONG m_cbBuffer;
  LONG m_lActual = 0;
  DWORD m_dwFlags = 0;
  bool m_bMediaTimeValid = false;
  REFERENCE_TIME m_Start = 0;
  REFERENCE_TIME m_End = 0;
  LONGLONG m_MediaStart = 0;
  LONGLONG m_MediaEnd = 0;
  AM_MEDIA_TYPE* m_pMediaType = nullptr;
};

class CMemAllocator : public CUnknown, public IMemAllocator {
 public:
  // A new allocator with one reference, given as IMemAllocator.
  static HRESULT Create(IMemAllocator** allocator);
  // The class factory's shape (for a factory table).
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);

  CMemAllocator(const char* name, IUnknown* outer, HRESULT* result);
  ~CMemAllocator() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
  HRESULT ReleaseBuffer(IMediaSample* sample) override;

  // For tests and diagnostics: samples handed out now, buffers allocated.
  LONG Outstanding();
  bool HasBuffers();

 private:
  void freeBuffers();  // under m_mutex, with every sample back

  std::mutex m_mutex;
  std::condition_variable m_freed;
  ALLOCATOR_PROPERTIES m_props{0, 0, 1, 0};
  bool m_bCommitted = false;
  bool m_bChanged = false;  // properties changed since the buffers were made
  BYTE* m_pBlock = nullptr;
  std::vector<CMediaSample*> m_all;
  std::vector<CMediaSample*> m_free;
};
