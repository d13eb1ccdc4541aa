// The factory table and registration: class objects, unloading, the records
// written into the registry store and removed again, and a real module loaded
// by its path that exports its four entry points and nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dshow/base/factory.h"
#include "platform/com/com.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/tests/test_filters.h"
#include "platform/win32/testing/TempHome.h"

using namespace dshow::tests;

namespace {

// Puts a table of two classes through the class factory and the registration code, writes records
// through the filter mapper, and then repeats the round trip with a module loaded by dlopen.
// Registry contents are read back with plain registry calls in ReadString, ReadDword and
// KeyExists, so the check does not lean on the code that wrote them. Tests that touch the registry
// first create a TempHome, which holds the store for that test. CanUnloadNow is asked around
// object lifetimes, where a leaked object or lock would show.
const CLSID CLSID_TestInPlace = com::MakeGuid("7C2E9A41-1D5B-4B7E-8F30-2A6C9D0E1B01");
const CLSID CLSID_TestNoSetup = com::MakeGuid("7C2E9A41-1D5B-4B7E-8F30-2A6C9D0E1B02");

// Refuses aggregation before building anything, so the caller gets null together with the code. On
// success the object comes back without a reference, and the factory's query takes the first one.
CUnknown* CreateInPlace(IUnknown* outer, HRESULT* hr) {
  if (outer) {
    *hr = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  return new CountingInPlace(false, hr);
}

int gInits = 0;
// Adds one on load and takes one off on unload, so a matched pair returns gInits to zero.
void CountInit(BOOL loading, const CLSID*) { gInits += loading ? 1 : -1; }

const AMOVIESETUP_MEDIATYPE kAudio = {&MEDIATYPE_Audio, &GUID_NULL};
// The flags stand in the order rendered, output, zero, many. The semicolon in the second name
// exercises escaping, because the stored pin record separates its fields with semicolons.
const AMOVIESETUP_PIN kPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kAudio},
    {u"Out;put", FALSE, TRUE, FALSE, TRUE, &GUID_NULL, u"Input", 1, &kAudio},
};
// The 2 has to match the number of entries in kPins, since the pointer carries no length.
const AMOVIESETUP_FILTER kSetup = {&CLSID_TestInPlace, u"Maker In Place", MERIT_DO_NOT_USE, 2, kPins, 0};
const CFactoryTemplate kRows[] = {
    {u"Maker In Place", &CLSID_TestInPlace, CreateInPlace, CountInit, &kSetup},
    {u"Maker No Setup", &CLSID_TestNoSetup, CMemAllocator::CreateInstance, nullptr, nullptr},
};
constexpr dshow::base::FactoryTable kTable = dshow::base::MakeFactoryTable(kRows);

// Each failure has its own text, so a failed comparison shows whether the key, the value or the
// type was wrong. A null name reads the key's default value.
std::string ReadString(const std::string& key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
  // The zero fill ends a shorter value. One that does not fit makes the query fail and reads as
  // "<no value>".
  char data[1024] = {};
  DWORD size = sizeof(data), type = 0;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) return "<no value>";
  return type == REG_SZ ? std::string(data) : "<not text>";
}

// 0xDEAD stands for any failure; no test here expects it as a real value.
DWORD ReadDword(const std::string& key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0xDEAD;
  DWORD value = 0, size = sizeof(value), type = 0;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  return r == ERROR_SUCCESS && type == REG_DWORD ? value : 0xDEAD;
}

