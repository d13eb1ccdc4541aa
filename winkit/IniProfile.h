// An INI file, with a per-user twin for files in the common data folder: a
// user who cannot write the shared file keeps his own values in the twin.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

class CIniProfile {
 public:
  CIniProfile() = default;
  virtual ~CIniProfile() = default;

  // Sets the file; a path inside the common data folder gets its twin at the
  // same place inside the per-user data folder.
  void SetIniFile(const char* path);
  char* GetInitFile() const;
  const std::string& GetTwinFile() const { return mTwin; }

  // Reads from the twin when it exists, else from the file.
  char* Read(const char* section, const char* key, const char* defaultValue);
  // Writes the twin when it exists; else the file, and the twin (created with
  // its folder) when the file cannot be written.
  bool Write(const char* section, const char* key, const char* value);
  // Every (section, key, value) write in one replacement of the file that
  // Write would choose: the file holds all of them or none.
  struct SEntry {
    std::string section;
    std::string key;
    std::string value;
  };
  bool WriteAll(const std::vector<SEntry>& entries);

  // One access to one named file; values up to 1023 characters.
  static char* ReallyRead(const char* file, const char* section, const char* key, const char* defaultValue);
  static bool ReallyWrite(const char* file, const char* section, const char* key, const char* value);

 private:
  // The twin when it exists; else the file, and the twin when that fails
  // (or at once, when the common data is kept from this process).
  bool WriteChosen(const std::function<bool(const std::string& file)>& write);

  std::string mIni;
  std::string mTwin;
};
