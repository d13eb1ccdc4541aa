// Text functions that count characters, not bytes (texts are UTF-8).
#pragma once

#include "platform/win32/types.h"

class UStringUtils {
 public:
  static char* strcpy(char* out, const char* text);
  // Copies at most n characters; pads with NULs up to n characters' worth like
  // the byte version when the text is shorter.
  static char* strncpy(char* out, const char* text, unsigned int n);
  static char* strcat(char* out, const char* text);
  // Appends at most n characters and a NUL.
  static char* strncat(char* out, const char* text, unsigned int n);
  // Compares at most n characters.
  static int strncmp(const char* a, const char* b, unsigned int n);
  static char* strstr(const char* text, const char* part);
  // c is a character code (a code point).
  static char* strchr(const char* text, unsigned int c);
  static char* strrchr(const char* text, unsigned int c);
  // -1 when either text is null.
  static int strcmp(const char* a, const char* b);
  // Characters of a UTF-8 text; units of a UTF-16 text.
  static unsigned int strlen(const char* text);
  static unsigned int strlen(const char16_t* text);

  // out[0] = the byte length (low 8 bits), then the text and its NUL.
  static void CtoPascal(unsigned char* out, const char* text);
  // Inserts c at position (the caller provides the room).
  static void InsertAt(char* text, short position, char c);
  static void RemoveChar(char* text, char c);
  static bool IsEmpty(const char* text);

  // Scratch copies.
  static char* TrimLeft(const char* text);
  static char* TrimRight(const char* text);
  static char* MakeLower(const char* text);
  static char* MakeUpper(const char* text);
};
