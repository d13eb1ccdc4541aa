// Bytes as a file behind an async reader: the demux probes them, makes its
// pins, and delivers its first packets to null renderers until the end of
// the stream, a bounded wait, or a hundred packets. No crash, no hang, no leak
// whatever the bytes.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/codecs/filters/NullRenderer.h"

namespace {

// An async reader over the fuzzer's bytes (synchronous reads only, as the demux uses it).
class MemoryReader final : public IAsyncReader {
 public:
  MemoryReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IAsyncReader)
      return com::GetInterface(static_cast<IAsyncReader*>(this), object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }  // on the stack
  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
    if (position < 0 || length < 0 || static_cast<size_t>(position) > m_size) return E_INVALIDARG;
    const size_t n = std::min<size_t>(static_cast<size_t>(length), m_size - static_cast<size_t>(position));
    std::memcpy(buffer, m_data + position, n);
    return n == static_cast<size_t>(length) ? S_OK : S_FALSE;
  }
  HRESULT Length(LONGLONG* total, LONGLONG* available) override {
    *total = *available = static_cast<LONGLONG>(m_size);
    return S_OK;
  }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReader reader(data, size);
  HRESULT hr = S_OK;
  auto* demux = new codecs::CFfmpegDemux(nullptr, &hr, GUID_NULL);
  demux->NonDelegatingAddRef();
  if (SUCCEEDED(demux->Open(&reader))) {
    std::vector<codecs::CNullRenderer*> renderers;
    for (int i = 1; i < demux->GetPinCount(); ++i) {
      auto* r = new codecs::CNullRenderer(nullptr, &hr, CLSID_NullRenderer);
      r->NonDelegatingAddRef();
      if (SUCCEEDED(demux->GetPin(i)->Connect(r->GetPin(0), nullptr))) r->Pause();
      renderers.push_back(r);
    }
    demux->Pause();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto done = [&] {
      for (auto* r : renderers)
        if (r->GetPin(0)->IsConnected() && !r->SawEndOfStream() && r->Samples() < 100) return false;
      return true;
    };
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    demux->Stop();
    for (auto* r : renderers) r->Stop();
    demux->Close();  // disconnects (all stopped): connected pins hold references on each other
    for (auto* r : renderers) r->NonDelegatingRelease();
  }
  demux->NonDelegatingRelease();
  return 0;
}
