// The records of the application that broadcasts from the user's cameras to
// a web service: broadcasts, the user's account with the service's catalogue
// of categories and sub-categories, the cameras set up for broadcasting, and
// the application's document. They hold no address of the service and do no
// network work; the application fills them. Only the account's web-account
// part, the categories' and sub-categories' names and ids, the cameras'
// documents and ids and the document's lists are stored.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/FtpAccount.h"
#include "mediamodel/AppDocuments.h"

class CParlemoBroadcast : public CWebObject {
 public:
  static constexpr LONG kType = FourCC("pqbr");
  static constexpr LONG kCategoryChanged = FourCC("pqbt");
  static constexpr LONG kSubCategoryChanged = FourCC("pqbu");

  CParlemoBroadcast();
  CParlemoBroadcast(const CParlemoBroadcast& other);
  CParlemoBroadcast& operator=(const CParlemoBroadcast& other);
  ~CParlemoBroadcast() override;

  DECLARE_PERSISTENT_CLASS();

  // Only the ASCII letters, digits and blanks, in order.
  CString ValidateName(const char* name) override;
  virtual ULONG ValidateCategory(ULONG category);
  virtual void SideEffectCategoryChanged();
  virtual ULONG ValidateSubCategory(ULONG subCategory);
  virtual void SideEffectSubCategoryChanged();

  bool SetCategory(ULONG category);
  ULONG GetCategory() const { return mCategory; }
  bool SetSubCategory(ULONG subCategory);
  ULONG GetSubCategory() const { return mSubCategory; }

 protected:
  ULONG mCategory;
  ULONG mSubCategory;
};

class CParlemoSubCategory : public CNamedObject {
 public:
  // The category's type id; its objects are stored under kStoredType, so
  // that a stored list of them loads back into sub-categories.
  static constexpr LONG kType = FourCC("pqca");
  static constexpr LONG kStoredType = FourCC("pqsc");
  static constexpr LONG kIdChanged = FourCC("pqcb");

  CParlemoSubCategory();
  CParlemoSubCategory(const CParlemoSubCategory& other);
  CParlemoSubCategory& operator=(const CParlemoSubCategory& other);
  ~CParlemoSubCategory() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual ULONG ValidateId(ULONG id);
  virtual void SideEffectIdChanged();

  bool SetId(ULONG id);
  ULONG GetId() const { return mId; }

 protected:
  static constexpr const char* kIdTag = "id";

  ULONG mId;
};

class CParlemoCategory : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("pqca");
  static constexpr LONG kIdChanged = FourCC("pqcb");

  CParlemoCategory();
  CParlemoCategory(const CParlemoCategory& other);
  CParlemoCategory& operator=(const CParlemoCategory& other);
  ~CParlemoCategory() override;

  DECLARE_PERSISTENT_CLASS();
  // The name and the id; the sub-categories are not stored.
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual ULONG ValidateId(ULONG id);
  virtual void SideEffectIdChanged();

  bool SetId(ULONG id);
  ULONG GetId() const { return mId; }

  // The category owns what is added; removing takes a sub-category out
  // without deleting it, clearing deletes them all.
  void AddSubCategory(CParlemoSubCategory* subCategory) { mSubCategories.Add(subCategory); }
  void RemoveSubCategory(CParlemoSubCategory* subCategory) { mSubCategories.Remove(subCategory); }
  int GetSubCategoryCount() const { return mSubCategories.GetItemCount(); }
  CParlemoSubCategory* GetSubCategory(int index) const {
    return static_cast<CParlemoSubCategory*>(mSubCategories.GetAt(index));
  }
  void ClearSubCategories() { mSubCategories.Clear(); }
  // The first match in list order, or null.
  CParlemoSubCategory* FindSubCategory(const char* name) const;
  CParlemoSubCategory* FindSubCategory(ULONG id) const;

 protected:
  static constexpr const char* kIdTag = "id";

  ULONG mId;
  CPersistList mSubCategories;
};

