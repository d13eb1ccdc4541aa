/*
 * Chooses between a settings file and its per-user twin for each access, then hands the access to
 * the profile functions. SetIniFile must come first, since it works out both paths. Read picks its
 * file itself, while Write and WriteAll pass their write as a callback to WriteChosen, so both
 * follow the same choice.
 */
#include "winkit/IniProfile.h"

#include <string>

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"

namespace {
std::string limited(const char* path) { return path ? std::string(path).substr(0, MAX_PATH - 1) : std::string(); }
}  // namespace

void CIniProfile::SetIniFile(const char* path) {
  mIni = limited(path);
  mTwin.clear();
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  if (!common.empty() && mIni.compare(0, common.size(), common) == 0) {
    std::string user = UDirectoryUtils::GetUserAppDataDirectory();
    // With common folder /c and user folder /u, /c/app/a.ini gets the twin /u/app/a.ini. An empty
    // twin means that only the file itself is used.
    mTwin = (user + mIni.substr(common.size())).substr(0, MAX_PATH - 1);
  }
}

char* CIniProfile::GetInitFile() const { return UStringBuffer::Text(mIni.c_str()); }

char* CIniProfile::Read(const char* section, const char* key, const char* defaultValue) {
  // The choice is for the whole file: a key missing from an existing twin gives the default, not
  // the common file's value.
  if (!mTwin.empty() && UFileUtils::FileExist(mTwin.c_str()))
    return ReallyRead(mTwin.c_str(), section, key, defaultValue);
  return ReallyRead(mIni.c_str(), section, key, defaultValue);
}

bool CIniProfile::Write(const char* section, const char* key, const char* value) {
  return WriteChosen([&](const std::string& file) { return ReallyWrite(file.c_str(), section, key, value); });
}

bool CIniProfile::WriteChosen(const std::function<bool(const std::string& file)>& write) {
  if (mTwin.empty()) return write(mIni);
  if (UFileUtils::FileExist(mTwin.c_str())) return write(mTwin);
  if (UDirectoryUtils::IsCommonDataKept()) {
    // The user's twin starts as a copy of the common file, so that it keeps
    // what that file holds besides the value written now.
    UDirectoryUtils::EstablishPath(mTwin.c_str());
    std::string common;
    // An unreadable common file is no error; the twin then starts without a copy. A copy that
    // cannot be written ends the call before the value is.
    if (win32::ReadWholeFile(mIni, common) && !win32::WriteSettingsFile(mTwin, common)) return false;
    return write(mTwin);
  }
  if (write(mIni)) return true;
  UDirectoryUtils::EstablishPath(mTwin.c_str());
  return write(mTwin);
}

bool CIniProfile::WriteAll(const std::vector<SEntry>& entries) {
  std::vector<PROFILE_ENTRY> writes;
  writes.reserve(entries.size());
  for (const SEntry& e : entries) writes.push_back({e.section.c_str(), e.key.c_str(), e.value.c_str()});
  // WriteChosen may run this twice, for the common file and then for the twin, so it must leave
  // the entries unchanged.
  return WriteChosen([&](const std::string& file) {
    return WritePrivateProfileEntriesA(writes.data(), writes.size(), file.c_str()) != FALSE;
  });
}

char* CIniProfile::ReallyRead(const char* file, const char* section, const char* key, const char* defaultValue) {
  char buf[1024];
  GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", buf, sizeof buf, file);
  return UStringBuffer::Text(buf);
}

bool CIniProfile::ReallyWrite(const char* file, const char* section, const char* key, const char* value) {
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}
