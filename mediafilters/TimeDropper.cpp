// Time Dropper: closes the gaps between samples. With the continuous flag
// (the default) every sample starts where the previous one stopped; without
// it the offset changes only after Rebase. The sample leaves with the new
// stamps and gets its own back afterwards (it belongs to the upstream
// allocator).
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

class CTimeDropper final : public CPassThroughTransform {
 public:
  CTimeDropper(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Time Dropper", outer, CLSID_TimeDropper, result), m_settings(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITimeDropper) return GetInterface(static_cast<ITimeDropper*>(&m_settings), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT Receive(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    if (sample->GetTime(&start, &stop) == VFW_E_SAMPLE_TIME_NOT_SET) return CPassThroughTransform::Receive(sample);
    if (m_rebaseOnce.exchange(false) || m_continuous.load()) m_offset = start - m_lastStop;
    REFERENCE_TIME newStart = start - m_offset, newStop = stop - m_offset;
    m_lastStop = newStop;
    sample->SetTime(&newStart, &newStop);
    HRESULT hr = CPassThroughTransform::Receive(sample);
    sample->SetTime(&start, &stop);
    return hr;
  }
  HRESULT Run(REFERENCE_TIME start) override {
    m_rebaseOnce = false;
    return CPassThroughTransform::Run(start);
  }
  HRESULT Stop() override {
    m_rebaseOnce = false;
    return CPassThroughTransform::Stop();
  }

 private:
  class Settings final : public CForwardingInterface<ITimeDropper> {
   public:
    explicit Settings(CTimeDropper* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT Rebase() override {
      m_filter->m_rebaseOnce = true;
      return S_OK;
    }
    HRESULT SetContinuous(bool continuous) override {
      m_filter->m_continuous = continuous;
      return S_OK;
    }

   private:
    CTimeDropper* m_filter;
  };
  std::atomic<bool> m_rebaseOnce{false};
  std::atomic<bool> m_continuous{true};
  REFERENCE_TIME m_lastStop = 0;  // streaming thread only
  REFERENCE_TIME m_offset = 0;
  Settings m_settings;
};

}  // namespace

CUnknown* CreateTimeDropper(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeDropper>(outer, result); }

}  // namespace mediafilters
