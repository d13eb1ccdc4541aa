/*
 * Holds times, durations, dates and a start-to-end range, and keeps their fields consistent as
 * they are set. A setter asks its Validate method for the value to store, and that method may
 * answer with the old value, which amounts to a refusal. Where one field limits another, the side
 * effect of the first sets the second again, as year and month do for the day and the maximum does
 * for the range. The order of the setter calls therefore matters. Loading fills the fields
 * directly and runs none of these rules.
 */
#include "datakit/PersistTime.h"

#include <cmath>

#include "corekit/persist/PersistStorage.h"

// CPersistTime

IMPLEMENT_DATA_CLASS(CPersistTime, kType)

CPersistTime::CPersistTime() : mHour(0), mMinute(0), mSecond(0) {}

CPersistTime::CPersistTime(const CPersistTime& other)
    : CPersistObject(other), mHour(other.mHour), mMinute(other.mMinute), mSecond(other.mSecond) {}

CPersistTime& CPersistTime::operator=(const CPersistTime& other) {
  CPersistObject::operator=(other);
  mHour = other.mHour;
  mMinute = other.mMinute;
  mSecond = other.mSecond;
  return *this;
}

CPersistTime::~CPersistTime() = default;

void CPersistTime::Clear() {
  CPersistObject::Clear();
  mHour = 0;
  mMinute = 0;
  mSecond = 0;
}

// An hour out of range is refused, not clamped: with 9 stored, 24 gives 9 again. Minutes and
// seconds follow the same pattern with a limit of 60.
USHORT CPersistTime::ValidateHour(USHORT hour) { return hour < 24 ? hour : mHour; }
void CPersistTime::SideEffectHourChanged() {}
unsigned char CPersistTime::ValidateMinute(unsigned char minute) { return minute < 60 ? minute : mMinute; }
void CPersistTime::SideEffectMinuteChanged() {}
unsigned char CPersistTime::ValidateSecond(unsigned char second) { return second < 60 ? second : mSecond; }
void CPersistTime::SideEffectSecondChanged() {}

IMPLEMENT_DATA_SETTER(CPersistTime, Hour, USHORT, mHour, kHourChanged)
IMPLEMENT_DATA_SETTER(CPersistTime, Minute, unsigned char, mMinute, kMinuteChanged)
IMPLEMENT_DATA_SETTER(CPersistTime, Second, unsigned char, mSecond, kSecondChanged)

void CPersistTime::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kHourTag, mHour);
  storage.Save(kMinuteTag, mMinute);
  storage.Save(kSecondTag, mSecond);
}

void CPersistTime::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kHourTag, mHour);
  storage.Load(kMinuteTag, mMinute);
  storage.Load(kSecondTag, mSecond);
}

// CPersistDuration

IMPLEMENT_DATA_CLASS(CPersistDuration, kType, CPersistTime::kType)

CPersistDuration::CPersistDuration() = default;
CPersistDuration::CPersistDuration(const CPersistDuration& other) = default;

CPersistDuration& CPersistDuration::operator=(const CPersistDuration& other) {
  CPersistTime::operator=(other);
  return *this;
}

CPersistDuration::~CPersistDuration() = default;

// Lifts the 24-hour limit, so a duration of 100 hours is valid. Minutes and seconds keep the
// inherited limit of 60.
USHORT CPersistDuration::ValidateHour(USHORT hour) { return hour; }

// CPersistDateTime

IMPLEMENT_DATA_CLASS(CPersistDateTime, kType, CPersistTime::kType)

CPersistDateTime::CPersistDateTime() : mYear(0), mMonth(0), mDay(0) {}

CPersistDateTime::CPersistDateTime(const CPersistDateTime& other)
    : CPersistTime(other), mYear(other.mYear), mMonth(other.mMonth), mDay(other.mDay) {}

CPersistDateTime& CPersistDateTime::operator=(const CPersistDateTime& other) {
  CPersistTime::operator=(other);
  mYear = other.mYear;
  mMonth = other.mMonth;
  mDay = other.mDay;
  return *this;
}

CPersistDateTime::~CPersistDateTime() = default;

void CPersistDateTime::Clear() {}

// 2024 and 2000 are leap years, 1900 is not. Year 0, the value of a new object, counts as one too.
bool CPersistDateTime::IsLeapYear(unsigned int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned char CPersistDateTime::GetMonthLength(unsigned int year, unsigned int month) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    // Also takes month 0, the state before a month is set, so days up to 31 are accepted then.
    default:
      return 31;
  }
}

USHORT CPersistDateTime::ValidateYear(USHORT year) { return year; }
// Runs after the new year is stored, so 29 February moves to the 28th when the year stops being a
// leap year. On a new object it also turns day 0 into 1.
void CPersistDateTime::SideEffectYearChanged() { SetDay(mDay); }
unsigned char CPersistDateTime::ValidateMonth(unsigned char month) {
  return month >= 1 && month <= 12 ? month : mMonth;
}
// Fits the day to the new month: the 31st becomes the 28th in February 2023. Going on to March
// does not bring the 31st back, so set year and month before the day.
void CPersistDateTime::SideEffectMonthChanged() { SetDay(mDay); }

unsigned char CPersistDateTime::ValidateDay(unsigned char day) {
  if (day == 0) return 1;
  unsigned char length = GetMonthLength(mYear, mMonth);
  // A day past the month's end is clamped, whereas an invalid month is refused.
  return day > length ? length : day;
}

void CPersistDateTime::SideEffectDayChanged() {}

