/*
 * Keeps process-wide tables of pictures and strings that are filled by registration and read by id
 * or name, and builds icons on first request. One mutex guards all the tables; it is not
 * recursive, so a function must not call another locking one while it holds the lock. Registering
 * an id again replaces its entry.
 */
#include "platform/mfc/Resources.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/WndInternal.h"

namespace {

struct Tables {
  std::mutex mutex;
  std::map<UINT, Picture> bitmaps;
  std::map<std::string, Picture> namedBitmaps;
  std::map<UINT, Picture> icons;
  std::map<UINT, std::string> strings;
  std::map<UINT, HGDIOBJ> loadedIcons;
};

// Never destroyed: libraries register during loading and look up until exit.
Tables& T() {
  static Tables* t = new Tables;
  return *t;
}

}  // namespace

void RegisterBitmapResource(UINT id, Picture picture) {
  std::lock_guard<std::mutex> lock(T().mutex);
  T().bitmaps[id] = std::move(picture);
}

void RegisterBitmapResource(const char* name, Picture picture) {
  if (name == nullptr) return;
  // A small integer may be passed in place of a name. It is handed to the id overload before this
  // function locks, which also keeps the value from being read as a string.
  if (IS_INTRESOURCE(name)) {
    RegisterBitmapResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), std::move(picture));
    return;
  }
  std::lock_guard<std::mutex> lock(T().mutex);
  T().namedBitmaps[name] = std::move(picture);
}

void RegisterIconResource(UINT id, Picture picture) {
  std::lock_guard<std::mutex> lock(T().mutex);
  T().icons[id] = std::move(picture);
}

void RegisterStringResource(UINT id, const char* text) {
  std::lock_guard<std::mutex> lock(T().mutex);
  T().strings[id] = text != nullptr ? text : "";
}

const Picture* FindBitmapResource(UINT id) {
  std::lock_guard<std::mutex> lock(T().mutex);
  auto it = T().bitmaps.find(id);
  // The pointer is used after the lock is released. Map entries do not move when others are added,
  // but registering the same id again changes the picture behind it.
  return it == T().bitmaps.end() ? nullptr : &it->second;
}

const Picture* FindBitmapResource(const char* name) {
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) return FindBitmapResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
  std::lock_guard<std::mutex> lock(T().mutex);
  auto it = T().namedBitmaps.find(name);
  return it == T().namedBitmaps.end() ? nullptr : &it->second;
}

const Picture* FindIconResource(UINT id) {
  std::lock_guard<std::mutex> lock(T().mutex);
  auto it = T().icons.find(id);
  return it == T().icons.end() ? nullptr : &it->second;
}

bool LoadStringResource(UINT id, CString& text) {
  // On a miss `text` is emptied; the return value tells that apart from a registered empty string.
  std::lock_guard<std::mutex> lock(T().mutex);
  auto it = T().strings.find(id);
  if (it == T().strings.end()) {
    text.Empty();
    return false;
  }
  text = it->second;
  return true;
}

HGDIOBJ LoadIconResource(UINT id) {
  // Looked up before locking, because FindIconResource takes the same mutex.
  const Picture* picture = FindIconResource(id);
  if (picture == nullptr || !mfc_internal::ToolkitRunning()) return nullptr;
  std::lock_guard<std::mutex> lock(T().mutex);
  // A reference into the cache: the icon made below is stored through it. A null result is not
  // treated as cached, so a later call tries again. Once made, an icon stays the same even if its
  // picture is registered anew.
  HGDIOBJ& icon = T().loadedIcons[id];
  if (icon != nullptr) return icon;
  std::vector<BYTE> mask(picture->bgra.size());
  for (size_t i = 0; i < picture->bgra.size(); i += 4) {
    // Alpha below 128 gives a white mask pixel (transparent), 128 and above a black one (opaque).
    BYTE m = picture->bgra[i + 3] < 128 ? 255 : 0;
    mask[i] = mask[i + 1] = mask[i + 2] = m;
    mask[i + 3] = 255;
  }
  HBITMAP colour = CBitmap::CreateHandle(picture->width, picture->height, picture->bgra.data());
  HBITMAP maskBitmap = CBitmap::CreateHandle(picture->width, picture->height, mask.data());
  ICONINFO info{TRUE, 0, 0, maskBitmap, colour};
  icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(maskBitmap);
  return icon;
}
