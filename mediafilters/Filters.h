// The module's filters as its factory table sees them: one creation routine
// per filter, and the table itself (rows in the fixed order of the module's
// class list; the filters not built into this module have no row).
#pragma once

#include <new>

#include "platform/dshow/base/factory.h"

namespace mediafilters {

// A new T(outer, result); E_OUTOFMEMORY and null when the allocation fails.
template <class T>
CUnknown* CreateFilter(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) T(outer, result);
  if (!filter) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* CreateVideoScaler(IUnknown* outer, HRESULT* result);
CUnknown* CreateColorConverter(IUnknown* outer, HRESULT* result);
CUnknown* CreateRgb24Converter(IUnknown* outer, HRESULT* result);
CUnknown* CreateUyvyConverter(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeStamp(IUnknown* outer, HRESULT* result);
CUnknown* CreateSnapShot(IUnknown* outer, HRESULT* result);
CUnknown* CreateUntimedRenderer(IUnknown* outer, HRESULT* result);
CUnknown* CreateLameEncoder(IUnknown* outer, HRESULT* result);
CUnknown* CreateFileWriter(IUnknown* outer, HRESULT* result);
CUnknown* CreateFlacMux(IUnknown* outer, HRESULT* result);
CUnknown* CreateWavMux(IUnknown* outer, HRESULT* result);
CUnknown* CreateMp3Mux(IUnknown* outer, HRESULT* result);
CUnknown* CreateLpcmDecoder(IUnknown* outer, HRESULT* result);
CUnknown* CreateAudioResampler(IUnknown* outer, HRESULT* result);
CUnknown* CreateChannelDownSampler(IUnknown* outer, HRESULT* result);
CUnknown* CreatePulseRegulator(IUnknown* outer, HRESULT* result);
CUnknown* CreateSampleDropper(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeShifter(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeCleaner(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeDropper(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeSpy(IUnknown* outer, HRESULT* result);
CUnknown* CreateTimeChanger(IUnknown* outer, HRESULT* result);
CUnknown* CreateDoubleBuffer(IUnknown* outer, HRESULT* result);
CUnknown* CreateQtDecoder(IUnknown* outer, HRESULT* result);
CUnknown* CreateQtAviExport(IUnknown* outer, HRESULT* result);
CUnknown* CreateQtDvExport(IUnknown* outer, HRESULT* result);
CUnknown* CreateQtAifExport(IUnknown* outer, HRESULT* result);
CUnknown* Create3dMixer(IUnknown* outer, HRESULT* result);
CUnknown* CreateMultiFilesReader(IUnknown* outer, HRESULT* result);
CUnknown* CreateVideoPostback(IUnknown* outer, HRESULT* result);
CUnknown* CreateBmpEncoder(IUnknown* outer, HRESULT* result);
CUnknown* CreateGifEncoder(IUnknown* outer, HRESULT* result);
CUnknown* CreateJpgEncoder(IUnknown* outer, HRESULT* result);

inline constexpr int kModuleRowCount = 33;
extern const CFactoryTemplate kModuleTemplates[kModuleRowCount];

}  // namespace mediafilters
