// Seeking passed upstream: CPosPassThru answers IMediaSeeking and
// IMediaPosition for a filter by asking the peer of one of its input pins
// (the upstream output pin), so a seek on the graph reaches the source through
// every transform. CRendererPosPassThru, the renderer's form, also remembers
// the latest sample it rendered: in a graph without a clock the current
// position is the end time of that sample (plus the segment start), which is
// how far the stream really got; with a clock, or before any sample, it asks
// upstream.
//
// Both are interface objects: they forward IUnknown to the owner given at
// creation (the filter or pin that hands them out) and hold no reference on
// the pin; the owner releases them before its pins go. IMediaPosition is
// served over the peer's IMediaSeeking in media time (seconds × 10^7).
// Calls come from the graph's thread; RegisterMediaTime from the streaming
// thread (a small lock guards the remembered times).
#pragma once

#include <mutex>

#include "platform/dshow/base/filter.h"

class CPosPassThru : public CUnknown, public IMediaSeeking, public IMediaPosition, public ISeekingPassThru {
 public:
  CPosPassThru(const char* name, IUnknown* outer, HRESULT* result, IPin* pin);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // ISeekingPassThru
  HRESULT Init(BOOL rendering, IPin* pin) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT CheckCapabilities(DWORD* capabilities) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

  // IMediaPosition (seconds)
  HRESULT get_Duration(REFTIME* length) override;
  HRESULT put_CurrentPosition(REFTIME time) override;
  HRESULT get_CurrentPosition(REFTIME* time) override;
  HRESULT get_StopTime(REFTIME* time) override;
  HRESULT put_StopTime(REFTIME time) override;
  HRESULT get_PrerollTime(REFTIME* time) override;
  HRESULT put_PrerollTime(REFTIME time) override;
  HRESULT put_Rate(double rate) override;
  HRESULT get_Rate(double* rate) override;
  HRESULT CanSeekForward(LONG* can) override;
  HRESULT CanSeekBackward(LONG* can) override;

 protected:
  // The upstream peer's IMediaSeeking (added reference): VFW_E_NOT_CONNECTED
  // when the pin has no peer, E_NOTIMPL when the peer cannot seek.
  HRESULT GetPeerSeeking(IMediaSeeking** seeking);
  // The current position this object knows itself; S_FALSE to ask upstream.
  virtual HRESULT GetMediaTime(LONGLONG* current);

  IPin* m_pPin;
};

class CRendererPosPassThru : public CPosPassThru {
 public:
  CRendererPosPassThru(const char* name, IUnknown* outer, HRESULT* result, IPin* pin);

  // The renderer tells each sample it rendered (its end time counts).
  HRESULT RegisterMediaTime(IMediaSample* sample);
  HRESULT RegisterMediaTime(REFERENCE_TIME start, REFERENCE_TIME stop);
  // After a flush or a stop: nothing rendered since.
  HRESULT ResetMediaTime();

 protected:
  HRESULT GetMediaTime(LONGLONG* current) override;

 private:
  bool hasClock();

  std::mutex m_timeLock;
  bool m_bValid = false;
  REFERENCE_TIME m_tLatest = 0;
};

// Creates a pass-through for `pin` aggregated by `outer`, the renderer's form
// when `renderer` is true; gives its non-delegating IUnknown (one reference).
HRESULT CreatePosPassThru(IUnknown* outer, BOOL renderer, IPin* pin, IUnknown** passThru);
