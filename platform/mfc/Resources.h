// Resources by id: bitmaps, icons, strings and dialog templates, registered by
// the libraries that own them from tables in their code (each library fills
// its tables when it is loaded). Pictures are read with our own BMP reader,
// libjpeg and giflib; none of this needs a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/WinDefs.h"

// A picture as 32-bit pixels B, G, R, A, rows top line first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgra;
  bool Empty() const { return width <= 0 || height <= 0; }
  BYTE* Pixel(int x, int y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
  const BYTE* Pixel(int x, int y) const { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads a BMP, JPEG, GIF (first frame) or PNG picture by its content. False with an
// error text for unknown or damaged data; `out` is then left empty.
bool ReadPicture(const void* data, size_t size, Picture& out, std::string* error = nullptr);
bool ReadPictureFile(const char* path, Picture& out, std::string* error = nullptr);
// A picture as a BMP file (24 bits, bottom-up), for the resources and tests.
std::vector<BYTE> WriteBmp(const Picture& picture);

// Resource ids of the class library's own identifiers (MAKEINTRESOURCE).
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

void RegisterBitmapResource(UINT id, Picture picture);
void RegisterBitmapResource(const char* name, Picture picture);
// Icons: the alpha channel is the mask (0 transparent).
void RegisterIconResource(UINT id, Picture picture);
void RegisterStringResource(UINT id, const char* text);
const Picture* FindBitmapResource(UINT id);
const Picture* FindBitmapResource(const char* name);  // an int resource name finds by id
const Picture* FindIconResource(UINT id);
bool LoadStringResource(UINT id, CString& text);

// Icons and cursors by resource id, shared and never destroyed (the
// platform's LoadIcon); null when none is registered or without display.
HICON LoadIconResource(UINT id);
