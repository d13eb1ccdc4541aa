// The file writer: one input pin ("in") that takes any byte stream and
// writes each sample at the byte offset its start time gives (a mux stamps
// its samples with their byte positions). The pin answers IStream, so that a
// mux writes its headers with Seek and Write, during streaming or when it
// stops (after the writer, which stops first).
//
// The file is written as a private temporary file in the target's folder
// (win32::AtomicFile) from the first pause after a stop: a target that cannot
// be created fails that pause. At stop the file replaces the target when the
// stream ended (end of stream received) and no write failed; otherwise it is
// removed and the old target stays. Header writes through IStream that come
// after the stop go into the file now in place. A write failure is reported
// to the graph as EC_ERRORABORT with its system error (ERROR_DISK_FULL for a
// full disk, ERROR_ACCESS_DENIED, ...) and refuses the sample; a target that
// cannot be created fails the pause with its error.
#pragma once

#include <mutex>
#include <string>

#include "platform/dshow/base/filter.h"
#include "platform/win32/files.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CFileWriter;

class CWriterInputPin final : public CRenderedInputPin, public IStream {
 public:
  CWriterInputPin(CFileWriter* filter, CCritSec* lock, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

  // IStream
  HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;
  HRESULT Commit(DWORD flags) override;

 private:
  CFileWriter* m_writer;
};

class CFileWriter final : public CBaseFilter, public IFileSinkFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CFileWriter(IUnknown* outer, HRESULT* result);
  ~CFileWriter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
  HRESULT Pause() override;
  HRESULT Stop() override;

  // IFileSinkFilter
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE* type) override;
  HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override;

 private:
  friend class CWriterInputPin;
  // Under m_fileLock: writes at an offset into the open file (or the
  // committed one); false on failure.
  bool WriteAt(long long offset, const void* bytes, size_t length);
  // Under m_fileLock: the first failed write aborts the graph with its cause
  // (the file's error, else the errno given).
  void Fail(int error);

  CCritSec m_lock;
  CWriterInputPin m_pin;
  std::u16string m_name;
  std::string m_path;
  std::mutex m_fileLock;
  win32::AtomicFile m_file;
  int m_committed = -1;  // the file in place, open for header writes after the stop
  long long m_position = 0;
  bool m_ended = false, m_failed = false;
};

}  // namespace codecs
