/*
 * Enters CreateWriter in the class table, so that creating CLSID_WMAsfWriter through that table
 * runs CAsfWriter::CreateInstance by way of the DirectShow factory helper, with the outer object
 * and result passed along.
 */
#include "platform/wmf/writer/Register.h"

#include <mutex>

#include "platform/com/com.h"
#include "platform/dshow/base/factory.h"
#include "platform/wmf/writer/AsfWriter.h"

namespace wmf {

namespace {

IUnknown* CreateWriter(IUnknown* outer, HRESULT* result) {
  return dshow::base::NewForClassTable(&CAsfWriter::CreateInstance, outer, result);
}

}  // namespace

void RegisterAsfWriter() {
  static std::once_flag once;
  std::call_once(once, [] { com::RegisterClass(CLSID_WMAsfWriter, &CreateWriter, "WM ASF Writer"); });
}

}  // namespace wmf
