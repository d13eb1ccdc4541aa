#include "uikit/storage/CrashGuard.h"

#include "winkit/Registry.h"

namespace {

// The outermost and the innermost guard alive.
StCrashGuard* sCurrent = nullptr;
StCrashGuard* sInnermost = nullptr;

// What the previous run left, read once per run.
bool sRunRead = false;
bool sCrashPending = false;
CString sCrashedFile;

}  // namespace

void StCrashGuard::StartRun() {
  CRegistry running(kSection, kRunningValue, nullptr);
  CRegistry file(kSection, kFileValue, nullptr);
  sCrashPending = running.GetValue(0) != 0;
  sCrashedFile = sCrashPending ? CString(file.GetTextValue("")) : CString();
  sRunRead = true;
}

void StCrashGuard::WriteMarker(bool isRunning, const char* fileName) {
  CRegistry file(kSection, kFileValue, nullptr);
  CRegistry running(kSection, kRunningValue, nullptr);
  // The file first: a marker never names a file other than the one loading.
  if (isRunning) {
    file.SetTextValue(fileName ? fileName : "");
    running.SetValue(1);
  } else {
    running.SetValue(0);
    file.SetTextValue("");
  }
}

StCrashGuard::StCrashGuard() { Enter(); }

StCrashGuard::StCrashGuard(const char* file) : mFile(file ? file : "") { Enter(); }

void StCrashGuard::Enter() {
  if (!sRunRead) StartRun();
  // A marker without a file (an older run, or a guard of no file) is taken
  // by the first guard, as before; otherwise only the load of that file
  // is skipped, once.
  if (sCrashPending && (sCrashedFile.IsEmpty() || sCrashedFile == mFile)) {
    mCrashed = true;
    sCrashPending = false;
  }
  WriteMarker(true, mFile);
  mOuter = sInnermost;
  sInnermost = this;
  if (!sCurrent) sCurrent = this;
}

StCrashGuard::~StCrashGuard() {
  if (sInnermost == this) sInnermost = mOuter;
  if (mOuter)
    WriteMarker(true, mOuter->mFile);
  else
    WriteMarker(false, nullptr);
  if (sCurrent == this) sCurrent = nullptr;
}

bool StCrashGuard::CrashedLastTime() { return sCurrent ? sCurrent->mCrashed : false; }
