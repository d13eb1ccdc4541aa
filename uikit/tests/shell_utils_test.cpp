/*
 * Checks what UShellUtils::Open starts and with which exact arguments. The fixture points
 * LYRA_URL_OPENER at a small script that writes its arguments to a file; Recorded waits for that
 * file, returns its lines and deletes it. Addresses and documents go through that opener, while
 * programs, here the same script, are run directly with split parameters. Because the script runs
 * asynchronously, each successful Open is followed by one Recorded call before the next.
 */
#include "uikit/app/ShellUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A recording program: writes its arguments, one a line, to <folder>/args
// (through a temporary name, so a reader sees all or nothing).
class ShellOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/lyra-shell-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mFolder = pattern;
    // The space in the name shows that a program path is not split into words.
    mRecorder = mFolder + "/record prog";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable and run.
    std::ofstream(mRecorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << mFolder
                             << "/args.tmp'\nmv '" << mFolder << "/args.tmp' '" << mFolder << "/args'\n";
    ::chmod(mRecorder.c_str(), 0755);
    const char* old = std::getenv("LYRA_URL_OPENER");
    // The flag separates a variable that was set but empty from one that was unset; TearDown
    // restores either state.
    if (old != nullptr) mOldOpener = old, mHadOpener = true;
    ::setenv("LYRA_URL_OPENER", mRecorder.c_str(), 1);
  }
  void TearDown() override {
    if (mHadOpener)
      ::setenv("LYRA_URL_OPENER", mOldOpener.c_str(), 1);
    else
      ::unsetenv("LYRA_URL_OPENER");
    fs::remove_all(mFolder);
  }
  // The recorded arguments, or nothing when no program ran within the wait.
  Args Recorded(int waitMs = 5000) {
    const std::string file = mFolder + "/args";
    // Polls every 10 ms up to the limit. The script renames its finished file into place, so
    // existence means that it is complete.
    for (int waited = 0; !fs::exists(file) && waited < waitMs; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Args args;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // Without this the next call would return the old arguments at once.
    fs::remove(file);
    return args;
  }
  std::string mFolder, mRecorder, mOldOpener;
  bool mHadOpener = false;
};

TEST_F(ShellOpen, WebAddressesOnlyWithHttpAndHttps) {
  // "$(e)" and "&" must arrive literally, which shows that no shell expands the address.
  EXPECT_TRUE(UShellUtils::Open("https://example.org/a?b=c&d=$(e)"));
  EXPECT_EQ(Recorded(), (Args{"https://example.org/a?b=c&d=$(e)"}));
  EXPECT_TRUE(UShellUtils::Open("HTTP://example.org/"));
  EXPECT_EQ(Recorded(), (Args{"HTTP://example.org/"}));
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "ftp://example.org/", "mailto:a@b.c",
                              "smb://host/share", "", "\"\""}) {
    EXPECT_FALSE(UShellUtils::Open(refused)) << refused;
    EXPECT_FALSE(UShellUtils::Open(refused, "", true)) << refused;
  }
  EXPECT_FALSE(UShellUtils::Open(nullptr));
  // One short wait covers all the refusals above: had any of them started the opener, its file
  // would appear here.
  EXPECT_TRUE(Recorded(200).empty());
}

TEST_F(ShellOpen, FilesAndFoldersGoToTheOpenerAsOneArgument) {
  // If the path were put into a shell command line, the part after the semicolon would create
  // pwned.chm; the check below finds no such file.
  const std::string file = mFolder + "/help; touch pwned.chm";
  std::ofstream(file) << "x";
  EXPECT_TRUE(UShellUtils::Open(("\"" + file + "\"").c_str()));  // the help command quotes its path
  EXPECT_EQ(Recorded(), (Args{file}));
  EXPECT_TRUE(UShellUtils::Open(mFolder.c_str()));
  EXPECT_EQ(Recorded(), (Args{mFolder}));
  EXPECT_FALSE(UShellUtils::Open((mFolder + "/missing").c_str()));
  EXPECT_FALSE(fs::exists(mFolder + "/pwned.chm"));
  // A relative name that starts with a dash reaches the opener as a path, not an option.
  const fs::path before = fs::current_path();
  // The name is relative, so the working folder has to change; it is restored before the result is
  // read, which works because the recording path is absolute.
  fs::current_path(mFolder);
  std::ofstream("--help") << "x";
  EXPECT_TRUE(UShellUtils::Open("--help"));
  fs::current_path(before);
  EXPECT_EQ(Recorded(), (Args{"./--help"}));
  // A document with parameters is not run.
  EXPECT_FALSE(UShellUtils::Open(file.c_str(), "-x", true));
  EXPECT_TRUE(UShellUtils::Open(file.c_str(), "", true));
  EXPECT_EQ(Recorded(), (Args{file}));
}

TEST_F(ShellOpen, ProgramsGetAnArgumentVector) {
  const std::string module = mFolder + "/a module $(id).so";
  EXPECT_TRUE(UShellUtils::Open(mRecorder.c_str(), (" -s \"" + module + "\"").c_str(), false));
  // The quotes are used up by splitting, and the path with its space and "$(id)" remains one
  // argument.
  EXPECT_EQ(Recorded(), (Args{"-s", module}));
  EXPECT_TRUE(UShellUtils::Open(mRecorder.c_str(), "a;b |c `d`", true));
  // Only the spaces separate; the semicolon, bar and backquotes are ordinary characters.
  EXPECT_EQ(Recorded(), (Args{"a;b", "|c", "`d`"}));
  EXPECT_FALSE(UShellUtils::Open((mFolder + "/no program").c_str(), "-s", false));
}

TEST(ShellUtils, ParametersSplitLikeCommandLines) {
  struct Case {
    const char* text;
    Args args;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {" -s \"C:/x y/z.ax\"", {"-s", "C:/x y/z.ax"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a\\\\b", {"a\\\\b"}},         // backslashes not before a quote stay
      {"\"a\\\\\" b", {"a\\", "b"}},  // two before a quote give one, the quote ends
      {"a\\\"b", {"a\"b"}},           // an odd one makes the quote literal
      {"\"open", {"open"}},
  };
  // A doubled quote inside quotes gives one literal quote, a bare pair gives one empty argument,
  // and an unclosed quote runs to the end of the text.
  for (const auto& c : cases) EXPECT_EQ(UShellUtils::SplitParameters(c.text), c.args) << c.text;
  EXPECT_TRUE(UShellUtils::SplitParameters(nullptr).empty());
  EXPECT_EQ(UShellUtils::GetScheme("HTTPS://x"), "https");
  // A single letter before the colon is taken as a drive, not a scheme. In the next line the slash
  // before the colon rules a scheme out.
  EXPECT_EQ(UShellUtils::GetScheme("C:/x"), "");
  EXPECT_EQ(UShellUtils::GetScheme("/a:b"), "");
}

}  // namespace
