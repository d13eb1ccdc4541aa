// Runs the ffmpeg command-line tool for one benchmark iteration (argument
// vector, no shell); false, with the benchmark marked, when it cannot run or fails.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/win32/process.h"

inline bool RunTool(const std::vector<std::string>& argv, benchmark::State& state) {
  win32::ProcessOptions options;
  options.searchPath = true;
  const int pid = win32::StartProcess(argv, options);
  if (pid < 0) {
    state.SkipWithError("ffmpeg is not installed");
    return false;
  }
  int code = -1;
  if (win32::WaitProcess(pid, 600000, &code) != win32::ProcessEnd::kExited || code != 0) {
    state.SkipWithError("ffmpeg failed");
    return false;
  }
  return true;
}
