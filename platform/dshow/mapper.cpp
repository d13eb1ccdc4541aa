// The filter mapper in the process's class table (CLSID_FilterMapper2): the
// base classes' write path (dshow/base/mapper.h), registered here once, by the
// runtime library, which stays loaded for the life of the process.
#include "platform/com/com.h"
#include "platform/dshow/base/mapper.h"

namespace {
com::ClassRegistrar gFilterMapperClass(CLSID_FilterMapper2, &dshow::base::CreateFilterMapper2, "Filter Mapper");
}  // namespace
