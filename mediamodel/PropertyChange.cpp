/*
 * Passes text loading on to the persistence utilities' own loader.
 */
#include "mediamodel/PropertyChange.h"

#include "uikit/storage/PersistStorageUtils.h"

void LoadText(CPersistStorage& storage, const char* key, CString& text) { UPersistUtils::Load(storage, key, text); }