class CParlemoAccount : public CWebAccount {
 public:
  static constexpr LONG kType = FourCC("pqac");
  static constexpr LONG kRefreshIntervalChanged = FourCC("pqai");
  static constexpr LONG kEncodeQualityChanged = FourCC("pqaj");
  static constexpr LONG kSupport3dChanged = FourCC("pqak");
  static constexpr LONG kSupportAnimatedThumbnailChanged = FourCC("pqal");
  static constexpr LONG kSupportLargeSizeChanged = FourCC("pqam");
  static constexpr LONG kSupportRecordingChanged = FourCC("pqan");
  static constexpr LONG kSupportRemoteChanged = FourCC("pqao");

  CParlemoAccount();
  // Also copies the fallback broadcast.
  CParlemoAccount(const CParlemoAccount& other);
  // The web account, the settings and both lists; the fallback stays.
  CParlemoAccount& operator=(const CParlemoAccount& other);
  ~CParlemoAccount() override;

  DECLARE_PERSISTENT_CLASS();

  virtual unsigned char ValidateRefreshInterval(unsigned char seconds);
  virtual void SideEffectRefreshIntervalChanged();
  virtual unsigned char ValidateEncodeQuality(unsigned char quality);
  virtual void SideEffectEncodeQualityChanged();
  virtual bool ValidateSupport3d(bool on);
  virtual void SideEffectSupport3dChanged();
  virtual bool ValidateSupportAnimatedThumbnail(bool on);
  virtual void SideEffectSupportAnimatedThumbnailChanged();
  virtual bool ValidateSupportLargeSize(bool on);
  virtual void SideEffectSupportLargeSizeChanged();
  virtual bool ValidateSupportRecording(bool on);
  virtual void SideEffectSupportRecordingChanged();
  virtual bool ValidateSupportRemote(bool on);
  virtual void SideEffectSupportRemoteChanged();

  bool SetRefreshInterval(unsigned char seconds);
  unsigned char GetRefreshInterval() const { return mRefreshInterval; }
  bool SetEncodeQuality(unsigned char quality);
  unsigned char GetEncodeQuality() const { return mEncodeQuality; }
  bool SetSupport3d(bool on);
  bool GetSupport3d() const { return mSupport3d; }
  bool SetSupportAnimatedThumbnail(bool on);
  bool GetSupportAnimatedThumbnail() const { return mSupportAnimatedThumbnail; }
  bool SetSupportLargeSize(bool on);
  bool GetSupportLargeSize() const { return mSupportLargeSize; }
  bool SetSupportRecording(bool on);
  bool GetSupportRecording() const { return mSupportRecording; }
  bool SetSupportRemote(bool on);
  bool GetSupportRemote() const { return mSupportRemote; }

  // The account owns what is added; removing takes an item out without
  // deleting it, clearing deletes them all.
  void AddCategory(CParlemoCategory* category) { mCategories.Add(category); }
  void RemoveCategory(CParlemoCategory* category) { mCategories.Remove(category); }
  int GetCategoryCount() const { return mCategories.GetItemCount(); }
  CParlemoCategory* GetCategory(int index) const { return static_cast<CParlemoCategory*>(mCategories.GetAt(index)); }
  void ClearCategories() { mCategories.Clear(); }
  void AddBroadcast(CParlemoBroadcast* broadcast) { mBroadcasts.Add(broadcast); }
  void RemoveBroadcast(CParlemoBroadcast* broadcast) { mBroadcasts.Remove(broadcast); }
  int GetBroadcastCount() const { return mBroadcasts.GetItemCount(); }
  CParlemoBroadcast* GetBroadcast(int index) const { return static_cast<CParlemoBroadcast*>(mBroadcasts.GetAt(index)); }
  void ClearBroadcasts() { mBroadcasts.Clear(); }

  // The first match in list order, or null.
  CParlemoCategory* FindCategory(const char* name) const;
  CParlemoCategory* FindCategory(ULONG id) const;
  // The first match in list order, else the fallback broadcast: never null.
  CParlemoBroadcast* FindBroadcast(const char* name);
  CParlemoBroadcast* FindBroadcast(LONG id);
  CParlemoBroadcast& GetFallbackBroadcast() { return mFallbackBroadcast; }

 protected:
  static constexpr unsigned char kDefaultRefreshInterval = 60;
  static constexpr unsigned char kDefaultEncodeQuality = 50;

