// The installed filter listing over a registry store the test fills and over
// the build's own filter modules registered by the registration tool. The
// listing must never load a module to list it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "corekit/persist/PersistList.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "mediamodel/DxCodecs.h"
#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/guids.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/version.h"
#include "studioui/runtime/FilterTorvask.h"

// The version record the listing finds in copies of this program.
LYRA_VERSION_RECORD(3, 1, 4, 15);

namespace {

namespace fs = std::filesystem;

constexpr const char* kSelf = "/proc/self/exe";
constexpr GUID kCustomCategory = com::MakeGuid("6A1C0F00-1D2E-4B3A-9C8D-000000000001");

GUID TestClass(unsigned n) {
  GUID g = com::MakeGuid("6A1C0F00-1D2E-4B3A-9C8D-100000000000");
  g.Data1 += n;
  return g;
}

struct Listed {
  std::string version;
  std::string path;
  bool operator==(const Listed&) const = default;
};

// name -> (version, file), and the names in list order.
std::map<std::string, Listed> Contents(const CPersistList& list, std::vector<std::string>* order = nullptr) {
  std::map<std::string, Listed> out;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    auto* object = dynamic_cast<CDxObject*>(list.GetAt(i));
    EXPECT_NE(object, nullptr);
    if (!object) continue;
    out[object->GetName().str()] = {object->GetVersion().str(), object->GetFilePath().str()};
    if (order) order->push_back(object->GetName().str());
  }
  return out;
}

// Whether any file below the folder is mapped into the process.
bool MappedBelow(const std::string& folder) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(folder + "/") != std::string::npos) return true;
  return false;
}

class FilterListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    ::setenv("LYRA_LISTING_PROBE", mMarker.c_str(), 1);
    mModules = mHome.Path("modules");
    fs::create_directories(mModules);
  }

  // A module file: a copy of `source` (this program carries a version
  // record, the probe module marks its loading) or, without one, a few bytes.
  std::string ModuleFile(const std::string& name, const char* source) {
    const std::string path = mModules + "/" + name;
    if (source)
      fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    else
      std::ofstream(path) << "not a library";
    ::chmod(path.c_str(), 0755);
    return path;
  }

  void TearDown() override { ::unsetenv("LYRA_LISTING_PROBE"); }

  // The records a module's registration writes: its class key and the
  // mapper's record under the category.
  void Register(const GUID& clsid, const char* name, const std::string& file, const GUID& category,
                const std::string& instance = "") {
    ASSERT_EQ(com::RegisterModuleClass(clsid, name, file), S_OK);
    const std::string key =
        "CLSID\\" + com::GuidText(category) + "\\Instance\\" + (instance.empty() ? com::GuidText(clsid) : instance);
    ASSERT_EQ(dshow::base::SetStringValue(HKEY_CLASSES_ROOT, key, "FriendlyName", name), S_OK);
    ASSERT_EQ(dshow::base::SetStringValue(HKEY_CLASSES_ROOT, key, "CLSID", com::GuidText(clsid)), S_OK);
  }

  void ExpectNothingLoaded() {
    EXPECT_FALSE(fs::exists(mMarker)) << "the probe module was loaded";
    EXPECT_EQ(com::LoadedModuleCount(), 0u);
    EXPECT_FALSE(MappedBelow(mModules)) << "a listed module was loaded";
  }

  win32::testing::TempHome mHome;
  std::string mModules;
  std::string mMarker = mHome.Path("probe-loaded");
  CDirectShowGraph mGraph;
  CPersistList mList;
};

TEST_F(FilterListing, RegisteredFiltersWithTheirFilesAndVersionsLoadingNothing) {
  const std::string versioned = ModuleFile("versioned.so", kSelf);
  const std::string plain = ModuleFile("plain.so", nullptr);
  const std::string deleted = ModuleFile("deleted.so", nullptr);
  Register(TestClass(1), "Test Splitter", versioned, CLSID_LegacyAmFilterCategory);
  Register(TestClass(2), "Test Renderer", plain, CLSID_LegacyAmFilterCategory);
  Register(TestClass(3), "Gone Filter", deleted, CLSID_LegacyAmFilterCategory);
  // A filter listed in a second category appears once.
  Register(TestClass(1), "Test Splitter", versioned, kCustomCategory);
  Register(TestClass(4), "Custom Muxer", plain, kCustomCategory);
  const std::string probe = ModuleFile("probe.so", LYRA_LISTING_PROBE);
  Register(TestClass(6), "Probe Filter", probe, CLSID_LegacyAmFilterCategory);
  // A record whose class names no module file, and one without a class id.
  ASSERT_EQ(
      dshow::base::SetStringValue(
          HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidText(kCustomCategory) + "\\Instance\\" + com::GuidText(TestClass(5)),
          "CLSID", com::GuidText(TestClass(5))),
      S_OK);
  ASSERT_EQ(
      dshow::base::SetStringValue(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidText(kCustomCategory) + "\\Instance\\Broken",
                                  "FriendlyName", "Broken"),
      S_OK);
  fs::remove(deleted);

  ASSERT_TRUE(UFilterTorvask::FillFiltersInfo(&mGraph, mList));
  const std::map<std::string, Listed> expected = {
      {"Test Splitter", {"3.1.4.15", versioned}},
      {"Test Renderer", {"", plain}},
      {"Custom Muxer", {"", plain}},
      {"Probe Filter", {"7.0.2.1", probe}},
  };
  EXPECT_EQ(Contents(mList), expected);
  ExpectNothingLoaded();
}

