/*
 * Builds times and spans from calendar parts and turns them back into numbers and text. A CTime is
 * stored as plain seconds, and the getters and Format convert it anew on each call, so they follow
 * the time zone in force at that moment. CTimeSpan::Format expands its own few codes, while
 * CTime's two formats share formatTm and strftime.
 */
#include "platform/mfc/Time.h"

#include <string>

// Widened to 64 bits before multiplying, so large counts do not overflow an int. 1 day and 2 hours
// give 86400 + 7200 = 93600.
CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds)
    : m_span(static_cast<LONGLONG>(days) * 86400 + static_cast<LONGLONG>(hours) * 3600 +
             static_cast<LONGLONG>(minutes) * 60 + seconds) {}

CString CTimeSpan::Format(const char* format) const {
  CString out;
  if (!format) return out;
  for (const char* p = format; *p; ++p) {
    // A lone percent sign at the end is copied as text, so the step to the next character below
    // never passes the terminator.
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    CString part;
    switch (*++p) {
      case 'D':
        part.Format("%lld", static_cast<long long>(GetDays()));
        break;
      case 'H':
        part.Format("%02d", GetHours());
        break;
      case 'M':
        part.Format("%02d", GetMinutes());
        break;
      case 'S':
        part.Format("%02d", GetSeconds());
        break;
      case '%':
        part = "%";
        break;
      default:
        part += '%';
        part += *p;
        break;
    }
    out += part;
  }
  return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
  // mktime carries values out of range over: month 13 becomes January of the next year.
  time_t v = mktime(&t);
  // -1 is mktime's sign of failure, and such a time becomes 0, the start of 1970.
  m_time = v == static_cast<time_t>(-1) ? 0 : v;
}

CTime CTime::GetCurrentTime() { return CTime(std::time(nullptr)); }

bool CTime::GetLocalTm(struct tm* out) const { return out && localtime_r(&m_time, out) != nullptr; }
bool CTime::GetGmtTm(struct tm* out) const { return out && gmtime_r(&m_time, out) != nullptr; }

int CTime::part(int tm::*field) const {
  struct tm t {};
  // A failed conversion gives 0 before the getters add their offsets, so GetYear then returns
  // 1900.
  if (!GetLocalTm(&t)) return 0;
  return t.*field;
}

int CTime::GetYear() const { return part(&tm::tm_year) + 1900; }
int CTime::GetMonth() const { return part(&tm::tm_mon) + 1; }
int CTime::GetDay() const { return part(&tm::tm_mday); }
int CTime::GetHour() const { return part(&tm::tm_hour); }
int CTime::GetMinute() const { return part(&tm::tm_min); }
int CTime::GetSecond() const { return part(&tm::tm_sec); }
int CTime::GetDayOfWeek() const { return part(&tm::tm_wday) + 1; }

namespace {

CString formatTm(const struct tm& t, const char* format) {
  if (!format || !*format) return CString();
  // strftime gives 0 both for "no room" and for an empty result; grow a few times.
  for (size_t size = 128; size <= 65536; size *= 4) {
    // The sizes tried are 128, 512, 2048, 8192 and 32768; a longer result comes back empty.
    std::string buf(size, '\0');
    size_t n = strftime(buf.data(), buf.size(), format, &t);
    if (n > 0) {
      buf.resize(n);
      return CString(std::move(buf));
    }
  }
  return CString();
}

}  // namespace

CString CTime::Format(const char* format) const {
  struct tm t {};
  if (!GetLocalTm(&t)) return CString();
  return formatTm(t, format);
}

CString CTime::FormatGmt(const char* format) const {
  struct tm t {};
  if (!GetGmtTm(&t)) return CString();
  return formatTm(t, format);
}
