// The module's four exported entry points over its factory table.
#include "mediafilters/Filters.h"

LYRA_FILTER_MODULE(mediafilters::kModuleTemplates)
