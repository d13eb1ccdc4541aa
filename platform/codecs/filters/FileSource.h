// "File Source": the async reader that AddSourceFilter places for a local
// file. One output pin of major type stream ("Output") that the downstream
// splitter pulls bytes from through IAsyncReader; it never pushes samples.
//
// Load opens the file for reading at once (a missing or unreadable file fails
// Load, not the first read). Reads may come from any thread; each is one
// positioned read of the open file, so concurrent readers do not share a file
// position. Requests are served in order by WaitForNext (at most 64 waiting);
// BeginFlush makes waiting and new requests fail until EndFlush.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "platform/dshow/base/filter.h"

inline constexpr CLSID CLSID_AsyncReaderFileSource = CLSID_AsyncReader;

namespace codecs {

class CFileSource;

// GetCurFile of the file filters: a copy of the name (CoTaskMemAlloc) and a
// byte-stream type without a format block; E_FAIL while no file is named.
HRESULT CurrentFileName(bool named, const std::u16string& name, LPWSTR* file, AM_MEDIA_TYPE* type);

class CAsyncOutputPin final : public CBasePin, public IAsyncReader {
 public:
  CAsyncOutputPin(CFileSource* filter, CCritSec* lock, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  // IPin and IAsyncReader share these two: on this pin they flush the reads.
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  // IAsyncReader
  HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties, IMemAllocator** actual) override;
  HRESULT Request(IMediaSample* sample, DWORD_PTR user) override;
  HRESULT WaitForNext(DWORD milliseconds, IMediaSample** sample, DWORD_PTR* user) override;
  HRESULT SyncReadAligned(IMediaSample* sample) override;
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT Length(LONGLONG* total, LONGLONG* available) override;

 private:
  friend class CFileSource;

  // GetCurFile of the file filters: a copy of the name (CoTaskMemAlloc) and a
  // byte-stream type without a format block; E_FAIL while no file is named.
  HRESULT CurrentFileName(bool named, const std::u16string& name, LPWSTR* file, AM_MEDIA_TYPE* type);
  HRESULT ReadInto(IMediaSample* sample);
  CFileSource* m_source;
  std::mutex m_queueLock;
  struct Pending {
    IMediaSample* sample;
    DWORD_PTR user;
  };
  std::deque<Pending> m_queue;
  bool m_flushing = false;
};

class CFileSource final : public CBaseFilter, public IFileSourceFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CFileSource(IUnknown* outer, HRESULT* result);
  ~CFileSource() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

  // IFileSourceFilter
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

  // IAsyncReader's flushing, reached through the pin.
  HRESULT FlushReads(bool begin);
  // Reads up to `length` bytes at `position`; the count read, or -1 on error.
  LONGLONG ReadAt(LONGLONG position, LONG length, BYTE* buffer);
  LONGLONG Size() const { return m_size; }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  CCritSec m_lock;
  CAsyncOutputPin m_pin;
  std::u16string m_file;
  int m_fd = -1;
  LONGLONG m_size = 0;
};

}  // namespace codecs
