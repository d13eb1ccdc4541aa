// Helpers of the media model tests: notify logs, the keys an object saves in
// their order, the binary stream of an object for comparisons, and round
// trips through the binary store and the XML document storage.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "corekit/testing/persist_test_support.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace model_test {

inline std::vector<LONG> Codes(const NotifyLog& log) {
  std::vector<LONG> codes;
  for (const NotifyLog::Entry& e : log.entries) codes.push_back(e.code);
  return codes;
}

// The keys the object writes at its own level, in order; a nested object or
// a text (written as length and bytes) counts once.
inline std::vector<std::string> TopKeys(CPersistObject& object) {
  KeyedStorage storage;
  object.Save("object", storage);
  std::vector<std::string> keys;
  for (const std::string& path : storage.Order()) {
    std::string rest = path.substr(std::string("object/").size());
    std::string key = rest.substr(0, rest.find('/'));
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  return keys;
}

// The plain stream of the object in the binary store: equal streams mean
// equal saved fields.
inline std::vector<unsigned char> Stream(CPersistObject& object) {
  CPersistStorage storage;
  object.Save("object", storage);
  return PlainBytes(storage);
}

// Saves source as an XML document in the temporary home and loads target
// from it; false when either step failed.
inline bool XmlRoundTrip(CPersistObject& source, CPersistObject& target, const win32::testing::TempHome& home) {
  const std::string path = home.Path("object.xml");
  if (!UPersistStorage::SaveFile(source, "Settings", path.c_str())) return false;
  return UPersistStorage::LoadFile(target, "Settings", path.c_str());
}

}  // namespace model_test
