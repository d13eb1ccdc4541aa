/*
 * Sets up the persistent list of media files; the list template, given the item tag, does the
 * work.
 */
#include "mediamodel/MediaList2.h"

IMPLEMENT_PERSISTENT_CLASS(CMediaList2, TOwnedItemList<CMediaFile2>, kType)

CMediaList2::CMediaList2() : TOwnedItemList(kFilesTag) {}
CMediaList2::CMediaList2(const CMediaList2& other) = default;
CMediaList2& CMediaList2::operator=(const CMediaList2& other) = default;
CMediaList2::~CMediaList2() = default;