IMPLEMENT_DATA_SETTER(CPersistDateTime, Year, USHORT, mYear, kYearChanged)
IMPLEMENT_DATA_SETTER(CPersistDateTime, Month, unsigned char, mMonth, kMonthChanged)

bool CPersistDateTime::SetDay(unsigned char day) {
  // The one setter without the unchanged test: the day is announced every time.
  mDay = ValidateDay(day);
  // Because year and month changes call SetDay, listeners get this code after them even when the
  // day is the same.
  Notify(kDayChanged, 0, 0);
  SideEffectDayChanged();
  return true;
}

void CPersistDateTime::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistTime::SaveSelf(key, storage);
  storage.Save(kYearTag, mYear);
  storage.Save(kMonthTag, mMonth);
  storage.Save(kDayTag, mDay);
}

void CPersistDateTime::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistTime::LoadSelf(key, storage);
  storage.Load(kYearTag, mYear);
  storage.Load(kMonthTag, mMonth);
  // The day is read as saved, without the clamp of SetDay.
  storage.Load(kDayTag, mDay);
}

// CPersistDate

IMPLEMENT_DATA_CLASS(CPersistDate, kType)

CPersistDate::CPersistDate() : mYear(2006), mMonth(8), mDay(20) {}

CPersistDate::CPersistDate(const CPersistDate& other)
    : CPersistObject(other), mYear(other.mYear), mMonth(other.mMonth), mDay(other.mDay) {}

CPersistDate& CPersistDate::operator=(const CPersistDate& other) {
  CPersistObject::operator=(other);
  mYear = other.mYear;
  mMonth = other.mMonth;
  mDay = other.mDay;
  return *this;
}

CPersistDate::~CPersistDate() = default;

// The three fields are set independently here; the month-length rule of CPersistDateTime is not
// part of this class.
IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistDate, Year, USHORT, USHORT, mYear, kYearChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistDate, Month, unsigned char, unsigned char, mMonth, kMonthChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CPersistDate, Day, unsigned char, unsigned char, mDay, kDayChanged)

void CPersistDate::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kYearTag, mYear);
  storage.Save(kMonthTag, mMonth);
  storage.Save(kDayTag, mDay);
}

void CPersistDate::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kYearTag, mYear);
  storage.Load(kMonthTag, mMonth);
  storage.Load(kDayTag, mDay);
}

// CDuration

IMPLEMENT_DATA_CLASS(CDuration, kType)

CDuration::CDuration() : mMax(0), mStart(0), mEnd(0) {}

CDuration::CDuration(const CDuration& other)
    : CPersistObject(other), mMax(other.mMax), mStart(other.mStart), mEnd(other.mEnd) {}

CDuration& CDuration::operator=(const CDuration& other) {
  CPersistObject::operator=(other);
  mMax = other.mMax;
  mStart = other.mStart;
  mEnd = other.mEnd;
  return *this;
}

CDuration::~CDuration() = default;

// Zero, negative and NaN values leave the old maximum in place. A maximum of 0 thus exists only
// until one is set or loaded, and means no limit.
double CDuration::ValidateMax(double max) { return max > 0 ? max : mMax; }

void CDuration::SideEffectMaxChanged() {
  // Start has to be fitted before End. With a range of 70 to 80 and a new maximum of 60, Start
  // falls to 0 and End to 60. The other way round, End would be cut to 60, found below Start 70
  // and put back to 80, past the maximum.
  SetStart(mStart);
  // An End of 0 counts as not set and opens to the full length, so a first maximum of 100 gives
  // the range 0 to 100.
  SetEnd(mEnd == 0 ? mMax : mEnd);
}

double CDuration::ValidateStart(double start) {
  double v = start >= 0 ? start : 0;  // also for a start that does not compare
  // A start past the maximum goes back to 0, not to the maximum.
  if (mMax != 0 && v > mMax) v = 0;
  // A start past End is refused in favour of the old one: in 10 to 50, asking for 60 keeps 10. To
  // move the range up to 60 to 90, set End first.
  if (v > mEnd) v = mStart <= mEnd ? mStart : 0;
  return v;
}

void CDuration::SideEffectStartChanged() {}

double CDuration::ValidateEnd(double end) {
  // NaN makes the comparisons below false and would otherwise be returned as the new End.
  if (std::isnan(end)) return mEnd;  // an end that does not compare is refused
  double v = end;
  if (mMax != 0 && v > mMax) v = mMax;
  // An end before Start keeps the old End if that lies after Start, else the range closes at
  // Start. In 10 to 50, asking for 5 keeps 50, so to move the range down set Start first.
  if (v < mStart) v = mEnd > mStart ? mEnd : mStart;
  return v;
}

void CDuration::SideEffectEndChanged() {}

IMPLEMENT_DATA_SETTER(CDuration, Max, double, mMax, kMaxChanged)
IMPLEMENT_DATA_SETTER(CDuration, Start, double, mStart, kStartChanged)
IMPLEMENT_DATA_SETTER(CDuration, End, double, mEnd, kEndChanged)

void CDuration::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kMaxTag, mMax);
  storage.Save(kStartTag, mStart);
  storage.Save(kEndTag, mEnd);
}

void CDuration::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kMaxTag, mMax);
  // Through the setters, a saved 10 to 50 without a maximum would lose its start on a new object,
  // because End would still be 0 at this point.
  storage.Load(kStartTag, mStart);
  storage.Load(kEndTag, mEnd);
}
