/*
 * Starts child processes with posix_spawn and collects their status with waitpid. A pid from
 * StartProcess goes on to one of two calls: WaitProcess polls it up to a deadline and then kills
 * it, while ForgetProcess leaves the blocking wait to a detached thread. The status can be
 * collected once, so a pid must not go to both.
 */
#include "platform/win32/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace win32 {

int StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) return -1;
  // Without the PATH search a bare "tool" is refused, while "./tool" passes.
  if (!options.searchPath && argv[0].find('/') == std::string::npos) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow argv's strings, which outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (options.silent) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  int rc = options.searchPath ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                              : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<int>(pid) : -1;
}

ProcessEnd WaitProcess(int pid, DWORD timeoutMs, int* exitCode) {
  if (pid <= 0) return ProcessEnd::kFailed;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return ProcessEnd::kFailed;
    if (r == pid) {
      if (WIFEXITED(status)) {
        if (exitCode) *exitCode = WEXITSTATUS(status);
        return ProcessEnd::kExited;
      }
      if (WIFSIGNALED(status)) return ProcessEnd::kSignalled;
      continue;  // stopped or continued: still alive
    }
    // Checked after the poll, so a timeout of 0 still reports a child that has already ended.
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    // Sleeps run 1, 2, 4, 8, 16, then stay at 32 ms.
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
  ::kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait may block; a signal merely restarts it.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  return ProcessEnd::kTimedOut;
}

void ForgetProcess(int pid) {
  if (pid <= 0) return;
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
  }).detach();
}

}  // namespace win32
