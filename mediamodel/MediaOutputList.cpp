/*
 * Registers the writer list as a persistent class and has its base keep the items under the
 * outputs tag.
 */
#include "mediamodel/MediaOutputList.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaOutputList, TOwnedItemList<CMediaWriter2>, kType)

CMediaOutputList::CMediaOutputList() : TOwnedItemList(kOutputsTag) {}
CMediaOutputList::CMediaOutputList(const CMediaOutputList& other) = default;
CMediaOutputList& CMediaOutputList::operator=(const CMediaOutputList& other) = default;
CMediaOutputList::~CMediaOutputList() = default;
