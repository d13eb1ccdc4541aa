// CSeekableSource: a source filter whose IMediaSeeking is built on five
// operations in seconds that the subclass supplies (duration, current and
// stop position, and setting the two). Only media time exists; seconds
// become 100-ns units by x 10 000 000 with 0.5 added before truncation.
//
// Seeking calls come from the graph's thread; the subclass's operations guard
// their own state.
#pragma once

#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/source.h"

namespace mediafilters {

class CSeekableSource : public CSource {
 public:
  CSeekableSource(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr)
      : CSource(name, outer, clsid, result), m_seeking(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(&m_seeking), object);
    return CSource::NonDelegatingQueryInterface(iid, object);
  }

  virtual double GetDuration() = 0;
  virtual double GetCurrentPosition() = 0;
  virtual double GetStopPosition() = 0;
  virtual bool SetCurrentPosition(double seconds) = 0;
  virtual bool SetStopPosition(double seconds) = 0;
  // After a current position was set.
  virtual void OnPositionSet() {}

 private:
  class Seeking final : public CForwardingInterface<IMediaSeeking> {
   public:
    explicit Seeking(CSeekableSource* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT GetCapabilities(DWORD* capabilities) override;
    HRESULT CheckCapabilities(DWORD* capabilities) override;
    HRESULT IsFormatSupported(const GUID* format) override { return MediaTimeOnly(format); }
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override { return QueryPreferredFormat(format); }
    HRESULT IsUsingTimeFormat(const GUID* format) override { return MediaTimeOnly(format); }
    HRESULT SetTimeFormat(const GUID* format) override { return MediaTimeOnly(format); }
    HRESULT GetDuration(LONGLONG* duration) override { return Put(duration, m_filter->GetDuration()); }
    HRESULT GetStopPosition(LONGLONG* stop) override { return Put(stop, m_filter->GetStopPosition()); }
    HRESULT GetCurrentPosition(LONGLONG* current) override { return Put(current, m_filter->GetCurrentPosition()); }
    HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double) override { return E_NOTIMPL; }
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

   private:
    static HRESULT MediaTimeOnly(const GUID* format);
    static HRESULT Put(LONGLONG* time, double seconds);
    CSeekableSource* m_filter;
  };
  Seeking m_seeking;
};

}  // namespace mediafilters
