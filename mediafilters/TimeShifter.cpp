// Time Shifter: moves a stream so that it begins at zero (the first sample's
// start becomes the shift, once per object), or by a fixed shift.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

class CTimeShifter final : public CPassThroughTransform {
 public:
  CTimeShifter(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Time Shifter", outer, CLSID_TimeShifter, result), m_settings(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITimeShifter) return GetInterface(static_cast<ITimeShifter*>(&m_settings), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT Transform(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    if (sample->GetTime(&start, &stop) == VFW_E_SAMPLE_TIME_NOT_SET) return S_OK;
    CAutoLock lock(&m_lock);
    if (m_automatic) {
      m_shift = start;
      m_automatic = false;
    }
    start -= m_shift;
    stop -= m_shift;
    sample->SetTime(&start, &stop);
    return S_OK;
  }

 private:
  class Settings final : public CForwardingInterface<ITimeShifter> {
   public:
    explicit Settings(CTimeShifter* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetShift(double shift) override {
      CAutoLock lock(&m_filter->m_lock);
      m_filter->m_shift = Rounded(shift);
      m_filter->m_automatic = false;
      return S_OK;
    }

   private:
    CTimeShifter* m_filter;
  };
  CCritSec m_lock;  // the shift, set by the graph layer and read by the streaming thread
  bool m_automatic = true;
  REFERENCE_TIME m_shift = 0;
  Settings m_settings;
};

}  // namespace

CUnknown* CreateTimeShifter(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeShifter>(outer, result); }

}  // namespace mediafilters