  unsigned char mRefreshInterval;
  unsigned char mEncodeQuality;
  bool mSupport3d;
  bool mSupportAnimatedThumbnail;
  bool mSupportLargeSize;
  bool mSupportRecording;
  bool mSupportRemote;
  CPersistList mCategories;
  CPersistList mBroadcasts;
  CParlemoBroadcast mFallbackBroadcast;
};

// A camera set up for broadcasting: a complete 3-D webcam recording document
// with the service's id for it. A camera without an id never stays
// broadcasting, and a camera made new loses its id; one loaded with an id is
// not new. Connected and broadcasting are never stored.
class CParlemoCam : public CDuocamData {
 public:
  static constexpr LONG kType = FourCC("pqcm");
  static constexpr LONG kIdChanged = FourCC("pqcn");
  static constexpr LONG kNewChanged = FourCC("pqcr");
  static constexpr LONG kConnectedChanged = FourCC("pqco");
  static constexpr LONG kBroadcastingChanged = FourCC("pqcs");

  CParlemoCam();
  CParlemoCam(const CParlemoCam& other);
  // Copies everything and then announces the broadcasting code in any case.
  CParlemoCam& operator=(const CParlemoCam& other);
  // Only that part.
  CParlemoCam& operator=(const CDuocamData& other);
  CParlemoCam& operator=(const CMediaWriter2& other);
  ~CParlemoCam() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The text without its blanks and '=' signs.
  virtual CString ValidateName(const char* name);
  virtual ULONG ValidateId(ULONG id);
  // An id of 0 ends broadcasting.
  virtual void SideEffectIdChanged();
  virtual bool ValidateNew(bool isNew);
  // A camera made new loses its id.
  virtual void SideEffectNewChanged();
  virtual bool ValidateConnected(bool connected);
  virtual void SideEffectConnectedChanged();
  virtual bool ValidateBroadcasting(bool broadcasting);
  virtual void SideEffectBroadcastingChanged();

  bool SetId(ULONG id);
  ULONG GetId() const { return mId; }
  bool SetNew(bool isNew);
  bool GetNew() const { return mNew; }
  bool SetConnected(bool connected);
  bool GetConnected() const { return mConnected; }
  bool SetBroadcasting(bool broadcasting);
  bool GetBroadcasting() const { return mBroadcasting; }

 protected:
  static constexpr const char* kIdTag = "broadcast";

  ULONG mId;
  bool mNew;
  bool mConnected;
  bool mBroadcasting;
};

class CParlemoData : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("pqms");

  CParlemoData();
  CParlemoData(const CParlemoData& other);
  CParlemoData& operator=(const CParlemoData& other);
  ~CParlemoData() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CParlemoAccount& GetAccount() { return mAccount; }

  // The document owns what is added; removing takes an item out without
  // deleting it.
  void AddCam(CParlemoCam* cam) { mCams.Add(cam); }
  void RemoveCam(CParlemoCam* cam) { mCams.Remove(cam); }
  int GetCamCount() const { return mCams.GetItemCount(); }
  CParlemoCam* GetCam(int index) const { return static_cast<CParlemoCam*>(mCams.GetAt(index)); }
  void AddBroadcast(CParlemoBroadcast* broadcast) { mBroadcasts.Add(broadcast); }
  void RemoveBroadcast(CParlemoBroadcast* broadcast) { mBroadcasts.Remove(broadcast); }
  int GetBroadcastCount() const { return mBroadcasts.GetItemCount(); }
  CParlemoBroadcast* GetBroadcast(int index) const { return static_cast<CParlemoBroadcast*>(mBroadcasts.GetAt(index)); }

  // The first camera but except whose first camera has the name; unless
  // primary only, also one whose second camera (while on) has it. Null when
  // none.
  CParlemoCam* FindCamByName(const char* name, bool primaryOnly, CParlemoCam* except) const;
  CParlemoBroadcast* FindBroadcastByName(const char* name) const;

 protected:
  static constexpr const char* kAccountTag = "account";
  static constexpr const char* kCamsTag = "cams";
  static constexpr const char* kBroadcastsTag = "broadcasts";

  CParlemoAccount mAccount;
  CPersistList mCams;
  CPersistList mBroadcasts;
};
