// CSource and CSourceStream: a source filter whose output pins each run a
// worker thread that fills buffers and delivers them.
//
// The filter owns its streams (a CSourceStream adds itself to its filter on
// construction and is deleted by it). When the filter leaves the stopped state
// each connected stream commits its allocator, starts its thread (which calls
// OnThreadCreate) and tells it to Pause; the thread then loops: a buffer from
// the allocator, FillBuffer, Deliver. FillBuffer's S_FALSE ends the stream
// (end of stream is delivered downstream, the thread waits for the next
// command); an error also delivers end of stream and reports EC_ERRORABORT.
// When the filter stops, the allocator is decommitted first (a thread waiting
// for a buffer wakes at once), then the thread is told to Stop and to Exit
// (OnThreadDestroy) and is joined. Between samples the thread answers the
// commands of CAMThread (CMD_RUN and CMD_PAUSE go on streaming, CMD_STOP ends
// the loop), so a stop waits at most for one FillBuffer and one Deliver.
//
// Locks: m_cStateLock is the filter lock; FillBuffer runs on the worker
// without it (a subclass guards its own state, e.g. with m_cSharedState).
#pragma once

#include <vector>

#include "platform/dshow/base/filter.h"

class CSourceStream;

class CSource : public CBaseFilter {
 public:
  CSource(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr);
  ~CSource() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  // Streams register themselves here (and leave on deletion).
  HRESULT AddPin(CSourceStream* stream);
  HRESULT RemovePin(CSourceStream* stream);
  // The number of `pin` among the streams, -1 when it is none of ours.
  int FindPinNumber(IPin* pin);
  CCritSec* pStateLock() { return &m_cStateLock; }

 protected:
  std::vector<CSourceStream*> m_paStreams;
  CCritSec m_cStateLock;
};

class CSourceStream : public CAMThread, public CBaseOutputPin {
 public:
  enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

  CSourceStream(const char* objectName, HRESULT* result, CSource* filter, LPCWSTR pinName);
  ~CSourceStream() override;

  // What a subclass supplies.
  // Fills the sample (data, times): S_OK delivers it, S_FALSE ends the stream.
  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }
  // Asked when FillBuffer answers S_FALSE: true (the default) ends the stream
  // with end of stream; false drops the sample and the loop goes on.
  virtual bool StreamEnds() { return true; }
  // One type by default: position 0 of GetMediaType(CMediaType*).
  virtual HRESULT GetMediaType(CMediaType* type);
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckMediaType(const CMediaType* type) override;

  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT QueryId(LPWSTR* id) override;

  using CBaseOutputPin::Run;
  // The owner's side of the command channel.
  HRESULT Init() { return static_cast<HRESULT>(CallWorker(CMD_INIT)); }
  HRESULT Exit() { return static_cast<HRESULT>(CallWorker(CMD_EXIT)); }
  HRESULT Run() { return static_cast<HRESULT>(CallWorker(CMD_RUN)); }
  HRESULT Pause() { return static_cast<HRESULT>(CallWorker(CMD_PAUSE)); }
  HRESULT Stop() { return static_cast<HRESULT>(CallWorker(CMD_STOP)); }

 protected:
  DWORD ThreadProc() override;
  // The streaming loop; returns when a CMD_STOP came or the stream ended.
  virtual HRESULT DoBufferProcessingLoop();

  CSource* m_pFilter;
  // For the subclass's state shared between the worker and the owner.
  CCritSec m_cSharedState;
};
