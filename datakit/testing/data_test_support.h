// Helpers of the data-class tests: a storage that records the keys in the
// order they are written, a listener that records change codes, XML document
// round trips, and a temporary home in which no desktop secret service is
// asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace data_test {

// Records "outer/inner/key" once per value written (a text writes its length
// and its bytes under one key: one entry).
class KeyRecorder : public CPersistStorage {
 public:
  using CPersistStorage::Save;
  void EnterObject(const char* key) override {
    mScopes.push_back(key);
    Record("");
  }
  void LeaveObject() override { mScopes.pop_back(); }
  void Save(const char* key, const unsigned char*, ULONG) override { Record(key); }
  bool IsSequential() const override { return false; }

  // The keys directly inside the outermost object, in order, without "obj ver".
  std::vector<std::string> TopKeys() const {
    std::vector<std::string> out;
    for (const auto& [depth, key] : mKeys)
      if (depth == 1 && key != "obj ver") out.push_back(key);
    return out;
  }
  const std::vector<std::string>& Paths() const { return mPaths; }

 private:
  void Record(const char* key) {
    std::string path;
    for (const std::string& s : mScopes) path += s + "/";
    path += key;
    if (!mPaths.empty() && mPaths.back() == path) return;
    mPaths.push_back(path);
    // An object entered is recorded as a key of its parent.
    if (!*key)
      mKeys.emplace_back(static_cast<int>(mScopes.size()) - 1, mScopes.back());
    else
      mKeys.emplace_back(static_cast<int>(mScopes.size()), key);
  }

  std::vector<std::string> mScopes;
  std::vector<std::string> mPaths;
  std::vector<std::pair<int, std::string>> mKeys;
};

inline std::vector<std::string> SavedKeys(CPersistObject& object) {
  KeyRecorder recorder;
  object.Save("object", recorder);
  return recorder.TopKeys();
}

class CodeLog : public CListener {
 public:
  bool Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) override {
    codes.push_back(code);
    return true;
  }
  std::vector<LONG> codes;
};

inline std::string ReadText(const std::string& path) {
  std::string text;
  win32::ReadWholeFile(path, text);
  return text;
}

// The XML document that saving the object under key writes.
inline std::string XmlText(CPersistObject& object, const std::string& folder, const char* key = "Settings") {
  std::string path = folder + "/object.xml";
  if (!UPersistStorage::SaveFile(object, key, path.c_str())) return std::string();
  return ReadText(path);
}

// Loads target from the XML text.
inline bool LoadXml(CPersistObject& target, const std::string& text, const std::string& folder,
                    const char* key = "Settings") {
  std::string path = folder + "/loaded.xml";
  if (!win32::WriteFileAtomically(path, text)) return false;
  return UPersistStorage::LoadFile(target, key, path.c_str());
}

// One class of a table-driven suite: how to make it, its type id, the ids it
// answers and the keys it saves in order.
struct ClassCase {
  const char* name;
  std::function<CPersistObject*()> make;
  LONG type;
  std::vector<LONG> answers;
  std::vector<std::string> keys;
};

// One setter call on a fresh object: whether it reports a change and the
// change codes it sends, in order.
struct SetterCase {
  const char* name;
  std::function<CPersistObject*()> make;
  std::function<bool(CPersistObject&)> set;
  bool changed;
  std::vector<LONG> codes;
};

inline void CheckClass(const ClassCase& c) {
  SCOPED_TRACE(c.name);
  std::unique_ptr<CPersistObject> object(c.make());
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetObjectType(), c.type);
  for (LONG id : c.answers) EXPECT_TRUE(object->IsInstanceOf(id)) << id;
  EXPECT_FALSE(object->IsInstanceOf(FourCC("zzzz")));
  EXPECT_EQ(SavedKeys(*object), c.keys);
  std::unique_ptr<CPersistObject> clone(object->Clone());
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetObjectType(), c.type);
}

inline void CheckSetter(const SetterCase& c) {
  SCOPED_TRACE(c.name);
  std::unique_ptr<CPersistObject> object(c.make());
  CodeLog log;
  object->AddListener(&log);
  EXPECT_EQ(c.set(*object), c.changed);
  EXPECT_EQ(log.codes, c.codes);
  object->RemoveListener(&log);
}

template <typename T>
std::function<bool(CPersistObject&)> On(std::function<bool(T&)> f) {
  return [f](CPersistObject& o) { return f(static_cast<T&>(o)); };
}

template <typename T>
CPersistObject* Make() {
  return new T;
}

// Every test in a temporary home; the desktop secret service is never asked.
class Home : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    mHadBus = bus != nullptr;
    if (bus) mBus = bus;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    mHome = std::make_unique<win32::testing::TempHome>();
    mRoot = mHome->Root();
  }
  void TearDown() override {
    mHome.reset();
    if (mHadBus) ::setenv("DBUS_SESSION_BUS_ADDRESS", mBus.c_str(), 1);
  }
  std::unique_ptr<win32::testing::TempHome> mHome;
  std::string mRoot;
  bool mHadBus = false;
  std::string mBus;
};

}  // namespace data_test