TEST_F(FilterListing, CompressorsOfBothCategories) {
  const std::string file = ModuleFile("codecs.so", kSelf);
  Register(TestClass(11), "Test Video Codec", file, CLSID_VideoCompressorCategory, "tvc1");
  Register(TestClass(12), "Test Audio Codec", file, CLSID_AudioCompressorCategory, "tac1");
  const std::string probe = ModuleFile("probe.so", LYRA_LISTING_PROBE);
  Register(TestClass(14), "Probe Video Codec", probe, CLSID_VideoCompressorCategory, "pvc1");
  Register(TestClass(13), "Lost Audio Codec", mModules + "/missing.so", CLSID_AudioCompressorCategory, "lac1");

  CPersistList audio;
  ASSERT_TRUE(UFilterTorvask::FillVideoEncodersInfo(&mGraph, mList));
  ASSERT_TRUE(UFilterTorvask::FillAudioEncodersInfo(&mGraph, audio));
  EXPECT_EQ(Contents(mList), (std::map<std::string, Listed>{{"Test Video Codec", {"3.1.4.15", file}},
                                                            {"Probe Video Codec", {"7.0.2.1", probe}}}));
  EXPECT_EQ(Contents(audio), (std::map<std::string, Listed>{{"Test Audio Codec", {"3.1.4.15", file}}}));
  ExpectNothingLoaded();

  // The callback gets both names of every device; an empty category is no failure.
  static std::vector<std::pair<std::string, std::string>> seen;
  seen.clear();
  auto record = [](CPersistList*, IMoniker* moniker, CDirectShowGraph*, const char* friendly, const char* display) {
    EXPECT_NE(moniker, nullptr);
    seen.emplace_back(friendly, display);
  };
  ASSERT_TRUE(UFilterTorvask::IteratorThroughDevices(&mGraph, mList, CLSID_AudioCompressorCategory, record));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "Lost Audio Codec");
  EXPECT_NE(seen[0].second.find("lac1"), std::string::npos) << seen[0].second;
  seen.clear();
  EXPECT_TRUE(UFilterTorvask::IteratorThroughDevices(&mGraph, mList, kCustomCategory, record));
  EXPECT_TRUE(seen.empty());
}

TEST_F(FilterListing, EmptyStoreListsNothing) {
  EXPECT_TRUE(UFilterTorvask::FillFiltersInfo(&mGraph, mList));
  EXPECT_TRUE(UFilterTorvask::FillVideoEncodersInfo(&mGraph, mList));
  EXPECT_TRUE(UFilterTorvask::FillAudioEncodersInfo(&mGraph, mList));
  EXPECT_EQ(mList.GetItemCount(), 0);
}

// The build's filter modules (every file of the modules folder that
// registers itself), each copied into the temporary home and
// registered there by the registration tool, as the engine does at start.
TEST_F(FilterListing, BuildModulesAfterRegistrationAndNotAfterUnregistration) {
  std::vector<std::string> copies;
  // The system's own filter modules; the platform's modules beside them list
  // compressors in other categories, and the Windows Media runtime no filter.
  for (const auto& entry : fs::directory_iterator(LYRA_MODULE_DIR)) {
    const std::string file = entry.path().filename().string();
    if (file != "mediafilters.so" && file != "exportfilters.so") continue;
    const std::string copy = mModules + "/" + entry.path().filename().string();
    fs::copy_file(entry.path(), copy);
    ::chmod(copy.c_str(), 0755);
    int exit = -1;
    const HRESULT registered = com::RunRegistrationTool(LYRA_REGSVR, copy, false, 20000, &exit);
    if (exit == com::kRegistrationNoEntryPoint) continue;  // a library beside the modules, no filter module
    ASSERT_EQ(registered, S_OK) << copy;
    copies.push_back(copy);
  }
  ASSERT_FALSE(copies.empty()) << "no filter module was built into " << LYRA_MODULE_DIR;

  // What the registration recorded: the mapper's records whose class names
  // one of the copies.
  std::map<std::string, Listed> expected;
  HKEY instances = nullptr;
  const std::string path = "CLSID\\" + com::GuidText(CLSID_LegacyAmFilterCategory) + "\\Instance";
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &instances), ERROR_SUCCESS);
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(instances, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    const std::string clsid = name;
    const std::string file = com::RegisteredModulePath(com::MakeGuid(clsid.substr(1, 36).c_str()));
    HKEY record = nullptr;
    ASSERT_EQ(RegOpenKeyExA(instances, name, 0, KEY_READ, &record), ERROR_SUCCESS);
    char friendly[512] = {};
    DWORD size = sizeof friendly;
    RegQueryValueExA(record, "FriendlyName", nullptr, nullptr, reinterpret_cast<BYTE*>(friendly), &size);
    RegCloseKey(record);
    win32::VersionRecord version{};
    std::string text;
    if (win32::ReadVersionRecord(file, version))
      text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.fix) +
             "." + std::to_string(version.build);
    expected[friendly] = {text, file};
  }
  RegCloseKey(instances);
  for (const std::string& copy : copies)
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return e.second.path == copy; }))
        << copy << " registered no filter";

  ASSERT_TRUE(UFilterTorvask::FillFiltersInfo(&mGraph, mList));
  EXPECT_EQ(Contents(mList), expected);
  ExpectNothingLoaded();

  for (const std::string& copy : copies)
    ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, copy, true, 20000), S_OK) << copy;
  CPersistList after;
  ASSERT_TRUE(UFilterTorvask::FillFiltersInfo(&mGraph, after));
  EXPECT_EQ(after.GetItemCount(), 0) << "unregistered filters are still listed";
}

}  // namespace
