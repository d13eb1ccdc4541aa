// The system's filter module as an installation has it: copied into a
// folder of the test's home, executable, and recorded in the registry store
// by the registration tool; and taken out of the store again.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/com/registration.h"

namespace modulesupport {

// The copy of `built` in `folder`, registered with `tool`; empty on failure.
inline std::string RegisterCopy(const std::string& built, const std::string& folder, const std::string& tool) {
  std::filesystem::create_directories(folder);
  const std::string module = folder + "/" + std::filesystem::path(built).filename().string();
  std::error_code error;
  std::filesystem::copy_file(built, module, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return {};
  ::chmod(module.c_str(), 0755);
  int exit = -1;
  if (com::RunRegistrationTool(tool, module, false, 20000, &exit) != S_OK || exit != com::kRegistrationDone) return {};
  return module;
}

inline void Unregister(const std::string& module, const std::string& tool) {
  int exit = -1;
  if (!module.empty()) com::RunRegistrationTool(tool, module, true, 20000, &exit);
}

}  // namespace modulesupport
