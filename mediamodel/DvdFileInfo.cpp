/*
 * Copies, stores and loads three numbers, a title and a first and last chapter. Saving and loading
 * handle the base part first and then use the same three tags. The property macros at the end
 * supply the setters together with their validate and side-effect hooks.
 */
#include "mediamodel/DvdFileInfo.h"

IMPLEMENT_PERSISTENT_CLASS(CDvdFileInfo, CPersistObject, kType)

CDvdFileInfo::CDvdFileInfo() : mTitle(0), mFirstChapter(0), mLastChapter(0) {}

CDvdFileInfo::CDvdFileInfo(const CDvdFileInfo& other)
    : CPersistObject(other),
      mTitle(other.mTitle),
      mFirstChapter(other.mFirstChapter),
      mLastChapter(other.mLastChapter) {}

CDvdFileInfo& CDvdFileInfo::operator=(const CDvdFileInfo& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mTitle = other.mTitle;
  mFirstChapter = other.mFirstChapter;
  mLastChapter = other.mLastChapter;
  return *this;
}

CDvdFileInfo::~CDvdFileInfo() = default;

void CDvdFileInfo::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kTitleTag, mTitle);
  storage.Save(kFirstChapterTag, mFirstChapter);
  storage.Save(kLastChapterTag, mLastChapter);
}

// The values are read straight into the fields, so the Validate functions do not run on them.
void CDvdFileInfo::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kTitleTag, mTitle);
  storage.Load(kFirstChapterTag, mFirstChapter);
  storage.Load(kLastChapterTag, mLastChapter);
}

// Each property is handled alone; nothing here compares the first chapter with the last.
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdFileInfo, Title, USHORT, USHORT, mTitle, kTitleChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdFileInfo, FirstChapter, USHORT, USHORT, mFirstChapter, kFirstChapterChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdFileInfo, LastChapter, USHORT, USHORT, mLastChapter, kLastChapterChanged)
