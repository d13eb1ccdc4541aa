// INI profiles over real INI files, with the platform's rules: section and key
// names compare without regard to ASCII letter case, blanks around names and
// values are dropped, a value in matching quotes loses them, lines starting
// with ';' or '#' are comments, a missing file, section or key gives the
// default, and a write changes only its own line (other lines, comments and
// line ends stay as they were), creating the file when it is missing. Every
// write re-reads the file under a lock file and replaces it atomically.
#pragma once

#include "platform/win32/types.h"

// Copies the value (or the default; "" for a null default) into out, cut to
// size - 1 characters, and returns the number of characters copied. A null
// key gives the section's key names, a null section the file's section
// names, each list as names ending in NUL and the list in one more NUL.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size, LPCSTR file);
// The value read as a decimal number with an optional sign (leading digits
// only), the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// Sets the key's value; a null value deletes the key, a null key the whole
// section. FALSE when the file cannot be written (nothing is changed then),
// and for a text that does not fit the file's form: a line break anywhere, a
// ']' in the section, a key that is empty, holds '=' or starts like a
// section or comment line.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// One write of a batch, with the meanings of WritePrivateProfileStringA.
struct PROFILE_ENTRY {
  LPCSTR section;
  LPCSTR key;
  LPCSTR value;
};
// All the writes, in order, in one replacement of the file: the file holds
// either all of them or none (FALSE, nothing changed, when any text does not
// fit the file's form or the file cannot be written).
BOOL WritePrivateProfileEntriesA(const PROFILE_ENTRY* entries, size_t count, LPCSTR file);

inline DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                     LPCSTR file) {
  return GetPrivateProfileStringA(section, key, defaultValue, out, size, file);
}
inline UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
  return GetPrivateProfileIntA(section, key, defaultValue, file);
}
inline BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WritePrivateProfileStringA(section, key, value, file);
}
