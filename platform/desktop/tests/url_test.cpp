// The URL opener, pointed at a script that records the arguments it gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/url.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/TempHome.h"

namespace {

// Points LYRA_URL_OPENER at a script in a temporary home. The script writes a side file and
// renames it, so Recorded sees either no record or a complete one.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = home_.Path("record");
    script_ = home_.Path("opener.sh");
    // One line with the number of arguments, then one line per argument.
    std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record_ << ".part\"\nmv \"" << record_
                           << ".part\" \"" << record_ << "\"\n";
    ::chmod(script_.c_str(), 0755);
    // Unset and empty are kept apart, so that TearDown can restore either.
    const char* old = std::getenv("LYRA_URL_OPENER");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("LYRA_URL_OPENER", script_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      ::setenv("LYRA_URL_OPENER", old_.c_str(), 1);
    else
      ::unsetenv("LYRA_URL_OPENER");
  }

  // What the opener recorded, waiting for it a bounded time; "" when it never ran.
  std::string Recorded(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::string text;
    // The read comes before the clock check, so even a wait of zero tries once.
    while (!win32::ReadWholeFile(record_, text) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return text;
  }

  win32::testing::TempHome home_;
  std::string record_, script_, old_;
  bool hadOld_ = false;
};

TEST_F(OpenUrlTest, TheAddressIsOneArgumentWhateverItHolds) {
  const std::string url = "https://example.com/a b?x=1&y=$(touch pwned);`id`|'q'\"";
  ASSERT_TRUE(desktop::OpenUrl(url));
  // The leading 1 is the argument count: spaces, quotes, $( ) and backticks neither split the
  // address nor run.
  EXPECT_EQ(Recorded(), "1\n" + url + "\n");
}

TEST_F(OpenUrlTest, OnlyWebAddressesAreOpened) {
  for (const char* url : {"HTTP://Example.com/", "http://127.0.0.1:8080/download"})
    EXPECT_TRUE(desktop::IsOpenableUrl(url)) << url;
  // The entry with an explicit length of 24 holds 19 characters, a NUL and "tail"; without the
  // length the string would end at the NUL and be an acceptable address.
  const std::string refused[] = {
      "",
      "http://",
      "https://",
      "https:///etc/passwd",
      "file:///etc/passwd",
      "ftp://example.com/",
      "javascript:alert(1)",
      "--help",
      " http://example.com/",
      "httpx://example.com/",
      "http:example.com",
      "http://example.com/\nsecond line",
      "http://example.com/\r",
      std::string("http://example.com/\0tail", 24),
      "http://example.com/\x7F",
      "http://example.com/\t",
  };
  for (const std::string& url : refused) {
    EXPECT_FALSE(desktop::IsOpenableUrl(url)) << url;
    EXPECT_FALSE(desktop::OpenUrl(url)) << url;
  }
  // Absence can only be shown by waiting, so this spends the whole 200 ms when nothing was
  // recorded.
  EXPECT_EQ(Recorded(std::chrono::milliseconds(200)), "");  // the opener never ran
}

TEST_F(OpenUrlTest, AMissingOpenerIsReported) {
  ::setenv("LYRA_URL_OPENER", home_.Path("no-such-opener").c_str(), 1);
  // The address itself is acceptable, so false must come from the failed start.
  EXPECT_FALSE(desktop::OpenUrl("https://example.com/"));
}

}  // namespace
