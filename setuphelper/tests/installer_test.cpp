// The installer's library is loaded by path, as the installer does: the test
// program does not link it, so loading it here is the first time it runs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/win32/folders.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Every file and folder below the root with its contents (folders: "/").
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string text = "/";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    entries[fs::relative(entry.path(), root).string()] = text;
  }
  return entries;
}

std::string ShellFolder(HKEY root, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return "<no key>";
  char data[1024] = {};
  DWORD size = sizeof data, type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return "<no value>";
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::string(data).size() + 1) << "the string is stored with its terminating zero";
  return data;
}

class InstallerLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    mBefore = Snapshot(mHome.Root());
    mLibrary = dlopen(LYRA_SETUPHELPER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mLibrary, nullptr) << dlerror();
  }
  void TearDown() override {
    if (mLibrary) dlclose(mLibrary);
  }
  template <class F>
  F Entry(const char* name) {
    return reinterpret_cast<F>(dlsym(mLibrary, name));
  }
  void Record() {
    auto record = Entry<void (*)()>("EngineInstallerRecordFolders");
    ASSERT_NE(record, nullptr);
    record();
  }

  win32::testing::TempHome mHome;
  std::map<std::string, std::string> mBefore;
  void* mLibrary = nullptr;
};

TEST_F(InstallerLibrary, LoadingWritesNothingAndTheEntriesAnswerTheirFixedValues) {
  EXPECT_EQ(Snapshot(mHome.Root()), mBefore) << "loading the library changed the temporary home";
  auto fn = Entry<int (*)()>("fnEngineInstaller");
  auto dummy = Entry<int (*)(void*, void*)>("EntryPoint0Dummy");
  auto counter = Entry<int*>("nEngineInstaller");
  ASSERT_TRUE(fn && dummy && counter);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(dummy(nullptr, this), 1);
  EXPECT_EQ(*counter, 0);
  EXPECT_EQ(Snapshot(mHome.Root()), mBefore) << "the fixed entries wrote something";
}

TEST_F(InstallerLibrary, RecordingWritesOnlyTheTwoShellFolderValues) {
  // The per-user data folder is missing: recording creates it.
  fs::remove_all(win32::DataHome());
  mBefore = Snapshot(mHome.Root());
  Record();
  EXPECT_EQ(ShellFolder(HKEY_LOCAL_MACHINE, "Common AppData"), win32::CommonDataFolder());
  EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, "AppData"), win32::DataHome());
  EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, "Common AppData"), "<no value>");
  EXPECT_EQ(ShellFolder(HKEY_LOCAL_MACHINE, "AppData"), "<no value>");
  EXPECT_TRUE(win32::IsFolder(win32::DataHome()));

  // Whatever changed lies in the two registry folders or is one of the two
  // data folders (with the folders above them).
  const std::string machine = fs::relative(win32::MachineRegistryFolder(), mHome.Root()).string();
  const std::string user = fs::relative(win32::UserRegistryFolder(), mHome.Root()).string();
  const std::string data = fs::relative(win32::DataHome(), mHome.Root()).string();
  for (const auto& [path, contents] : Snapshot(mHome.Root())) {
    auto old = mBefore.find(path);
    if (old != mBefore.end() && old->second == contents) continue;
    const bool allowed = path.starts_with(machine + "/") || path.starts_with(user + "/") || path == user ||
                         (contents == "/" && data.starts_with(path));
    EXPECT_TRUE(allowed) << "changed outside the program's settings: " << path;
  }

  // Recording again keeps one value each (the same text).
  Record();
  EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, "AppData"), win32::DataHome());
}

TEST_F(InstallerLibrary, RefusedMachineStoreStillRecordsThePerUserFolder) {
  // A machine store that cannot be written (its folder lies below a file):
  // as a user without rights to the machine-wide settings.
  std::ofstream(mHome.Path("blocker")).put('x');
  win32::SetMachineRegistryFolder(mHome.Path("blocker/machine"));
  Record();
  EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, "AppData"), win32::DataHome());
  EXPECT_EQ(ShellFolder(HKEY_LOCAL_MACHINE, "Common AppData"), "<no key>");
  win32::SetMachineRegistryFolder("");
}

TEST_F(InstallerLibrary, AFolderThatCannotBeMadeStopsBeforeAnyWrite) {
  std::ofstream(mHome.Path("blocker")).put('x');
  win32::SetCommonDataFolder(mHome.Path("blocker/common"));
  Record();
  win32::SetCommonDataFolder("");
  EXPECT_EQ(ShellFolder(HKEY_CURRENT_USER, "AppData"), "<no key>");
  EXPECT_EQ(ShellFolder(HKEY_LOCAL_MACHINE, "Common AppData"), "<no key>");
}

}  // namespace
