// The module's four exported entry points over its factory table.
#include "exportfilters/DeviceExportFilters.h"

LYRA_FILTER_MODULE(exportfilters::kModuleTemplates)
