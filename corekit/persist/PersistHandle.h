// Persistent byte blocks: a plain one and one carrying a 32-bit tag.
#pragma once

#include "corekit/persist/PersistObject.h"

class CPersistHandle : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("pshd");
  static constexpr const char* kPersistHandleDataTag = "data";

  CPersistHandle();
  CPersistHandle(const CPersistHandle& other);
  CPersistHandle& operator=(const CPersistHandle& other);
  ~CPersistHandle() override;

  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CHandle& GetData() { return mData; }
  // Replaces the bytes by a copy.
  void SetData(const CHandle& data);
  void SetData(const void* bytes, ULONG length);

 protected:
  CHandle mData;
};

class CTaggedHandle : public CPersistHandle {
 public:
  static constexpr LONG kType = FourCC("tghd");
  static constexpr const char* kTaggedHandleTagTag = "tag";
  static constexpr LONG kTagChangedNotify = FourCC("tghe");

  CTaggedHandle();
  CTaggedHandle(const CTaggedHandle& other);
  CTaggedHandle& operator=(const CTaggedHandle& other);
  ~CTaggedHandle() override;

  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // The tag to store for a requested one; the base takes it as it is.
  virtual ULONG ValidateTag(ULONG tag);
  // Runs after the tag changed.
  virtual void SideEffectTagChanged();

  ULONG GetTag() const { return mTag; }
  // Validates, compares, stores and notifies 'tghe'; false when unchanged.
  bool SetTag(ULONG tag);

 protected:
  ULONG mTag;
};
