// The file-type database: for each file extension the filters that can open
// such a file, in the order in which they are tried, each with the splitters
// that may follow it; every file source the system knows; and the named file
// types. Every list owns its items.
#pragma once

#include "datakit/NamedObject.h"
#include "graphengine/catalog/CatalogClass.h"

// A node in a tree of filters. The class does not record whether it is a source or a splitter;
// that follows from where it sits: at the top of a list it opens the file, under another filter it
// is one that may come next.
class CFilterData : public CNamedObject {
 public:
  // Also passed to the lists that hold filters, including mNext, as the type of their items.
  static constexpr LONG kType = FourCC("fltr");
  static constexpr LONG kIdChanged = FourCC("flts");
  // The tag texts are the stored format, read back by LoadSelf. Changing one cuts the link to data
  // saved under the old text.
  static constexpr const char* kFilterDataIdTag = "id";
  static constexpr const char* kFilterDataNextTag = "next";

  CFilterData();
  CFilterData(const CFilterData& other);
  CFilterData& operator=(const CFilterData& other);
  ~CFilterData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The null id stands for the source the graph builder picks by itself.
  DECLARE_CATALOG_PROPERTY(Id, GUID);
  const GUID& GetId() const { return mId; }

  int GetNextFilterCount() const { return mNext.GetItemCount(); }
  CFilterData* GetNextFilter(int index) const { return mNext.Item<CFilterData>(index); }
  // Typed as the base list, while RemoveFiltersDeep casts the result back to CCatalogList. The
  // member must keep that type for the cast to hold.
  CPersistList& GetNextFilters() { return mNext; }
  // Ownership passes to this filter only when the result is true.
  bool AddNextFilter(CFilterData* filter);
  // Does not delete the filter; the caller owns it afterwards.
  void RemoveNextFilter(CFilterData* filter);
  // Searches direct followers only, and gives null if the id is not among them.
  CFilterData* FindNextFilter(const GUID& id) const;
  // The filter of that id, or a new one appended with the name.
  CFilterData* AddNextFilter(const char* name, const GUID& id);

 protected:
  // GUID_NULL until SetId or LoadSelf gives it a value.
  GUID mId;
  // Alternatives, not a sequence: each item may directly follow this filter, and a longer chain is
  // formed by the items' own mNext lists.
  CCatalogList mNext;
};

// An extension with its options and no filters. File types use it directly, and
// CFileExtensionFilterData builds on it for the part of the database that opens files.
class CFileExtensionData : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("fexf");
  static constexpr LONG kExtensionChanged = FourCC("fexh");
  static constexpr const char* kFileExtensionDataExtensionTag = "extension";
  static constexpr const char* kFileExtensionDataNodesTag = "options";

  CFileExtensionData();
  CFileExtensionData(const CFileExtensionData& other);
  CFileExtensionData& operator=(const CFileExtensionData& other);
  ~CFileExtensionData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Lower-cased; no dot is removed.
  virtual CString ValidateExtension(const char* extension);
  virtual void SideEffectExtensionChanged();
  bool SetExtension(const char* extension);
  const CString& GetExtension() const { return mExtension; }

 protected:
  // Kept lower-case by ValidateExtension and LoadSelf. Code that writes it directly must do the
  // same, or look-ups will miss the record.
  CString mExtension;
  // No accessor is offered here; the list is carried along when the record is copied, saved or
  // loaded.
  CPersistList mOptions;
};

// Ties an extension to its candidate filters. Index 0 is the first to be tried, so inserting at an
// index changes preference and not just layout.
class CFileExtensionFilterData : public CFileExtensionData {
 public:
  static constexpr LONG kType = FourCC("fefd");
  static constexpr const char* kFileExtensionFilterDataFiltersTag = "filters";

