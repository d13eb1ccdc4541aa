// CSeekableSource: a source filter whose IMediaSeeking is built on five
// operations in seconds that the subclass supplies (duration, current and
// stop position, and setting the two). Only media time exists; seconds
// become 100-ns units by x 10 000 000 with 0.5 added before truncation.
//
// Seeking calls come from the graph's thread; the subclass's operations guard
// their own state.
#pragma once

#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/seeking.h"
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
  // The seconds of the five operations as media time; only absolute places
  // are given to them (a relative one is not implemented).
  class Seeking final : public CForwardingInterface<CMediaTimeSeeking> {
   public:
    explicit Seeking(CSeekableSource* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}

   protected:
    LONGLONG SeekDuration() override { return SecondsToTime(m_filter->GetDuration()); }
    LONGLONG SeekCurrent() override { return SecondsToTime(m_filter->GetCurrentPosition()); }
    LONGLONG SeekStop() override { return SecondsToTime(m_filter->GetStopPosition()); }
    HRESULT ApplySeek(const dshow::base::SeekRequest& request) override;

   private:
    CSeekableSource* m_filter;
  };
  Seeking m_seeking;
};

}  // namespace mediafilters
