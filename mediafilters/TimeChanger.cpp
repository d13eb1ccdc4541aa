// Time Change: clears the time stamps (mode 1) or scales them by a factor
// (mode 2); every other mode leaves them alone. Media times are untouched.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

// Rewrites stamps in place on each sample passing through Transform. Callers reach the mode and
// factor through ITimeChange, served by a nested object that writes straight into the filter's
// atomics. Transform loads those without a lock, so a new setting applies from the next sample
// that reads it.
class CTimeChanger final : public CPassThroughTransform {
 public:
  CTimeChanger(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Time Change", outer, CLSID_TimeChange, result), m_settings(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITimeChange) return GetInterface(static_cast<ITimeChange*>(&m_settings), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT Transform(IMediaSample* sample) override {
    REFERENCE_TIME start = 0, stop = 0;
    // One load keeps both branches on the same mode even if SetMode runs meanwhile.
    LONG mode = m_mode.load();
    if (mode == 1) {
      // Both values are still zero here, so the sample carries the stamp 0 to 0 rather than none.
      sample->SetTime(&start, &stop);
    } else if (mode == 2 && sample->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET) {
      // Read once so start and stop scale alike: with 0.5, 400000 to 800000 becomes 200000 to
      // 400000.
      double factor = m_factor.load();
      start = Rounded(static_cast<double>(start) * factor);
      stop = Rounded(static_cast<double>(stop) * factor);
      sample->SetTime(&start, &stop);
    }
    return S_OK;
  }

 private:
  class Settings final : public CForwardingInterface<ITimeChange> {
   public:
    explicit Settings(CTimeChanger* filter) : CForwardingInterface(filter->GetOwner()), m_filter(filter) {}
    HRESULT SetMode(LONG mode) override {
      // Stored unchecked; Transform ignores values other than 1 and 2.
      m_filter->m_mode = mode;
      return S_OK;
    }
    HRESULT GetMode(LONG* mode) override {
      if (!mode) return E_FAIL;
      *mode = m_filter->m_mode;
      return S_OK;
    }
    HRESULT SetFactor(double factor) override {
      m_filter->m_factor = factor;
      return S_OK;
    }
    HRESULT GetFactor(double* factor) override {
      if (!factor) return E_FAIL;
      *factor = m_filter->m_factor;
      return S_OK;
    }

   private:
    CTimeChanger* m_filter;
  };
  // Mode 0 passes stamps through until SetMode is called.
  std::atomic<LONG> m_mode{0};
  std::atomic<double> m_factor{1.0};
  Settings m_settings;
};

}  // namespace

CUnknown* CreateTimeChanger(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeChanger>(outer, result); }

}  // namespace mediafilters
