// The system device enumerator over a temporary registry store with mapper
// records, and over a folder of stand-in capture devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/dshow/base/mapper.h"
#include "platform/dshow/interfaces.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/registry.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using com::Ptr;

// The fixture registers this class, so records that name it can be bound. The strings in the
// records below spell the same id.
constexpr CLSID kEncoderClass = com::MakeGuid("2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101");
// Never registered here: records with it are listed, but binding to them fails.
constexpr CLSID kSoftwareClass = com::MakeGuid("2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1102");

// A class to bind: any IUnknown will do.
class Dummy final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // The out pointer is cleared on refusal, as COM requires, so that a caller never sees a stale
    // one.
    if (iid != IID_IUnknown) return *object = nullptr, E_NOINTERFACE;
    return com::GetInterface(static_cast<IUnknown*>(this), object);
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is copied first, because the member is gone once the object deletes itself.
    ULONG left = --refs;
    if (!left) delete this;
    return left;
  }
  // Starts at one, the reference that CreateDummy hands to its caller.
  ULONG refs = 1;
  // Counts creations and never goes down, so a test compares it with the value it read before.
  static int created;
};
int Dummy::created = 0;

IUnknown* CreateDummy(IUnknown*, HRESULT* hr) {
  *hr = S_OK;
  ++Dummy::created;
  return new Dummy();
}

// Writes one record below the category's Instance key. The instance is the key's name and can
// differ from the friendly name: "xvid" holds "XviD MPEG-4 Codec". A format tag of 0 means that no
// such value is written.
void WriteRecord(const std::string& category, const std::string& instance, const std::string& name,
                 const std::string& clsid, DWORD formatTag = 0) {
  std::string path = "CLSID\\" + category + "\\Instance\\" + instance;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The length of a REG_SZ value counts its terminating zero, hence the extra byte here and for
  // the class id.
  RegSetValueExA(key, "FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()), DWORD(name.size() + 1));
  RegSetValueExA(key, "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()), DWORD(clsid.size() + 1));
  DWORD merit = 0x200000;
  RegSetValueExA(key, "Merit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&merit), sizeof merit);
  if (formatTag)
    RegSetValueExA(key, "FormatTag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&formatTag), sizeof formatTag);
  RegCloseKey(key);
}

struct Listed {
  std::string display;
  std::string friendly;
  std::string clsid;
};

// The category's monikers from a new system device enumerator.
Ptr<IEnumMoniker> Enumerate(REFCLSID category, HRESULT* result = nullptr) {
  EXPECT_TRUE(dshow::LinkRuntime());
  Ptr<ICreateDevEnum> devices;
  EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                             devices.ReceiveVoid()),
            S_OK);
  Ptr<IEnumMoniker> e;
  HRESULT hr = devices->CreateClassEnumerator(category, e.Receive(), 0);
  // The plain result is passed out because S_FALSE, an empty category, also counts as success;
  // only S_OK comes with an enumerator.
  if (result) *result = hr;
  return e;
}

// Reads the whole category as plain strings. On any result but S_OK it returns an empty list and
// checks that no enumerator was handed out.
std::vector<Listed> List(REFCLSID category, HRESULT* result = nullptr) {
  HRESULT hr = S_OK;
  Ptr<IEnumMoniker> e = Enumerate(category, &hr);
  if (result) *result = hr;
  std::vector<Listed> list;
  if (hr != S_OK) {
    EXPECT_EQ(e.get(), nullptr);
    return list;
  }
  IMoniker* m = nullptr;
  while (e->Next(1, &m, nullptr) == S_OK) {
    Ptr<IMoniker> moniker;
    // Next hands over a reference. Attach takes it without adding another, so each moniker is
    // released at the end of its pass.
    moniker.Attach(m);
    Listed item;
    LPOLESTR name = nullptr;
    EXPECT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
    item.display = com::Narrow(name);
    // The name was allocated for the caller, who frees it once the text is copied.
    CoTaskMemFree(name);
    Ptr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid()), S_OK);
    for (auto [key, slot] :
         {std::pair<const char16_t*, std::string*>{u"FriendlyName", &item.friendly}, {u"CLSID", &item.clsid}}) {
      VARIANT v;
      VariantInit(&v);
      // The type set beforehand asks the bag for a string. A value the record lacks leaves its
      // field empty and is no failure here.
      v.vt = VT_BSTR;
      if (SUCCEEDED(bag->Read(key, &v, nullptr))) {
        EXPECT_EQ(v.vt, VT_BSTR);
        *slot = com::Narrow(v.bstrVal);
      }
      // Frees the string that Read allocated.
      VariantClear(&v);
    }
    list.push_back(item);
  }
  return list;
}

