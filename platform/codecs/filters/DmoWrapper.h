// The DMO wrapper filter. It would host a DirectX Media Object; none exists
// on this platform, so Init fails as the platform's does for a DMO that is
// not installed (the class is not registered), and the filter keeps no pins.
#pragma once

#include "platform/dshow/base/filter.h"

namespace codecs {

class CDmoWrapper final : public CBaseFilter, public IDMOWrapperFilter {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CDmoWrapper(IUnknown* outer, HRESULT* result);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }

  // REGDB_E_CLASSNOTREG for every DMO: none is installed.
  HRESULT Init(REFCLSID dmo, REFCLSID category) override;

 private:
  CCritSec m_lock;
};

}  // namespace codecs
