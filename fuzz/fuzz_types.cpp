// The all-types class of the storage tests, registered for the fuzz targets.
#include "fuzz_types.h"

#include "corekit/persist/MetaClass.h"

namespace {

CPersistObject* CreateAllTypes() { return new CFuzzAllTypes; }

struct Registration {
  CMetaClass meta;
  Registration() {
    meta.SetType(CFuzzAllTypes::kType);
    meta.SetNewObjectFunc(&CreateAllTypes);
  }
} sRegistration;

}  // namespace
