#include "winkit/Library.h"

#include "corekit/persist/StringBuffer.h"
#include "platform/win32/library.h"

CLibrary::CLibrary(const char* path) { Load(path); }

CLibrary::~CLibrary() {
  if (IsLoaded()) ::FreeLibrary(mModule);
}

void CLibrary::Load(const char* path) {
  mPath = path ? std::string(path).substr(0, MAX_PATH - 1) : std::string();
  mTried = false;
}

bool CLibrary::LoadLibraryA() {
  if (!IsLoaded() && !mTried) {
    mModule = ::LoadLibraryA(mPath.c_str());
    mTried = true;
  }
  return IsLoaded();
}

char* CLibrary::GetFilePath() const { return UStringBuffer::Text(mPath.c_str()); }
