/*
 * Rewrites decoder rows of a property list in place, turning each class id found in a catalogue
 * into that decoder's name.
 */
#include "studioui/runtime/DecoderGuids.h"

#include <cstring>

#include "corekit/persist/GuidUtils.h"
#include "datakit/PropertyList.h"
#include "graphengine/graph/DecoderInfo.h"

void UDecoderGuids::ReplaceGuid(CPropertyList& list) {
  for (int i = 0; i < list.GetValueCount(); ++i) {
    CPropertyValue* value = list.GetValue(i);
    if (!value || std::strcmp(value->GetName(), "  Decoder") != 0) continue;
    const GUID id = UGuidUtils::GuidFromString(value->GetValue());
    if (id == GUID_NULL) continue;
    // Only a decoder the catalogues know gives a name; any other text stays.
    CDecoderItem* decoder = CVideoDecoderInfo::sDecoderInfo ? CVideoDecoderInfo::sDecoderInfo->Find(id) : nullptr;
    // The audio catalogue is asked only when the video one is absent or lacks the id; either
    // pointer may be null.
    if (!decoder && CAudioDecoderInfo::sDecoderInfo) decoder = CAudioDecoderInfo::sDecoderInfo->Find(id);
    if (decoder) value->SetValue(decoder->GetName());
  }
}
