// A kept time range of a media file; the first slice is the range that a
// simple conversion converts.
#pragma once

#include "datakit/PersistTime.h"
#include "mediamodel/PropertyChange.h"

class CSliceDuration2 : public CDuration {
 public:
  static constexpr LONG kType = FourCC("sldu");
  static constexpr LONG kLinkNextChanged = FourCC("sldv");

  CSliceDuration2();
  CSliceDuration2(const CSliceDuration2& other);
  CSliceDuration2& operator=(const CSliceDuration2& other);
  ~CSliceDuration2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateLinkNext(bool link);
  virtual void SideEffectLinkNextChanged();

  // This slice runs on into the next one, which starts where this one ends.
  bool GetLinkNext() const { return mLinkNext; }
  bool SetLinkNext(bool link);

 protected:
  static constexpr const char* kLinkNextTag = "link next";

  bool mLinkNext;
};
