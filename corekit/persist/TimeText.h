// Durations and positions as the texts the user interface shows, and clock or
// timecode texts read back into seconds. Every text lies in the scratch ring.
#pragma once

#include "platform/win32/types.h"

class UTimecodeUtils {
 public:
  // Rounded seconds as "h:mm:ss", or "m:ss" without hours; at least one second.
  static char* FriendlyFormat(double seconds);
  // "hh:mm:ss.hh" with the hundredths of the fraction.
  static char* Format(double seconds);
  // "hh:mm:ss" of the whole seconds.
  static char* FormatShort(double seconds);
  static char* FormatTimecode(WORD hours, WORD minutes, WORD seconds, WORD hundredths, bool dot);
  static char* FormatTimecode(WORD hours, WORD minutes, WORD seconds);
  static void ParseTime(DWORD total, WORD& hours, WORD& minutes, WORD& seconds);
  static char* FormatTime(DWORD seconds);
  static char* FormatTime(WORD hours, WORD minutes, WORD seconds);
  // "1 hour 2 minutes 5 seconds".
  static char* FullFormat(DWORD seconds);
  static char* FullFormat(WORD hours, WORD minutes, WORD seconds);
  // "[[h:]m:]s[.hh]" to seconds; the number after the dot counts hundredths.
  static double Parse(const char* text);
};
