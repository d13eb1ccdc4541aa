// Filter modules through the registry store and the registration tool, with
// the tiny module of tests/module.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/com/testing/test_module.h"
#include "platform/win32/errors.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kWait = 20000;

class ModuleTest : public ::testing::Test {
 protected:
  // A copy of the test module in a folder of its own, with the given modes.
  std::string Place(const std::string& folder, const char* source = LYRA_TEST_MODULE, mode_t fileMode = 0755,
                    mode_t folderMode = 0755) {
    std::string dir = home_.Path(folder);
    fs::create_directories(dir);
    std::string path = dir + "/" + fs::path(source).filename().string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    ::chmod(path.c_str(), fileMode);
    ::chmod(dir.c_str(), folderMode);
    return path;
  }

  static bool IsLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }

  static HRESULT Create(com::Ptr<IPersist>& object) {
    return CoCreateInstance(CLSID_LyraTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, object.ReceiveVoid());
  }

  static std::string Text(const std::string& key, const char* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return "<none>";
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    LONG r = RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    return r == ERROR_SUCCESS ? buffer : "<none>";
  }

  win32::testing::TempHome home_;
};

TEST_F(ModuleTest, RegisteredModuleServesItsClassUntilUnregistered) {
  const std::string path = Place("modules");
  com::Ptr<IPersist> object;
  EXPECT_EQ(Create(object), REGDB_E_CLASSNOTREG);

  int exit = -1;
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, kWait, &exit), S_OK);
  EXPECT_EQ(exit, com::kRegistrationDone);
  const std::string key = "CLSID\\" + com::GuidText(CLSID_LyraTestObject);
  EXPECT_EQ(key, "CLSID\\{6C2B14E0-51A7-4C43-9F55-2B3D0E9A7C11}");
  EXPECT_EQ(Text(key, nullptr), "Lyra Test Object");
  EXPECT_EQ(Text(key + "\\InprocServer32", nullptr), path);
  EXPECT_EQ(Text(key + "\\InprocServer32", "ThreadingModel"), "Both");
  EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject), path);

  // Registering leaves nothing loaded here: the tool did it in its own process.
  EXPECT_FALSE(IsLoaded(path));
  ASSERT_EQ(Create(object), S_OK);
  CLSID reported{};
  ASSERT_EQ(object->GetClassID(&reported), S_OK);
  EXPECT_EQ(reported, CLSID_LyraTestObject);
  EXPECT_TRUE(IsLoaded(path));

  com::Ptr<IClassFactory> factory;
  ASSERT_EQ(
      CoGetClassObject(CLSID_LyraTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.ReceiveVoid()),
      S_OK);
  com::Ptr<IUnknown> wrong;
  EXPECT_EQ(CoGetClassObject(CLSID_LyraTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IPersist, wrong.ReceiveVoid()),
            E_NOINTERFACE);

  // Objects and the held factory keep the module; CoFreeUnusedLibraries then unloads it.
  const size_t loaded = com::LoadedModuleCount();
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedModuleCount(), loaded);
  object.Reset();
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedModuleCount(), loaded - 1);
  EXPECT_FALSE(IsLoaded(path));

  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, true, kWait, &exit), S_OK);
  EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject), "");
  EXPECT_EQ(Text(key, nullptr), "<none>");
  EXPECT_EQ(Create(object), REGDB_E_CLASSNOTREG);
  // Unregistering twice is no error.
  EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, true, kWait), S_OK);
}

// A start-up registration of a module already registered does not run the
// tool again (a tool that cannot start proves it), until the file changes or
// the module is unregistered.
TEST_F(ModuleTest, RegistrationOfAnUnchangedModuleIsCurrent) {
  const std::string path = Place("modules");
  const std::string missingTool = home_.Path("no-such-tool");
  EXPECT_FALSE(com::IsRegistrationCurrent(path));
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, kWait), S_OK);
  EXPECT_TRUE(com::IsRegistrationCurrent(path));
  int exit = -1;
  EXPECT_EQ(com::RunRegistrationTool(missingTool, path, false, kWait, &exit), S_OK);
  EXPECT_EQ(exit, com::kRegistrationDone);

  // A rebuilt module is registered again.
  Place("modules", LYRA_TEST_BARE_MODULE);
  fs::rename(home_.Path("modules/") + fs::path(LYRA_TEST_BARE_MODULE).filename().string(), path);
  EXPECT_FALSE(com::IsRegistrationCurrent(path));
  EXPECT_EQ(com::RunRegistrationTool(missingTool, path, false, kWait),
            static_cast<HRESULT>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  Place("modules");
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, kWait), S_OK);
  EXPECT_TRUE(com::IsRegistrationCurrent(path));
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, true, kWait), S_OK);
  EXPECT_FALSE(com::IsRegistrationCurrent(path));
}

