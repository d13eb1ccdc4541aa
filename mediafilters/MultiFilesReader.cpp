// Multi Files Reader: the listed files, joined end to end and limited to a
// byte range, as one byte stream on an output pin that answers IAsyncReader
// (MEDIATYPE_Stream), for any parser or splitter to pull as one file.
//
// Reads come from the request queue's worker and from the streaming threads
// (synchronous reads); the stream serializes them with its lock. The graph
// layer sets the files and the range before the pin connects.
#include <mutex>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/asyncio.h"
#include "winkit/MultiFile.h"

namespace mediafilters {
namespace {

// The joined files as the reader's byte stream; the range opens on first use.
class CMultiFileStream final : public CAsyncStream {
 public:
  void AddFile(const char* path) {
    CAutoLock lock(&m_lock);
    m_range.Add(path);
  }
  void ClearFiles() {
    CAutoLock lock(&m_lock);
    if (m_opened) m_range.Close();
    m_opened = false;
    m_range.Reset();
  }
  void SetStart(LONGLONG start) {
    CAutoLock lock(&m_lock);
    m_start = start;
    m_range.SetStart(static_cast<ULONGLONG>(start));
  }
  void SetEnd(LONGLONG end) {
    CAutoLock lock(&m_lock);
    m_end = end;
    m_range.SetEnd(static_cast<ULONGLONG>(end));
  }
  LONGLONG Start() {
    CAutoLock lock(&m_lock);
    return m_start;
  }
  LONGLONG End() {
    CAutoLock lock(&m_lock);
    return m_end;
  }

  // The request queue calls these with the stream locked (Lock below).
  HRESULT SetPointer(LONGLONG position) override {
    CAutoLock lock(&m_lock);
    open();
    m_range.Seek(position, 0);
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, DWORD length, BOOL, DWORD* read) override {
    CAutoLock lock(&m_lock);
    open();
    const ULONG got = m_range.Read(buffer, length);
    if (read) *read = got;
    return S_OK;
  }
  LONGLONG Size(LONGLONG* available) override {
    CAutoLock lock(&m_lock);
    open();
    const LONGLONG size = static_cast<LONGLONG>(m_range.GetSize());
    if (available) *available = size;
    return size;
  }
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.Lock(); }
  void Unlock() override { m_lock.Unlock(); }

 private:
  // Opens every listed file read-only, once; a file that does not open
  // leaves the range shorter (reads then report what there is).
  void open() {
    if (m_opened) return;
    m_range.Open(false);
    m_opened = true;
  }

  CCritSec m_lock;  // recursive: the queue holds it around SetPointer and Read
  CMultiFileRange m_range;
  LONGLONG m_start = 0, m_end = 0;
  bool m_opened = false;
};

// Constructed before the reader that is given it.
struct CStreamHolder {
  CMultiFileStream m_stream;
};

class CMultiFilesReader final : private CStreamHolder, public CAsyncReader {
 public:
  CMultiFilesReader(IUnknown* outer, HRESULT* result)
      : CAsyncReader("Multi Files Reader", outer, &m_stream, result, CLSID_MultiFilesReader), m_source(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IMultiFileSource) return GetInterface(static_cast<IMultiFileSource*>(&m_source), object);
    return CAsyncReader::NonDelegatingQueryInterface(iid, object);
  }

 private:
  class Source final : public CForwardingInterface<IMultiFileSource> {
   public:
    explicit Source(CMultiFilesReader* f) : CForwardingInterface(f->GetOwner()), m_stream(f->m_stream) {}
    HRESULT AddFile(const char* path) override {
      if (path) m_stream.AddFile(path);
      return S_OK;
    }
    HRESULT ClearFiles() override {
      m_stream.ClearFiles();
      return S_OK;
    }
    HRESULT SetStart(LONGLONG position) override {
      m_stream.SetStart(position);
      return S_OK;
    }
    HRESULT GetStart(LONGLONG* position) override {
      if (!position) return E_FAIL;
      *position = m_stream.Start();
      return S_OK;
    }
    HRESULT SetEnd(LONGLONG position) override {
      m_stream.SetEnd(position);
      return S_OK;
    }
    HRESULT GetEnd(LONGLONG* position) override {
      if (!position) return E_FAIL;
      *position = m_stream.End();
      return S_OK;
    }

   private:
    CMultiFileStream& m_stream;
  };
  Source m_source;
};

}  // namespace

CUnknown* CreateMultiFilesReader(IUnknown* outer, HRESULT* result) {
  return CreateFilter<CMultiFilesReader>(outer, result);
}

}  // namespace mediafilters
