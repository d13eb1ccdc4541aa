/*
 * Counts references per object and, in two atomics shared by the whole module, the live objects
 * and server locks.
 */
#include "platform/dshow/base/unknown.h"

namespace {
std::atomic<LONG> gObjects{0};
std::atomic<LONG> gLocks{0};
}  // namespace

CBaseObject::CBaseObject(const char* name) : m_pName(name ? name : "") { ++gObjects; }
CBaseObject::~CBaseObject() { --gObjects; }
LONG CBaseObject::ObjectsActive() { return gObjects.load(); }

CUnknown::CUnknown(const char* name, IUnknown* outer, HRESULT*)
    : CBaseObject(name), m_pUnknown(outer ? outer : &m_inner) {}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // m_inner answers even for an aggregated object, because the owner would lead to the outer
  // object instead.
  if (iid == IID_IUnknown) return GetInterface(&m_inner, object);
  *object = nullptr;
  return E_NOINTERFACE;
}

// The count of a new object is 0, so its creator must take a reference before any release.
ULONG CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG CUnknown::NonDelegatingRelease() {
  LONG left = --m_cRef;
  if (left == 0) {
    // Guards against a reference taken and dropped again inside the destructor.
    m_cRef = 1;
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left > 0 ? left : 0);
}

namespace dshow::base {
// Unlocking at a count of 0 changes nothing.
void LockModule(bool lock) {
  if (lock)
    ++gLocks;
  else if (gLocks.load() > 0)
    --gLocks;
}
LONG ModuleLocks() { return gLocks.load(); }
}  // namespace dshow::base
