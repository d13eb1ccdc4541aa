// The descriptive tags of a media file as (tag id, text) pairs, kept in the
// order of the tags' friendly names.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"

class CMediaTags : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tagv");
  static constexpr const char* kValuesTag = "values";
  static constexpr const char* kAlbumTag = "TAL";

  CMediaTags();
  CMediaTags(const CMediaTags& other);
  // Clears this list, then adds a clone of each item of the source.
  CMediaTags& operator=(const CMediaTags& other);
  ~CMediaTags() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The first item with exactly that id, or null.
  CNamedValue* FindValue(const char* id) const;
  // An empty text removes (and deletes) the tag; otherwise the tag's text is
  // set, or a new tag is inserted in tag order.
  void AddValue(const char* id, const char* text);
  // Inserts the item in tag order; the list owns it.
  void AddValue(CNamedValue* value);
  // Takes exactly that item out without deleting it.
  void RemoveValue(CNamedValue* value);
  // Null out of range.
  CNamedValue* GetValue(int index) const { return static_cast<CNamedValue*>(mValues.GetAt(index)); }
  int GetValueCount() const { return mValues.GetItemCount(); }
  CPersistList& GetValues() { return mValues; }

  // The album text ("TAL"), or the empty text.
  CString GetAlbum() const;
  void SetAlbum(const char* album);

  // The tag order: by friendly name when the tag-name table exists, else by
  // id; never 0, so equal ones go after those already listed.
  static int CompareTags(const void* a, const void* b);

 protected:
  CPersistList mValues;
};
