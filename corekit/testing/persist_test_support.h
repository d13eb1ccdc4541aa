// Test helpers: a storage that finds values by key (the way the XML and
// registry storages do), and a listener that records notify codes.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"

// Values live under "scope/scope/key"; a key written twice keeps both values,
// read back in order. A missing key yields nothing (0 for numbers).
class KeyedStorage : public CPersistStorage {
 public:
  using CPersistStorage::Load;
  using CPersistStorage::Save;

  void EnterObject(const char* key) override { mScopes.push_back(key ? key : ""); }
  void LeaveObject() override {
    if (!mScopes.empty()) mScopes.pop_back();
  }
  void Save(const char* key, const unsigned char* bytes, ULONG length) override {
    mValues[Path(key)].emplace_back(bytes, bytes + length);
    mOrder.push_back(Path(key));
  }
  void Load(const char* key, unsigned char* bytes, ULONG length) override {
    auto found = mValues.find(Path(key));
    if (found == mValues.end() || found->second.empty()) return;
    std::vector<unsigned char> value = found->second.front();
    found->second.pop_front();
    if (bytes) std::copy(value.begin(), value.begin() + std::min<size_t>(length, value.size()), bytes);
  }
  bool IsSequential() const override { return false; }

  bool Has(const std::string& path) const { return mValues.count(path) != 0; }
  const std::vector<std::string>& Order() const { return mOrder; }

 private:
  std::string Path(const char* key) const {
    std::string path;
    for (const std::string& s : mScopes) path += s + "/";
    return path + (key ? key : "");
  }

  std::vector<std::string> mScopes;
  std::map<std::string, std::deque<std::vector<unsigned char>>> mValues;
  std::vector<std::string> mOrder;
};

class NotifyLog : public CListener {
 public:
  struct Entry {
    LONG code;
    LPARAM value1;
    LPARAM value2;
  };
  bool Respond(LONG code, CBroadcaster*, LPARAM value1, LPARAM value2) override {
    entries.push_back({code, value1, value2});
    return true;
  }
  std::vector<Entry> entries;
};

// The stream's bytes before the permutation.
inline std::vector<unsigned char> PlainBytes(CPersistStorage& storage) {
  ULONG size = 0;
  unsigned char* data = storage.GetData(size);
  std::vector<unsigned char> out;
  for (ULONG i = 0; i < size; ++i) out.push_back(CPersistStorage::sLoadLookup[data[i]]);
  return out;
}

// Saves source into a binary store and loads target from a fresh store over
// the same bytes; gives the reading store's failure state.
inline bool BinaryRoundTrip(CPersistObject& source, CPersistObject& target) {
  CPersistStorage out;
  source.Save("object", out);
  ULONG n = 0;
  unsigned char* data = out.GetData(n);
  CPersistStorage in;
  in.SetData(data, n);
  target.Load("object", in);
  return !in.LoadFailed();
}
