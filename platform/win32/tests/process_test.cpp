// Child processes: argument vectors reach the child unchanged, waits are
// bounded and a child still running after one is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/testing/TempHome.h"

namespace {

TEST(Process, ArgumentsExitCodesAndBoundedWaits) {
  win32::testing::TempHome home;
  const std::string out = home.Path("args");
  // The shell here is the program started, given its script as an argument:
  // the text `$(...)` in the last argument is data, never run.
  int pid =
      win32::StartProcess({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"; exit 3", out, "a b", "$(touch pwned)", "*"});
  int exit = -1;
  ASSERT_EQ(win32::WaitProcess(pid, 10000, &exit), win32::ProcessEnd::kExited);
  EXPECT_EQ(exit, 3);
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(out, text));
  EXPECT_EQ(text, "a b|$(touch pwned)|*|");

  // A program name without a path is found on PATH only when asked for.
  EXPECT_EQ(win32::StartProcess({"true"}), -1);
  win32::ProcessOptions search;
  search.searchPath = true;
  pid = win32::StartProcess({"true"}, search);
  ASSERT_EQ(win32::WaitProcess(pid, 10000, &exit), win32::ProcessEnd::kExited);
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(win32::StartProcess({}), -1);
  EXPECT_EQ(win32::StartProcess({home.Path("missing")}), -1);

  pid = win32::StartProcess({"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(win32::WaitProcess(pid, 10000), win32::ProcessEnd::kSignalled);

  const auto start = std::chrono::steady_clock::now();
  pid = win32::StartProcess({"/bin/sleep", "60"});
  EXPECT_EQ(win32::WaitProcess(pid, 100), win32::ProcessEnd::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(win32::WaitProcess(pid, 10), win32::ProcessEnd::kFailed);  // reaped already
}

}  // namespace
