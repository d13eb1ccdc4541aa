/*
 * Tests settings that live in the registry or, when a CRegistry is given a profile, in an ini
 * file, along with the helpers for keys and data folders. Each test has its own TempHome and
 * relies on finding no keys or files from earlier ones. An StApplicationId in scope decides the
 * application part of the key path. An ini file in the common data folder has a twin in the user's
 * folder: a write that cannot or may not touch the common file creates the twin, and from then on
 * reads and writes go there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/win32/files.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"
#include "winkit/RegistryUtils.h"

namespace {

namespace fs = std::filesystem;

// RegOpenKeyExA never creates a key, so asking does not alter what is being checked.
bool keyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Goes past the classes under test to the stored bytes, so that a terminator and the exact size
// are visible. A missing key and a missing value give different marker texts.
std::string rawText(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  DWORD type = 0, size = 0;
  std::string out = "<no value>";
  // The first query has no buffer and only yields the size in bytes; the second fills a string of
  // that size.
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    out.assign(size, '\0');
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size);
  }
  RegCloseKey(key);
  return out;
}

class Settings : public ::testing::Test {
 protected:
  win32::testing::TempHome home;
};

TEST_F(Settings, RegistryLayoutAndValues) {
  // While id lives, the application key is zLyrafold; the next test has no id and gets zSoftware.
  StApplicationId id(34921);
  CRegistry text("Section", "Name");
  EXPECT_STREQ(text.GetCompanyKey(), "Ombrelle");
  EXPECT_STREQ(text.GetApplicationKey(), "zLyrafold");
  // Reading a missing value creates the keys and gives the default.
  EXPECT_STREQ(text.GetTextValue("fallback"), "fallback");
  EXPECT_STREQ(text.GetTextValue(nullptr), "");
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "software\\Ombrelle\\zLyrafold\\Section"));
  ASSERT_TRUE(text.SetTextValue("stored text"));
  // The length is given because the expected text contains a zero: 11 characters and the
  // terminator make 12 bytes.
  EXPECT_EQ(rawText(HKEY_CURRENT_USER, "software\\Ombrelle\\zLyrafold\\Section", "Name"),
            std::string("stored text\0", 12));  // REG_SZ with its terminator
  EXPECT_STREQ(CRegistry("section", "name").GetTextValue("x"), "stored text");

  // Numeric names become the texts 5 and 7 in the key path, as the raw read below shows.
  CRegistry number(5, 7);
  EXPECT_EQ(number.GetValue(42), 42u);
  ASSERT_TRUE(number.SetValue(4294967295u));
  EXPECT_EQ(number.GetValue(0), 4294967295u);
  EXPECT_EQ(rawText(HKEY_CURRENT_USER, "software\\Ombrelle\\zLyrafold\\5", "7").size(), 4u);
  // A text where a number is expected: longer than 4 bytes gives the default.
  EXPECT_EQ(CRegistry("Section", "Name").GetValue(9), 9u);

  CRegistry machine("Section", "Name");
  // These setters choose the root, company and application key that the write below uses, so they
  // come before it.
  machine.SetCurrentUser(false);
  machine.SetCompany("Other");
  machine.SetApplication("App");
  ASSERT_TRUE(machine.SetTextValue("m"));
  EXPECT_EQ(rawText(HKEY_LOCAL_MACHINE, "software\\Other\\App\\Section", "Name"), std::string("m\0", 2));
}

TEST_F(Settings, UnknownApplicationAndOddValues) {
  CRegistry r("S", "K");
  EXPECT_STREQ(r.GetApplicationKey(), "zSoftware");
  ASSERT_TRUE(r.SetTextValue(""));
  // A text stored without terminator comes back complete and terminated.
  HKEY key = r.GetSectionKey();
  // The key comes back open and belongs to the caller, who closes it below.
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(RegSetValueExA(key, "raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  // Long values are read whole, without overflow.
  std::string longText(70000, 'L');
  ASSERT_EQ(RegSetValueExA(key, "long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                           static_cast<DWORD>(longText.size() + 1)),
            ERROR_SUCCESS);
  // Binary data, longer than a 16-bit length can hold and stored without a terminator, is read
  // back as text too.
  std::string huge(300000, 'H');
  ASSERT_EQ(RegSetValueExA(key, "huge", 0, REG_BINARY, reinterpret_cast<const BYTE*>(huge.data()),
                           static_cast<DWORD>(huge.size())),
            ERROR_SUCCESS);
  EXPECT_STREQ(URegistryUtils::GetTextValue(key, "raw"), "abc");
  // Compared as a bool, so a failure does not print 70000 characters.
  EXPECT_TRUE(std::string(URegistryUtils::GetTextValue(key, "long")) == longText);
  EXPECT_TRUE(std::string(URegistryUtils::GetTextValue(key, "huge")) == huge);
  EXPECT_STREQ(URegistryUtils::GetTextValue(key, "missing"), "");
  RegCloseKey(key);
  EXPECT_STREQ(CRegistry("S", "raw").GetTextValue("d"), "abc");
  EXPECT_TRUE(std::string(CRegistry("S", "long").GetTextValue("d")) == longText);
  EXPECT_TRUE(std::string(CRegistry("S", "huge").GetTextValue("d")) == huge);
}

TEST_F(Settings, HardwareRegistryIsReadOnly) {
  CHwRegistry missing("HARDWARE\\Nothing", "Value");
  EXPECT_STREQ(missing.GetTextValue("def"), "def");
  EXPECT_EQ(missing.GetValue(3), 3u);
  EXPECT_FALSE(missing.SetTextValue("x"));
  // Neither the reads nor the refused write may leave the key behind, unlike CRegistry, where a
  // read creates it.
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, "HARDWARE\\Nothing"));

  HKEY key = nullptr;
  // CHwRegistry cannot write, so the key is set up through the API directly.
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\Present", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  DWORD v = 77;
  RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  RegCloseKey(key);
  CHwRegistry present("HARDWARE\\Present", "Value");
  EXPECT_EQ(present.GetValue(0), 77u);
  EXPECT_FALSE(present.SetValue(1));
  EXPECT_EQ(present.GetValue(0), 77u);
}

TEST_F(Settings, KeyPathsAndEnumeration) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char* version = "6.1";
  RegSetValueExA(key, "CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), 4);
  RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5);
  RegCloseKey(key);
  EXPECT_EQ(USystemUtils::GetKernelVersion(), 6);
  EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(true, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\"), "dflt");
  EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(true, "SOFTWARE"), "");
  EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(true, nullptr), "");
  EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "SOFTWARE\\x"), "");  // no such top key
  // A null key gives null, while the failed lookups by path above give an empty text; callers have
  // to tell the two apart.
  EXPECT_EQ(URegistryUtils::GetRegistryKeyTextValue(nullptr, "a"), nullptr);

  HKEY top = URegistryUtils::GetTopRegistryForEnum(true, "SOFTWARE\\Microsoft");
  ASSERT_NE(top, nullptr);
  // Microsoft has one subkey here, so index 1 is past the end; that and a negative index give an
  // empty text.
  EXPECT_STREQ(URegistryUtils::EnumKey(top, 0), "Windows NT");
  EXPECT_STREQ(URegistryUtils::EnumKey(top, 1), "");
  EXPECT_STREQ(URegistryUtils::EnumKey(top, -1), "");
  URegistryUtils::CloseRegistry(top);
  URegistryUtils::CloseRegistry(nullptr);
  EXPECT_EQ(URegistryUtils::GetTopRegistry(false, "Missing"), nullptr);
}

TEST_F(Settings, IniProfileThroughRegistry) {
  StApplicationId id(34921);
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  // Without this folder the write would end up in the twin file, as the next test shows.
  ASSERT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist(common.c_str()));
  CIniProfile profile;
  std::string file = common + "settings.ini";
  profile.SetIniFile(file.c_str());
  EXPECT_STREQ(profile.GetInitFile(), file.c_str());
  EXPECT_EQ(profile.GetTwinFile(), std::string(UDirectoryUtils::GetUserAppDataDirectory()) + "settings.ini");

  CRegistry value("Sound Card", "Hardware Buffer", &profile);
  EXPECT_EQ(value.GetValue(0), 0u);
  ASSERT_TRUE(value.SetValue(4294967295u));
  EXPECT_EQ(value.GetValue(0), 4294967295u);
  std::string content;
  ASSERT_TRUE(win32::ReadWholeFile(file, content));
  // The number is stored as signed text: 4294967295 becomes -1 and turns back into 4294967295 when
  // read as unsigned.
  EXPECT_EQ(content, "[Sound Card]\nHardware Buffer=-1\n");
  CRegistry text("Sound Card", "Name", &profile);
  ASSERT_TRUE(text.SetTextValue("card one"));
  EXPECT_STREQ(text.GetTextValue(""), "card one");
  EXPECT_STREQ(CRegistry("sound card", "NAME", &profile).GetTextValue(nullptr), "card one");
  // In an ini file a text that is no number reads as 0, not as the default 5; in the registry a
  // too long text gave the default.
  EXPECT_EQ(CRegistry("Sound Card", "Name", &profile).GetValue(5), 0u);  // not a number
  EXPECT_FALSE(fs::exists(profile.GetTwinFile()));
  // Nothing went to the registry.
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "software"));
}

TEST_F(Settings, TwinTakesOverWhenTheCommonFileCannotBeWritten) {
  StApplicationId id(34921);
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  // The common file's folder is not there (as for a folder the user may not
  // write): the first write creates the twin, with its folders.
  CIniProfile profile;
  std::string file = common + "x.ini";
  profile.SetIniFile(file.c_str());
  ASSERT_FALSE(profile.GetTwinFile().empty());
  EXPECT_STREQ(profile.Read("S", "k", "def"), "def");
  ASSERT_TRUE(profile.Write("S", "k", "mine"));
  EXPECT_TRUE(fs::exists(profile.GetTwinFile()));
  EXPECT_FALSE(fs::exists(file));

  // Now the common file appears; this user keeps reading and writing the twin.
  ASSERT_TRUE(UDirectoryUtils::EstablishPath(file.c_str()));
  ASSERT_TRUE(win32::WriteFileAtomically(file, "[S]\nk=shared\n"));
  EXPECT_STREQ(profile.Read("S", "k", "def"), "mine");
  ASSERT_TRUE(profile.Write("S", "k", "mine 2"));
  std::string content;
  win32::ReadWholeFile(file, content);
  EXPECT_EQ(content, "[S]\nk=shared\n");
  // ReallyRead takes the file it is given and does not look for a twin, so the shared value is
  // still visible.
  EXPECT_STREQ(CIniProfile::ReallyRead(file.c_str(), "S", "k", nullptr), "shared");
  EXPECT_STREQ(profile.Read("S", "k", nullptr), "mine 2");
}

TEST_F(Settings, KeptCommonDataIsWrittenOnlyThroughTheTwin) {
  StApplicationId id(34921);
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  std::string file = common + "Video Decoder.ini";
  ASSERT_TRUE(UDirectoryUtils::EstablishPath(file.c_str()));
  ASSERT_TRUE(win32::WriteFileAtomically(file, "[S]\nk=shared\nother=kept\n"));
  UDirectoryUtils::SetCommonDataKept(true);
  CIniProfile profile;
  profile.SetIniFile(file.c_str());
  // The common file is writable, yet the write goes to a new twin that
  // starts as a copy of it.
  const bool written = profile.Write("S", "k", "mine");
  // The setting is global and would leak into later tests, so it is reset before the next ASSERT
  // can leave the function; that is why the result waits in written.
  UDirectoryUtils::SetCommonDataKept(false);
  ASSERT_TRUE(written);
  std::string content;
  ASSERT_TRUE(win32::ReadWholeFile(file, content));
  EXPECT_EQ(content, "[S]\nk=shared\nother=kept\n");
  EXPECT_STREQ(profile.Read("S", "k", nullptr), "mine");
  EXPECT_STREQ(profile.Read("S", "other", nullptr), "kept");
}

TEST_F(Settings, TwinRuleComparesTheCommonFolderExactly) {
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  CIniProfile other;
  std::string upper = common;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The same folder but for letter case: it no longer matches the common folder, so the file gets
  // no twin.
  other.SetIniFile((upper + "x.ini").c_str());
  EXPECT_TRUE(other.GetTwinFile().empty());
  other.SetIniFile(home.Path("elsewhere.ini").c_str());
  EXPECT_TRUE(other.GetTwinFile().empty());
  // With no twin the write goes straight to the file that was set.
  EXPECT_TRUE(other.Write("A", "b", "c"));
  EXPECT_STREQ(other.Read("a", "B", nullptr), "c");
}

}  // namespace
