// A program file's version (major.minor.bugfix.build) and version texts.
#pragma once

#include "platform/win32/types.h"

class CVersion {
 public:
  CVersion() = default;
  // The version record of that file; 0.0.0.0 when it has none.
  explicit CVersion(const char* programFilePath);
  CVersion(const CVersion&) = default;
  CVersion& operator=(const CVersion&) = default;
  virtual ~CVersion() = default;

  // Up to four numbers separated by dots; a number whose dot is missing keeps
  // its value.
  void Parse(const char* text);

  // Scratch texts: "%d.%d.%d.%d" ("" for 0.0.0.0); "%d.%d.%d", or "%d.%d"
  // when the bug fix number is 0.
  char* GetVersionText() const;
  char* GetSimpleVersionText() const;

  WORD GetMajorVersion() const { return mMajor; }
  WORD GetMinorVersion() const { return mMinor; }
  WORD GetBugFixVersion() const { return mBugFix; }
  WORD GetBuildVersion() const { return mBuild; }

  // Compares major, minor and bug fix; the build number does not count.
  bool NewerThan(const CVersion& other) const;

 private:
  WORD mMajor = 0;
  WORD mMinor = 0;
  WORD mBugFix = 0;
  WORD mBuild = 0;
};
