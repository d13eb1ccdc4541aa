// The schedule of a timed recording: whether it starts and whether it stops
// at a set date and time, and those two dates and times. The stored key texts
// are crossed against their constants' names ("start time" holds the stop
// flag, "stop" the start date); stored schedules rely on them as they are.
#pragma once

#include "datakit/PersistTime.h"

class CScheduler : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("scdl");
  static constexpr LONG kStartOnChanged = FourCC("scdm");
  static constexpr LONG kStopOnChanged = FourCC("scdn");

  CScheduler();
  CScheduler(const CScheduler& other);
  CScheduler& operator=(const CScheduler& other);
  ~CScheduler() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateStartOn(bool on);
  virtual void SideEffectStartOnChanged();
  virtual bool ValidateStopOn(bool on);
  virtual void SideEffectStopOnChanged();

  bool SetStartOn(bool on);
  bool GetStartOn() const { return mStartOn; }
  bool SetStopOn(bool on);
  bool GetStopOn() const { return mStopOn; }
  // Changed field by field; the date-time announces its own changes.
  CPersistDateTime& GetStartTime() { return mStartTime; }
  CPersistDateTime& GetStopTime() { return mStopTime; }

 protected:
  static constexpr const char* kStartOnTag = "start";
  static constexpr const char* kStartTimeTag = "stop";
  static constexpr const char* kStopOnTag = "start time";
  static constexpr const char* kStopTimeTag = "stop time";

  bool mStartOn;
  CPersistDateTime mStartTime;
  bool mStopOn;
  CPersistDateTime mStopTime;
};
