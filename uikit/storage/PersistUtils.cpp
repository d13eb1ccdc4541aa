#include "uikit/storage/PersistStorageUtils.h"

#include <cstring>
#include <memory>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/win32/files.h"
#include "uikit/storage/XmlPersistStorage.h"
#include "uikit/storage/XmlReader.h"

namespace {

const char kFileKey[] = "Settings";

}  // namespace

void UPersistUtils::Load(CPersistStorage& storage, const char* key, CString& text) {
  // An XML reader hands its text over in one step when it has one.
  if (auto* xml = dynamic_cast<CXmlPersistReader*>(&storage); xml && xml->LoadStringA(key, text)) {
    // The text ends at its first terminator, as through a buffer.
    if (std::strlen(text.c_str()) != static_cast<size_t>(text.GetLength())) text.ReleaseBuffer(-1);
    return;
  }
  ULONG n = 0;
  storage.LoadStringLength(key, n);
  // A stream cannot hold a text longer than itself: a damaged length must
  // not ask for gigabytes (the load that follows refuses it anyway).
  ULONG total = 0;
  if (storage.GetData(total) && n > total) n = 1;
  if (n == 0) n = 1;
  // The buffer keeps the old text, so a load that finds nothing leaves it.
  char* buffer = text.GetBuffer(static_cast<int>(n));
  storage.Load(key, buffer);
  text.ReleaseBuffer(-1);
}

bool UPersistUtils::Save(const char* path, CPersistObject& obj) {
  if (!path || !*path) return false;
  CPersistStorage store;
  obj.Save(kFileKey, store);
  ULONG size = 0;
  unsigned char* data = store.GetData(size);
  return win32::WriteSettingsFile(path, data, size);
}

bool UPersistUtils::Load(const char* path, CPersistObject& obj) {
  std::unique_ptr<char[]> data;
  size_t length = 0;
  if (!ReadXmlFile(path, data, length)) return false;
  // What the object holds now, to put back when the file turns out to be
  // cut short or damaged.
  CPersistStorage before;
  obj.Save(kFileKey, before);
  obj.Clear();
  CPersistStorage store;
  store.SetData(reinterpret_cast<const unsigned char*>(data.get()), static_cast<ULONG>(length));
  obj.Load(kFileKey, store);
  if (!store.LoadFailed()) return true;
  obj.Clear();
  obj.Load(kFileKey, before);
  return false;
}
