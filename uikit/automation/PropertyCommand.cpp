/*
 * Turns typed property reads and writes into late-bound IDispatch calls. Readers go through
 * GetTyped, which fetches a VARIANT, checks its type tag and hands it to a small lambda. Number
 * and object writers go through PutTyped, which fills a VARIANT and puts it, while setStrProp does
 * this itself because it has a string to free. Both directions end in _invoke, the one place that
 * looks up and runs a member, so its null check and failure codes apply to them too.
 */
#include "uikit/automation/PropertyCommand.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The longest text setStrProp sends, terminator included.
constexpr size_t kMaxTextUnits = 4096;

// A property's value of one type: the failure of the call, S_FALSE for
// another type, else S_OK with `take` run on the value.
template <class Take>
HRESULT GetTyped(CPropertyCommand& command, LPCOLESTR name, VARTYPE type, Take take) {
  // The match is exact and nothing is converted: a property that answers VT_I2 with 5 makes
  // getIntProp return S_FALSE and leave the caller's value as it was.
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = command.get(name, &result);
  if (FAILED(hr)) return hr;
  hr = S_FALSE;
  if (result.vt == type) {
    take(result);
    hr = S_OK;
  }
  // Frees a string or releases an object the call returned, also when the type did not match. A
  // lambda that keeps the reference must empty the variant first.
  VariantClear(&result);
  return hr;
}

}  // namespace

CPropertyCommand::CPropertyCommand(IDispatch* dispatch) : mDispatch(dispatch) {
  if (mDispatch) mDispatch->AddRef();
}

CPropertyCommand::~CPropertyCommand() {
  if (mDispatch) mDispatch->Release();
  mDispatch = nullptr;
}

HRESULT CPropertyCommand::_invoke(LPCOLESTR name, WORD flags, DISPPARAMS* params, VARIANT* result) {
  if (!mDispatch) return E_INVALIDARG;
  DISPID id = 0;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = mDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // With no exception record passed, an error raised by the member arrives as its HRESULT alone,
  // without description text.
  return mDispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, params, result, nullptr, nullptr);
}

HRESULT CPropertyCommand::invoke(LPCOLESTR name, VARIANT* arguments, ULONG count, VARIANT* result, WORD flags) {
  // Automation expects positional arguments last first and the array is passed on as it stands, so
  // for f(a, b) the caller puts b in arguments[0].
  DISPPARAMS params{arguments, nullptr, static_cast<UINT>(count), 0};
  return _invoke(name, flags, &params, result);
}

HRESULT CPropertyCommand::invoke(LPCOLESTR name, VARIANT* arguments, ULONG count, VARIANT* result) {
  return invoke(name, arguments, count, result, DISPATCH_METHOD);
}

HRESULT CPropertyCommand::get(LPCOLESTR name, VARIANT* result) {
  DISPPARAMS params{nullptr, nullptr, 0, 0};
  return _invoke(name, DISPATCH_PROPERTYGET, &params, result);
}

HRESULT CPropertyCommand::put(LPCOLESTR name, VARIANT* value) {
  // A property put must label its new value with this id, which is why one named argument is
  // counted below.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{value, &named, 1, 1};
  return _invoke(name, DISPATCH_PROPERTYPUT, &params, nullptr);
}

HRESULT CPropertyCommand::getStrProp(LPCOLESTR name, char* text, unsigned int size) {
  if (!text) return S_FALSE;
  return GetTyped(*this, name, VT_BSTR, [&](const VARIANT& v) {
    if (size == 0) return;
    std::string narrow = v.bstrVal ? com::Narrow(v.bstrVal, SysStringLen(v.bstrVal)) : std::string();
    // One byte is kept for the terminator: with size 4, "Hello" becomes "Hel". Size 0 returned
    // above, since size - 1 would wrap round.
    size_t n = std::min<size_t>(narrow.size(), size - 1);
    std::memcpy(text, narrow.data(), n);
    text[n] = '\0';
  });
}

HRESULT CPropertyCommand::getIntProp(LPCOLESTR name, int& value) {
  return GetTyped(*this, name, VT_I4, [&](const VARIANT& v) { value = v.lVal; });
}

HRESULT CPropertyCommand::getBoolProp(LPCOLESTR name, bool& value) {
  return GetTyped(*this, name, VT_BOOL, [&](const VARIANT& v) { value = v.boolVal != 0; });
}

HRESULT CPropertyCommand::getDoubleProp(LPCOLESTR name, double& value) {
  return GetTyped(*this, name, VT_R8, [&](const VARIANT& v) { value = v.dblVal; });
}

HRESULT CPropertyCommand::getDateProp(LPCOLESTR name, double& value) {
  return GetTyped(*this, name, VT_DATE, [&](const VARIANT& v) { value = v.date; });
}

HRESULT CPropertyCommand::getDispProp(LPCOLESTR name, IDispatch** value) {
  if (!value) return S_FALSE;
  *value = nullptr;
  return GetTyped(*this, name, VT_DISPATCH, [&](VARIANT& v) {
    *value = v.pdispVal;  // the caller takes the call's reference
    // Without this, VariantClear in GetTyped would release the reference just handed over.
    v.vt = VT_EMPTY;
  });
}

HRESULT CPropertyCommand::setStrProp(LPCOLESTR name, const char* text) {
  std::u16string wide = com::Widen(text ? text : "");
  if (wide.size() > kMaxTextUnits - 1) wide.resize(kMaxTextUnits - 1);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  HRESULT hr = put(name, &value);
  // The string was allocated here, so it is freed whether or not the put succeeded.
  VariantClear(&value);
  return hr;
}

namespace {

template <class Set>
HRESULT PutTyped(CPropertyCommand& command, LPCOLESTR name, VARTYPE type, Set set) {
  VARIANT value;
  VariantInit(&value);
  value.vt = type;
  set(value);
  // No VariantClear follows: the numbers own nothing, and clearing in setDispProp's case would
  // release the caller's own reference.
  return command.put(name, &value);
}

}  // namespace

HRESULT CPropertyCommand::setIntProp(LPCOLESTR name, int value) {
  return PutTyped(*this, name, VT_I4, [&](VARIANT& v) { v.lVal = value; });
}

HRESULT CPropertyCommand::setBoolProp(LPCOLESTR name, bool value) {
  return PutTyped(*this, name, VT_BOOL, [&](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT CPropertyCommand::setDoubleProp(LPCOLESTR name, double value) {
  return PutTyped(*this, name, VT_R8, [&](VARIANT& v) { v.dblVal = value; });
}

HRESULT CPropertyCommand::setDateProp(LPCOLESTR name, double value) {
  return PutTyped(*this, name, VT_DATE, [&](VARIANT& v) { v.date = value; });
}

HRESULT CPropertyCommand::setDispProp(LPCOLESTR name, IDispatch* value) {
  return PutTyped(*this, name, VT_DISPATCH, [&](VARIANT& v) { v.pdispVal = value; });
}