bool KeyExists(const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

std::string ClassKey(const CLSID& c) { return "CLSID\\" + dshow::base::GuidText(c); }
// The mapper record lies under the category and not under the class, as
// CLSID\{category}\Instance\{class}, so unregistering has to clean up in two places.
std::string InstanceKey(const CLSID& c) {
  return "CLSID\\" + dshow::base::GuidText(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + dshow::base::GuidText(c);
}

TEST(Factory, ClassObjectsAndUnloading) {
  // The later answers mean something only if no object or lock is left over from an earlier test.
  ASSERT_EQ(dshow::base::CanUnloadNow(), S_OK);
  com::Ptr<IClassFactory> factory;
  void* none = nullptr;
  // The graph's class is not in kTable, so the lookup itself fails. In the next call the class is
  // found, but its class object is not a filter.
  EXPECT_EQ(dshow::base::GetClassObject(kTable, CLSID_FilterGraph, IID_IClassFactory, &none),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(dshow::base::GetClassObject(kTable, CLSID_TestInPlace, IID_IBaseFilter, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  ASSERT_EQ(dshow::base::GetClassObject(kTable, CLSID_TestInPlace, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
  // A live class factory keeps the module loaded, as does a lock.
  EXPECT_EQ(dshow::base::CanUnloadNow(), S_FALSE);

  com::Ptr<IBaseFilter> filter;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
  CLSID clsid{};
  filter->GetClassID(&clsid);
  // The filter reports the id it was built with. The id in the table only chooses which creator
  // runs.
  EXPECT_EQ(clsid, kTestFilter);
  // Aggregation asks for IUnknown; this class refuses it altogether.
  IUnknown* outer = filter.get();
  EXPECT_EQ(factory->CreateInstance(outer, IID_IBaseFilter, &none), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &none), CLASS_E_NOAGGREGATION);
  // A failed query deletes the new object.
  LONG objects = CBaseObject::ObjectsActive();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IFilterMapper2, &none), E_NOINTERFACE);
  EXPECT_EQ(CBaseObject::ObjectsActive(), objects);

  // The lock belongs to the module and not to this factory: it still holds after filter and
  // factory are gone, and another factory object can undo it.
  factory->LockServer(TRUE);
  filter.Reset();
  factory.Reset();
  EXPECT_EQ(dshow::base::CanUnloadNow(), S_FALSE);
  ASSERT_EQ(dshow::base::GetClassObject(kTable, CLSID_TestInPlace, IID_IUnknown, factory.ReceiveVoid()), S_OK);
  factory->LockServer(FALSE);
  factory.Reset();
  EXPECT_EQ(dshow::base::CanUnloadNow(), S_OK);

  gInits = 0;
  dshow::base::InitModule(kTable, true);
  // One and not two, because the second row has no init function and is skipped.
  EXPECT_EQ(gInits, 1);
  dshow::base::InitModule(kTable, false);
  EXPECT_EQ(gInits, 0);
}

TEST(Registration, WritesTheRecordsAndRemovesThemAgain) {
  win32::testing::TempHome home;
  // A relative path would depend on the working directory of whichever process loads the module
  // later.
  ASSERT_EQ(dshow::base::RegisterServer(kTable, true, "relative/path.so"), E_INVALIDARG);
  ASSERT_EQ(dshow::base::RegisterServer(kTable, true, "/opt/lyra/modules/test.so"), S_OK);
  EXPECT_TRUE(std::filesystem::exists(home.Path("machine/classes.reg")));

  EXPECT_EQ(ReadString(ClassKey(CLSID_TestInPlace), nullptr), "Maker In Place");
  EXPECT_EQ(ReadString(ClassKey(CLSID_TestInPlace) + "\\InprocServer32", nullptr), "/opt/lyra/modules/test.so");
  EXPECT_EQ(ReadString(ClassKey(CLSID_TestInPlace) + "\\InprocServer32", "ThreadingModel"), "Both");
  EXPECT_EQ(ReadString(ClassKey(CLSID_TestNoSetup), nullptr), "Maker No Setup");

  std::string instance = InstanceKey(CLSID_TestInPlace);
  EXPECT_EQ(ReadString(instance, "FriendlyName"), "Maker In Place");
  EXPECT_EQ(ReadString(instance, "CLSID"), "{7C2E9A41-1D5B-4B7E-8F30-2A6C9D0E1B01}");
  // This is MERIT_DO_NOT_USE from kSetup.
  EXPECT_EQ(ReadDword(instance, "Merit"), 0x200000u);
  EXPECT_EQ(ReadDword(instance, "Pins"), 2u);
  // Pins are numbered from zero, so this is kPins[1]. Its output and many flags are TRUE and
  // become 1, the other two become 0, the semicolon in the name is escaped, and the type is
  // written as major/subtype.
  EXPECT_EQ(ReadString(instance, "Pin 1"),
            "name=Out\\;put;output=1;rendered=0;zero=0;many=1;filter={00000000-0000-0000-0000-000000000000};"
            "pin=Input;types={73647561-0000-0010-8000-00AA00389B71}/{00000000-0000-0000-0000-000000000000}");
  // A row without setup data has no mapper record.
  EXPECT_FALSE(KeyExists(InstanceKey(CLSID_TestNoSetup)));

  // Registering again replaces, unregistering removes everything written.
  ASSERT_EQ(dshow::base::RegisterServer(kTable, true, "/opt/lyra/modules/test2.so"), S_OK);
  EXPECT_EQ(ReadString(ClassKey(CLSID_TestInPlace) + "\\InprocServer32", nullptr), "/opt/lyra/modules/test2.so");
  ASSERT_EQ(dshow::base::RegisterServer(kTable, false, ""), S_OK);
  EXPECT_FALSE(KeyExists(ClassKey(CLSID_TestInPlace)));
  EXPECT_FALSE(KeyExists(ClassKey(CLSID_TestNoSetup)));
  EXPECT_FALSE(KeyExists(instance));
  // The category's Instance key stays, because the records of other classes live under it as well.
  EXPECT_TRUE(KeyExists("CLSID\\" + dshow::base::GuidText(CLSID_LegacyAmFilterCategory) + "\\Instance"));
  // Unregistering what is not there succeeds.
  EXPECT_EQ(dshow::base::RegisterServer(kTable, false, ""), S_OK);
}

TEST(Registration, MapperObjectWritesCategoriesAndNamedInstances) {
  win32::testing::TempHome home;
  com::Ptr<IFilterMapper2> mapper;
  HRESULT hr = E_FAIL;
  IUnknown* object = dshow::base::CreateFilterMapper2(nullptr, &hr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(hr, S_OK);
  ASSERT_EQ(mapper.QueryFrom(object, IID_IFilterMapper2), S_OK);
  // mapper took its own reference in the query, so the one from creation can go.
  object->Release();
  // The same object by its class, from the runtime library.
  ASSERT_TRUE(dshow::LinkRuntime());
  com::Ptr<IFilterMapper2> created;
  ASSERT_EQ(
      CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2, created.ReceiveVoid()),
      S_OK);
  EXPECT_EQ(created->CreateCategory(CLSID_VideoCompressorCategory, MERIT_NORMAL, u"Video Compressors"), S_OK);
  EXPECT_EQ(ReadString("CLSID\\" + dshow::base::GuidText(CLSID_VideoCompressorCategory), "FriendlyName"),
            "Video Compressors");

  ASSERT_EQ(mapper->CreateCategory(CLSID_AudioCompressorCategory, MERIT_NORMAL, u"Audio Compressors"), S_OK);
  std::string category = "CLSID\\" + dshow::base::GuidText(CLSID_AudioCompressorCategory);
  EXPECT_EQ(ReadString(category, "FriendlyName"), "Audio Compressors");
  REGFILTER2 info{1, MERIT_SW_COMPRESSOR, 0, nullptr};
  // Starts non-null so that the test sees RegisterFilter clear it; no moniker is handed out.
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  ASSERT_EQ(
      mapper->RegisterFilter(CLSID_TestInPlace, u"Lame", &moniker, &CLSID_AudioCompressorCategory, u"Lame MP3", &info),
      S_OK);
  EXPECT_EQ(moniker, nullptr);
  // The key is named after the instance argument, while FriendlyName comes from the name argument.
  EXPECT_EQ(ReadString(category + "\\Instance\\Lame MP3", "FriendlyName"), "Lame");
  EXPECT_EQ(ReadDword(category + "\\Instance\\Lame MP3", "Merit"), static_cast<DWORD>(MERIT_SW_COMPRESSOR));
  // A version 2 structure describes its pins in another layout, so it is refused rather than read
  // as version 1.
  REGFILTER2 wrong{2, 0, 0, nullptr};
  EXPECT_EQ(mapper->RegisterFilter(CLSID_TestInPlace, u"x", nullptr, nullptr, nullptr, &wrong), E_INVALIDARG);
  ASSERT_EQ(mapper->UnregisterFilter(&CLSID_AudioCompressorCategory, u"Lame MP3", CLSID_TestInPlace), S_OK);
  EXPECT_FALSE(KeyExists(category + "\\Instance\\Lame MP3"));
}

TEST(Module, LoadedByPathExportsOnlyItsEntryPoints) {
  win32::testing::TempHome home;
  // The module registers its own path, which is compared as text below, so links and relative
  // parts have to be resolved first.
  std::string path = std::filesystem::canonical(LYRA_TEST_MODULE).string();
  // RTLD_LOCAL keeps the module's symbols from serving later lookups by other libraries, and
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
  using PlainFn = HRESULT (*)();
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(module, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<PlainFn>(dlsym(module, "DllCanUnloadNow"));
  auto reg = reinterpret_cast<PlainFn>(dlsym(module, "DllRegisterServer"));
  auto unreg = reinterpret_cast<PlainFn>(dlsym(module, "DllUnregisterServer"));
  ASSERT_TRUE(getClassObject && canUnload && reg && unreg);
  // The base classes inside are the module's own.
  EXPECT_EQ(dlsym(module, "_ZN11CBaseFilter4StopEv"), nullptr);
  EXPECT_EQ(dlsym(module, "_ZN5dshow4base12CanUnloadNowEv"), nullptr);
  EXPECT_EQ(dlsym(module, "_ZN8CUnknown27NonDelegatingQueryInterfaceERK5_GUIDPPv"), nullptr);

  ASSERT_EQ(reg(), S_OK);
  const CLSID renderer = com::MakeGuid("5A1C8E10-2B7D-4F3A-9C61-7E0D4B2A1F02");
  EXPECT_EQ(ReadString(ClassKey(renderer) + "\\InprocServer32", nullptr), path);
  EXPECT_EQ(ReadString(InstanceKey(renderer), "FriendlyName"), "Test Renderer");

  EXPECT_EQ(canUnload(), S_OK);
  com::Ptr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(renderer, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
  com::Ptr<IBaseFilter> filter;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
  // With the factory gone, the filter alone has to keep the module from unloading.
  factory.Reset();
  EXPECT_EQ(canUnload(), S_FALSE);
  com::Ptr<IEnumPins> pins;
  ASSERT_EQ(filter->EnumPins(pins.Receive()), S_OK);
  IPin* pin = nullptr;
  ULONG got = 0;
  ASSERT_EQ(pins->Next(1, &pin, &got), S_OK);
  PIN_INFO info{};
  pin->QueryPinInfo(&info);
  EXPECT_EQ(std::u16string(info.achName), u"In");
  // The filter from the pin info, the pin, the enumerator and the filter itself each hold a
  // reference into the module; all must go before canUnload says S_OK.
  info.pFilter->Release();
  pin->Release();
  pins.Reset();
  filter.Reset();
  EXPECT_EQ(canUnload(), S_OK);

  ASSERT_EQ(unreg(), S_OK);
  EXPECT_FALSE(KeyExists(ClassKey(renderer)));
  // Comes after every object is released: the smart pointers above are destroyed later than this,
  // and one still set would call into unmapped code.
  dlclose(module);
}

}  // namespace
