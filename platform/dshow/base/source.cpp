#include "platform/dshow/base/source.h"

#include <algorithm>
#include <chrono>
#include <thread>

CSource::CSource(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CBaseFilter(name, outer, &m_cStateLock, clsid, result) {}

CSource::~CSource() {
  // Each stream leaves the list as it goes.
  while (!m_paStreams.empty()) delete m_paStreams.back();
}

int CSource::GetPinCount() {
  CAutoLock lock(&m_cStateLock);
  return static_cast<int>(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n) {
  CAutoLock lock(&m_cStateLock);
  if (n < 0 || n >= static_cast<int>(m_paStreams.size())) return nullptr;
  return m_paStreams[static_cast<size_t>(n)];
}

HRESULT CSource::AddPin(CSourceStream* stream) {
  CAutoLock lock(&m_cStateLock);
  m_paStreams.push_back(stream);
  IncrementPinVersion();
  return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream) {
  CAutoLock lock(&m_cStateLock);
  auto it = std::find(m_paStreams.begin(), m_paStreams.end(), stream);
  if (it == m_paStreams.end()) return S_FALSE;
  m_paStreams.erase(it);
  IncrementPinVersion();
  return S_OK;
}

int CSource::FindPinNumber(IPin* pin) {
  CAutoLock lock(&m_cStateLock);
  for (size_t i = 0; i < m_paStreams.size(); ++i)
    if (static_cast<IPin*>(m_paStreams[i]) == pin) return static_cast<int>(i);
  return -1;
}

CSourceStream::CSourceStream(const char* objectName, HRESULT* result, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), result, pinName), m_pFilter(filter) {
  filter->AddPin(this);
}

CSourceStream::~CSourceStream() {
  // A stream deleted while its thread runs stops it first.
  if (ThreadExists()) {
    if (m_pAllocator) m_pAllocator->Decommit();
    Stop();
    Exit();
    Close();
  }
  m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::QueryId(LPWSTR* id) {
  CheckPointer(Log(), id, E_POINTER);
  // The pin's number, counted from 1, as text.
  int n = m_pFilter->FindPinNumber(this);
  if (n < 0) return VFW_E_NOT_FOUND;
  std::string text = std::to_string(n + 1);
  *id = dshow::base::CopyWideText(std::u16string(text.begin(), text.end()));
  return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type) {
  CheckPointer(Log(), type, E_POINTER);
  CheckArgument(Log(), position >= 0);
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return GetMediaType(type);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type) {
  CAutoLock lock(m_pFilter->pStateLock());
  CMediaType mine;
  if (FAILED(GetMediaType(&mine))) return E_FAIL;
  return mine == *type ? S_OK : E_FAIL;
}

HRESULT CSourceStream::Active() {
  CAutoLock lock(m_pFilter->pStateLock());
  if (m_pFilter->IsActive()) return S_FALSE;
  if (!IsConnected()) return S_OK;
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (ThreadExists()) return E_UNEXPECTED;
  if (!Create()) {
    CBaseOutputPin::Inactive();
    return E_FAIL;
  }
  hr = Init();
  if (FAILED(hr)) {
    // OnThreadCreate refused: the thread ends and we stay inactive.
    Exit();
    Close();
    CBaseOutputPin::Inactive();
    return hr;
  }
  return Pause();
}

HRESULT CSourceStream::Inactive() {
  CAutoLock lock(m_pFilter->pStateLock());
  if (!IsConnected()) return S_OK;
  // Decommitting first wakes a worker that waits for a buffer.
  HRESULT hr = CBaseOutputPin::Inactive();
  if (ThreadExists()) {
    Stop();
    Exit();
    Close();
  }
  return hr;
}

DWORD CSourceStream::ThreadProc() {
  for (;;) {
    DWORD command = GetRequest();
    switch (command) {
      case CMD_INIT: {
        HRESULT hr = OnThreadCreate();
        Reply(static_cast<DWORD>(hr));
        if (FAILED(hr)) {
          OnThreadDestroy();
          // Waits for the owner's CMD_EXIT so that its CallWorker gets an answer.
          while (GetRequest() != CMD_EXIT) Reply(static_cast<DWORD>(E_UNEXPECTED));
          Reply(S_OK);
          return 1;
        }
        break;
      }
      case CMD_PAUSE:
      case CMD_RUN:
        Reply(S_OK);
        DoBufferProcessingLoop();
        break;
      case CMD_STOP:
        Reply(S_OK);
        break;
      case CMD_EXIT:
        OnThreadDestroy();
        Reply(S_OK);
        return 0;
      default:
        Reply(static_cast<DWORD>(E_UNEXPECTED));
        break;
    }
  }
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  DWORD command = 0;
  do {
    while (!CheckRequest(&command)) {
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr) || !sample) {
        // Decommitted (a stop is on its way) or out of buffers: try again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        if (hr != S_OK) {
          // Downstream refuses (stopping, flushing, failed): the loop ends quietly.
          Log().Log("deliver gave 0x%08X: streaming loop ends", static_cast<unsigned>(hr));
          return S_OK;
        }
      } else if (hr == S_FALSE) {
        sample->Release();
        if (!StreamEnds()) continue;
        DeliverEndOfStream();
        return S_OK;
      } else {
        sample->Release();
        Log().Log("FillBuffer failed (0x%08X)", static_cast<unsigned>(hr));
        // The abort goes out before the end of the stream: were it the last
        // stream to end, the graph's completion would otherwise come first
        // and the failed run would read as finished.
        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        DeliverEndOfStream();
        return hr;
      }
    }
    if (command == CMD_RUN || command == CMD_PAUSE)
      Reply(S_OK);
    else if (command != CMD_STOP) {
      Reply(static_cast<DWORD>(E_UNEXPECTED));
      command = 0;
    }
  } while (command != CMD_STOP);
  // CMD_STOP stays pending for ThreadProc to answer.
  return S_FALSE;
}
