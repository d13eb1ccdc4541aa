// Helpers of the catalogue tests: an object's stream form for comparisons,
// the keys an object writes directly, XML round trips through a file of a
// temporary home, and a log of change codes and broadcasts.
#pragma once

#include <string>
#include <vector>

#include "corekit/tests/persist_test_support.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace catalog_test {

inline LONG Code(const char (&text)[5]) { return static_cast<LONG>(FourCC(text)); }

inline std::vector<unsigned char> Stream(CPersistObject& object) {
  CPersistStorage out;
  object.Save("object", out);
  return PlainBytes(out);
}

// The keys written directly under the object's element, in order; a nested
// object or list appears once under its own key.
inline std::vector<std::string> OwnKeys(CPersistObject& object) {
  KeyedStorage storage;
  object.Save("object", storage);
  std::vector<std::string> keys;
  const std::string prefix = "object/";
  for (const std::string& path : storage.Order()) {
    std::string rest = path.substr(prefix.size());
    std::string key = rest.substr(0, rest.find('/'));
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  return keys;
}

inline bool XmlRoundTrip(win32::testing::TempHome& home, CPersistObject& source, CPersistObject& target) {
  std::string path = home.Path("catalog.xml");
  if (!UPersistStorage::SaveFile(source, "Settings", path.c_str())) return false;
  return UPersistStorage::LoadFile(target, "Settings", path.c_str());
}

class Log : public CListener {
 public:
  explicit Log(CBroadcaster& sender) { sender.AddListener(this); }
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message != kNotifyMessage && message != kBroadcasterDyingMessage) messages.push_back({message, p, q});
    return CListener::ListenToMessage(message, p, q);
  }
  bool Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) override {
    codes.push_back(code);
    return true;
  }
  struct Message {
    LONG message;
    const void* p;
    const void* q;
  };
  std::vector<LONG> codes;
  std::vector<Message> messages;
};

}  // namespace catalog_test
