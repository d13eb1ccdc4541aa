// Helpers of the catalogue tests, over those of the data-type tests: the keys
// an object writes directly, and a log of change codes and broadcasts.
#pragma once

#include <string>
#include <vector>

#include "datakit/testing/data_round_trip.h"

namespace catalog_test {

using data_test::Stream;
using data_test::XmlRoundTrip;

// The keys written directly under the object's element, in order; a nested
// object or list appears once under its own key.
inline std::vector<std::string> OwnKeys(CPersistObject& object) {
  std::vector<std::string> keys;
  const std::string prefix = "object/";
  for (const std::string& path : data_test::SavedPaths(object)) {
    std::string rest = path.substr(prefix.size());
    std::string key = rest.substr(0, rest.find('/'));
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  return keys;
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
