/*
 * Tests reading and writing of INI files through the profile functions, comparing the file byte
 * for byte after changes. The fixture gives each test a file of its own in a temporary home; read
 * asks through the API while content fetches the raw text, so a test can tell a wrong lookup from
 * wrong bytes on disk. The cases run from single keys over lists, a large section and refused
 * texts to batches and several processes writing at once.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/testing/TempHome.h"

namespace {

class Profile : public ::testing::Test {
 protected:
  win32::testing::TempHome home;
  // Declared after home, as its initial value is built from it.
  std::string file = home.Path("common/test.ini");

  // Values longer than the buffer come back cut at 1023 characters. The default <def> tells a key
  // that was not found from one that is empty.
  std::string read(const char* section, const char* key, const char* def = "<def>") {
    char buf[1024];
    GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file.c_str());
    return buf;
  }
  std::string content() {
    std::string s;
    win32::ReadWholeFile(file, s);
    return s;
  }
};

TEST_F(Profile, MissingFileGivesDefaultAndWriteCreatesIt) {
  EXPECT_EQ(read("S", "k"), "<def>");
  EXPECT_EQ(read("S", "k", nullptr), "");
  // The default passes through as unsigned, so -7 comes back as its wrapped UINT value.
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", -7, file.c_str()), static_cast<UINT>(-7));
  ASSERT_TRUE(WritePrivateProfileStringA("Section", "Key", "value", file.c_str()));
  EXPECT_EQ(content(), "[Section]\nKey=value\n");
  EXPECT_EQ(read("SECTION", "key"), "value");
  // A folder that does not exist is not created.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", home.Path("nowhere/x.ini").c_str()));
}

TEST_F(Profile, UpdatesKeepOtherLines) {
  ASSERT_TRUE(win32::WriteFileAtomically(file,
                                         "; comment\r\n[One]\r\n  Alpha = 1 \r\nbeta=\"quoted text\"\r\n\r\n"
                                         "[Two]\r\nalpha=2\r\n"));
  EXPECT_EQ(read("one", "ALPHA"), "1");
  EXPECT_EQ(read("One", "Beta"), "quoted text");
  EXPECT_EQ(read("two", "alpha"), "2");
  EXPECT_EQ(GetPrivateProfileIntA("Two", "Alpha", 0, file.c_str()), 2u);

  // The rewritten line keeps the file's spelling Alpha, not the caller's alpha, and loses the
  // spaces around its parts; the line ends stay CRLF.
  ASSERT_TRUE(WritePrivateProfileStringA("ONE", "alpha", "11", file.c_str()));
  // A new key goes after the section's last entry and before the blank line that follows.
  ASSERT_TRUE(WritePrivateProfileStringA("one", "gamma", "3", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Three", "x", "y", file.c_str()));
  EXPECT_EQ(content(),
            "; comment\r\n[One]\r\nAlpha=11\r\nbeta=\"quoted text\"\r\ngamma=3\r\n\r\n[Two]\r\nalpha=2\r\n"
            "[Three]\r\nx=y\r\n");

  ASSERT_TRUE(WritePrivateProfileStringA("one", "beta", nullptr, file.c_str()));   // delete a key
  ASSERT_TRUE(WritePrivateProfileStringA("two", nullptr, nullptr, file.c_str()));  // delete a section
  // The blank line stays, as it belongs to [One], above the deleted header.
  EXPECT_EQ(content(), "; comment\r\n[One]\r\nAlpha=11\r\ngamma=3\r\n\r\n[Three]\r\nx=y\r\n");
}

TEST_F(Profile, ListsAndTruncation) {
  ASSERT_TRUE(win32::WriteFileAtomically(file, "[A]\nk1=v\nk2=v\n[B]\nlong=0123456789"));
  char buf[64];
  DWORD n = GetPrivateProfileStringA("A", nullptr, "", buf, sizeof buf, file.c_str());
  // A list ends with a second null that the count leaves out: k1 and k2 with their nulls make 6,
  // so n + 1 = 7 bytes show both ends.
  EXPECT_EQ(std::string(buf, n + 1), std::string("k1\0k2\0\0", 7));
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
  EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0\0", 5));
  // A list that fills the buffer but one byte is cut there, inside the buffer.
  char small[8];
  std::memset(small, 'X', sizeof small);
  // Of 4 bytes two are kept for the closing nulls, so the count is 2; the X behind them proves
  // that nothing was written past the size given.
  EXPECT_EQ(GetPrivateProfileStringA("A", nullptr, "", small, 4, file.c_str()), 2u);
  EXPECT_EQ(std::string(small, 5), std::string("k1\0\0X", 5));
  n = GetPrivateProfileStringA("B", "long", "", buf, 5, file.c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "0123");
  // A last line without a line end gets one before the appended key.
  ASSERT_TRUE(WritePrivateProfileStringA("B", "next", "1", file.c_str()));
  EXPECT_EQ(content(), "[A]\nk1=v\nk2=v\n[B]\nlong=0123456789\nnext=1\n");
}

TEST_F(Profile, ASectionOfManyEntriesReadsAndWritesAtItsEnds) {
  // A large section between two others; reads and writes find the right
  // line at either end and keep every other one.
  constexpr int kEntries = 50000;
  std::string text = "[Before]\nk0=before\n[Big]\n";
  for (int i = 0; i < kEntries; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "\n[After]\nk0=after\n";
  ASSERT_TRUE(win32::WriteFileAtomically(file, text));
  const std::string last = "k" + std::to_string(kEntries - 1);
  EXPECT_EQ(read("Big", last.c_str()), std::to_string(kEntries - 1));
  EXPECT_EQ(read("big", "K0"), "0");
  EXPECT_EQ(read("Big", "missing"), "<def>");
  ASSERT_TRUE(WritePrivateProfileStringA("Big", last.c_str(), "changed", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Big", "added", "new", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Big", "k0", nullptr, file.c_str()));
  std::string expected = "[Before]\nk0=before\n[Big]\n";
  // k0 is deleted and the last entry changed, so the untouched ones run from k1 to k49998.
  for (int i = 1; i < kEntries - 1; ++i) expected += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  expected += last + "=changed\nadded=new\n\n[After]\nk0=after\n";
  EXPECT_EQ(content(), expected);
  EXPECT_EQ(read("After", "k0"), "after");
}

TEST_F(Profile, RefusesTextsThatBreakLines) {
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", file.c_str()));
  struct {
    const char* section;
    const char* key;
    const char* value;
  } bad[] = {{"S", "k", "x\n[Admin]\npassword=1"},
             {"S\r\n[T]", "k", "v"},
             {"S]", "k", "v"},
             {"S", "a=b", "v"},
             {"S", "[T]", "v"},
             {"S", "", "v"},
             {"S", ";c", "v"}};
  // Written as they are, such texts would change the file's form: the value's line break would
  // start an [Admin] section, and a=b would read as key a.
  for (const auto& b : bad) EXPECT_FALSE(WritePrivateProfileStringA(b.section, b.key, b.value, file.c_str()));
  EXPECT_EQ(content(), "[S]\nk=v\n");
}

TEST_F(Profile, ABatchOfWritesLandsWholeOrNotAtAll) {
  ASSERT_TRUE(WritePrivateProfileStringA("Old", "k", "v", file.c_str()));
  // Runs in order: x becomes 1, y 2, then x 3, and a null key drops all of Old.
  const PROFILE_ENTRY batch[] = {{"A", "x", "1"}, {"B", "y", "2"}, {"A", "x", "3"}, {"Old", nullptr, nullptr}};
  ASSERT_TRUE(WritePrivateProfileEntriesA(batch, 4, file.c_str()));
  EXPECT_EQ(content(), "[A]\nx=3\n[B]\ny=2\n") << "in order, the last write of a key wins";
  // One text that does not fit the file's form: nothing of the batch is written.
  const PROFILE_ENTRY bad[] = {{"A", "x", "4"}, {"B", "y", "two\nlines"}};
  EXPECT_FALSE(WritePrivateProfileEntriesA(bad, 2, file.c_str()));
  EXPECT_EQ(read("A", "x"), "3");
  EXPECT_FALSE(WritePrivateProfileEntriesA(batch, 1, home.Path("nowhere/x.ini").c_str()));
}

TEST_F(Profile, ConcurrentWritersLoseNothing) {
  constexpr int kChildren = 3, kKeys = 30;
  pid_t pids[kChildren];
  for (int c = 0; c < kChildren; ++c) {
    pids[c] = fork();
    ASSERT_GE(pids[c], 0);
    if (pids[c] == 0) {
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "c" + std::to_string(c) + "k" + std::to_string(i);
        // The write stands before && so that it runs even after an earlier one failed.
        ok = WritePrivateProfileStringA("Shared", key.c_str(), std::to_string(i).c_str(), file.c_str()) && ok;
      }
      // Leaves without running destructors or gtest's exit work, which belong to the parent; the
      // child's copy of home must not be torn down while the others still write.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t p : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < kChildren; ++c)
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "c" + std::to_string(c) + "k" + std::to_string(i);
      EXPECT_EQ(read("shared", key.c_str()), std::to_string(i));
    }
}

}  // namespace
