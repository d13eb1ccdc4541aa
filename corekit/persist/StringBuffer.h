// Scratch texts: functions that produce a text return a zero-filled slice of a
// 128 KB ring that starts again at its beginning when a request would pass its
// end. The caller never frees such a text and copies it to keep it. Each thread
// has a ring of its own.
#pragma once

#include "platform/win32/types.h"

class UStringBuffer {
 public:
  static constexpr ULONG kBufferSize = 0x20000;

  // Sets up the calling thread's ring; true.
  static bool Initialize();
  // A zero-filled slice of length bytes (smaller than the ring).
  static char* Reserve(ULONG length);

  // A copy of the text; null for a null text.
  static char* Text(const char* text);
  // The first n characters of the text.
  static char* Text(const char* text, unsigned int n);
  // The value as "%d".
  static char* Text(int value);
  // The "%d" text fitted to width characters: the last ones, or '0'-padded.
  static char* Text(int value, unsigned char width);
  // a followed by b; null when either is null.
  static char* Text(const char* a, const char* b);

  // UTF-8 to UTF-16 and back. The forms with an output buffer need room for
  // WideLength(text) + 1 units, or MultiByteSize(text) bytes.
  static char16_t* ToWide(const char* text);
  static char* ToMultiByte(const char16_t* text);
  static char16_t* ToWide(const char* text, char16_t* out);
  static char* ToMultiByte(const char16_t* text, char* out);
  // At most capacity bytes with the NUL, ending on a whole character.
  static char* ToMultiByte(const char16_t* text, char* out, ULONG capacity);
  static ULONG WideLength(const char* text);
  static ULONG MultiByteSize(const char16_t* text);

  // The value's four bytes, least significant first, then a NUL.
  static char* FourccToText(ULONG value);
  static char* TextFromFourcc(LONG value);
  // The first four bytes of the text as a value, least significant first.
  static LONG FourccFromText(const char* text);

  // The text without every character that is not an ASCII letter, digit or space.
  static char* TrimText(const char* text);
  // The characters between the last stop before the last mark and that mark
  // (a path's file name without its extension).
  static char* ReverseSearch(const char* text, char stop, char mark);
};
