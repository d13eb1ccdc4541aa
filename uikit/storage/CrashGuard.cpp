#include "uikit/storage/CrashGuard.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "winkit/Registry.h"

namespace {

// The outermost and the innermost guard alive.
StCrashGuard* sCurrent = nullptr;
StCrashGuard* sInnermost = nullptr;

// What the runs before left, read once per run.
bool sRunRead = false;
bool sCrashPending = false;
CString sCrashedFile;

// The start time of a process (clock ticks since boot), "" when it is gone.
std::string StartTimeOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces; the fields after it do not.
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return "";
  std::istringstream fields(text.substr(end + 1));
  std::string field;
  // Field 22 of the line; the state after the name is field 3.
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return field;
  return "";
}

// A process named by a marker ("<pid>-<start time>") still runs.
bool IsRunning(const std::string& id) {
  const size_t dash = id.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  char* end = nullptr;
  const long pid = std::strtol(id.c_str(), &end, 10);
  if (end != id.c_str() + dash || pid <= 0) return false;
  const std::string start = StartTimeOf(pid);
  return !start.empty() && start == id.substr(dash + 1);
}

void TakeMarker(ULONG running, const char* file) {
  if (running == 0 || sCrashPending) return;
  sCrashPending = true;
  sCrashedFile = file ? file : "";
}

}  // namespace

std::string StCrashGuard::OwnSection() {
  // Found again in a forked child, which is a process of its own.
  static long sPid = 0;
  static std::string sSection;
  const long pid = static_cast<long>(::getpid());
  if (pid != sPid) {
    sSection = std::string(kSection) + "\\" + std::to_string(pid) + "-" + StartTimeOf(pid);
    sPid = pid;
  }
  return sSection;
}

void StCrashGuard::StartRun() {
  sCrashPending = false;
  sCrashedFile.Empty();
  // The marker of an older kind, then those of processes that are gone.
  {
    CRegistry running(kSection, kRunningValue, nullptr);
    CRegistry file(kSection, kFileValue, nullptr);
    TakeMarker(running.GetValue(0), file.GetTextValue(""));
    if (running.GetValue(0) != 0) running.SetValue(0);
  }
  const std::string own = OwnSection().substr(std::string(kSection).size() + 1);
  std::vector<std::string> gone;
  if (HKEY markers = CRegistry(kSection, kRunningValue, nullptr).GetSectionKey()) {
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(markers, i, name, sizeof name) == ERROR_SUCCESS; ++i)
      if (name != own && !IsRunning(name)) gone.emplace_back(name);
    for (const std::string& id : gone) {
      const std::string section = std::string(kSection) + "\\" + id;
      TakeMarker(CRegistry(section.c_str(), kRunningValue, nullptr).GetValue(0),
                 CRegistry(section.c_str(), kFileValue, nullptr).GetTextValue(""));
      if (HKEY marker = CRegistry(section.c_str(), kRunningValue, nullptr).GetSectionKey()) {
        RegDeleteValueA(marker, kRunningValue);
        RegDeleteValueA(marker, kFileValue);
        RegCloseKey(marker);
      }
      RegDeleteKeyA(markers, id.c_str());
    }
    RegCloseKey(markers);
  }
  sRunRead = true;
}

void StCrashGuard::WriteMarker(bool isRunning, const char* fileName) {
  const std::string section = OwnSection();
  CRegistry file(section.c_str(), kFileValue, nullptr);
  CRegistry running(section.c_str(), kRunningValue, nullptr);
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
