/*
 * Keeps named variants in a map and interface pointers in plain members, so each destructor gives
 * back what its class took. An enumerator hands out monikers; a moniker hands out its bag through
 * BindToStorage, or a new object through BindToObject, which is loaded from that same bag before
 * the caller gets it. Fill the bag before binding, since loading happens during the call. The
 * mutex guards the map in Read and Write, while the enumerator's position has no lock.
 */
#include "platform/com/propertybag.h"

#include <cstring>

#include "platform/com/com.h"

namespace com {

namespace {

std::u16string Key(LPCOLESTR name) {
  std::u16string key;
  if (name)
    for (const OLECHAR* p = name; *p; ++p) key.push_back(*p);
  return key;
}

}  // namespace

CPropertyBag::~CPropertyBag() {
  // The map frees only its nodes; strings and references inside the variants have to be cleared by
  // hand.
  for (auto& [name, value] : mValues) VariantClear(&value);
}

HRESULT CPropertyBag::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPropertyBag) return GetInterface(static_cast<IPropertyBag*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (!name || !value) return E_POINTER;
  // Held until the copy is made, so that a Write on another thread cannot clear the stored variant
  // halfway through.
  std::lock_guard<std::mutex> hold(mLock);
  auto it = mValues.find(Key(name));
  if (it == mValues.end()) return E_INVALIDARG;
  if (value->vt != VT_EMPTY && value->vt != it->second.vt) {
    bool number = it->second.vt == VT_I4 || it->second.vt == VT_UI4;
    bool wantsNumber = value->vt == VT_I4 || value->vt == VT_UI4;
    // VT_I4 and VT_UI4 stand in for each other by sharing the same 32 bits, with no range check: a
    // stored VT_I4 of -1 read as VT_UI4 gives 4294967295.
    if (!(number && wantsNumber)) return E_FAIL;
    VARTYPE wanted = value->vt;
    VariantInit(value);
    value->vt = wanted;
    value->lVal = it->second.lVal;
    return S_OK;
  }
  VariantInit(value);
  return VariantCopy(value, &it->second);
}

HRESULT CPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  VARIANT copy;
  VariantInit(&copy);
  // Copied before the lock and the map are touched, so a failed copy leaves the old value in place
  // and adds no empty entry.
  HRESULT hr = VariantCopy(&copy, value);
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> hold(mLock);
  VARIANT& slot = mValues[Key(name)];
  // A new name starts as a zeroed variant, VT_EMPTY, which clears harmlessly; an existing one
  // frees its old value here.
  VariantClear(&slot);
  // A plain assignment moves ownership into the map, so `copy` must not be cleared afterwards.
  slot = copy;
  return S_OK;
}

void CPropertyBag::WriteText(const std::string& name, const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = AllocString(text);
  std::u16string key = Widen(name);
  Write(key.c_str(), &v);
  // Write stored a copy of its own, so the string allocated above is still ours to free.
  VariantClear(&v);
}

void CPropertyBag::WriteNumber(const std::string& name, LONG number) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = number;
  std::u16string key = Widen(name);
  Write(key.c_str(), &v);
}

CObjectMoniker* CObjectMoniker::Create(const std::string& displayName, REFCLSID clsid, IPropertyBag* bag) {
  return new CObjectMoniker(displayName, clsid, bag);
}

CObjectMoniker::CObjectMoniker(const std::string& displayName, REFCLSID clsid, IPropertyBag* bag)
    : mDisplayName(Widen(displayName)), mClsid(clsid), mBag(bag) {
  if (mBag) mBag->AddRef();
}

CObjectMoniker::~CObjectMoniker() {
  if (mBag) mBag->Release();
}

HRESULT CObjectMoniker::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IMoniker || iid == IID_IPersist)
    return GetInterface(static_cast<IMoniker*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CObjectMoniker::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_ObjectMoniker;
  return S_OK;
}

HRESULT CObjectMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (mClsid == GUID_NULL) return REGDB_E_CLASSNOTREG;
  IUnknown* made = nullptr;
  HRESULT hr = CoCreateInstance(mClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made));
  if (FAILED(hr)) return hr;
  // An object that keeps its settings in a bag is loaded from ours (a device
  // filter learns which device it is); a failed load fails the binding.
  IPersistPropertyBag* persist = nullptr;
  if (mBag && SUCCEEDED(made->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
    // Loading comes before the caller's interface is asked for, so a caller never receives an
    // object whose load failed.
    hr = persist->Load(mBag, nullptr);
    persist->Release();
  }
  if (SUCCEEDED(hr)) hr = made->QueryInterface(iid, object);
  // Drops the creation reference: on success the caller's own reference keeps the object alive, on
  // failure nothing here holds it any more.
  made->Release();
  if (FAILED(hr)) *object = nullptr;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CObjectMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!mBag) return E_NOINTERFACE;
  return mBag->QueryInterface(iid, object);
}

HRESULT CObjectMoniker::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) {
  if (!name) return E_POINTER;
  // Counts the terminator, which c_str() supplies: a name of 3 characters takes (3 + 1) * 2 = 8
  // bytes. The caller frees the block with CoTaskMemFree.
  size_t bytes = (mDisplayName.size() + 1) * sizeof(OLECHAR);
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!text) {
    *name = nullptr;
    return E_OUTOFMEMORY;
  }
  std::memcpy(text, mDisplayName.c_str(), bytes);
  *name = text;
  return S_OK;
}

CEnumMoniker* CEnumMoniker::Create(const std::vector<IMoniker*>& monikers) { return new CEnumMoniker(monikers); }

CEnumMoniker::CEnumMoniker(const std::vector<IMoniker*>& monikers) : mItems(monikers) {
  for (IMoniker* m : mItems) m->AddRef();
}

CEnumMoniker::~CEnumMoniker() {
  for (IMoniker* m : mItems) m->Release();
}

HRESULT CEnumMoniker::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IEnumMoniker) return GetInterface(static_cast<IEnumMoniker*>(this), object);
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CEnumMoniker::Next(ULONG count, IMoniker** monikers, ULONG* fetched) {
  // Without `fetched` a caller could not tell how many of several pointers were filled, so it may
  // be null only for a count of 0 or 1.
  if (!monikers || (count > 1 && !fetched)) return E_POINTER;
  ULONG n = 0;
  while (n < count && mNext < mItems.size()) {
    monikers[n] = mItems[mNext++];
    monikers[n]->AddRef();
    ++n;
  }
  if (fetched) *fetched = n;
  // With 3 items and mNext at 2, Next(2) stores one moniker, sets *fetched to 1 and returns
  // S_FALSE. The caller releases each moniker it got.
  return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumMoniker::Skip(ULONG count) {
  size_t left = mItems.size() - mNext;
  // Compared with what is left rather than added first, so a huge count cannot wrap mNext. At 1 of
  // 3 items, Skip(5) stops at 3.
  if (count > left) {
    mNext = mItems.size();
    return S_FALSE;
  }
  mNext += count;
  return S_OK;
}

HRESULT CEnumMoniker::Reset() {
  mNext = 0;
  return S_OK;
}

HRESULT CEnumMoniker::Clone(IEnumMoniker** copy) {
  if (!copy) return E_POINTER;
  CEnumMoniker* clone = new CEnumMoniker(mItems);
  // The clone goes on from the current position, with references of its own taken by its
  // constructor.
  clone->mNext = mNext;
  *copy = clone;
  return S_OK;
}

}  // namespace com
