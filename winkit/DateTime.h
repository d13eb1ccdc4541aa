// A point in time as a signed 64-bit count of 100-nanosecond intervals since
// 1 January 1601 UTC, and the date-and-time text used in file names.
#pragma once

#include "platform/win32/types.h"

class CDateTime {
 public:
  CDateTime();  // now
  explicit CDateTime(LONGLONG time) : mTime(time) {}
  CDateTime(const CDateTime&) = default;
  CDateTime& operator=(const CDateTime&) = default;
  virtual ~CDateTime() = default;

  void Now();
  // That UTC day at 00:00:00.000; an invalid date leaves the time unchanged.
  void SetDate(WORD year, WORD month, WORD day);
  void GetDate(WORD& year, WORD& month, WORD& day) const;
  WORD GetYear() const;
  WORD GetMonth() const;
  WORD GetDay() const;
  LONGLONG GetTime() const { return mTime; }

  CDateTime operator+(const CDateTime& o) const { return CDateTime(mTime + o.mTime); }
  CDateTime operator-(const CDateTime& o) const { return CDateTime(mTime - o.mTime); }
  bool operator>(const CDateTime& o) const { return mTime > o.mTime; }
  bool operator<(const CDateTime& o) const { return mTime < o.mTime; }

  static constexpr LONGLONG kTicksPerSecond = 10000000;
  static constexpr LONGLONG kTicksPerDay = 86400 * kTicksPerSecond;
  // Ticks from 1601-01-01 to 1970-01-01.
  static constexpr LONGLONG kUnixEpoch = 116444736000000000LL;

 private:
  LONGLONG mTime;
};

class UDateText {
 public:
  // Scratch text of the local time as year_month_day hour_minute_second with
  // two-digit fields after the year, e.g. 2008_03_07 14_05_09.
  static char* GetDateText();
};