TEST_F(ModuleTest, ModulesOthersCanChangeAreNeverLoaded) {
  struct Case {
    const char* name;
    mode_t file;
    mode_t folder;
  };
  const Case cases[] = {
      {"file writable by others", 0757, 0755},
      {"file writable by the group", 0775, 0755},
      {"folder writable by others", 0755, 0757},
      {"folder writable by the group", 0755, 0775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Place(std::string("bad/") + std::to_string(c.file) + "-" + std::to_string(c.folder),
                                   LYRA_TEST_MODULE, c.file, c.folder);
    EXPECT_FALSE(com::IsTrustedModuleFile(path));
    // The tool refuses to load it, so nothing is registered ...
    int exit = -1;
    EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, kWait, &exit), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(exit, com::kRegistrationNotLoaded);
    EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject), "");
    // ... and a record made by other means does not get it loaded either.
    ASSERT_EQ(com::RegisterModuleClass(CLSID_LyraTestObject, "Lyra Test Object", path), S_OK);
    com::Ptr<IPersist> object;
    EXPECT_EQ(Create(object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(object);
    EXPECT_FALSE(IsLoaded(path));
    ASSERT_EQ(com::UnregisterModuleClass(CLSID_LyraTestObject), S_OK);
  }

  // No link is followed, to the file or on the way, whatever it leads to.
  const std::string good = Place("good");
  ASSERT_TRUE(com::IsTrustedModuleFile(good));
  fs::create_directories(home_.Path("links"));
  const std::string link = home_.Path("links/test_module.so");
  fs::create_symlink(good, link);
  fs::create_directory_symlink(home_.Path("good"), home_.Path("linked-folder"));
  for (const std::string& path : {link, home_.Path("linked-folder/test_module.so")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(com::IsTrustedModuleFile(path));
    EXPECT_EQ(com::LoadTrustedModule(path), nullptr);
  }
  EXPECT_FALSE(com::IsTrustedModuleFile(home_.Path("links")));  // not a regular file
  EXPECT_FALSE(com::IsTrustedModuleFile(home_.Path("links/missing.so")));
  EXPECT_FALSE(com::IsTrustedModuleFile(home_.Path("good/../good/test_module.so")));

  // A folder further up that others may change refuses everything below it.
  const std::string deep = Place("shared/inner/modules");
  ASSERT_TRUE(com::IsTrustedModuleFile(deep));
  ::chmod(home_.Path("shared").c_str(), 0777);
  std::string why;
  EXPECT_FALSE(com::IsTrustedModuleFile(deep, &why));
  EXPECT_EQ(why, "the folder may be changed by another user");
  ::chmod(home_.Path("shared").c_str(), 0755);
}

TEST_F(ModuleTest, EachModuleIsLoadedFromTheFileThatWasJudged) {
  // Two files of the same module, loaded one after the other while the first
  // stays loaded: each is its own module and knows its own path.
  const std::string one = Place("one");
  const std::string two = Place("two");
  std::string why;
  void* first = com::LoadTrustedModule(one, &why);
  ASSERT_NE(first, nullptr) << why;
  void* second = com::LoadTrustedModule(two, &why);
  ASSERT_NE(second, nullptr) << why;
  EXPECT_NE(first, second);
  EXPECT_EQ(com::ModulePathOf(::dlsym(first, "DllGetClassObject")), one);
  EXPECT_EQ(com::ModulePathOf(::dlsym(second, "DllGetClassObject")), two);
  // Loading a file again gives the module already loaded.
  void* again = com::LoadTrustedModule(one, &why);
  EXPECT_EQ(again, first);
  for (void* handle : {again, second, first}) ::dlclose(handle);
}

TEST_F(ModuleTest, RelativePathsAreRefusedEverywhere) {
  const std::string path = Place("modules");
  const std::string relative = fs::relative(path, fs::current_path()).string();
  ASSERT_NE(relative[0], '/');
  EXPECT_FALSE(com::IsTrustedModuleFile(relative));
  EXPECT_EQ(com::RegisterModuleClass(CLSID_LyraTestObject, "x", relative), E_INVALIDARG);
  EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, relative, false, kWait), E_INVALIDARG);

  // The tool itself, given a relative path, loads nothing.
  int pid = win32::StartProcess({LYRA_REGSVR, "-s", relative});
  int exit = -1;
  ASSERT_EQ(win32::WaitProcess(pid, kWait, &exit), win32::ProcessEnd::kExited);
  EXPECT_EQ(exit, com::kRegistrationNotLoaded);
  EXPECT_EQ(com::RegisteredModulePath(CLSID_LyraTestObject), "");

  // A relative path written into the store by hand is not followed.
  HKEY server = nullptr;
  const std::string key = "CLSID\\" + com::GuidText(CLSID_LyraTestObject) + "\\InprocServer32";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(relative.c_str()),
                           static_cast<DWORD>(relative.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(server);
  com::Ptr<IPersist> object;
  EXPECT_EQ(Create(object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(IsLoaded(path));
  EXPECT_EQ(com::UnregisterModuleClass(CLSID_LyraTestObject), S_OK);
}

TEST_F(ModuleTest, ToolReportsEachFailure) {
  int exit = -1;
  // Arguments it does not know.
  int pid = win32::StartProcess({LYRA_REGSVR, "-s", "-x", "/a.so"});
  ASSERT_EQ(win32::WaitProcess(pid, kWait, &exit), win32::ProcessEnd::kExited);
  EXPECT_EQ(exit, com::kRegistrationUsage);
  pid = win32::StartProcess({LYRA_REGSVR, "-s"}, {false, true});
  ASSERT_EQ(win32::WaitProcess(pid, kWait, &exit), win32::ProcessEnd::kExited);
  EXPECT_EQ(exit, com::kRegistrationUsage);

  // A library without the entry points.
  const std::string bare = Place("bare", LYRA_TEST_BARE_MODULE);
  EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, bare, false, kWait, &exit), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(exit, com::kRegistrationNoEntryPoint);
  // A module that is not there.
  EXPECT_EQ(com::RunRegistrationTool(LYRA_REGSVR, home_.Path("none.so"), false, kWait, &exit),
            CLASS_E_CLASSNOTAVAILABLE);
  // No tool.
  EXPECT_EQ(com::RunRegistrationTool(home_.Path("no-tool"), bare, false, kWait, &exit),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(exit, -1);

  // A tool that hangs is stopped after the wait.
  const std::string hang = home_.Path("hang.sh");
  std::ofstream(hang) << "#!/bin/sh\nexec sleep 60\n";
  ::chmod(hang.c_str(), 0755);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(com::RunRegistrationTool(hang, bare, false, 200, &exit), HRESULT_FROM_WIN32(ERROR_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(exit, -1);
}

TEST_F(ModuleTest, DefaultToolIsBesideTheLibrary) {
  EXPECT_EQ(fs::canonical(com::RegistrationToolPath()), fs::canonical(LYRA_REGSVR));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under the sanitizers a loaded module's thread-local block is a heap chunk,
// found at exit by the leak check. The probe places the block where the
// checker once took the allocator's header for the block's bounds, unloads the
// module and exits: the process still ends cleanly.
TEST(ModuleThreadLocals, LeakCheckAtExitWalksTheBlockOfAnUnloadedModule) {
  if (!kAddressSanitizer) GTEST_SKIP() << "the block is placed in the sanitizer's heap";
  int pid = win32::StartProcess({LYRA_TLS_PROBE, LYRA_TEST_TLS_LIBRARY});
  ASSERT_GT(pid, 0);
  int exit = -1;
  ASSERT_EQ(win32::WaitProcess(pid, kWait, &exit), win32::ProcessEnd::kExited);
  EXPECT_NE(exit, 3) << "the block was not placed sixteen bytes into a page";
  EXPECT_EQ(exit, 0);
}

}  // namespace
