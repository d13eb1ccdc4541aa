// The runtime library as the engine loads it: by its absolute path, with the
// profile manager's entry point and the writer's class factory.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/wmf/wmsdk.h"

namespace {

TEST(WmRuntimeModule, ExportsTheProfileManagerAndTheWriter) {
  void* module = com::LoadTrustedModule(LYRA_WMVCORE);
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<WMCreateProfileManagerFunction>(::dlsym(module, "WMCreateProfileManager"));
  ASSERT_NE(create, nullptr);
  IWMProfileManager* manager = nullptr;
  ASSERT_EQ(create(&manager), S_OK);
  DWORD count = 0;
  EXPECT_EQ(manager->GetSystemProfileCount(&count), S_OK);
  EXPECT_GT(count, 0u);
  manager->Release();

  typedef HRESULT (*GetClassObject)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(::dlsym(module, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(get(CLSID_WMAsfWriter, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* writer = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IConfigAsfWriter2, reinterpret_cast<void**>(&writer)), S_OK);
  writer->Release();
  factory->Release();
}

}  // namespace
