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
  // Registers the fixed list found in the maker's common program folder. An
  // installed program registered them when it was installed and never
  // writes the machine's store as it runs: it only checks that each
  // registration is current, and reports the ones that are not.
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
  void Check(const std::string& folder, const std::vector<std::string>& modules);

  std::vector<std::string> mFailures;
  int mRegistered = 0;
};

class UDirectShowInterface {
 public:
  // Warns (at most once) when the media runtime or, for the Windows Media
  // variant, the Windows Media Format runtime is too old; always true.
  static bool CheckValidVersion(bool windowsMedia);
};
