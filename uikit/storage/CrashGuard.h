// A marker in the registry, set while a guarded load runs: each process has
// its own ("Crash Guard\<pid>-<start time>", value "Running", with the file
// being loaded under "File"). When a process dies during a load its marker
// stays, and the next run finds it, the process being gone, and skips that
// one file once; a marker of a process still running is that process's own
// business. The marker of an older kind (the two values in "Crash Guard"
// itself) is still read.
#pragma once

#include <string>

#include "platform/mfc/CString.h"

class StCrashGuard {
 public:
  // A guard of no particular file: it takes a marker left without a file.
  StCrashGuard();
  // A guard of the load of file.
  explicit StCrashGuard(const char* file);
  virtual ~StCrashGuard();
  StCrashGuard(const StCrashGuard&) = delete;
  StCrashGuard& operator=(const StCrashGuard&) = delete;

  // Whether the previous run died while loading this guard's file.
  bool Crashed() const { return mCrashed; }
  // Crashed of the outermost guard alive; false when there is none.
  static bool CrashedLastTime();

  // Reads the markers again, as the first guard of a new run does, and
  // removes those of processes that are gone.
  static void StartRun();

  // The section of this process's marker.
  static std::string OwnSection();

  static constexpr const char* kSection = "Crash Guard";
  static constexpr const char* kRunningValue = "Running";
  static constexpr const char* kFileValue = "File";

 private:
  void Enter();
  static void WriteMarker(bool running, const char* file);

  CString mFile;
  bool mCrashed = false;
  StCrashGuard* mOuter = nullptr;
};
