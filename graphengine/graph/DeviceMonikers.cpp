/*
 * Walks the devices of one category through the COM device enumerator, reads two names for each
 * and passes them to a callback until it declines or the devices run out.
 */
#include "graphengine/graph/DeviceMonikers.h"

#include "platform/com/com.h"
#include "platform/dshow/guids.h"

bool ForEachDeviceMoniker(const GUID& category, DWORD context, const DeviceMonikerVisitor& visit) {
  com::Ptr<ICreateDevEnum> devices;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, context, IID_ICreateDevEnum, devices.ReceiveVoid())))
    return false;
  com::Ptr<IEnumMoniker> monikers;
  // An empty category yields S_FALSE, which is a success code, with no enumerator; hence the
  // comparison with S_OK.
  if (devices->CreateClassEnumerator(category, monikers.Receive(), 0) != S_OK || !monikers) return false;
  monikers->Reset();
  com::Ptr<IMoniker> moniker;
  ULONG fetched = 0;
  while (monikers->Next(1, moniker.Receive(), &fetched) == S_OK && fetched == 1) {
    bool named = false;
    std::string display;
    LPOLESTR text = nullptr;
    if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &text)) && text) {
      display = com::Narrow(text);
      named = true;
    }
    if (text) CoTaskMemFree(text);
    std::string friendly;
    bool hasFriendly = false;
    com::Ptr<IPropertyBag> bag;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())) && bag) {
      VARIANT v;
      VariantInit(&v);
      // The type set beforehand asks the property bag for a string. VariantClear later frees it,
      // after the text has been copied.
      v.vt = VT_BSTR;
      if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) && v.vt == VT_BSTR) {
        friendly = com::Narrow(v.bstrVal);
        hasFriendly = true;
      }
      VariantClear(&v);
    }
    // Stopping early still returns true.
    if (!visit(moniker.get(), display, friendly, named && hasFriendly)) break;
  }
  return true;
}
