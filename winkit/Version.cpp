/*
 * Fills a four-part version from a program file's record or from dotted text, and formats or
 * compares it. The parts start at 0 and stay so when no record can be read.
 */
#include "winkit/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/version.h"

CVersion::CVersion(const char* programFilePath) {
  win32::VersionRecord r{};
  if (!programFilePath || !win32::ReadVersionRecord(programFilePath, r)) return;
  mMajor = r.major;
  mMinor = r.minor;
  mBugFix = r.fix;
  mBuild = r.build;
}

void CVersion::Parse(const char* text) {
  if (!text) return;
  WORD* parts[] = {&mMajor, &mMinor, &mBugFix, &mBuild};
  const char* p = text;
  // "5.2" sets major 5 and minor 2, then finds no further dot and leaves the other two parts as
  // they were.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      p = std::strchr(p, '.');
      if (!p) break;
      ++p;
    }
    *parts[i] = static_cast<WORD>(std::atoi(p));
  }
}

char* CVersion::GetVersionText() const {
  if (mMajor == 0 && mMinor == 0 && mBugFix == 0 && mBuild == 0) return UStringBuffer::Text("");
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", mMajor, mMinor, mBugFix, mBuild);
  return UStringBuffer::Text(buf);
}

char* CVersion::GetSimpleVersionText() const {
  char buf[32];
  if (mBugFix == 0)
    std::snprintf(buf, sizeof buf, "%d.%d", mMajor, mMinor);
  else
    std::snprintf(buf, sizeof buf, "%d.%d.%d", mMajor, mMinor, mBugFix);
  return UStringBuffer::Text(buf);
}

// The first differing part decides: 1.10.0 is newer than 1.9.5. Equal triples give false both
// ways.
bool CVersion::NewerThan(const CVersion& other) const {
  if (mMajor != other.mMajor) return mMajor > other.mMajor;
  if (mMinor != other.mMinor) return mMinor > other.mMinor;
  return mBugFix > other.mBugFix;
}
