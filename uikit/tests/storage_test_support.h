// Test helpers of the storage tests: a temporary home for every test, so
// that no test touches the real user's files, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win32/testing/TempHome.h"

namespace storage_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The declaration line and the given lines, each ended by CR LF.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";
  for (const char* l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

// Every test runs in a temporary home (HOME, the XDG folders, the common
// data folder and the registry stores point into it).
class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    mHome = std::make_unique<win32::testing::TempHome>();
    mRoot = mHome->Root();
    ASSERT_FALSE(mRoot.empty());
  }
  void TearDown() override { mHome.reset(); }
  std::string Path(const std::string& rel) const { return mRoot + "/" + rel; }

  std::unique_ptr<win32::testing::TempHome> mHome;
  std::string mRoot;
};

}  // namespace storage_test
