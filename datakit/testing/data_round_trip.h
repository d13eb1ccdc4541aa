// Helpers of the data-type tests: the stream form of an object for
// comparisons, every key path an object saves, XML round trips through a file,
// and a change-code log that attaches itself.
#pragma once

#include <string>
#include <vector>

#include "corekit/testing/persist_test_support.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace data_test {

// The bytes an object writes into the binary store.
inline std::vector<unsigned char> Stream(CPersistObject& object) {
  CPersistStorage out;
  object.Save("object", out);
  return PlainBytes(out);
}

// Every value's key path, "object/.../key", in the order written (a text
// writes its length and its bytes under one key: one entry).
inline std::vector<std::string> SavedPaths(CPersistObject& object) {
  KeyedStorage storage;
  object.Save("object", storage);
  std::vector<std::string> paths;
  for (const std::string& p : storage.Order())
    if (paths.empty() || paths.back() != p) paths.push_back(p);
  return paths;
}

// Through an XML file of the temporary home, root "Settings".
inline bool XmlRoundTrip(win32::testing::TempHome& home, CPersistObject& source, CPersistObject& target) {
  std::string path = home.Path("doc.xml");
  if (!UPersistStorage::SaveFile(source, "Settings", path.c_str())) return false;
  return UPersistStorage::LoadFile(target, "Settings", path.c_str());
}

// The change codes a sender announces from the start; the log leaves the
// sender when either goes.
class AttachedLog : public CListener {
 public:
  explicit AttachedLog(CBroadcaster& sender) { sender.AddListener(this); }
  bool Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) override {
    codes.push_back(code);
    return true;
  }
  std::vector<LONG> Take() {
    std::vector<LONG> taken;
    taken.swap(codes);
    return taken;
  }
  std::vector<LONG> codes;
};

}  // namespace data_test
