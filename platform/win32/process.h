// Child processes, started with an argument vector and never through a shell:
// no text of the arguments is ever interpreted, so a file name or an address
// stays one argument whatever it contains. The child inherits the caller's
// environment; its standard output and error are the caller's unless silenced.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

struct ProcessOptions {
  bool searchPath = false;  // find a program without '/' on PATH (else it must be a path)
  bool silent = false;      // standard input, output and error on /dev/null
};

// Starts argv[0] with the arguments; gives the child's process id, or -1 when
// it could not be started (empty vector, no such program).
int StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

enum class ProcessEnd {
  kExited,     // *exitCode holds the exit status
  kSignalled,  // ended by a signal
  kTimedOut,   // still running after the wait: killed and reaped
  kFailed,     // no such child
};

// Waits at most timeoutMs for the child to end; a child still running then is
// killed (SIGKILL) and reaped, so no process outlives the wait.
ProcessEnd WaitProcess(int pid, DWORD timeoutMs, int* exitCode = nullptr);

// Reaps the child when it ends without making the caller wait for it (a
// detached watcher thread collects its status).
void ForgetProcess(int pid);

}  // namespace win32
