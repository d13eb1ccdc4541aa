// Which filters could be built on this machine: one record per filter CLSID,
// kept for the rest of the process, so that the test of whether an output
// format can be written builds each of its filters only once. Nothing saves
// or loads the tracker; every run starts empty.
#pragma once

#include "corekit/persist/PersistList.h"
#include "graphengine/catalog/CatalogClass.h"

class CFilterCheck : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("fick");
  static constexpr LONG kIdChanged = FourCC("ficl");
  static constexpr LONG kInstalledChanged = FourCC("ficm");

  CFilterCheck();
  CFilterCheck(const CFilterCheck& other);
  CFilterCheck& operator=(const CFilterCheck& other);
  ~CFilterCheck() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Id, GUID);
  DECLARE_CATALOG_PROPERTY(Installed, bool);
  const GUID& GetId() const { return mId; }
  bool GetInstalled() const { return mInstalled; }

 protected:
  static constexpr const char* kIdTag = "id";
  static constexpr const char* kInstalledTag = "installed";

  GUID mId;
  bool mInstalled;
};

class CFilterTracker {
 public:
  // The process-wide tracker.
  static CFilterTracker sFilterTracker;

  CFilterTracker();
  CFilterTracker(const CFilterTracker& other);
  CFilterTracker& operator=(const CFilterTracker& other);
  virtual ~CFilterTracker();

  // The first record of the filter, or null.
  CFilterCheck* Find(const GUID& id) const;
  // False when the filter has no record; else its answer into installed.
  bool IsTested(const GUID& id, bool& installed) const;
  // Appends a record; an earlier record of the filter stays first.
  void Add(const GUID& id, bool installed);

  int GetCount() const { return mChecks.GetItemCount(); }

 private:
  CPersistList mChecks;
};