  CFileExtensionFilterData();
  CFileExtensionFilterData(const CFileExtensionFilterData& other);
  CFileExtensionFilterData& operator=(const CFileExtensionFilterData& other);
  ~CFileExtensionFilterData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  int GetFilterCount() const { return mFilters.GetItemCount(); }
  CFilterData* GetFilter(int index) const { return mFilters.Item<CFilterData>(index); }
  CPersistList& GetFilters() { return mFilters; }
  // Appends, and takes ownership only on true. The filter's id is not checked against those
  // already listed.
  bool AddFilter(CFilterData* filter);
  // At the index; at the end for a negative index or one past the end.
  bool AddFilter(CFilterData* filter, int index);
  // Leaves the filter alive and owned by the caller, which allows it to be put back at another
  // index to change its rank.
  void RemoveFilter(CFilterData* filter);
  int GetFilterIndex(const CFilterData* filter) const { return mFilters.GetIndex(filter); }
  CFilterData* FindFilter(const GUID& id) const;
  // Returns the filter already listed under the id, with its old name and rank, or appends a new
  // one; null if the list refuses it.
  CFilterData* AddFilter(const char* name, const GUID& id);

 protected:
  // The position of an item is its priority, so this list must not be sorted for display.
  CCatalogList mFilters;
};

// A named group of extensions with flags for video and audio. Its extension records are its own
// and share nothing with the filter records in CFileFilterData.
class CFileTypeData : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("ftyd");
  static constexpr LONG kAllowVideoChanged = FourCC("ftye");
  static constexpr LONG kAllowAudioChanged = FourCC("ftyf");
  static constexpr const char* kFileTypeDataAllowVideoTag = "video";
  static constexpr const char* kFileTypeDataAllowAudioTag = "audio";
  static constexpr const char* kFileTypeDataExtensionsTag = "extensions";

  CFileTypeData();
  CFileTypeData(const CFileTypeData& other);
  CFileTypeData& operator=(const CFileTypeData& other);
  ~CFileTypeData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Both flags start as true in the constructor, so a new type is unrestricted until a caller or a
  // loaded record says otherwise.
  DECLARE_CATALOG_PROPERTY(AllowVideo, bool);
  DECLARE_CATALOG_PROPERTY(AllowAudio, bool);
  bool GetAllowVideo() const { return mAllowVideo; }
  bool GetAllowAudio() const { return mAllowAudio; }

  int GetExtensionCount() const { return mExtensions.GetItemCount(); }
  CFileExtensionData* GetExtension(int index) const { return mExtensions.Item<CFileExtensionData>(index); }
  bool AddExtension(CFileExtensionData* extension);
  void RemoveExtension(CFileExtensionData* extension);
  // The argument may be in any case, but it must have a dot exactly where the stored text has one.
  CFileExtensionData* FindExtension(const char* extension) const;
  // Finds before it creates, so repeated calls with the same extension return the same record.
  CFileExtensionData* AddExtension(const char* extension);

 protected:
  bool mAllowVideo;
  bool mAllowAudio;
  CCatalogList mExtensions;
};

// The root of the database. To open a file, a caller finds the extension record, goes through its
// filters in order and follows each one's next filters; the file sources and file types are
// separate lists that this path does not touch.
class CFileFilterData : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("ffda");
  static constexpr const char* kFileFilterDataFilesTypesTag = "file types";
  static constexpr const char* kFileFilterDataExtensionsTag = "extensions";
  // Holds the file sources in this object's record. The filters of an extension use the same text,
  // but inside the extension's own record.
  static constexpr const char* kFileFilterDataFitlersTag = "filters";

  CFileFilterData();
  CFileFilterData(const CFileFilterData& other);
  CFileFilterData& operator=(const CFileFilterData& other);
  ~CFileFilterData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  int GetFileTypeCount() const { return mFileTypes.GetItemCount(); }
  CFileTypeData* GetFileType(int index) const { return mFileTypes.Item<CFileTypeData>(index); }
  CPersistList& GetFileTypes() { return mFileTypes; }
  bool AddFileType(CFileTypeData* type);
  // Takes out the one type passed in and leaves it to the caller to delete.
  void RemoveFileTypes(CFileTypeData* type);
  CFileTypeData* FindFileType(const char* name) const;
  // The flags are used only when the name is new; an existing type comes back unchanged.
  CFileTypeData* AddFileType(const char* name, bool video, bool audio);

  int GetFileExtensionCount() const { return mExtensions.GetItemCount(); }
  CFileExtensionFilterData* GetFileExtension(int index) const {
    return mExtensions.Item<CFileExtensionFilterData>(index);
  }
  CPersistList& GetFileExtensions() { return mExtensions; }
  bool AddFileExtension(CFileExtensionFilterData* extension);
  void RemoveFileExtension(CFileExtensionFilterData* extension);
  // Null means that the database has no record for the extension. A record that exists may still
  // have no filters, so callers need to check both cases.
  CFileExtensionFilterData* FindExtension(const char* extension) const;
  CFileExtensionFilterData* AddExtension(const char* extension);

  int GetFileSourceCount() const { return mFileSources.GetItemCount(); }
  CFilterData* GetFileSource(int index) const { return mFileSources.Item<CFilterData>(index); }
  bool AddFileSource(CFilterData* source);
  void RemoveFileSource(CFilterData* source);
  CFilterData* FindFileSource(const GUID& id) const;
  CFilterData* AddFileSource(const char* name, const GUID& id);

  // Removes every filter, at any depth, whose id the predicate refuses.
  void RemoveFilters(bool (*known)(const GUID& id));

 protected:
  CCatalogList mFileTypes;
  // Separate from the extension records inside mFileTypes: adding an extension to one does not add
  // it to the other.
  CCatalogList mExtensions;
  // One flat list for the whole database, independent of which extensions use the sources.
  CCatalogList mFileSources;
};

