/*
 * Looks up the runtime's classes in the class table and registers none here.
 */
#include "platform/dshow/runtime.h"

#include "platform/com/com.h"
#include "platform/dshow/guids.h"

namespace dshow {

bool LinkRuntime() {
  // One missing class is enough for false, which doesn't tell which.
  return com::IsClassRegistered(CLSID_FilterGraph) && com::IsClassRegistered(CLSID_SystemClock) &&
         com::IsClassRegistered(CLSID_SystemDeviceEnum);
}

}  // namespace dshow
