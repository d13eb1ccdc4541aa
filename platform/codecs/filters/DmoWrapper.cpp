/*
 * Creates the filter, exposes IDMOWrapperFilter beside the base filter's interfaces, and answers
 * Init with one fixed failure without looking at the class ids.
 */
#include "platform/codecs/filters/DmoWrapper.h"

#include <new>

namespace codecs {

CUnknown* CDmoWrapper::CreateInstance(IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CDmoWrapper(outer, result);
  // A failed allocation is reported through the result as well as by the null pointer.
  if (!filter && result) *result = E_OUTOFMEMORY;
  return filter;
}

CDmoWrapper::CDmoWrapper(IUnknown* outer, HRESULT* result)
    : CBaseFilter("DMO Wrapper Filter", outer, &m_lock, CLSID_DMOWrapperFilter, result) {}

HRESULT CDmoWrapper::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (iid == IID_IDMOWrapperFilter) return GetInterface(static_cast<IDMOWrapperFilter*>(this), object);
  return CBaseFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CDmoWrapper::Init(REFCLSID, REFCLSID) { return REGDB_E_CLASSNOTREG; }

}  // namespace codecs
