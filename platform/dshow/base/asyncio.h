// The async reader: a source filter whose one output pin answers IAsyncReader
// over a byte stream, for parsers and splitters that pull their data.
//
//   CAsyncStream   the bytes: SetPointer, Read, Size, Alignment, Lock/Unlock.
//                  CMemoryStream (a buffer) and CFileStream (a file opened
//                  read-only) are two; the Multi Files Reader has its own.
//   CAsyncIo       the request queue: Request queues a read into a buffer, a
//                  worker thread serves the queue in order under the stream's
//                  lock, WaitForNext hands back completed requests. The queue
//                  is bounded (kMaxRequests queued or done: more are refused
//                  with E_OUTOFMEMORY). BeginFlush cancels every queued request
//                  (each comes back from WaitForNext with VFW_E_WRONG_STATE);
//                  while flushing, WaitForNext does not wait for new ones.
//   CAsyncOutputPin / CAsyncReader  the pin and the filter. A sample's times
//                  give its byte range (start and stop in bytes × UNITS);
//                  reads beyond the end are cut short (S_FALSE). A requested
//                  sample's reference goes with the request and comes back
//                  from WaitForNext (a refused Request leaves it with the
//                  caller; the reader gives back what it still holds when it
//                  goes). Requests go
//                  through the pin's IAsyncReader only: the downstream pin must
//                  ask for it while connecting, or the connection is refused.
//
// Any thread may request and wait; the worker exits when the reader goes.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dshow/base/filter.h"

class CAsyncStream {
 public:
  virtual ~CAsyncStream() = default;
  // Where the next Read starts (bytes from the beginning).
  virtual HRESULT SetPointer(LONGLONG position) = 0;
  // Reads up to `length` bytes; *read gets the count (fewer at the end).
  virtual HRESULT Read(BYTE* buffer, DWORD length, BOOL aligned, DWORD* read) = 0;
  // The total size; *available what can be read now (the same for files).
  virtual LONGLONG Size(LONGLONG* available = nullptr) = 0;
  // Reads must start at and be multiples of this (1: any).
  virtual DWORD Alignment() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class CMemoryStream : public CAsyncStream {
 public:
  CMemoryStream(const BYTE* data, LONGLONG length) : m_data(data), m_length(length) {}
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD length, BOOL aligned, DWORD* read) override;
  LONGLONG Size(LONGLONG* available) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 private:
  const BYTE* m_data;
  LONGLONG m_length;
  LONGLONG m_position = 0;
  CCritSec m_lock;
};

class CFileStream : public CAsyncStream {
 public:
  CFileStream() = default;
  ~CFileStream() override;
  // Opens the file read-only (a UTF-8 path); an error of the system as HRESULT.
  HRESULT Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD length, BOOL aligned, DWORD* read) override;
  LONGLONG Size(LONGLONG* available) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 private:
  int m_fd = -1;
  LONGLONG m_position = 0;
  LONGLONG m_size = 0;
  CCritSec m_lock;
};

class CAsyncIo {
 public:
  static constexpr size_t kMaxRequests = 256;

  explicit CAsyncIo(CAsyncStream* stream) : m_pStream(stream) {}
  ~CAsyncIo();
  CAsyncIo(const CAsyncIo&) = delete;
  CAsyncIo& operator=(const CAsyncIo&) = delete;

  // Queues a read of `length` bytes at `position` into `buffer`.
  HRESULT Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, void* context, DWORD_PTR user);
  // The next completed request: its context, user value and bytes read, and
  // its result (S_OK, S_FALSE short, VFW_E_WRONG_STATE cancelled). VFW_E_TIMEOUT
  // when none came in time; VFW_E_WRONG_STATE at once while flushing and idle.
  HRESULT WaitForNext(DWORD milliseconds, void** context, DWORD_PTR* user, LONG* read);
  // Reads now, on the caller's thread (S_FALSE when short).
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer, LONG* read);
  HRESULT Length(LONGLONG* total, LONGLONG* available);
  LONG Alignment() { return static_cast<LONG>(m_pStream->Alignment()); }
  bool IsAligned(LONGLONG value) { return value % Alignment() == 0; }
  HRESULT BeginFlush();
  HRESULT EndFlush();
  bool IsFlushing();

 private:
  struct Work {
    LONGLONG position;
    LONG length;
    BOOL aligned;
    BYTE* buffer;
    void* context;
    DWORD_PTR user;
    HRESULT result;
    LONG read;
  };
  void worker();
  HRESULT readNow(Work& work);

  CAsyncStream* m_pStream;
  std::mutex m_mutex;
  std::condition_variable m_workReady;
  std::condition_variable m_doneReady;
  std::deque<Work> m_work;
  std::deque<Work> m_done;
  int m_inProgress = 0;
  bool m_flushing = false;
  bool m_exit = false;
  std::thread m_thread;
};

class CAsyncReader;

class CAsyncOutputPin : public CBasePin, public IAsyncReader {
 public:
  CAsyncOutputPin(HRESULT* result, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // IPin (BeginFlush/EndFlush are IAsyncReader's too: they flush the queue)
  HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receiver) override;
  HRESULT BreakConnect() override;

  // IAsyncReader
  HRESULT RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties, IMemAllocator** actual) override;
  HRESULT Request(IMediaSample* sample, DWORD_PTR user) override;
  HRESULT WaitForNext(DWORD milliseconds, IMediaSample** sample, DWORD_PTR* user) override;
  HRESULT SyncReadAligned(IMediaSample* sample) override;
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT Length(LONGLONG* total, LONGLONG* available) override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 private:
  // The byte range of a sample from its times, and its buffer.
  HRESULT rangeOf(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer);

  CAsyncReader* m_pReader;
  CAsyncIo* m_pIo;
  bool m_bQueriedForAsyncReader = false;
};

class CAsyncReader : public CBaseFilter {
 public:
  // `stream` stays the subclass's; the type offered is MEDIATYPE_Stream until
  // SetOfferedType says otherwise.
  CAsyncReader(const char* name, IUnknown* outer, CAsyncStream* stream, HRESULT* result, REFCLSID clsid);
  ~CAsyncReader() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_OutputPin : nullptr; }
  const CMediaType& OfferedType() const { return m_mt; }
  void SetOfferedType(const CMediaType& type) { m_mt = type; }

 protected:
  CCritSec m_csFilter;
  CAsyncStream* m_pStream;
  CAsyncIo m_Io;
  CAsyncOutputPin m_OutputPin;
  CMediaType m_mt;
};
