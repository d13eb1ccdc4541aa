#include "platform/wmf/writer/Register.h"

#include <mutex>

#include "platform/com/com.h"
#include "platform/wmf/writer/AsfWriter.h"

namespace wmf {

namespace {

IUnknown* CreateWriter(IUnknown* outer, HRESULT* result) {
  *result = S_OK;
  CUnknown* object = CAsfWriter::CreateInstance(outer, result);
  if (!object) {
    if (SUCCEEDED(*result)) *result = E_OUTOFMEMORY;
    return nullptr;
  }
  if (FAILED(*result)) {
    delete object;
    return nullptr;
  }
  object->NonDelegatingAddRef();
  return object->GetInner();
}

}  // namespace

void RegisterAsfWriter() {
  static std::once_flag once;
  std::call_once(once, [] { com::RegisterClass(CLSID_WMAsfWriter, &CreateWriter, "WM ASF Writer"); });
}

}  // namespace wmf
