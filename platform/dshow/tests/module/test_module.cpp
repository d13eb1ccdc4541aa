// A filter module of two test filters, loaded by the factory test by its path.
#include "platform/dshow/base/factory.h"
#include "platform/dshow/base/renderer.h"
#include "platform/dshow/base/transip.h"

namespace {

// Each CLSID is used by its filter's constructor, its setup record and its kTemplates entry, so
// the three agree on one identity.
const CLSID CLSID_ModulePassThrough = com::MakeGuid("5A1C8E10-2B7D-4F3A-9C61-7E0D4B2A1F01");
const CLSID CLSID_ModuleRenderer = com::MakeGuid("5A1C8E10-2B7D-4F3A-9C61-7E0D4B2A1F02");

class PassThrough final : public CTransInPlaceFilter {
 public:
  PassThrough(IUnknown* outer, HRESULT* hr)
      : CTransInPlaceFilter("Module Pass Through", outer, CLSID_ModulePassThrough, hr) {}
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr) {
    // The nothrow form turns a failed allocation into a null pointer, reported through hr. The
    // constructor gets the same hr, so a caller has to check it even when the pointer is not null.
    auto* f = new (std::nothrow) PassThrough(outer, hr);
    if (!f) *hr = E_OUTOFMEMORY;
    return f;
  }
  HRESULT CheckInputType(const CMediaType*) override { return S_OK; }
  HRESULT Transform(IMediaSample*) override { return S_OK; }
};

class Renderer final : public CBaseRenderer {
 public:
  Renderer(IUnknown* outer, HRESULT* hr) : CBaseRenderer(CLSID_ModuleRenderer, "Module Renderer", outer, hr) {}
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* hr) {
    auto* f = new (std::nothrow) Renderer(outer, hr);
    if (!f) *hr = E_OUTOFMEMORY;
    return f;
  }
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};

// GUID_NULL for both major type and subtype registers the pins as taking any media type, in line
// with the filters' type checks, which accept everything.
const AMOVIESETUP_MEDIATYPE kAnyType = {&GUID_NULL, &GUID_NULL};
const AMOVIESETUP_PIN kPassPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAnyType},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAnyType},
};
// The pin count must match the array: 2 for kPassPins here, 1 for kRendererPins below.
// MERIT_DO_NOT_USE keeps automatic graph building from picking these filters.
const AMOVIESETUP_FILTER kPassSetup = {
    &CLSID_ModulePassThrough, u"Test Pass Through", MERIT_DO_NOT_USE, 2, kPassPins, 0};
const AMOVIESETUP_PIN kRendererPins[] = {
    {u"Input", TRUE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAnyType},
};
const AMOVIESETUP_FILTER kRendererSetup = {
    &CLSID_ModuleRenderer, u"Test Renderer", MERIT_DO_NOT_USE, 1, kRendererPins, 0};

const CFactoryTemplate kTemplates[] = {
    {u"Test Pass Through", &CLSID_ModulePassThrough, PassThrough::CreateInstance, nullptr, &kPassSetup},
    {u"Test Renderer", &CLSID_ModuleRenderer, Renderer::CreateInstance, nullptr, &kRendererSetup},
};

}  // namespace

LYRA_FILTER_MODULE(kTemplates)
