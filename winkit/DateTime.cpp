/*
 * Converts between calendar dates and tick counts with integer arithmetic alone, and formats the
 * local time as text. SetDate and GetDate go through a day number relative to 1970, which
 * kUnixEpoch shifts to the 1601 origin of mTime. The single-field getters each run a whole
 * GetDate. GetDateText stands apart: it uses the C library's local time, not UTC.
 */
#include "winkit/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "corekit/persist/StringBuffer.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
LONGLONG daysFromCivil(LONGLONG y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, which puts the leap day last. 1
  // January 1970 becomes year 1969, day 306, and the result is 0.
  y -= m <= 2;
  const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void civilFromDays(LONGLONG z, LONGLONG& y, unsigned& m, unsigned& d) {
  z += 719468;
  const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<LONGLONG>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Rounds down where C++ division rounds towards zero. One tick before 1970 must give day -1, 31
// December 1969, and not day 0.
LONGLONG floorDiv(LONGLONG a, LONGLONG b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

CDateTime::CDateTime() { Now(); }

void CDateTime::Now() {
  using namespace std::chrono;
  auto since1970 = duration_cast<duration<LONGLONG, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch());
  mTime = since1970.count() + kUnixEpoch;
}

void CDateTime::SetDate(WORD year, WORD month, WORD day) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it indexes kDays below.
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return;
  unsigned last = kDays[month - 1] + ((month == 2 && leap(year)) ? 1 : 0);
  if (day > last) return;
  // 1 January 1601 is day -134774, and its ticks cancel kUnixEpoch to give 0.
  mTime = daysFromCivil(year, month, day) * kTicksPerDay + kUnixEpoch;
}

void CDateTime::GetDate(WORD& year, WORD& month, WORD& day) const {
  LONGLONG y;
  unsigned m, d;
  civilFromDays(floorDiv(mTime - kUnixEpoch, kTicksPerDay), y, m, d);
  year = static_cast<WORD>(y);
  month = static_cast<WORD>(m);
  day = static_cast<WORD>(d);
}

WORD CDateTime::GetYear() const {
  WORD y, m, d;
  GetDate(y, m, d);
  return y;
}

WORD CDateTime::GetMonth() const {
  WORD y, m, d;
  GetDate(y, m, d);
  return m;
}

WORD CDateTime::GetDay() const {
  WORD y, m, d;
  GetDate(y, m, d);
  return d;
}

char* UDateText::GetDateText() {
  time_t now = std::time(nullptr);
  struct tm t {};
  localtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d_%02d_%02d %02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return UStringBuffer::Text(buf);
}
