/*
 * Builds the table from which the module's seven filters are created and registered. A row joins a
 * name and class id to a create function and a setup record. Six create functions go through one
 * template that fixes the class id and exporter subtype at compile time, so these filters differ
 * only in such constants; the encoder row points to a function defined with its own filter. The
 * setup records share one description of the pins.
 */
#include "exportfilters/DeviceExportFilters.h"

#include <new>

#include "corekit/media/FilterIds.h"
#include "exportfilters/QtEncoderFilter.h"
#include "mediafilters/QtMovieExportFilter.h"

namespace exportfilters {
namespace {

using namespace mediafilters;

// One device: the filter's own name, its class id and exporter subtype.
template <const CLSID* clsid, OSType subtype>
class CQtDeviceExportFilter final : public CQtMovieExportFilter {
 public:
  CQtDeviceExportFilter(const char* name, IUnknown* outer, HRESULT* result)
      : CQtMovieExportFilter(name, outer, *clsid, subtype, result) {}
};

// Allocation failure is reported through result and a null return, not by an exception, which must
// not cross a COM boundary. A failure inside the constructor also arrives in result, but then the
// filter is still returned, so the caller has to check both.
template <const CLSID* clsid, OSType subtype>
CUnknown* Create(const char* name, IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CQtDeviceExportFilter<clsid, subtype>(name, outer, result);
  if (!filter) *result = E_OUTOFMEMORY;
  return filter;
}

CUnknown* Create3gp(IUnknown* o, HRESULT* r) {
  return Create<&CLSID_Qt3gpExport, QtFourCC("3gpp")>("Zandoro QT 3GP Export", o, r);
}
CUnknown* CreateMp4(IUnknown* o, HRESULT* r) {
  return Create<&CLSID_QtMp4Export, QtFourCC("mpg4")>("Zandoro QT MP4 Export", o, r);
}
// Registered as "Apple TV"; the filter names itself without the blank.
CUnknown* CreateAppleTv(IUnknown* o, HRESULT* r) {
  return Create<&CLSID_QtAppleTvExport, QtFourCC("M4VH")>("Zandoro QT AppleTv Export", o, r);
}
CUnknown* CreateIPhone(IUnknown* o, HRESULT* r) {
  return Create<&CLSID_QtIPhoneExport, QtFourCC("M4VP")>("Zandoro QT iPhone Export", o, r);
}
CUnknown* CreateIPod(IUnknown* o, HRESULT* r) {
  // The blank belongs to the subtype, which has four characters.
  return Create<&CLSID_QtIPodExport, QtFourCC("M4V ")>("Zandoro QT iPod Export", o, r);
}
CUnknown* CreateMov(IUnknown* o, HRESULT* r) {
  return Create<&CLSID_QtMovExport, QtFourCC("MooV")>("Zandoro QT MOV Export", o, r);
}

// Two rendered inputs of any type.
const AMOVIESETUP_MEDIATYPE kAny = {&GUID_NULL, &GUID_NULL};
// The flags say that the pin is rendered, is not an output, and may be neither absent nor present
// more than once.
const AMOVIESETUP_PIN kPins[] = {{u"Video Input", TRUE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAny},
                                 {u"Audio Input", TRUE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAny}};

// MERIT_DO_NOT_USE keeps the filter graph manager from choosing these filters when it connects
// pins by itself; an application has to add them explicitly. The 2 must match the number of
// entries in kPins.
#define LYRA_SETUP(var, clsid, name) const AMOVIESETUP_FILTER var = {&clsid, name, MERIT_DO_NOT_USE, 2, kPins, 0}
LYRA_SETUP(k3gp, CLSID_Qt3gpExport, u"Zandoro QT 3GP Export");
LYRA_SETUP(kMp4, CLSID_QtMp4Export, u"Zandoro QT MP4 Export");
LYRA_SETUP(kAppleTv, CLSID_QtAppleTvExport, u"Zandoro QT Apple TV Export");
LYRA_SETUP(kIPhone, CLSID_QtIPhoneExport, u"Zandoro QT iPhone Export");
LYRA_SETUP(kIPod, CLSID_QtIPodExport, u"Zandoro QT iPod Export");
LYRA_SETUP(kEncoder, mediafilters::CLSID_QtEncoderFilter, u"Zandoro QuickTime Encoder");
LYRA_SETUP(kMov, CLSID_QtMovExport, u"Zandoro QT MOV Export");
#undef LYRA_SETUP

}  // namespace

// The class id in a row has to agree with the one in its create function and setup record, as the
// compiler does not compare them. A new row needs a higher kModuleRowCount: too small a count
// fails to compile, too large a one leaves zeroed rows.
const CFactoryTemplate kModuleTemplates[kModuleRowCount] = {
    {u"Zandoro QT 3GP Export", &CLSID_Qt3gpExport, Create3gp, nullptr, &k3gp},
    {u"Zandoro QT MP4 Export", &CLSID_QtMp4Export, CreateMp4, nullptr, &kMp4},
    {u"Zandoro QT Apple TV Export", &CLSID_QtAppleTvExport, CreateAppleTv, nullptr, &kAppleTv},
    {u"Zandoro QT iPhone Export", &CLSID_QtIPhoneExport, CreateIPhone, nullptr, &kIPhone},
    {u"Zandoro QT iPod Export", &CLSID_QtIPodExport, CreateIPod, nullptr, &kIPod},
    {u"Zandoro QuickTime Encoder", &mediafilters::CLSID_QtEncoderFilter, CreateQtEncoder, nullptr, &kEncoder},
    {u"Zandoro QT MOV Export", &CLSID_QtMovExport, CreateMov, nullptr, &kMov},
};

}  // namespace exportfilters
