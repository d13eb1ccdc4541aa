// File Writer: the Untimed Renderer that appends the bytes of every sample to
// a file in arrival order (no container, time stamps ignored). The file is
// created anew by the first sample received while paused or running and closed
// at Stop, so a graph stopped and run again starts the file over. The first
// failure to create or write it aborts the graph with its cause.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/UntimedRenderer.h"
#include "platform/com/automation.h"
#include "platform/com/com.h"
#include "platform/win32/errors.h"

namespace mediafilters {
namespace {

HRESULT WriteError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HRESULT_FROM_WIN32(112L);  // ERROR_DISK_FULL
    case EACCES:
    case EPERM:
      return HRESULT_FROM_WIN32(5L);  // ERROR_ACCESS_DENIED
    case EROFS:
      return HRESULT_FROM_WIN32(19L);  // ERROR_WRITE_PROTECT
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EBADF:
      return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
    default:
      return HRESULT_FROM_WIN32(29L);  // ERROR_WRITE_FAULT
  }
}

class CRawFileWriter final : public CUntimedRendererFilter {
 public:
  CRawFileWriter(IUnknown* outer, HRESULT* result)
      : CUntimedRendererFilter("File Writer", outer, CLSID_RawFileWriter, result), m_sink(this) {}
  ~CRawFileWriter() override { CloseFile(); }
  bool TakesByteStream() const override { return false; }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(&m_sink), object);
    return CUntimedRendererFilter::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT Stop() override {
    HRESULT hr = CUntimedRendererFilter::Stop();
    std::lock_guard<std::mutex> file(m_fileMutex);
    CloseFile();
    return hr;
  }

  HRESULT TakeSample(IMediaSample* sample) override {
    std::string name;
    {
      CAutoLock lock(&m_lock);
      if (IsStopped()) return S_OK;
      name = m_name.Name();
    }
    std::lock_guard<std::mutex> file(m_fileMutex);
    if (m_fd < 0) {
      m_fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (m_fd < 0) {
        m_openError = errno;
        Log().Log("cannot create \"%s\": %s", name.c_str(), std::strerror(errno));
      }
    }
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    LONG length = sample->GetActualDataLength();
    if (m_fd < 0) return Abort(m_openError ? WriteError(m_openError) : HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    for (LONG done = 0; done < length;) {
      ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(length - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Abort(WriteError(n < 0 ? errno : ENOSPC));
      done += static_cast<LONG>(n);
    }
    return S_OK;
  }

 private:
  void CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_aborted = false;
    m_openError = 0;
  }
  // The first failure of a file tells the graph why (a full disk, a refused
  // write), so that the owner can say so.
  HRESULT Abort(HRESULT why) {
    if (!m_aborted) {
      m_aborted = true;
      NotifyEvent(EC_ERRORABORT, why, 0);
    }
    return why;
  }

  class Sink final : public CForwardingInterface<IFileSinkFilter> {
   public:
    explicit Sink(CRawFileWriter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override { return m_filter->m_name.Set(file); }
    HRESULT GetCurFile(LPWSTR* file, AM_MEDIA_TYPE* type) override { return m_filter->m_name.Get(file, type); }

   private:
    CRawFileWriter* m_filter;
  };
  CSinkFileName m_name;
  std::mutex m_fileMutex;  // the file, written by the streaming thread and closed by Stop
  int m_fd = -1;
  bool m_aborted = false;
  int m_openError = 0;
  Sink m_sink;
};

}  // namespace

CUnknown* CreateFileWriter(IUnknown* outer, HRESULT* result) { return CreateFilter<CRawFileWriter>(outer, result); }

}  // namespace mediafilters
