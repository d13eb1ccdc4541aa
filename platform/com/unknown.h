// IUnknown, the root of every COM-shaped object in the suite, and the small
// pieces every implementation shares.
//
// Reference counts are atomic: a filter is released from whatever thread holds
// the last reference (a streaming thread, the graph's owner). QueryInterface
// hands out an added reference or nothing; a failed call leaves *object null.
// An object that is aggregated forwards its IUnknown to the outer object; its
// own lifetime is held by the outer object's non-delegating reference (see
// dshow's CUnknown).
#pragma once

#include <atomic>
#include <utility>

#include "platform/com/guid.h"
#include "platform/win32/types.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define PURE = 0

// Errors of class creation and of the graph runtime that the system's code compares.
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0)
#define HRESULT_FROM_WIN32(x)                             \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) \
                                : static_cast<HRESULT>((static_cast<uint32_t>(x) & 0x0000FFFF) | 0x80070000u))
#define MAKE_HRESULT(sev, fac, code)                                                             \
  static_cast<HRESULT>((static_cast<uint32_t>(sev) << 31) | (static_cast<uint32_t>(fac) << 16) | \
                       static_cast<uint32_t>(code))

inline constexpr IID IID_IUnknown = com::MakeGuid("00000000-0000-0000-C000-000000000046");
inline constexpr IID IID_IClassFactory = com::MakeGuid("00000001-0000-0000-C000-000000000046");
inline constexpr IID IID_IPersist = com::MakeGuid("0000010C-0000-0000-C000-000000000046");

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

namespace com {

// Hands out `self` as `iid` with an added reference.
template <class Interface>
inline HRESULT GetInterface(Interface* self, void** object) {
  if (!object) return E_POINTER;
  *object = self;
  self->AddRef();
  return S_OK;
}

// A counted reference to an interface: released at scope end, copied with an
// added reference. Attach/Detach take over or give up an existing reference.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(T* p) : p_(p) {  // NOLINT: adds a reference, as assignment from a raw pointer does
    if (p_) p_->AddRef();
  }
  Ptr(const Ptr& other) : Ptr(other.p_) {}
  Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~Ptr() { Reset(); }
  Ptr& operator=(const Ptr& other) {
    Ptr copy(other);
    std::swap(p_, copy.p_);
    return *this;
  }
  Ptr& operator=(Ptr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  Ptr& operator=(T* p) { return *this = Ptr(p); }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  // For out-parameters: releases what is held and hands the slot.
  T** Receive() {
    Reset();
    return &p_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Queries `source` for this interface.
  template <class U>
  HRESULT QueryFrom(U* source, REFIID iid) {
    Reset();
    if (!source) return E_POINTER;
    return source->QueryInterface(iid, reinterpret_cast<void**>(&p_));
  }

 private:
  T* p_ = nullptr;
};

}  // namespace com
