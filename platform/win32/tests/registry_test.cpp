#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/files.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  win32::testing::TempHome home;

  HKEY create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  static void setText(HKEY key, const char* name, const char* text) {
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1)),
              ERROR_SUCCESS);
  }
  static std::string getText(HKEY key, const char* name) {
    DWORD size = 0, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "<missing>";
    std::string buf(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
      return "<failed>";
    return std::string(buf.c_str());
  }
};

TEST_F(Registry, CreateSetQueryAndPersist) {
  HKEY key = create(HKEY_CURRENT_USER, "software\\Ombrelle\\zLyrafold\\Section");
  ASSERT_NE(key, nullptr);
  setText(key, "Name", "value one");
  DWORD number = 0xFFFFFFFFu;
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);  // stale handle refused

  // The store lives in the user's configuration folder.
  std::string file = win32::RegistryFileOf(HKEY_CURRENT_USER);
  EXPECT_EQ(file, home.Path("home/.config/lyrafold/user.reg"));
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the user's alone, whatever the umask

  // Case-insensitive names; the case of creation is kept.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\ombrelle\\ZLYRAFOLD\\section", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(getText(again, "NAME"), "value one");
  DWORD type = 0, size = 4, read = 0;
  ASSERT_EQ(RegQueryValueExA(again, "count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, 0xFFFFFFFFu);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\ombrelle", 0, KEY_READ, &parent), ERROR_SUCCESS);
  char name[64];
  ASSERT_EQ(RegEnumKeyA(parent, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "zLyrafold");
  EXPECT_EQ(RegEnumKeyA(parent, 1, name, sizeof name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
  RegCloseKey(again);
}

TEST_F(Registry, MissingKeysValuesAndBuffers) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // Opening without creating leaves no store behind.
  struct stat st {};
  EXPECT_NE(stat(win32::RegistryFileOf(HKEY_LOCAL_MACHINE).c_str(), &st), 0);

  key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Thing");
  EXPECT_EQ(win32::RegistryFileOf(HKEY_LOCAL_MACHINE), home.Path("machine/machine.reg"));
  EXPECT_EQ(getText(key, "absent"), "<missing>");
  setText(key, "t", "0123456789");
  char small[4];
  DWORD size = sizeof small;
  EXPECT_EQ(RegQueryValueExA(key, "t", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 11u);
  DWORD disposition = 0;
  HKEY same = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\thing", 0, nullptr, 0, KEY_READ, nullptr, &same, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(same);
  RegCloseKey(key);
}

TEST_F(Registry, AccessRightsAreHonoured) {
  RegCloseKey(create(HKEY_LOCAL_MACHINE, "A\\B"));
  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &ro), ERROR_SUCCESS);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExA(ro, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(ro, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
  // An existing subkey opens through a read-only parent.
  EXPECT_EQ(RegCreateKeyExA(ro, "b", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  HKEY enumOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_ENUMERATE_SUB_KEYS, &enumOnly), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(enumOnly, "x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(enumOnly);
  RegCloseKey(ro);
}

TEST_F(Registry, UnwritableStoreFails) {
  // A store whose folder cannot be made: creating fails, opening finds nothing.
  std::ofstream(home.Path("plainfile")).put('x');
  win32::SetMachineRegistryFolder(home.Path("plainfile/machine"));
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  win32::SetMachineRegistryFolder("");

  key = create(HKEY_LOCAL_MACHINE, "Kept");
  setText(key, "v", "old");
  RegCloseKey(key);
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  chmod(home.Path("machine").c_str(), 0555);
  key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const char* text = "new";
  EXPECT_NE(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4), ERROR_SUCCESS);
  EXPECT_EQ(getText(key, "v"), "old");
  RegCloseKey(key);
  chmod(home.Path("machine").c_str(), 0755);
}

// Registering again over records already there must work for a user who
// cannot write the machine's store: an unchanged value writes nothing.
TEST_F(Registry, SettingTheValueAKeyHoldsWritesNothing) {
  HKEY key = create(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32");
  setText(key, nullptr, "/opt/module.so");
  const std::string file = home.Path("machine/classes.reg");
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  setText(key, nullptr, "/opt/module.so");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // Another type or other bytes are a change.
  setText(key, nullptr, "/opt/other.so");
  EXPECT_EQ(getText(key, nullptr), "/opt/other.so");
  RegCloseKey(key);
}

// A batch (a module's registration) writes each store file once, at its end;
// until then the file holds none of its changes, while this process can open
// and write the keys it made.
TEST_F(Registry, ABatchWritesEachFileOnceAtItsEnd) {
  RegCloseKey(create(HKEY_CLASSES_ROOT, "Before"));
  const std::string file = home.Path("machine/classes.reg");
  auto fileHolds = [&](const char* name) {
    std::string text;
    return win32::ReadWholeFile(file, text) && text.find(name) != std::string::npos;
  };
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  {
    win32::RegistryBatch batch;
    win32::RegistryBatch nested;  // joins the outer one
    for (int i = 0; i < 50; ++i) {
      const std::string path = "CLSID\\{" + std::to_string(i) + "}\\InprocServer32";
      HKEY key = create(HKEY_CLASSES_ROOT, path.c_str());
      setText(key, nullptr, "/opt/module.so");
      setText(key, "ThreadingModel", "Both");
      RegCloseKey(key);
    }
    RegCloseKey(create(HKEY_CLASSES_ROOT, "Gone"));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(nested.Commit(), ERROR_SUCCESS);
    struct stat during {};
    ASSERT_EQ(stat(file.c_str(), &during), 0);
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(during.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE(fileHolds("{7}"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{7}\\InprocServer32", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(getText(key, "ThreadingModel"), "Both");
    RegCloseKey(key);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
  }
  EXPECT_TRUE(fileHolds("{49}"));
  EXPECT_TRUE(fileHolds("Before"));
  EXPECT_FALSE(fileHolds("Gone"));
}

// What another writer stored while the batch was open is kept beside the
// batch's changes; a batch whose store cannot be written fails and its
// changes are gone.
TEST_F(Registry, ABatchKeepsOtherWritersAndFailsAsAWhole) {
  RegCloseKey(create(HKEY_LOCAL_MACHINE, "Kept"));
  {
    win32::RegistryBatch batch;
    HKEY mine = create(HKEY_LOCAL_MACHINE, "Mine");
    setText(mine, "v", "batched");
    RegCloseKey(mine);
    // Another thread is outside the batch: its change goes straight in.
    std::thread([&] { RegCloseKey(create(HKEY_LOCAL_MACHINE, "Theirs")); }).join();
  }
  for (const char* path : {"Kept", "Mine", "Theirs"}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    RegCloseKey(key);
  }
  // The store's folder is swapped for a plain file before the batch ends, so
  // that no writer (root included) can lock or write the store.
  const std::string folder = home.Path("machine");
  LONG committed = ERROR_SUCCESS;
  {
    win32::RegistryBatch batch;
    RegCloseKey(create(HKEY_LOCAL_MACHINE, "Refused"));
    ASSERT_EQ(rename(folder.c_str(), (folder + ".away").c_str()), 0);
    { std::ofstream blocker(folder); }
    committed = batch.Commit();
  }
  ASSERT_EQ(unlink(folder.c_str()), 0);
  ASSERT_EQ(rename((folder + ".away").c_str(), folder.c_str()), 0);
  EXPECT_EQ(committed, ERROR_ACCESS_DENIED);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Refused", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AnyBytesRoundTripThroughTheFile) {
  HKEY key = create(HKEY_CURRENT_USER, "Odd [name]\\\"quoted\"");
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += std::string(200000, 'z');  // long values too
  ASSERT_EQ(RegSetValueExA(key, "bin\\x\n", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  setText(key, "", "default value");
  RegCloseKey(key);

  // Another writer replaces the file behind our back: the cache notices.
  std::string file = win32::RegistryFileOf(HKEY_CURRENT_USER);
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  ASSERT_TRUE(win32::WriteFileAtomically(file, text + "[Added]\n\"n\"=1:hi\\x00\n"));

  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "odd [NAME]\\\"QUOTED\"", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExA(key, "BIN\\x\n", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  std::string back(size, '\0');
  ASSERT_EQ(RegQueryValueExA(key, "bin\\x\n", nullptr, &type, reinterpret_cast<BYTE*>(back.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(getText(key, nullptr), "default value");
  char name[32];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "");
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Added", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(getText(key, "n"), "hi");
  RegCloseKey(key);
}

TEST_F(Registry, DeleteValuesAndKeys) {
  HKEY key = create(HKEY_CURRENT_USER, "P\\C");
  setText(key, "a", "1");
  setText(key, "b", "2");
  EXPECT_EQ(RegDeleteValueA(key, "A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "a"), ERROR_FILE_NOT_FOUND);
  char name[8];
  DWORD n = sizeof name;
  ASSERT_EQ(RegEnumValueA(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "b");
  RegCloseKey(key);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "P"), ERROR_KEY_HAS_CHILDREN);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "P\\C"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "P\\C", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// A store file as another program or an attacker left it.
class DamagedStore : public Registry {
 protected:
  void writeStore(const std::string& text) {
    std::string file = win32::RegistryFileOf(HKEY_CURRENT_USER);
    ASSERT_TRUE(win32::MakeFolders(win32::FolderOf(file)));
    ASSERT_TRUE(win32::WriteFileAtomically(file, "lyra-registry 1\n" + text));
  }
  // The value's text, "<nokey>" when the key cannot be opened.
  static std::string valueOf(const char* path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<nokey>";
    std::string v = getText(key, name);
    RegCloseKey(key);
    return v;
  }
};

TEST_F(DamagedStore, MalformedLinesAreSkippedWithTheirValuesNeverMisfiled) {
  writeStore(
      "[Good]\n"
      "\"kept\"=1:yes\\x00\n"
      "\"huge type\"=99999999999999999999999:x\\x00\n"  // beyond 64 bits
      "\"wide type\"=4294967296:x\\x00\n"               // beyond 32 bits
      "\"negative\"=-1:x\\x00\n"
      "\"largest\"=4294967295:ok\\x00\n"
      "[Bad\\xZZ]\n"  // a damaged key line: its values go nowhere
      "\"lost\"=1:no\\x00\n"
      "[Unclosed\n"
      "\"lost too\"=1:no\\x00\n"
      "garbage line\n"
      "[Next]\n"
      "\"found\"=1:yes\\x00\n");
  EXPECT_EQ(valueOf("Good", "kept"), "yes");
  EXPECT_EQ(valueOf("Good", "huge type"), "<missing>");
  EXPECT_EQ(valueOf("Good", "wide type"), "<missing>");
  EXPECT_EQ(valueOf("Good", "negative"), "<missing>");
  EXPECT_EQ(valueOf("Good", "largest"), "ok");
  EXPECT_EQ(valueOf("Good", "lost"), "<missing>");
  EXPECT_EQ(valueOf("Good", "lost too"), "<missing>");
  EXPECT_EQ(valueOf("Next", "found"), "yes");
  EXPECT_EQ(valueOf("Next", "lost"), "<missing>");
  // Writes go on in the store that was read.
  HKEY key = create(HKEY_CURRENT_USER, "Next");
  setText(key, "more", "1");
  RegCloseKey(key);
  EXPECT_EQ(valueOf("Good", "kept"), "yes");
}

TEST_F(DamagedStore, PathsAndValuesBeyondTheLimitsAreRefusedInsteadOfGrowing) {
  // A deep key in the file is skipped with its values.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += (i ? "\\x5c" : "") + std::string("level");
  writeStore("[" + deep + "]\n\"v\"=1:x\\x00\n[Shallow]\n\"v\"=1:y\\x00\n");
  EXPECT_EQ(valueOf("level", "v"), "<nokey>");
  EXPECT_EQ(valueOf("Shallow", "v"), "y");

  // Through the functions: deep paths, long names and huge values are refused.
  std::string path;
  for (int i = 0; i < 5000; ++i) path += (i ? "\\" : "") + std::string("level");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  std::string longName(256, 'n');
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  key = create(HKEY_CURRENT_USER, std::string(255, 'n').c_str());  // the longest name that fits
  std::string big((1u << 20) + 1, 'b');
  EXPECT_EQ(RegSetValueExA(key, "big", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()),
                           static_cast<DWORD>(big.size())),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  struct stat st {};
  ASSERT_EQ(stat(win32::RegistryFileOf(HKEY_CURRENT_USER).c_str(), &st), 0);
  EXPECT_LT(st.st_size, 4096);
}

TEST_F(DamagedStore, ManyKeysLoadAndStaySorted) {
  // Keys in reverse order and twice over (in other letter case): each key
  // once, sorted, with the value of its last line.
  std::string text;
  constexpr int kKeys = 3000;
  for (int i = kKeys - 1; i >= 0; --i) text += "[Many\\x5cK" + std::to_string(i) + "]\n\"v\"=1:a\\x00\n";
  for (int i = 0; i < kKeys; i += 100) text += "[MANY\\x5ck" + std::to_string(i) + "]\n\"v\"=1:b\\x00\n";
  writeStore(text);
  HKEY many = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Many", 0, KEY_READ, &many), ERROR_SUCCESS);
  char name[32], before[32] = "";
  DWORD count = 0;
  for (;; ++count) {
    if (RegEnumKeyA(many, count, name, sizeof name) != ERROR_SUCCESS) break;
    EXPECT_LT(strcasecmp(before, name), 0);
    std::strcpy(before, name);
  }
  RegCloseKey(many);
  EXPECT_EQ(count, static_cast<DWORD>(kKeys));
  EXPECT_EQ(valueOf("Many\\K700", "v"), "b");
  EXPECT_EQ(valueOf("Many\\K701", "v"), "a");
}

// Another process's changes that leave the store the same size are seen at
// once by a process that has the store cached.
TEST_F(Registry, SeesSameSizeChangesOfOtherProcesses) {
  HKEY key = create(HKEY_CURRENT_USER, "Same");
  for (DWORD round = 0; round < 20; ++round) {
    DWORD mine = round * 2;
    ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&mine), 4), ERROR_SUCCESS);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Two writes, so that the file may come back under the inode we saw.
      DWORD passing = 7777, theirs = round * 2 + 1;
      bool ok = RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&passing), 4) == ERROR_SUCCESS &&
                RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&theirs), 4) == ERROR_SUCCESS;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DWORD seen = 0, size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&seen), &size), ERROR_SUCCESS);
    EXPECT_EQ(seen, round * 2 + 1);
  }
  RegCloseKey(key);
}

// Several processes writing the same store at once lose nothing.
TEST_F(Registry, ConcurrentProcessesLoseNothing) {
  RegCloseKey(create(HKEY_CURRENT_USER, "Shared"));
  constexpr int kChildren = 3, kValues = 40;
  pid_t pids[kChildren];
  for (int c = 0; c < kChildren; ++c) {
    pids[c] = fork();
    ASSERT_GE(pids[c], 0);
    if (pids[c] == 0) {
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        HKEY key = nullptr;
        std::string path = "Shared\\Child" + std::to_string(c);
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        DWORD v = static_cast<DWORD>(i);
        std::string name = "v" + std::to_string(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS)
          ++failures;
        RegCloseKey(key);
      }
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < kChildren; ++c) {
    HKEY key = nullptr;
    std::string path = "Shared\\Child" + std::to_string(c);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int i = 0; i < kValues; ++i) {
      DWORD v = 0, size = 4;
      std::string name = "v" + std::to_string(i);
      ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS)
          << path << " " << name;
      EXPECT_EQ(v, static_cast<DWORD>(i));
    }
    RegCloseKey(key);
  }
}

}  // namespace

namespace {

// Bytes this process has read from files so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return 0;
}

}  // namespace

// Right after a change the store is read again to be sure of it, but once
// the file's time lies a clock step back a walk over many keys reads the
// file no more: its identity, size and time say it is the same.
TEST_F(DamagedStore, AWalkAfterAChangeDoesNotReadTheStoreAgainAndAgain) {
  std::string text;
  constexpr int kKeys = 5000;
  for (int i = 0; i < kKeys; ++i) text += "[Walk\\x5cK" + std::to_string(i) + "]\n\"v\"=1:a\\x00\n";
  writeStore(text);
  HKEY key = create(HKEY_CURRENT_USER, "Walk\\K1");
  setText(key, "v", "changed");
  RegCloseKey(key);
  struct stat st {};
  ASSERT_EQ(stat(win32::RegistryFileOf(HKEY_CURRENT_USER).c_str(), &st), 0);
  // Past the file system's clock step (a few milliseconds).
  usleep(150000);
  const long long before = BytesRead();
  for (int i = 0; i < kKeys; i += 5)
    EXPECT_EQ(valueOf(("Walk\\K" + std::to_string(i)).c_str(), "v"), i == 1 ? "changed" : "a");
  EXPECT_LT(BytesRead() - before, 3 * st.st_size);
}