// A chain the user composes for one extension before it joins the database;
// kept in memory only.
class CFileExtensionChain : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("fexc");
  static constexpr LONG kExtensionChanged = FourCC("fexd");
  static constexpr LONG kFileSourceNameChanged = FourCC("fexe");
  static constexpr LONG kFileSourceIdChanged = FourCC("fexf");
  static constexpr LONG kSplitter1NameChanged = FourCC("fexg");
  static constexpr LONG kSplitter1IdChanged = FourCC("fexh");
  static constexpr LONG kSplitter2NameChanged = FourCC("fexi");
  static constexpr LONG kSplitter2IdChanged = FourCC("fexj");

  CFileExtensionChain();
  CFileExtensionChain(const CFileExtensionChain& other);
  CFileExtensionChain& operator=(const CFileExtensionChain& other);
  ~CFileExtensionChain() override;

  DECLARE_PERSISTENT_CLASS();
  // Needs a reader or a first splitter, allows a second splitter only after the first, and wants a
  // name for each part whose id is set. On a failure it returns the message text.
  char* ValidateSelf() override;

  virtual CString ValidateExtension(const char* extension);
  virtual void SideEffectExtensionChanged();
  virtual CString ValidateFileSourceName(const char* name);
  virtual void SideEffectFileSourceNameChanged();
  DECLARE_CATALOG_PROPERTY(FileSourceId, GUID);
  virtual CString ValidateSplitter1Name(const char* name);
  virtual void SideEffectSplitter1NameChanged();
  DECLARE_CATALOG_PROPERTY(Splitter1Id, GUID);
  virtual CString ValidateSplitter2Name(const char* name);
  virtual void SideEffectSplitter2NameChanged();
  DECLARE_CATALOG_PROPERTY(Splitter2Id, GUID);

  bool SetExtension(const char* extension);
  bool SetFileSourceName(const char* name);
  bool SetSplitter1Name(const char* name);
  bool SetSplitter2Name(const char* name);
  const CString& GetExtension() const { return mExtension; }
  const CString& GetFileSourceName() const { return mFileSourceName; }
  const GUID& GetFileSourceId() const { return mFileSourceId; }
  const CString& GetSplitter1Name() const { return mSplitter1Name; }
  const GUID& GetSplitter1Id() const { return mSplitter1Id; }
  const CString& GetSplitter2Name() const { return mSplitter2Name; }
  const GUID& GetSplitter2Id() const { return mSplitter2Id; }

 protected:
  CString mExtension;
  CString mFileSourceName;
  // The three ids start as GUID_NULL, which ValidateSelf reads as "not chosen".
  GUID mFileSourceId;
  CString mSplitter1Name;
  GUID mSplitter1Id;
  CString mSplitter2Name;
  // Only valid together with mSplitter1Id; the setters do not enforce this, ValidateSelf does.
  GUID mSplitter2Id;
};
