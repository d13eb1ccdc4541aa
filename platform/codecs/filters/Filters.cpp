#include "platform/codecs/filters/Filters.h"

#include <mutex>
#include <utility>

#include "platform/codecs/filters/FfmpegDemux.h"
#include "platform/codecs/filters/FileSource.h"
#include "platform/codecs/filters/NullRenderer.h"
#include "platform/com/com.h"

namespace codecs {

namespace {

using com::MakeGuid;

// The splitters of the file types, by class id and name.
const FilterEntry kSplitters[] = {
    {MakeGuid("1B544C20-FD0B-11CE-8C63-00AA0044B51E"), "AVI Splitter"},
    {MakeGuid("4EB31670-9FC6-11CF-AF6E-00AA00B67A42"), "DV Splitter"},
    {MakeGuid("D51BD5A1-7548-11CF-A520-0080C77EF58A"), "WAV Parse"},
    {MakeGuid("336475D0-942A-11CE-A870-00AA002FEAB5"), "MPEG-1 Splitter"},
    {MakeGuid("AFB6C280-2C41-11D3-8A60-0000F81E0E4A"), "MPEG-2 Demultiplexer"},
    {MakeGuid("3AE86B20-7BE8-11D1-ABE6-00A0C905F375"), "MPEG-2 Splitter"},
    {MakeGuid("731B8592-4001-46D4-B1A5-33EC792B4501"), "Elecard MPEG-2 Splitter"},
    {MakeGuid("2BE4D120-6F2E-4B3A-B0BD-E880917238DC"), "MainConcept MPEG-2 Splitter"},
    {MakeGuid("F1388BEE-7140-4CD8-BF10-4565147E2B35"), "Pixela MPEG-2 Splitter"},
    {MakeGuid("F07E245F-5A1F-4D1E-8BFF-DC31D84A55AB"), "OGG Splitter"},
    {MakeGuid("1F6315AD-8396-4D41-94B8-A0FE653B0146"), "Radlight OGG Splitter"},
    {MakeGuid("149D2E01-C32E-4939-80F6-C07B81015A7A"), "Mastroka Splitter"},
    {MakeGuid("47E792CF-0BBE-4F7A-859C-194B0768650A"), "FLV Splitter"},
    {MakeGuid("280A3020-86CF-11D1-ABE6-00A0C905F375"), "AC-3 Splitter"},
    {MakeGuid("E21BE468-5C18-43EB-B0CC-DB93A847D769"), "RealMedia Splitter"},
    {MakeGuid("52B63861-DC93-11CE-A099-00AA00479A58"), "3ivx Splitter"},
    {MakeGuid("51D9596F-50F7-483D-934F-746378AA8CCC"), "Core FLAC"},
    {MakeGuid("D8CF6A42-3E09-4922-A452-21DFF10BEEBA"), "WavPack Splitter"},
};
constexpr size_t kSplitterCount = sizeof kSplitters / sizeof kSplitters[0];

// The class table's shape: the non-delegating IUnknown with one reference.
IUnknown* Hand(CUnknown* object, HRESULT* result) {
  if (!object) return nullptr;
  if (FAILED(*result)) {
    delete object;
    return nullptr;
  }
  object->NonDelegatingAddRef();
  return object->GetInner();
}

template <typename Make>
IUnknown* Build(IUnknown* outer, HRESULT* result, Make make) {
  *result = S_OK;
  CUnknown* object = make(outer, result);
  if (!object && SUCCEEDED(*result)) *result = E_OUTOFMEMORY;
  return Hand(object, result);
}

template <size_t I>
IUnknown* CreateSplitter(IUnknown* outer, HRESULT* result) {
  return Build(outer, result, [](IUnknown* o, HRESULT* r) { return CFfmpegDemux::Create(o, r, kSplitters[I].clsid); });
}

template <size_t... I>
void RegisterSplitters(std::index_sequence<I...>) {
  (com::RegisterClass(kSplitters[I].clsid, &CreateSplitter<I>, kSplitters[I].name), ...);
}

IUnknown* CreateFileSource(IUnknown* outer, HRESULT* result) {
  return Build(outer, result, CFileSource::CreateInstance);
}
IUnknown* CreateSound(IUnknown* outer, HRESULT* result) { return Build(outer, result, CNullRenderer::CreateSound); }
IUnknown* CreateVideo(IUnknown* outer, HRESULT* result) { return Build(outer, result, CNullRenderer::CreateVideo); }
IUnknown* CreateNull(IUnknown* outer, HRESULT* result) { return Build(outer, result, CNullRenderer::CreateNull); }

}  // namespace

const FilterEntry* SplitterEntries(size_t* count) {
  if (count) *count = kSplitterCount;
  return kSplitters;
}

void RegisterFilters() {
  static std::once_flag once;
  std::call_once(once, [] {
    com::RegisterClass(CLSID_AsyncReader, &CreateFileSource, "File Source (Async.)");
    RegisterSplitters(std::make_index_sequence<kSplitterCount>{});
    com::RegisterClass(CLSID_DSoundRender, &CreateSound, "Default DirectSound Device");
    com::RegisterClass(CLSID_VideoRenderer, &CreateVideo, "Video Renderer");
    com::RegisterClass(CLSID_VideoMixingRenderer, &CreateVideo, "Video Mixing Renderer 7");
    com::RegisterClass(CLSID_VideoMixingRenderer9, &CreateVideo, "Video Mixing Renderer 9");
    com::RegisterClass(CLSID_NullRenderer, &CreateNull, "Null Renderer");
  });
}

}  // namespace codecs
