/*
 * Checks the version record compiled into a binary and the loading of libraries through the Win32
 * names. The test program serves as its own sample: the record placed here is read back through
 * /proc/self/exe, while missing, foreign and cut-off files must give none.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/library.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/version.h"

// The four numbers are major, minor, fix and build, in the order the first test expects them, so
// both must change together.
LYRA_VERSION_RECORD(2, 1, 3, 7);

namespace {

TEST(Version, OwnBinariesCarryARecord) {
  win32::VersionRecord r{};
  ASSERT_TRUE(win32::ReadVersionRecord("/proc/self/exe", r));
  EXPECT_EQ(r.major, 2);
  EXPECT_EQ(r.minor, 1);
  EXPECT_EQ(r.fix, 3);
  EXPECT_EQ(r.build, 7);
}

TEST(Version, ForeignFilesHaveNone) {
  win32::testing::TempHome home;
  win32::VersionRecord r{};
  EXPECT_FALSE(win32::ReadVersionRecord("/bin/sh", r));
  EXPECT_FALSE(win32::ReadVersionRecord(home.Path("missing"), r));
  std::ofstream(home.Path("text")) << "LYRAVER\0 not an ELF file";
  EXPECT_FALSE(win32::ReadVersionRecord(home.Path("text"), r));
  // A truncated ELF header is refused, not read past.
  std::ofstream(home.Path("short"), std::ios::binary) << "\x7f"
                                                         "ELF\x02\x01";
  EXPECT_FALSE(win32::ReadVersionRecord(home.Path("short"), r));
}

TEST(Library, LoadsByAbsolutePathOnly) {
  Dl_info info{};
  // dladdr names the binary that holds LoadLibraryA, which gives the test a file that is already
  // loaded.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info), 0);
  std::string self = info.dli_fname;
  ASSERT_EQ(self[0], '/');
  std::string name = self.substr(self.rfind('/') + 1);
  // The same file loads below by its full path, so the missing folder is the reason for the
  // refusal.
  EXPECT_EQ(LoadLibraryA(name.c_str()), nullptr);  // no search path
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryA("/no/such/library.so"), nullptr);

  HMODULE module = LoadLibraryA(self.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_GT(reinterpret_cast<uintptr_t>(module), 32u);
  EXPECT_EQ(GetProcAddress(module, "NoSuchSymbol"), nullptr);
  char path[4096];
  EXPECT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);
  EXPECT_EQ(std::string(path), self);
  EXPECT_TRUE(FreeLibrary(module));

  // Entry points are found by their C names.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&::strlen), &info), 0);
  HMODULE libc = LoadLibraryA(info.dli_fname);
  ASSERT_NE(libc, nullptr);
  auto fn = reinterpret_cast<size_t (*)(const char*)>(GetProcAddress(libc, "strlen"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn("four"), 4u);
  FreeLibrary(libc);

  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  EXPECT_EQ(path[0], '/');
  char tiny[4];
  // A short buffer gets a cut path: of 4 bytes one goes to the terminator, so the length is 3.
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 3u);
}

}  // namespace
