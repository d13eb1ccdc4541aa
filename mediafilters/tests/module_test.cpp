// The module frame: its factory table, the registration written by the tool,
// the entry points of the built module, and the small embedded objects.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "corekit/media/FilterIds.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/com/com.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/base/streams.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
namespace fs = std::filesystem;

namespace {

// Compares the module with a hand-written list of expected rows, through the factory table linked
// into the test and through the registry after the registration tool has run. The list must keep
// the order of the factory table, because one test walks both by the same index. The pin's
// direction is stored apart from its name, since some pins named "Output" are inputs. The entry
// point test loads the built library and follows its object count, and Owner hosts the embedded
// pass time and tag objects for the last test.
struct Row {
  const char16_t* name;
  const CLSID* clsid;
  int pins;
  const char16_t* firstPin;
  bool firstIsOutput;
  const char16_t* setupName = nullptr;  // when the setup record's name differs
};

// The rows this module serves, in table order.
const Row kRows[] = {
    {u"Ombrelle Video Scaler", &CLSID_VideoScaler, 2, u"Input", false},
    {u"Ombrelle Color Converter", &CLSID_ColorConverter, 2, u"Input", false},
    {u"Ombrelle RGB24 Converter", &CLSID_Rgb24Converter, 2, u"Input", false},
    {u"Ombrelle UYVY Converter", &CLSID_UyvyConverter, 2, u"Input", false},
    {u"Ombrelle Time Stamp", &CLSID_TimeStamp, 2, u"Input", false},
    {u"Ombrelle Snap Shot", &CLSID_SnapShot, 2, u"Input", false},
    {u"Ombrelle QuickTime Decoder", &CLSID_QuickTimeDecoder, 1, u"Output", true},
    {u"Ombrelle Video Test Filter", &CLSID_VideoTestFilter, 1, u"Output", true},
    {u"Ombrelle Audio Test Filter", &CLSID_AudioTestFilter, 1, u"Output", true},
    {u"Ombrelle Untimed Renderer", &CLSID_UntimedRenderer, 1, u"Output", false},
    {u"Ombrelle Lame DLL Interface", &CLSID_LameDllInterface, 2, u"Input", false},
    {u"Ombrelle QT AVI Export", &CLSID_QtAviExport, 2, u"Video Input", false},
    {u"Ombrelle QT DV Export", &CLSID_QtDvExport, 2, u"Video Input", false},
    {u"Ombrelle QT AIF Export", &CLSID_QtAifExport, 2, u"Video Input", false},
    {u"Ombrelle File Writer", &CLSID_RawFileWriter, 1, u"Output", false},
    {u"Ombrelle Flac Mux", &CLSID_FlacMux, 2, u"Input", false},
    {u"Ombrelle Wav Mux", &CLSID_WavMux, 2, u"Input", false},
    {u"Ombrelle Mp3 Mux", &CLSID_Mp3Mux, 2, u"Input", false},
    {u"Ombrelle LPCM Decoder", &CLSID_LpcmDecoder, 2, u"Input", false},
    {u"Ombrelle Audio Resampler", &CLSID_AudioResampler, 2, u"Input", false},
    {u"Ombrelle Audio Channel Down Sampler", &CLSID_ChannelDownSampler, 2, u"Input", false},
    {u"Ombrelle Pulse Regulator", &CLSID_PulseRegulator, 2, u"Input", false},
    {u"Ombrelle Sample Dropper Filter", &CLSID_SampleDropper, 2, u"Input", false, u"Ombrelle Sample Dropper"},
    {u"Ombrelle Video Postback", &CLSID_VideoPostback, 2, u"Input", false},
    {u"Ombrelle Time Shifter", &CLSID_TimeShifter, 2, u"Input", false},
    {u"Ombrelle Time Cleaner", &CLSID_TimeCleaner, 2, u"Input", false},
    {u"Ombrelle Time Dropper", &CLSID_TimeDropper, 2, u"Input", false},
    {u"Ombrelle Time Spy", &CLSID_TimeSpy, 2, u"Input", false},
    {u"Ombrelle Time Change", &CLSID_TimeChange, 2, u"Input", false},
    {u"Ombrelle Double Buffer", &CLSID_DoubleBuffer, 2, u"Input", false},
    {u"Ombrelle 3D Mixer", &CLSID_3dMixer, 3, u"1", false},
    {u"Ombrelle Multi Files Reader", &CLSID_MultiFilesReader, 1, u"Output", true},
    {u"Ombrelle BMP Encoder", &CLSID_BmpEncoder, 2, u"Input", false},
    {u"Ombrelle GIF Encoder", &CLSID_GifEncoder, 2, u"Input", false},
    {u"Ombrelle JPG Encoder", &CLSID_JpgEncoder, 2, u"Input", false},
};

TEST(ModuleTable, RowsNamesPinsAndMerit) {
  // Has to stop the test on a mismatch, since the loop uses the module's row count to index kRows.
  ASSERT_EQ(kModuleRowCount, static_cast<int>(std::size(kRows)));
  for (int i = 0; i < kModuleRowCount; ++i) {
    SCOPED_TRACE(i);
    const CFactoryTemplate& t = kModuleTemplates[i];
    const AMOVIESETUP_FILTER* s = t.m_pAMovieSetup_Filter;
    EXPECT_EQ(std::u16string(t.m_Name), kRows[i].name);
    EXPECT_EQ(*t.m_ClsID, *kRows[i].clsid);
    EXPECT_EQ(t.m_lpfnInit, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s->clsID, *kRows[i].clsid);
    EXPECT_EQ(std::u16string(s->strName), kRows[i].setupName ? kRows[i].setupName : kRows[i].name);
    EXPECT_EQ(s->dwMerit, 0x200000u);
    EXPECT_EQ(s->dwReserved, 0u);
    // Asserted before any pin is read, so that lpPin[0] exists and the loop below stays within the
    // expected count.
    ASSERT_EQ(static_cast<int>(s->nPins), kRows[i].pins);
    EXPECT_EQ(std::u16string(s->lpPin[0].strName), kRows[i].firstPin);
    EXPECT_EQ(!!s->lpPin[0].bOutput, kRows[i].firstIsOutput);
    for (UINT p = 0; p < s->nPins; ++p) {
      // Only the export filters' inputs are recorded as rendered.
      EXPECT_EQ(!!s->lpPin[p].bRendered, kRows[i].firstPin == std::u16string(u"Video Input"));
      EXPECT_EQ(s->lpPin[p].nMediaTypes, 1u);
      EXPECT_EQ(*s->lpPin[p].lpMediaType[0].clsMinorType, GUID_NULL);
    }
    // Every row creates its filter, which reports its own class id.
    HRESULT hr = S_OK;
    // The object comes back with a reference count of zero. hr is set to S_OK beforehand because a
    // constructor reports through it only on failure.
    CUnknown* object = t.CreateInstance(nullptr, &hr);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(hr, S_OK);
    // Holds the object during the query; without it, releasing the queried interface would already
    // delete the object.
    object->NonDelegatingAddRef();
    com::Ptr<IBaseFilter> filter;
    ASSERT_EQ(object->NonDelegatingQueryInterface(IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    CLSID reported{};
    EXPECT_EQ(filter->GetClassID(&reported), S_OK);
    EXPECT_EQ(reported, *kRows[i].clsid);
    // The interface lets go first, so the release through the raw pointer is the last one and
    // deletes the object.
    filter.Reset();
    object->NonDelegatingRelease();
  }
}

TEST(ModuleEntryPoints, ClassObjectsOfTheBuiltModule) {
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
  // module's symbols apart from the copies linked into the test.
  void* module = ::dlopen(LYRA_MEDIAFILTERS_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
  using CanUnload = HRESULT (*)();
  auto get = reinterpret_cast<GetClassObject>(::dlsym(module, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<CanUnload>(::dlsym(module, "DllCanUnloadNow"));
  ASSERT_TRUE(get && canUnload);
  EXPECT_NE(::dlsym(module, "DllRegisterServer"), nullptr);
  EXPECT_NE(::dlsym(module, "DllUnregisterServer"), nullptr);
  // The mangled name of mediafilters::kModuleTemplates, the table the test above reads through its
  // own linked copy.
  EXPECT_EQ(::dlsym(module, "_ZN12mediafilters16kModuleTemplatesE"), nullptr);  // nothing else exported

  void* none = nullptr;
  const CLSID unknown = com::MakeGuid("0F0E0D0C-0B0A-0908-0706-050403020100");
  // An unknown class and a known class asked for an interface its factory lacks give different
  // errors.
  EXPECT_EQ(get(unknown, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(get(CLSID_TimeSpy, IID_IBaseFilter, &none), E_NOINTERFACE);
  // Raw pointers are used here so that each release happens at a chosen point between the unload
  // checks.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(get(CLSID_TimeSpy, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // The factory alone keeps the module loaded.
  EXPECT_EQ(canUnload(), S_FALSE);
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
  factory->Release();
  // The factory is gone, but the filter it made still counts as a living object.
  EXPECT_EQ(canUnload(), S_FALSE);
  filter->Release();
  // Checked before dlclose: an object released after unloading would run code that is no longer
  // mapped.
  EXPECT_EQ(canUnload(), S_OK);
  ::dlclose(module);
}

TEST(ModuleRegistration, ToolRegistersEveryRowWithTheMapper) {
  win32::testing::TempHome home;
  const std::string dir = home.Path("modules");
  fs::create_directories(dir);
  const std::string path = dir + "/mediafilters.so";
  fs::copy_file(LYRA_MEDIAFILTERS_MODULE, path);
  ::chmod(path.c_str(), 0755);
  int exit = -1;
  // The return value says whether the tool could be run, and exit receives the tool's own result,
  // so both are checked. The false argument registers; the later call with true unregisters.
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, false, 20000, &exit), S_OK);
  ASSERT_EQ(exit, com::kRegistrationDone);
  for (const Row& row : kRows) {
    SCOPED_TRACE(com::Narrow(row.name));
    EXPECT_EQ(com::RegisteredModulePath(*row.clsid), path);
    // The filter mapper keeps its entries below the category's class id, under Instance, apart
    // from the filter's own CLSID key that holds the module path.
    std::string key =
        "CLSID\\" + com::GuidText(CLSID_LegacyAmFilterCategory) + "\\Instance\\" + com::GuidText(*row.clsid);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    // size goes in as the room in merit and comes back as the number of bytes stored.
    DWORD merit = 0, size = sizeof merit;
    EXPECT_EQ(RegQueryValueExA(k, "Merit", nullptr, nullptr, reinterpret_cast<BYTE*>(&merit), &size), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(merit, 0x200000u);
    // Created through COM by the registered absolute path.
    com::Ptr<IBaseFilter> filter;
    // The filter is released at the end of each pass, so no object is left when the module is
    // unregistered.
    EXPECT_EQ(CoCreateInstance(*row.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
  }
  ASSERT_EQ(com::RunRegistrationTool(LYRA_REGSVR, path, true, 20000, &exit), S_OK);
  // An empty path means that the class is no longer registered.
  EXPECT_EQ(com::RegisteredModulePath(CLSID_TimeSpy), "");
}

class Owner final : public CUnknown {
 public:
  // Both members are given this object as their owner, so references taken on their interfaces are
  // counted here. The base class is constructed first, which makes GetOwner usable in this list.
  Owner() : CUnknown("Owner", nullptr), holder(GetOwner()), tags(GetOwner()) {}
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IPassTime) return GetInterface(static_cast<IPassTime*>(&holder), object);
    // Answer returns true when it has handled the interface id and filled in object; otherwise the
    // query goes on to the base class.
    if (tags.Answer(iid, object)) return S_OK;
    return CUnknown::NonDelegatingQueryInterface(iid, object);
  }
  CPassTimeHolder holder;
  CFilterTagList tags;
};

TEST(ModuleObjects, PassTimeAndTagList) {
  Owner owner;
  // The owner lives on the stack, so this reference is kept to the end: a count of zero would
  // delete it.
  owner.NonDelegatingAddRef();
  com::Ptr<IPassTime> pass;
  ASSERT_EQ(owner.NonDelegatingQueryInterface(IID_IPassTime, pass.ReceiveVoid()), S_OK);
  // Starts at -1 so that the zero read next must have been written by the call.
  double seconds = -1;
  EXPECT_EQ(pass->GetPassTime(&seconds), S_OK);
  EXPECT_EQ(seconds, 0.0);
  owner.holder.Set(2.5);
  pass->GetPassTime(&seconds);
  EXPECT_EQ(seconds, 2.5);
  owner.holder.Clear();
  pass->GetPassTime(&seconds);
  EXPECT_EQ(seconds, 0.0);

  com::Ptr<IFilterTagSink> sink;
  com::Ptr<IFilterTagSource> source;
  // Queries go from pass time to sink to source, which works because each embedded object passes
  // them to the shared owner.
  ASSERT_EQ(pass->QueryInterface(IID_IFilterTagSink, sink.ReceiveVoid()), S_OK);
  ASSERT_EQ(sink->QueryInterface(IID_IFilterTagSource, source.ReceiveVoid()), S_OK);
  // An empty or null name is accepted but not stored, so the three calls leave a count of 1.
  EXPECT_EQ(sink->AddTag("", "ignored"), S_OK);
  EXPECT_EQ(sink->AddTag(nullptr, "ignored"), S_OK);
  EXPECT_EQ(sink->AddTag("TT2", "Song"), S_OK);
  int count = -1;
  ASSERT_EQ(source->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(source->GetCount(nullptr), E_FAIL);
  int nameLength = 0, valueLength = 0;
  // Lengths include the closing zero: 3 + 1 for "TT2" and 4 + 1 for "Song", so the buffers below
  // fit exactly.
  ASSERT_EQ(source->GetItemLengths(&nameLength, &valueLength, 0), S_OK);
  EXPECT_EQ(nameLength, 4);
  EXPECT_EQ(valueLength, 5);
  char name[4], value[5];
  ASSERT_EQ(source->GetItem(name, value, 0), S_OK);
  EXPECT_STREQ(name, "TT2");
  EXPECT_STREQ(value, "Song");
  // With one tag stored, index 1 is just past the end; a negative index is refused too.
  EXPECT_EQ(source->GetItem(name, value, 1), E_FAIL);
  EXPECT_EQ(source->GetItemLengths(&nameLength, &valueLength, -1), E_FAIL);
  pass.Reset();
  sink.Reset();
  source.Reset();
  // Only the reference taken at the start remains, so each reference taken through the embedded
  // interfaces was given back to the owner.
  EXPECT_EQ(owner.RefCount(), 1);
}

}  // namespace