class DeviceEnum : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    ::setenv("LYRA_DEVICE_ROOT", home.Path("devices").c_str(), 1);
    std::filesystem::create_directories(home.Path("devices/dev"));
    std::filesystem::create_directories(home.Path("devices/proc/asound"));
    com::RegisterClass(kEncoderClass, &CreateDummy);
  }
  void TearDown() override {
    ::unsetenv("LYRA_DEVICE_ROOT");
    // The class table belongs to the process, so the entry would otherwise be left for later
    // tests.
    com::UnregisterClass(kEncoderClass);
  }
  // gtest builds a new fixture for each test, so each starts with a home of its own and none of
  // another test's records.
  win32::testing::TempHome home;
};

TEST_F(DeviceEnum, CompressorAndSoftwareRecordsGiveTheDisplayNamesCallersMatch) {
  const std::string video = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}";
  const std::string audio = "{33D9A761-90C8-11D0-BD43-00A0C911CE86}";
  const std::string legacy = "{083863F1-70DE-11D0-BD40-00A0C911CE86}";
  WriteRecord(video, "xvid", "XviD MPEG-4 Codec", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101}");
  WriteRecord(audio, "MPEG Layer-3", "MPEG Layer-3", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101}", 85);
  WriteRecord(audio, "Vorbis Encoder", "Vorbis Encoder", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101}");
  WriteRecord(legacy, "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1102}", "Time Stamp", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1102}");
  // The class text cannot be parsed as an id, so the record has to drop out of the list without
  // ending the enumeration.
  WriteRecord(legacy, "broken", "No Class", "not a guid");

  auto v = List(CLSID_VideoCompressorCategory);
  ASSERT_EQ(v.size(), 1u);
  // The last part is the record's key name, not its friendly name.
  EXPECT_EQ(v[0].display, "@device:cm:" + video + "\\xvid");
  EXPECT_EQ(v[0].friendly, "XviD MPEG-4 Codec");
  EXPECT_EQ(v[0].clsid, "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101}");

  auto a = List(CLSID_AudioCompressorCategory);
  ASSERT_EQ(a.size(), 2u);
  // A format tag is put in decimal before the name, 85 giving "85MPEG Layer-3"; the record without
  // a tag keeps the bare name.
  EXPECT_EQ(a[0].display, "@device:cm:" + audio + "\\85MPEG Layer-3");
  EXPECT_EQ(a[1].display, "@device:cm:" + audio + "\\Vorbis Encoder");

  auto s = List(CLSID_LegacyAmFilterCategory);
  ASSERT_EQ(s.size(), 1u) << "a record without a class is not listed";
  // Filters outside the compressor categories carry "sw" where compressors carry "cm".
  EXPECT_EQ(s[0].display, "@device:sw:" + legacy + "\\{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1102}");
  EXPECT_EQ(s[0].friendly, "Time Stamp");
}

// Checks writer and reader against each other: WriteFilterRecords lays the records down and the
// enumerator must find them under the same keys and values.
TEST_F(DeviceEnum, ListsWhatTheFilterMapperWrote) {
  REGFILTER2 info{1, MERIT_DO_NOT_USE, 0, nullptr};
  ASSERT_EQ(
      dshow::base::WriteFilterRecords(kEncoderClass, u"Own Encoder", CLSID_VideoCompressorCategory, u"ownenc", info),
      S_OK);
  // Without an instance name the record is filed under the text of its class id, which then ends
  // the display name.
  ASSERT_EQ(dshow::base::WriteFilterRecords(kSoftwareClass, u"Time Stamp", CLSID_LegacyAmFilterCategory, nullptr, info),
            S_OK);
  auto v = List(CLSID_VideoCompressorCategory);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].display, "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\ownenc");
  EXPECT_EQ(v[0].friendly, "Own Encoder");
  auto s = List(CLSID_LegacyAmFilterCategory);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].display,
            "@device:sw:{083863F1-70DE-11D0-BD40-00A0C911CE86}\\" + dshow::base::GuidText(kSoftwareClass));
  EXPECT_EQ(s[0].clsid, dshow::base::GuidText(kSoftwareClass));
}

