// Start-up registration of the system's own filter modules and the check of
// the media runtime's version.
//
// Only the modules this program ships are registered, from a fixed list of
// file names in the maker's common program folder; nothing else that lies in
// that folder is ever run. Each module is registered by the registration tool,
// started with an argument vector (never a shell) and waited for within a
// bound; every module that is missing or fails is reported (traced and kept
// in GetFailures) instead of being ignored.
#pragma once

#include <string>
#include <vector>

class StFilterRegistration {
 public:
  // Registers the fixed list found in the maker's common program folder.
  StFilterRegistration();
  // Registers the listed modules of that folder with that tool (tests).
  StFilterRegistration(const std::string& folder, const std::vector<std::string>& modules, const std::string& tool);
  virtual ~StFilterRegistration();

  // The file names of the system's own modules.
  static const std::vector<std::string>& GetModuleNames();
  // One text per module that could not be registered: "<path>: <reason>".
  const std::vector<std::string>& GetFailures() const { return mFailures; }
  int GetRegisteredCount() const { return mRegistered; }

 private:
  void Register(const std::string& folder, const std::vector<std::string>& modules, const std::string& tool);

  std::vector<std::string> mFailures;
  int mRegistered = 0;
};

class UDirectShowInterface {
 public:
  // Warns (at most once) when the media runtime or, for the Windows Media
  // variant, the Windows Media Format runtime is too old; always true.
  static bool CheckValidVersion(bool windowsMedia);
};
