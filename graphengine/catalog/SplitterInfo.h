// The file-type cache: the file-type database kept in "File Types.xml" of
// the common data folder, with the built-in file sources, file types and
// extensions merged into what the file holds.
#pragma once

#include <vector>

#include "graphengine/catalog/FileFilterData.h"
#include "uikit/storage/PersistStorageUtils.h"

class CSplitterInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("spli");
  static constexpr const char* kFileName = "File Types.xml";
  static constexpr const char* kKey = "File Info";
  static CSplitterInfo* sSplitterInfo;

  // Loads the file and merges the built-in tables; the first one built is
  // the process-wide one.
  CSplitterInfo();
  // Takes the source's database without loading.
  CSplitterInfo(const CSplitterInfo& other);
  CSplitterInfo& operator=(const CSplitterInfo& other);
  // Saves the file (unless it is there and was not read, see LoadXml).
  ~CSplitterInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CFileFilterData& GetFilterData() { return mData; }

  // A file that exists but was not read (skipped after a crash, cut short,
  // no document of ours) is kept: SaveXml then leaves it alone for this run.
  // Filters whose class the system does not know are dropped from what was
  // read: the graph layer creates filters only by registered class.
  bool LoadXml();
  bool SaveXml();
  void AddDefaultFileSources();
  void AddDefaultFileTypes();
  // Extensions that were read keep their candidates as the user left them;
  // the built-in candidates go to the extensions the file lacks.
  void AddDefaultFileExtensions();

  CFileExtensionFilterData* AddExtension(const char* extension, const char* sourceName, const GUID& sourceId,
                                         const char* splitterName, const GUID& splitterId, const char* splitter2Name,
                                         const GUID& splitter2Id);
  static CFileExtensionData* AddExtension(CFileTypeData* type, const char* extension);
  static CFilterData* AddSplitter(CFilterData* filter, const char* name, const GUID& id);
  static CFilterData* AddSplitter2(CFilterData* filter, const char* name, const GUID& id) {
    return AddSplitter(filter, name, id);
  }
  static CFilterData* AddExtensionFilter(CFileExtensionFilterData* extension, const char* name, const GUID& id);

  // The class id of a filter of the built-in tables; false for other names.
  static bool GetBuiltInFilterId(const char* name, GUID& id);
  // The null id, a filter of the built-in tables, or a class registered in
  // this process or in the module registry.
  static bool IsKnownFilter(const GUID& id);

 private:
  CFileFilterData mData;
  // The extensions the loaded file held, whose candidates stay as stored.
  std::vector<CString> mStoredExtensions;
  CStoredFile mFile{kKey, kFileName, CStoredFile::kCommonUserCopy};
  bool mCopy = false;
};
