// Time Cleaner: makes the stamps monotone. Audio (a WAVEFORMATEX type) is
// re-stamped from its byte count, joined to the previous stop unless it starts
// at least 50 ms later; other samples are moved to the previous stop when they
// start before it. Media times are untouched.
#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"

namespace mediafilters {
namespace {

class CTimeCleaner final : public CPassThroughTransform {
 public:
  CTimeCleaner(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Time Cleaner", outer, CLSID_TimeCleaner, result) {}

  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    if (direction == PINDIR_INPUT) TakeType(*type);
    return CPassThroughTransform::SetMediaType(direction, type);
  }
  HRESULT Run(REFERENCE_TIME start) override {
    m_first = true;
    return CPassThroughTransform::Run(start);
  }

  HRESULT Transform(IMediaSample* sample) override {
    CMediaType carried;
    if (CarriedType(sample, &carried)) TakeType(carried);
    REFERENCE_TIME start = 0, stop = 0;
    if (sample->GetTime(&start, &stop) == VFW_E_SAMPLE_TIME_NOT_SET) return S_OK;
    bool audio = m_audio && m_byteRate != 0;
    double d = audio ? static_cast<double>(sample->GetActualDataLength()) * 10000000.0 / m_byteRate : 0.0;
    REFERENCE_TIME newStart = start, newStop = stop;
    if (m_first) {
      m_first = false;
      if (audio) {
        newStop = Rounded(static_cast<double>(start) + d);
        m_expected = static_cast<double>(start) + d;
      } else {
        m_expected = static_cast<double>(stop);
      }
    } else if (audio) {
      double used = static_cast<double>(start);
      if (static_cast<double>(start) - m_expected < 500000.0) {
        used = m_expected;
        newStart = Rounded(m_expected);
      }
      newStop = Rounded(used + d);
      m_expected = used + d;
    } else {
      if (static_cast<double>(start) < m_expected) newStart = Rounded(m_expected);
      if (newStart < stop) {
        m_expected = static_cast<double>(stop);
      } else {
        double end = static_cast<double>(newStart) + static_cast<double>(stop - start);
        newStop = Rounded(end);
        m_expected = end;
      }
    }
    sample->SetTime(&newStart, &newStop);
    return S_OK;
  }

 private:
  void TakeType(const CMediaType& type) {
    m_audio = type.majortype == MEDIATYPE_Audio && type.formattype == FORMAT_WaveFormatEx &&
              type.cbFormat >= sizeof(WAVEFORMATEX) && type.pbFormat;
    m_byteRate = m_audio ? reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nAvgBytesPerSec : 0;
  }
  // Streaming thread (and Run, while no sample flows).
  bool m_first = true;
  double m_expected = 0.0;
  bool m_audio = false;
  DWORD m_byteRate = 0;
};

}  // namespace

CUnknown* CreateTimeCleaner(IUnknown* outer, HRESULT* result) { return CreateFilter<CTimeCleaner>(outer, result); }

}  // namespace mediafilters
