#include "corekit/persist/TimeText.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corekit/persist/MathUtils.h"
#include "corekit/persist/StringBuffer.h"

namespace {

// A two-digit field: a leading "0" below 10, the number in full from 10 on.
void PrintField(char* out, size_t size, DWORD value) {
  std::snprintf(out, size, value < 10 ? "0%u" : "%u", static_cast<unsigned>(value));
}

// Whole seconds of a value, kept within the 32-bit range (negatives count 0).
DWORD WholeSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<DWORD>(seconds);
}

// atoi without its undefined behaviour on numbers out of range.
int ReadNumber(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

char* UTimecodeUtils::FriendlyFormat(double seconds) {
  DWORD total = WholeSeconds(seconds);
  if (total > 0 && total < 0xFFFFFFFFu) total = static_cast<DWORD>(UMathUtils::Round64(seconds));
  if (total == 0) total = 1;
  DWORD hours = total / 3600;
  DWORD minutes = (total - hours * 3600) / 60;
  DWORD secs = total % 60;
  char m[16], s[16];
  PrintField(s, sizeof s, secs);
  char* out = UStringBuffer::Reserve(64);
  if (hours > 0) {
    PrintField(m, sizeof m, minutes);
    std::snprintf(out, 64, "%u:%s:%s", static_cast<unsigned>(hours), m, s);
  } else {
    std::snprintf(out, 64, "%u:%s", static_cast<unsigned>(minutes), s);
  }
  return out;
}

char* UTimecodeUtils::Format(double seconds) {
  DWORD whole = WholeSeconds(seconds);
  // The fraction in hundredths, truncated; the small margin keeps 1.29 from
  // reading as 1.28 through the binary form of the number.
  double fraction = seconds > 0 ? (seconds - static_cast<double>(whole)) * 100.0 + 1e-6 : 0;
  WORD hundredths = fraction >= 99 ? 99 : static_cast<WORD>(fraction > 0 ? fraction : 0);
  WORD h, m, s;
  ParseTime(whole, h, m, s);
  return FormatTimecode(h, m, s, hundredths, true);
}

char* UTimecodeUtils::FormatShort(double seconds) {
  WORD h, m, s;
  ParseTime(WholeSeconds(seconds), h, m, s);
  return FormatTimecode(h, m, s);
}

char* UTimecodeUtils::FormatTimecode(WORD hours, WORD minutes, WORD seconds, WORD hundredths, bool dot) {
  char h[16], m[16], s[16], c[16];
  PrintField(h, sizeof h, hours);
  PrintField(m, sizeof m, minutes);
  PrintField(s, sizeof s, seconds);
  PrintField(c, sizeof c, hundredths);
  char* out = UStringBuffer::Reserve(64);
  std::snprintf(out, 64, dot ? "%s:%s:%s.%s" : "%s:%s:%s,%s", h, m, s, c);
  return out;
}

char* UTimecodeUtils::FormatTimecode(WORD hours, WORD minutes, WORD seconds) {
  char h[16], m[16], s[16];
  PrintField(h, sizeof h, hours);
  PrintField(m, sizeof m, minutes);
  PrintField(s, sizeof s, seconds);
  char* out = UStringBuffer::Reserve(64);
  std::snprintf(out, 64, "%s:%s:%s", h, m, s);
  return out;
}

void UTimecodeUtils::ParseTime(DWORD total, WORD& hours, WORD& minutes, WORD& seconds) {
  DWORD h = total / 3600;
  hours = static_cast<WORD>(h);
  minutes = static_cast<WORD>((total - h * 3600) / 60);
  seconds = static_cast<WORD>(total % 60);
}

char* UTimecodeUtils::FormatTime(DWORD seconds) {
  WORD h, m, s;
  ParseTime(seconds, h, m, s);
  return FormatTime(h, m, s);
}

char* UTimecodeUtils::FormatTime(WORD hours, WORD minutes, WORD seconds) {
  return FormatTimecode(hours, minutes, seconds);
}

char* UTimecodeUtils::FullFormat(DWORD seconds) {
  WORD h, m, s;
  ParseTime(seconds, h, m, s);
  return FullFormat(h, m, s);
}

char* UTimecodeUtils::FullFormat(WORD hours, WORD minutes, WORD seconds) {
  char h[32] = "", m[32] = "", s[32] = "";
  if (hours == 1)
    std::snprintf(h, sizeof h, "%d hour ", hours);
  else if (hours > 1)
    std::snprintf(h, sizeof h, "%d hours ", hours);
  if (minutes == 1)
    std::snprintf(m, sizeof m, "%d minute ", minutes);
  else if (minutes > 1)
    std::snprintf(m, sizeof m, "%d minutes ", minutes);
  if (seconds == 1)
    std::snprintf(s, sizeof s, "%d second", seconds);
  else if (seconds > 1)
    std::snprintf(s, sizeof s, "%d seconds", seconds);
  else if (h[0] == 0 && m[0] == 0)
    std::snprintf(s, sizeof s, "0 second");
  char* out = UStringBuffer::Reserve(128);
  std::snprintf(out, 128, "%s%s%s", h, m, s);
  return out;
}

double UTimecodeUtils::Parse(const char* text) {
  if (!text) return 0;
  std::string t(text);
  int hundredths = 0, secs = 0, minutes = 0, hours = 0;
  size_t dot = t.find('.');
  if (dot != std::string::npos) {
    hundredths = ReadNumber(t.c_str() + dot + 1);
    t.resize(dot);
  }
  size_t colon = t.rfind(':');
  if (colon != std::string::npos) {
    secs = ReadNumber(t.c_str() + colon + 1);
    t.resize(colon);
    colon = t.rfind(':');
    if (colon != std::string::npos) {
      minutes = ReadNumber(t.c_str() + colon + 1);
      t.resize(colon);
      colon = t.rfind(':');
      hours = ReadNumber(colon != std::string::npos ? t.c_str() + colon + 1 : t.c_str());
    } else {
      minutes = ReadNumber(t.c_str());
    }
  } else {
    secs = ReadNumber(t.c_str());
  }
  return secs + hours * 3600.0 + minutes * 60.0 + hundredths / 100.0;
}
