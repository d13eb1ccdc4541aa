// CUnknown: the IUnknown every object of the base classes is built on.
//
// An object has two IUnknowns. The non-delegating one (NonDelegatingQueryInterface,
// NonDelegatingAddRef, NonDelegatingRelease, reached through GetInner()) holds
// the object's own reference count and answers its own interfaces. The public
// IUnknown of each interface the object implements (DECLARE_IUNKNOWN) forwards
// to the owner: the outer object when the object is aggregated, else the
// object's own non-delegating IUnknown. An aggregating outer object keeps the
// inner object's GetInner() pointer and releases it when it goes; the inner
// object never holds a reference on its outer one.
//
// Reference counts are atomic: the last Release, from whatever thread, deletes
// the object. Every live CBaseObject is counted per module (the base classes are
// linked into each module on their own), which DllCanUnloadNow reads.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

class INonDelegatingUnknown {
 public:
  virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG NonDelegatingAddRef() = 0;
  virtual ULONG NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatingUnknown() = default;
};

// Counts live objects of this module; the name is for diagnostics only.
class CBaseObject {
 public:
  explicit CBaseObject(const char* name);
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;
  virtual ~CBaseObject();

  const char* ObjectName() const { return m_pName; }
  // Objects of this module alive now.
  static LONG ObjectsActive();

 protected:
  const char* m_pName;
};

class CUnknown : public INonDelegatingUnknown, public CBaseObject {
 public:
  // `outer` null: not aggregated. `result` is not touched here (a subclass sets
  // it on failure); it is there so every constructor has the same shape.
  CUnknown(const char* name, IUnknown* outer, HRESULT* result = nullptr);
  ~CUnknown() override = default;

  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // The controlling IUnknown: the outer object, or the non-delegating one.
  IUnknown* GetOwner() const { return m_pUnknown; }
  // The non-delegating IUnknown as an IUnknown (what an aggregator keeps and
  // what a class factory hands out).
  IUnknown* GetInner() { return &m_inner; }
  LONG RefCount() const { return m_cRef.load(); }

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  // The non-delegating IUnknown spelled as an IUnknown.
  class NonDelegating final : public IUnknown {
   public:
    explicit NonDelegating(CUnknown* self) : m_self(self) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
      return m_self->NonDelegatingQueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_self->NonDelegatingAddRef(); }
    ULONG Release() override { return m_self->NonDelegatingRelease(); }

   private:
    CUnknown* m_self;
  };
  NonDelegating m_inner{this};
  IUnknown* const m_pUnknown;
};

// The public IUnknown of an interface the class implements: forwards to the owner.
#define DECLARE_IUNKNOWN                                                                                     \
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
  ULONG AddRef() override { return GetOwner()->AddRef(); }                                                   \
  ULONG Release() override { return GetOwner()->Release(); }

// Hands out `self` as the interface asked for, with an added reference through
// the owner; E_POINTER for a null out-pointer.
using com::GetInterface;

namespace dshow::base {
// Server locks of this module (IClassFactory::LockServer).
void LockModule(bool lock);
LONG ModuleLocks();
}  // namespace dshow::base
