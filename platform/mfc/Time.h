// Calendar time (seconds since 1970, UTC) and time spans. Broken-down values and
// Format use the local time zone; Format's texts follow the C library's LC_TIME
// locale, which a program sets with setlocale at start-up.
#pragma once

#include <ctime>

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t seconds) : m_span(static_cast<LONGLONG>(seconds)) {}  // NOLINT
  CTimeSpan(LONG days, int hours, int minutes, int seconds);

  LONGLONG GetTimeSpan() const { return m_span; }
  LONGLONG GetDays() const { return m_span / 86400; }
  LONGLONG GetTotalHours() const { return m_span / 3600; }
  int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_span / 60; }
  int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_span; }
  int GetSeconds() const { return static_cast<int>(m_span - GetTotalMinutes() * 60); }

  // %D days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign.
  CString Format(const char* format) const;

  CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(static_cast<time_t>(m_span + o.m_span)); }
  CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(static_cast<time_t>(m_span - o.m_span)); }
  CTimeSpan& operator+=(CTimeSpan o) {
    m_span += o.m_span;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan o) {
    m_span -= o.m_span;
    return *this;
  }
  auto operator<=>(const CTimeSpan&) const = default;
  bool operator==(const CTimeSpan&) const = default;

 private:
  LONGLONG m_span = 0;
};

class CTime {
 public:
  CTime() = default;
  CTime(time_t t) : m_time(t) {}  // NOLINT
  // Local time; dst < 0 lets the C library decide whether summer time applies.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

  static CTime GetCurrentTime();

  time_t GetTime() const { return m_time; }
  bool GetLocalTm(struct tm* out) const;
  bool GetGmtTm(struct tm* out) const;
  int GetYear() const;
  int GetMonth() const;  // 1-12
  int GetDay() const;    // 1-31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  // strftime formats in local time / in UTC.
  CString Format(const char* format) const;
  CString FormatGmt(const char* format) const;

  CTime operator+(CTimeSpan s) const { return CTime(m_time + static_cast<time_t>(s.GetTimeSpan())); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - static_cast<time_t>(s.GetTimeSpan())); }
  CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
  CTime& operator+=(CTimeSpan s) {
    m_time += static_cast<time_t>(s.GetTimeSpan());
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    m_time -= static_cast<time_t>(s.GetTimeSpan());
    return *this;
  }
  auto operator<=>(const CTime&) const = default;
  bool operator==(const CTime&) const = default;

 private:
  int part(int tm::*field) const;
  time_t m_time = 0;
};