TEST_F(DeviceEnum, BindingCreatesTheRecordedClassAndAnAbsentClassFails) {
  const std::string video = "{33D9A760-90C8-11D0-BD43-00A0C911CE86}";
  WriteRecord(video, "a", "Present", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1101}");
  WriteRecord(video, "b", "Absent", "{2B1F0C4E-5A77-4C1E-9D2B-7E0F6A4C1102}");
  Ptr<IEnumMoniker> e = Enumerate(CLSID_VideoCompressorCategory);
  ASSERT_TRUE(e);
  IMoniker* m[3] = {};
  ULONG fetched = 0;
  // Three are asked for and two exist, so the call succeeds with S_FALSE and the count tells which
  // slots may be used.
  EXPECT_EQ(e->Next(3, m, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  int before = Dummy::created;
  Ptr<IUnknown> object;
  // Binding creates the object anew from the recorded class; listing alone has not created one.
  EXPECT_EQ(m[0]->BindToObject(nullptr, nullptr, IID_IUnknown, object.ReceiveVoid()), S_OK);
  EXPECT_EQ(Dummy::created, before + 1);
  EXPECT_EQ(m[1]->BindToObject(nullptr, nullptr, IID_IUnknown, object.ReceiveVoid()), REGDB_E_CLASSNOTREG);
  // The pointer held the first object before the failed call and must not still do so after it.
  EXPECT_EQ(object.get(), nullptr);
  for (ULONG i = 0; i < fetched; ++i) m[i]->Release();
}

// An empty category is no error: S_FALSE passes a SUCCEEDED test, so callers must compare with
// S_OK before they use the enumerator.
TEST_F(DeviceEnum, EmptyCategoriesAnswerFalseAndNoEnumerator) {
  for (const CLSID* category : {&CLSID_VideoCompressorCategory, &CLSID_AudioCompressorCategory,
                                &CLSID_VideoInputDeviceCategory, &CLSID_AudioInputDeviceCategory}) {
    HRESULT hr = S_OK;
    EXPECT_TRUE(List(*category, &hr).empty());
    EXPECT_EQ(hr, S_FALSE);
  }
}

TEST_F(DeviceEnum, CaptureCategoriesListTheDevicesThatCapture) {
  std::ofstream(home.Path("devices/dev/video0")) << "USB Camera\n";
  std::ofstream(home.Path("devices/dev/video1")) << "Encoder Out\noutput\n";
  std::ofstream(home.Path("devices/dev/video10")) << "Second Camera\n";
  std::ofstream(home.Path("devices/dev/videocodec")) << "not a device\n";
  // Only lines with a capture part count. "01-00" becomes hw:1,0, and the friendly name is the
  // second text: "USB Microphone", not "USB Audio".
  std::ofstream(home.Path("devices/proc/asound/pcm"))
      << "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n"
      << "00-01: ALC892 Digital : ALC892 Digital : playback 1\n"
      << "01-00: USB Audio : USB Microphone : capture 1\n";

  auto video = List(CLSID_VideoInputDeviceCategory);
  ASSERT_EQ(video.size(), 2u);
  EXPECT_EQ(video[0].friendly, "USB Camera");
  // The path is the one seen below the device root, without the temporary folder in front.
  EXPECT_EQ(video[0].display, "@device:pnp:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\/dev/video0");
  EXPECT_EQ(video[1].friendly, "Second Camera");
  EXPECT_EQ(video[0].clsid, "{6C8E1A31-5B0D-4C36-9E7A-6F1B2E9A4E01}") << "the capture source binds it";

  auto audio = List(CLSID_AudioInputDeviceCategory);
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0].friendly, "ALC892 Analog");
  EXPECT_EQ(audio[0].display, "@device:pnp:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\hw:0,0");
  EXPECT_EQ(audio[1].friendly, "USB Microphone");
  EXPECT_EQ(audio[1].display, "@device:pnp:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\hw:1,0");

  // The capture sources are not in this process: binding fails as an absent class.
  Ptr<IEnumMoniker> e = Enumerate(CLSID_VideoInputDeviceCategory);
  ASSERT_TRUE(e);
  Ptr<IMoniker> first;
  // The count may be null because just one item is asked for.
  ASSERT_EQ(e->Next(1, first.Receive(), nullptr), S_OK);
  Ptr<IBaseFilter> filter;
  EXPECT_EQ(first->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid()), REGDB_E_CLASSNOTREG);
}

}  // namespace
