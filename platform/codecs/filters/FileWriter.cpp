/*
 * Writes what reaches its one input pin into a file, either as samples placed at byte offsets or
 * through the pin's IStream. Pause opens the file when leaving the stopped state, both inputs go
 * through WriteAt, and Stop commits only if the stream ended and no write failed. After a commit a
 * plain descriptor stays open, so stream writes can still change the finished file. m_fileLock
 * guards the file, the position and the flags; where m_lock is needed too, it is taken first.
 */
#include "platform/codecs/filters/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/codecs/filters/FileSource.h"
#include "platform/com/automation.h"

namespace codecs {

// ---- The pin -------------------------------------------------------------

CWriterInputPin::CWriterInputPin(CFileWriter* filter, CCritSec* lock, HRESULT* result)
    : CRenderedInputPin("File writer input", filter, lock, result, u"in"), m_writer(filter) {}

HRESULT CWriterInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IStream || iid == IID_ISequentialStream) return GetInterface(static_cast<IStream*>(this), object);
  return CRenderedInputPin::NonDelegatingQueryInterface(iid, object);
}

HRESULT CWriterInputPin::CheckMediaType(const CMediaType* type) { return type ? S_OK : E_POINTER; }

HRESULT CWriterInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  // The start time is a byte offset: a sample starting at 4096 with 512 bytes fills 4096 to 4607
  // and leaves m_position at 4608.
  std::lock_guard<std::mutex> hold(m_writer->m_fileLock);
  // A sample without times follows the one before it.
  long long offset = SUCCEEDED(sample->GetTime(&start, &stop)) ? start : m_writer->m_position;
  // After a failure samples are refused until a Pause from the stopped state clears the flag.
  if (offset < 0 || m_writer->m_failed) return E_FAIL;
  if (!m_writer->WriteAt(offset, data, static_cast<size_t>(length))) {
    m_writer->Fail(errno);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWriterInputPin::EndOfStream() {
  {
    // Set before the base class signals completion, since a Stop that follows commits only if it
    // finds this flag.
    std::lock_guard<std::mutex> hold(m_writer->m_fileLock);
    m_writer->m_ended = true;
  }
  return CRenderedInputPin::EndOfStream();
}

HRESULT CWriterInputPin::Read(void*, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT CWriterInputPin::Write(const void* buffer, ULONG size, ULONG* written) {
  if (!buffer && size) return E_POINTER;
  if (written) *written = 0;
  std::lock_guard<std::mutex> hold(m_writer->m_fileLock);
  if (!m_writer->WriteAt(m_writer->m_position, buffer, size)) {
    m_writer->Fail(errno);
    return E_FAIL;
  }
  if (written) *written = size;
  return S_OK;
}

// Moves only m_position; the file is touched by the next write. From position 1000, a relative
// move of -200 gives 800, while -1200 would end below zero and is refused.
HRESULT CWriterInputPin::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  std::lock_guard<std::mutex> hold(m_writer->m_fileLock);
  long long to = move.QuadPart;
  if (origin == 1) to += m_writer->m_position;  // from the current position
  if (origin == 2) return E_NOTIMPL;            // the end is not known to a stream being written
  if (origin > 2) return E_INVALIDARG;
  if (to < 0) return E_INVALIDARG;
  m_writer->m_position = to;
  if (position) position->QuadPart = static_cast<ULONGLONG>(to);
  return S_OK;
}

HRESULT CWriterInputPin::SetSize(ULARGE_INTEGER) { return E_NOTIMPL; }
HRESULT CWriterInputPin::Commit(DWORD) { return S_OK; }

// ---- The filter ----------------------------------------------------------

CUnknown* CFileWriter::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CFileWriter(outer, result);
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CFileWriter::CFileWriter(IUnknown* outer, HRESULT* result)
    : CBaseFilter("File writer", outer, &m_lock, CLSID_FileWriter, result), m_pin(this, &m_lock, result) {}

CFileWriter::~CFileWriter() {
  m_file.Abandon();
  if (m_committed >= 0) ::close(m_committed);
}

HRESULT CFileWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CFileWriter::SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) {
  if (!file) return E_POINTER;
  CAutoLock hold(&m_lock);
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  return dshow::base::TakeFileName(file, &m_name, &m_path);
}

HRESULT CFileWriter::GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) {
  CAutoLock hold(&m_lock);
  return CurrentFileName(!m_path.empty(), m_name, file, type);
}

HRESULT CFileWriter::Pause() {
  CAutoLock hold(&m_lock);
  // Pausing a running filter skips this block and keeps the file and its position.
  if (IsStopped()) {
    if (m_path.empty()) return E_FAIL;  // no file name yet
    std::lock_guard<std::mutex> file(m_fileLock);
    // The last run's descriptor goes first, so stream writes now reach the new file.
    if (m_committed >= 0) {
      ::close(m_committed);
      m_committed = -1;
    }
    if (!m_file.Open(m_path)) return HRESULT_FROM_WIN32(win32::Win32ErrorOf(m_file.Error()));
    m_position = 0;
    m_ended = m_failed = false;
  }
  return CBaseFilter::Pause();
}

HRESULT CFileWriter::Stop() {
  CAutoLock hold(&m_lock);
  const HRESULT hr = CBaseFilter::Stop();
  std::lock_guard<std::mutex> file(m_fileLock);
  if (m_file.IsOpen()) {
    // A failed Commit also ends in Abandon.
    if (m_ended && !m_failed && m_file.Commit()) {
      // Headers a mux writes when it stops (after us) land in the file in place.
      m_committed = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
      m_file.Abandon();
    }
  }
  return hr;
}

// Called with m_fileLock held. Only the first failure of a run is signalled, and m_failed then
// keeps Stop from committing.
void CFileWriter::Fail(int error) {
  if (m_failed) return;
  m_failed = true;
  // The cause goes with the abort: a full disk, a refused write...
  if (m_file.Error()) error = m_file.Error();
  if (!error) error = ENOSPC;
  NotifyEvent(EC_ERRORABORT, HRESULT_FROM_WIN32(win32::Win32ErrorOf(error)), 0);
}

// The caller holds m_fileLock. m_position advances only once all bytes are written.
bool CFileWriter::WriteAt(long long offset, const void* bytes, size_t length) {
  if (m_file.IsOpen()) {
    if (!m_file.Seek(offset) || !m_file.Write(bytes, length)) return false;
  } else if (m_committed >= 0) {
    size_t done = 0;
    // pwrite may take fewer bytes than asked: if 600 of 1000 bytes at 4096 are written, the next
    // call writes 400 at 4696.
    while (done < length) {
      const ssize_t n = ::pwrite(m_committed, static_cast<const char*>(bytes) + done, length - done,
                                 static_cast<off_t>(offset + static_cast<long long>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
  } else {
    return false;  // not streaming, nothing written
  }
  m_position = offset + static_cast<long long>(length);
  return true;
}

}  // namespace codecs
