// The codec inventory: which DirectShow filters, media objects and video and
// audio compressors the machine has, with the file holding each one and that
// file's version. The three lists stay sorted by name without regard to
// letter case and refuse a second entry whose name differs only in case; the
// caller keeps a refused entry.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"

class CDxObject : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("dxob");
  static constexpr LONG kDxIdChanged = FourCC("dxob");
  static constexpr LONG kIsDmoChanged = FourCC("dxoc");
  static constexpr LONG kInstalledChanged = FourCC("dxod");
  static constexpr LONG kFilePathChanged = FourCC("dxoe");
  static constexpr LONG kVersionChanged = FourCC("dxof");
  static constexpr LONG kReferenceFilePathChanged = FourCC("dxog");
  static constexpr LONG kReferenceVersionChanged = FourCC("dxoh");

  CDxObject();
  // The reference fields start empty.
  CDxObject(const CDxObject& other);
  // Leaves the reference fields as they are.
  CDxObject& operator=(const CDxObject& other);
  ~CDxObject() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual GUID ValidateDxId(const GUID& id);
  virtual void SideEffectDxIdChanged();
  virtual bool ValidateIsDmo(bool dmo);
  virtual void SideEffectIsDmoChanged();
  virtual bool ValidateInstalled(bool installed);
  virtual void SideEffectInstalledChanged();
  // Native separators, at most 259 characters.
  virtual CString ValidateFilePath(const char* path);
  virtual void SideEffectFilePathChanged();
  virtual CString ValidateVersion(const char* version);
  virtual void SideEffectVersionChanged();
  // As the file path.
  virtual CString ValidateReferenceFilePath(const char* path);
  virtual void SideEffectReferenceFilePathChanged();
  virtual CString ValidateReferenceVersion(const char* version);
  virtual void SideEffectReferenceVersionChanged();

  bool SetId(const GUID& id);
  const GUID& GetDxId() const { return mDxId; }
  bool SetIsDmo(bool dmo);
  bool GetIsDmo() const { return mIsDmo; }
  bool SetInstalled(bool installed);
  bool GetInstalled() const { return mInstalled; }
  bool SetFilePath(const char* path);
  const CString& GetFilePath() const { return mFilePath; }
  bool SetVersion(const char* version);
  const CString& GetVersion() const { return mVersion; }
  // Run-time only: neither stored nor copied.
  bool SetReferenceFilePath(const char* path);
  const CString& GetReferenceFilePath() const { return mReferenceFilePath; }
  bool SetReferenceVersion(const char* version);
  const CString& GetReferenceVersion() const { return mReferenceVersion; }

  // The order of the inventory lists: names without regard to letter case.
  static int CompareNames(const void* a, const void* b);

 protected:
  static constexpr const char* kDxIdTag = "dx id";
  static constexpr const char* kIsDmoTag = "is dmo";
  static constexpr const char* kInstalledTag = "installed";
  static constexpr const char* kFilePathTag = "path";
  static constexpr const char* kVersionTag = "version";
  static constexpr int kFilePathSize = 260;  // with the terminator

  GUID mDxId;
  bool mIsDmo;
  bool mInstalled;
  CString mFilePath;
  CString mVersion;
  CString mReferenceFilePath;
  CString mReferenceVersion;
};

class CDxCodecs : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dxcx");

  CDxCodecs();
  CDxCodecs(const CDxCodecs& other);
  CDxCodecs& operator=(const CDxCodecs& other);
  ~CDxCodecs() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CPersistList& GetFilters() { return mFilters; }
  CPersistList& GetVideoCodecs() { return mVideoCodecs; }
  CPersistList& GetAudioCodecs() { return mAudioCodecs; }

 protected:
  static constexpr const char* kFiltersTag = "filters";
  static constexpr const char* kVideoCodecsTag = "video codecs";
  static constexpr const char* kAudioCodecsTag = "audio codecs";

  CPersistList mFilters;
  CPersistList mVideoCodecs;
  CPersistList mAudioCodecs;
};
