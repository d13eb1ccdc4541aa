// Libraries loaded at run time, by absolute path only (no search path, no
// working folder), and the running program's file name.
#pragma once

#include "platform/win32/types.h"

typedef void (*FARPROC)();

// Null for a relative path or a library that cannot be loaded.
HMODULE LoadLibraryA(LPCSTR absolutePath);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null module: the program file; otherwise the file of a loaded library.
// Copies at most size - 1 characters and returns the number copied, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size);

inline HMODULE LoadLibrary(LPCSTR absolutePath) { return LoadLibraryA(absolutePath); }
inline DWORD GetModuleFileName(HMODULE module, LPSTR out, DWORD size) { return GetModuleFileNameA(module, out, size); }
