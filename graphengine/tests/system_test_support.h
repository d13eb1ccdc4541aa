// Helpers of the system object's tests: compressor records in the registry
// store's categories, as the system device enumerator lists them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry.h"

namespace system_test {

// The ids keep their braces because the helpers below paste them unchanged into registry paths and
// device names. The two differ in a single digit.
inline constexpr const char* kVideoCategory = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}";
inline constexpr const char* kAudioCategory = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}";

// Each record gets the same class id, so only the category, instance and friendly name tell
// records apart. A failed assertion leaves this helper, not the calling test.
inline void WriteRecord(const std::string& category, const std::string& instance, const std::string& name) {
  const std::string clsid = "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1201}";
  std::string path = "CLSID\\" + category + "\\Instance\\" + instance;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size counts the terminating zero, which belongs to the data of a REG_SZ value.
  RegSetValueExA(key, "FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()), DWORD(name.size() + 1));
  RegSetValueExA(key, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()), DWORD(clsid.size() + 1));
  RegCloseKey(key);
}

inline void RemoveRecord(const std::string& category, const std::string& instance) {
  std::string path = "CLSID\\" + category + "\\Instance\\" + instance;
  RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

// This matches the display name of a device moniker, so a test can look up a codec entry by the
// record it wrote.
inline std::string CompressorName(const char* category, const char* instance) {
  return std::string("@device:cm:") + category + "\\" + instance;
}

}  // namespace system_test
