// Points and spans of time: a clock time, a length in hours, minutes and
// seconds, a date with a clock time, a plain date, and a range in seconds
// (a length with a start and an end inside it).
#pragma once

#include "datakit/DataClass.h"

class CPersistTime : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("ptim");
  static constexpr LONG kHourChanged = FourCC("ptin");
  // The minute and the second share one code.
  static constexpr LONG kMinuteChanged = FourCC("ptio");
  static constexpr LONG kSecondChanged = FourCC("ptio");

  CPersistTime();
  CPersistTime(const CPersistTime& other);
  CPersistTime& operator=(const CPersistTime& other);
  ~CPersistTime() override;

  DECLARE_PERSISTENT_CLASS();
  // 0:00:00.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Below 24, else the current hour.
  virtual USHORT ValidateHour(USHORT hour);
  virtual void SideEffectHourChanged();
  // Below 60, else the current value.
  virtual unsigned char ValidateMinute(unsigned char minute);
  virtual void SideEffectMinuteChanged();
  virtual unsigned char ValidateSecond(unsigned char second);
  virtual void SideEffectSecondChanged();

  bool SetHour(USHORT hour);
  USHORT GetHour() const { return mHour; }
  bool SetMinute(unsigned char minute);
  unsigned char GetMinute() const { return mMinute; }
  bool SetSecond(unsigned char second);
  unsigned char GetSecond() const { return mSecond; }

 protected:
  static constexpr const char* kHourTag = "hour";
  static constexpr const char* kMinuteTag = "minute";
  static constexpr const char* kSecondTag = "second";

  USHORT mHour;
  unsigned char mMinute;
  unsigned char mSecond;
};

// A length of time: the hour has no upper limit.
class CPersistDuration : public CPersistTime {
 public:
  static constexpr LONG kType = FourCC("pdur");

  CPersistDuration();
  CPersistDuration(const CPersistDuration& other);
  CPersistDuration& operator=(const CPersistDuration& other);
  ~CPersistDuration() override;

  DECLARE_PERSISTENT_CLASS();
  USHORT ValidateHour(USHORT hour) override;
};

// A calendar date with a clock time; the day follows the month and the year.
class CPersistDateTime : public CPersistTime {
 public:
  static constexpr LONG kType = FourCC("pdtm");
  static constexpr LONG kYearChanged = FourCC("pdtn");
  static constexpr LONG kMonthChanged = FourCC("pdto");
  static constexpr LONG kDayChanged = FourCC("pdtp");

  CPersistDateTime();
  CPersistDateTime(const CPersistDateTime& other);
  CPersistDateTime& operator=(const CPersistDateTime& other);
  ~CPersistDateTime() override;

  DECLARE_PERSISTENT_CLASS();
  // Resets nothing: a load replaces every field.
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual USHORT ValidateYear(USHORT year);
  // Sets the day again, so that it fits the year's February.
  virtual void SideEffectYearChanged();
  // 1 to 12, else the current month.
  virtual unsigned char ValidateMonth(unsigned char month);
  // Sets the day again, so that it fits the new month.
  virtual void SideEffectMonthChanged();
  // 0 gives 1; a day past the month's length gives that length.
  virtual unsigned char ValidateDay(unsigned char day);
  virtual void SideEffectDayChanged();

  bool SetYear(USHORT year);
  USHORT GetYear() const { return mYear; }
  bool SetMonth(unsigned char month);
  unsigned char GetMonth() const { return mMonth; }
  // Stores, announces and answers true even when the day is unchanged.
  bool SetDay(unsigned char day);
  unsigned char GetDay() const { return mDay; }

  // Year, month and day all 0; the clock does not count.
  bool IsEmpty() const { return mYear == 0 && mMonth == 0 && mDay == 0; }

  // Gregorian leap years.
  static bool IsLeapYear(unsigned int year);
  // 28 to 31; 31 for a month outside 1 to 12.
  static unsigned char GetMonthLength(unsigned int year, unsigned int month);

 protected:
  static constexpr const char* kYearTag = "year";
  static constexpr const char* kMonthTag = "month";
  static constexpr const char* kDayTag = "day";

  USHORT mYear;
  unsigned char mMonth;
  unsigned char mDay;
};

// A calendar date without checks.
class CPersistDate : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("pdat");
  static constexpr LONG kYearChanged = FourCC("pdau");
  static constexpr LONG kMonthChanged = FourCC("pdav");
  static constexpr LONG kDayChanged = FourCC("pdaw");

  CPersistDate();
  CPersistDate(const CPersistDate& other);
  CPersistDate& operator=(const CPersistDate& other);
  ~CPersistDate() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual USHORT ValidateYear(USHORT year);
  virtual void SideEffectYearChanged();
  virtual unsigned char ValidateMonth(unsigned char month);
  virtual void SideEffectMonthChanged();
  virtual unsigned char ValidateDay(unsigned char day);
  virtual void SideEffectDayChanged();

  bool SetYear(USHORT year);
  USHORT GetYear() const { return mYear; }
  bool SetMonth(unsigned char month);
  unsigned char GetMonth() const { return mMonth; }
  bool SetDay(unsigned char day);
  unsigned char GetDay() const { return mDay; }

 protected:
  static constexpr const char* kYearTag = "year";
  static constexpr const char* kMonthTag = "month";
  static constexpr const char* kDayTag = "day";

  USHORT mYear;
  unsigned char mMonth;
  unsigned char mDay;
};

// A range in seconds: start and end stay inside the length (Max, 0 when no
// length is known) and in order.
class CDuration : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dura");
  static constexpr LONG kMaxChanged = FourCC("durb");
  static constexpr LONG kStartChanged = FourCC("durc");
  static constexpr LONG kEndChanged = FourCC("durd");

  CDuration();
  CDuration(const CDuration& other);
  CDuration& operator=(const CDuration& other);
  ~CDuration() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Above 0, else the current length.
  virtual double ValidateMax(double max);
  // Fits start and end to the new length; an end of 0 becomes the length.
  virtual void SideEffectMaxChanged();
  // Not below 0, 0 past the length, not past the end.
  virtual double ValidateStart(double start);
  virtual void SideEffectStartChanged();
  // Not past the length, not before the start.
  virtual double ValidateEnd(double end);
  virtual void SideEffectEndChanged();

  bool SetMax(double max);
  double GetMax() const { return mMax; }
  bool SetStart(double start);
  double GetStart() const { return mStart; }
  bool SetEnd(double end);
  double GetEnd() const { return mEnd; }
  // The end set to start + length.
  bool SetDuration(double length) { return SetEnd(mStart + length); }
  double GetDuration() const { return mEnd - mStart; }

 protected:
  static constexpr const char* kMaxTag = "max";
  static constexpr const char* kStartTag = "start";
  static constexpr const char* kEndTag = "end";

  double mMax;
  double mStart;
  double mEnd;
};
