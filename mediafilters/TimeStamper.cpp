// Time Stamp: writes the current wall-clock time and date into every frame
// that passes, as a small white-on-black strip centred at the bottom of the
// picture, while it is enabled.
//
// Everything runs on the input's streaming thread; ITimeStamp sets a flag the
// streaming thread reads.
#include <algorithm>
#include <atomic>

#include "corekit/media/FilterIds.h"
#include "mediafilters/DateTimeStamp.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"
#include "mediafilters/VideoFrame.h"

namespace mediafilters {
namespace {

class CTimeStamper final : public CPassThroughTransform {
 public:
  CTimeStamper(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Time Stamp", outer, CLSID_TimeStamp, result), m_interface(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ITimeStamp) return GetInterface(static_cast<ITimeStamp*>(&m_interface), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckInputType(const CMediaType* in) override { return IsKnownVideoType(in) ? S_OK : E_FAIL; }
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    HRESULT hr = CPassThroughTransform::SetMediaType(direction, type);
    if (SUCCEEDED(hr)) m_stamp.Describe(type);
    return hr;
  }
  HRESULT Transform(IMediaSample* sample) override {
    CMediaType carried;
    if (AdoptCarriedType(sample, &carried)) m_stamp.Describe(&m_pInput->CurrentMediaType());
    if (m_enabled.load()) {
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      m_stamp.Apply(data, static_cast<size_t>(std::max<LONG>(0, sample->GetSize())));
    }
    return S_OK;
  }

 private:
  class Part final : public CForwardingInterface<ITimeStamp> {
   public:
    explicit Part(CTimeStamper* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetEnabled(int enabled) override {
      m_filter->m_enabled.store(enabled != 0);
      return S_OK;
    }
    HRESULT GetEnabled(bool* enabled) override {
      if (!enabled) return E_FAIL;
      *enabled = m_filter->m_enabled.load();
      return S_OK;
    }

   private:
    CTimeStamper* m_filter;
  };

  std::atomic<bool> m_enabled{true};
  CDateTimeStamp m_stamp;  // streaming thread
  Part m_interface;
};

}  // namespace

CUnknown* CreateTimeStamp(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeStamper>(outer, result); }

}  // namespace mediafilters
