// The runtime library as the engine loads it at run time (by its absolute
// path, beside the filter modules): WMCreateProfileManager, and the ASF
// writer's class for the registration tool and COM.
#include "platform/dshow/base/factory.h"
#include "platform/wmf/writer/AsfWriter.h"

namespace {
const CFactoryTemplate kTemplates[] = {
    {u"WM ASF Writer", &CLSID_WMAsfWriter, &wmf::CAsfWriter::CreateInstance, nullptr, nullptr},
};
}  // namespace

LYRA_FILTER_MODULE(kTemplates)
