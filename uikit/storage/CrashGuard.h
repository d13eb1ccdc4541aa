// A marker in the registry (section "Crash Guard", value "Running", with the
// file being loaded under "File") that is set while a guarded load runs. When
// the program dies during a load the marker stays, and the next run skips
// that one file once.
#pragma once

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

  // Reads the marker again, as the first guard of a new run does.
  static void StartRun();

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
