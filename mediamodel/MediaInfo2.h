// The base of every item that a conversion loop processes: its estimated
// output size and its processing state.
#pragma once

#include "mediamodel/PropertyChange.h"

enum EProcessStatus : int32_t {
  kProcessWaiting = 0,
  kProcessConverting = 1,
  kProcessDone = 2,
  kProcessSkipped = 3,  // skipped or cancelled
  kProcessFailed = 4,
};

class CMediaInfo2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("mif2");
  static constexpr LONG kEstimatedSizeChanged = FourCC("mif:");
  static constexpr LONG kStatusChanged = FourCC("mif<");

  CMediaInfo2();
  CMediaInfo2(const CMediaInfo2& other);
  CMediaInfo2& operator=(const CMediaInfo2& other);
  ~CMediaInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Seconds of media that a conversion of this item takes; 0 here.
  virtual double GetConversionDuration();
  virtual ULONG ValidateEstimatedSize(ULONG size);
  virtual void SideEffectEstimatedSizeChanged();
  virtual EProcessStatus ValidateStatus(EProcessStatus status);
  virtual void SideEffectStatusChanged();
  // Size 0 and status waiting, through the setters.
  virtual void Close();

  // Kilobytes of 1000 bytes.
  ULONG GetEstimatedSize() const { return mEstimatedSize; }
  bool SetEstimatedSize(ULONG size);
  EProcessStatus GetStatus() const { return mStatus; }
  bool SetStatus(EProcessStatus status);

 protected:
  static constexpr const char* kEstimatedSizeTag = "estimate";
  static constexpr const char* kStatusTag = "status";

  ULONG mEstimatedSize;
  EProcessStatus mStatus;
};
