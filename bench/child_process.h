// One benchmark iteration in a child process of its own, so that the wall
// time includes its start and its peak memory is its own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `child` in a forked process (its result is the exit code); the
// child's peak resident memory in kB, -1 on failure. `cpuMs`, when given,
// gets its processor time (user and system, all threads).
template <class Child>
long RunChild(Child child, double* cpuMs = nullptr) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(child());
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (cpuMs)
    *cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return usage.ru_maxrss;
}
