// An interval setting of a writer (seconds between repeated actions).
#pragma once

#include "mediamodel/PropertyChange.h"

class CTimedAction : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tmda");
  static constexpr LONG kIntervalChanged = FourCC("tmdd");

  CTimedAction();
  CTimedAction(const CTimedAction& other);
  CTimedAction& operator=(const CTimedAction& other);
  ~CTimedAction() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // The stored interval passes the validation: 2 or less becomes 5.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Above 2 is taken; otherwise the current interval when above 2, else 5.
  virtual USHORT ValidateInterval(USHORT interval);
  virtual void SideEffectIntervalChanged();

  USHORT GetInterval() const { return mInterval; }
  bool SetInterval(USHORT interval);

 protected:
  static constexpr const char* kIntervalTag = "interval";

  USHORT mInterval;
};
