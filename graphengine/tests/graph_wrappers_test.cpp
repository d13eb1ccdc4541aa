// The wrappers of fixed filters, over a configurable test filter registered
// under the class ids the wrappers create: which class is tried first, what
// reaches the filter's private interfaces, and how sources load their files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TransformerFilter.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/system/EngineSettings.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using namespace dshow::testing;
using namespace ownfilters;

// What the filters made under each class id were told.
struct Record {
  std::vector<CLSID> created;
  std::vector<std::string> files;
  std::vector<LONG> enabled;
  // -1 means that the setter was never called, as 0 would be a valid position.
  LONGLONG start = -1, end = -1;
  std::string loaded;
};
// The wrappers create filters through the class registry and the tests never hold the object they
// made, so what a filter was told is left in globals. SetUp starts each test with an empty record.
Record gRecord;
// With false the filter still exists but denies its private interfaces, which is how a test gets a
// filter that can be created but not configured.
bool gAnswerInterfaces = true;

// Stands in for whichever filter a wrapper creates: time stamp, multi-file reader and file source
// in one, so a single type serves under many class ids. The setters write to `gRecord`; the
// getters return E_NOTIMPL, so nothing under test may depend on reading a setting back.
class Configurable : public CopyingTransform, public ITimeStamp, public IMultiFileSource, public IFileSourceFilter {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (gAnswerInterfaces) {
      // Each interface is a separate base with its own table of methods, so the cast has to pick
      // the one asked for; `this` alone would not say which one the caller gets.
      if (iid == IID_ITimeStamp) return GetInterface(static_cast<ITimeStamp*>(this), object);
      if (iid == IID_IMultiFileSource) return GetInterface(static_cast<IMultiFileSource*>(this), object);
      if (iid == IID_IFileSourceFilter) return GetInterface(static_cast<IFileSourceFilter*>(this), object);
    }
    return CopyingTransform::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT SetEnabled(int enabled) override {
    gRecord.enabled.push_back(enabled);
    return S_OK;
  }
  HRESULT GetEnabled(bool*) override { return E_NOTIMPL; }
  HRESULT AddFile(const char* path) override {
    gRecord.files.push_back(path);
    return S_OK;
  }
  HRESULT ClearFiles() override { return S_OK; }
  HRESULT SetStart(LONGLONG position) override {
    gRecord.start = position;
    return S_OK;
  }
  HRESULT GetStart(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetEnd(LONGLONG position) override {
    gRecord.end = position;
    return S_OK;
  }
  HRESULT GetEnd(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT Load(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    gRecord.loaded = com::Narrow(file);
    return S_OK;
  }
  HRESULT GetCurFile(LPWSTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
};

// A camcorder's transport: remembers the mode set; a VCR or a camera.
LONG gMode = ED_MODE_STOP;
// Read afresh at each GetCapability call, so a test can swap the device under a live control. It
// outlives the test, which has to put the VCR back.
LONG gDeviceType = ED_DEVTYPE_VCR;

class Camcorder : public CopyingTransform, public IAMExtDevice, public IAMExtTransport {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IAMExtDevice) return GetInterface(static_cast<IAMExtDevice*>(this), object);
    if (iid == IID_IAMExtTransport) return GetInterface(static_cast<IAMExtTransport*>(this), object);
    return CopyingTransform::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT GetCapability(LONG capability, LONG* value, double*) override {
    if (capability != ED_DEVCAP_DEVICE_TYPE) return E_NOTIMPL;
    *value = gDeviceType;
    return S_OK;
  }
  HRESULT put_Mode(LONG mode) override {
    gMode = mode;
    return S_OK;
  }
  HRESULT get_Mode(LONG* mode) override {
    *mode = gMode;
    return S_OK;
  }
};

constexpr CLSID kCamcorder = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-112233445521");

// A class factory is a bare function without a context argument, so the class id is a template
// argument and each instantiation notes its own.
template <const CLSID& kId>
IUnknown* Create(IUnknown* outer, HRESULT* result) {
  // A creation inside an outer object is not noted, so `created` lists only filters made on their
  // own.
  if (!outer) gRecord.created.push_back(kId);
  return graphtest::CreateAs(outer, result, new Configurable());
}

class Wrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    gRecord = Record();
    gAnswerInterfaces = true;
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override {
    // Registration lasts for the process. A class left behind would be found by the next test and
    // spoil the ones that need it absent, such as the fallback to the older renderers.
    for (const CLSID& id : registered) com::UnregisterClass(id);
  }
  template <const CLSID& kId>
  void Register() {
    com::RegisterClass(kId, &Create<kId>);
    registered.push_back(kId);
  }

  win32::testing::TempHome home;
  CDirectShowGraph graph;
  std::vector<CLSID> registered;
};

TEST_F(Wrappers, TheResamplerTriesTheAcmWrapperFirstOnlyForStandardRates) {
  Register<kAudioResampler>();
  CAudioResamplerFilter standard(&graph, "Audio Resampler");
  standard.SetSampleRate(44100);
  EXPECT_TRUE(standard.Create()) << "the ACM wrapper is absent: the own resampler";
  Register<kAcmWrapper>();
  CAudioResamplerFilter acm(&graph, "ACM");
  acm.SetSampleRate(48000);
  EXPECT_TRUE(acm.Create());
  CAudioResamplerFilter odd(&graph, "Odd");
  odd.SetSampleRate(12000);
  EXPECT_TRUE(odd.Create());
  // A class that is not registered leaves no entry, so the list shows which one was finally made:
  // 44100 falls back to the own resampler, 48000 gets the ACM wrapper once it is there, and 12000
  // skips it although it is registered, as it is not a standard rate.
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{kAudioResampler, kAcmWrapper, kAudioResampler}));
  EXPECT_FALSE(CAudioResamplerFilter::IsStandardRate(0));
}

TEST_F(Wrappers, TheColourConverterBecomesTheScalerOnlyForACropWithBothFarEdges) {
  Register<kColorConverter>();
  Register<kVideoScaler>();
  CColorConverterFilter right0(&graph, "Converter");
  right0.SetCropBottom(100);
  EXPECT_TRUE(right0.Create());
  CColorConverterFilter cropped(&graph, "Scaler");
  cropped.SetCropRight(100);
  cropped.SetCropBottom(100);
  EXPECT_TRUE(cropped.Create());
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{kColorConverter, kVideoScaler}));
}

TEST_F(Wrappers, PrivateInterfacesGetTheSettingsAndLaterChangesAtOnce) {
  Register<kTimeStamp>();
  CTimeStampFilter stamp(&graph, "Time Stamp");
  // Set before there is a filter, so the value has to be kept and handed over by Create; the 0
  // further down goes straight to the living filter.
  stamp.SetEnabled(1);
  ASSERT_TRUE(stamp.Create());
  stamp.SetEnabled(0);
  EXPECT_EQ(gRecord.enabled, (std::vector<LONG>{1, 0})) << "set at Create, then passed on at once";

  gAnswerInterfaces = false;
  CTimeStampFilter mute(&graph, "Mute Stamp");
  EXPECT_FALSE(mute.Create()) << "a filter without its interface";
  // Create returning false does not mean here that there is no filter. The screen capture and DVD
  // wrappers do release theirs in the same case.
  EXPECT_NE(mute.GetFilter(), nullptr) << "stays created and in the graph";
}

TEST_F(Wrappers, AFileSourceWithListedFilesAlwaysUsesTheMultiFilesReader) {
  Register<kMultiFilesReader>();
  Register<kAudioCdReader>();
  CMultiFilesReaderFilter files(&graph, "Source");
  // The class id loses against the file list: `kAudioCdReader` is registered and set, yet only the
  // multi-files reader is created.
  files.SetId(kAudioCdReader);
  files.AddFile("/media/a.mpg");
  files.AddFile("/media/b.mpg");
  files.SetStart(100);
  files.SetEnd(2000);
  ASSERT_TRUE(files.Create());
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{kMultiFilesReader}));
  EXPECT_EQ(gRecord.files, (std::vector<std::string>{"/media/a.mpg", "/media/b.mpg"}));
  EXPECT_EQ(gRecord.start, 100);
  EXPECT_EQ(gRecord.end, 2000);
  EXPECT_FALSE(files.Create()) << "the filter exists";

  CMultiFilesReaderFilter byClass(&graph, "By class");
  // Without AddFile the class id counts again, and the single path arrives through
  // IFileSourceFilter::Load instead of AddFile.
  byClass.SetId(kAudioCdReader);
  byClass.SetFilePath("/media/c.mpg");
  ASSERT_TRUE(byClass.Create());
  EXPECT_EQ(gRecord.loaded, "/media/c.mpg");

  CAudioCdReaderFilter cd(&graph, "CD");
  EXPECT_FALSE(cd.Create()) << "adapter 255 without a path";
  cd.SetFilePath("/media/track01.cda");
  EXPECT_TRUE(cd.Create());
  EXPECT_EQ(gRecord.loaded, "/media/track01.cda") << "a track file is read through the file source interface";
}

TEST_F(Wrappers, AFileSourceWithoutAClassLetsTheGraphChooseItsSource) {
  // No class id is set on the wrapper, so it has none to create the filter from; the graph picks
  // the registered reader for the path and still has to store it under the wrapper's name, which
  // the lookup at the end checks.
  Register<CLSID_AsyncReader>();
  CMultiFilesReaderFilter source(&graph, "File Source");
  source.SetFilePath("/media/clip.avi");
  ASSERT_TRUE(source.Create());
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{CLSID_AsyncReader}));
  EXPECT_EQ(gRecord.loaded, "/media/clip.avi");
  com::Ptr<IBaseFilter> added;
  EXPECT_EQ(graph.GetGraph()->FindFilterByName(u"File Source", added.Receive()), S_OK);
}

TEST_F(Wrappers, TheVideoRendererFallsBackToTheOlderRenderers) {
  Register<kVideoRenderer>();
  CVideoRenderer renderer(&graph, "Video Renderer");
  EXPECT_TRUE(renderer.Create()) << "neither mixing renderer is here";
  // Registering the 7 between the two renderers moves the choice up one step. The third renderer
  // shows that `SetUseOldRenderer` passes over the 7 though it is there.
  Register<kVideoMixingRenderer7>();
  CVideoRenderer seven(&graph, "Video Renderer 7");
  EXPECT_TRUE(seven.Create());
  CVideoRenderer old(&graph, "Old Renderer");
  old.SetUseOldRenderer(true);
  EXPECT_TRUE(old.Create());
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{kVideoRenderer, kVideoMixingRenderer7, kVideoRenderer}));
}

// An MP3 encoder that keeps the library path it is told.
std::string gLamePath;
class LameEncoder : public CopyingTransform, public ILameDllPath {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_ILameDllPath) return GetInterface(static_cast<ILameDllPath*>(this), object);
    return CopyingTransform::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT SetDllPath(const char* path) override {
    // A null path is written as text, so being told nothing ("") and being told null stay
    // distinguishable.
    gLamePath = path ? path : "(null)";
    return S_OK;
  }
};

TEST_F(Wrappers, TheLameCompressorIsToldTheLibraryOfTheGlobalSetting) {
  constexpr CLSID kLame = com::MakeGuid("0D3B7D62-5C41-4F3E-9E0B-3A2F7C1E6B10");
  com::RegisterClass(kLame, &graphtest::CreateFilter<LameEncoder>);
  registered.push_back(kLame);
  gLamePath.clear();
  {
    CAudioCompressorFilter2 other(&graph, "AAC");
    other.SetDisplayName("AAC Audio Encoder");
    // The same class as the LAME entry below, so only the display name can decide whether a path
    // is passed.
    other.SetId(kLame);
    ASSERT_TRUE(other.Create());
    EXPECT_EQ(gLamePath, "") << "only the LAME entry gets a path";
    other.Release();
  }
  {
    CAudioCompressorFilter2 lame(&graph, "MP3");
    lame.SetDisplayName(CDirectShowSystem2::sLameDllText);
    lame.SetId(kLame);
    ASSERT_TRUE(lame.Create());
    EXPECT_EQ(gLamePath, "") << "no global settings, no path";
    lame.Release();
  }
  // Becomes the global setting by being constructed, so the block above had to run before it. From
  // here the same name and class get the path.
  CGlobalSetting settings;
  ASSERT_EQ(CGlobalSetting::sSettings, &settings);
  settings.GetLameDll().SetFilePath("/opt/encoders/lame_enc.so");
  CAudioCompressorFilter2 lame(&graph, "MP3");
  lame.SetDisplayName(CDirectShowSystem2::sLameDllText);
  lame.SetId(kLame);
  ASSERT_TRUE(lame.Create());
  EXPECT_EQ(gLamePath, "/opt/encoders/lame_enc.so");
  lame.Release();
}

TEST_F(Wrappers, TheCamcorderTransportPicksItsModesByDeviceAndState) {
  com::RegisterClass(kCamcorder, &graphtest::CreateFilter<Camcorder>);
  registered.push_back(kCamcorder);
  CDirectShowFilter device(&graph, "DV Camera");
  // Made before its device has a filter. A second control is made after Create, so the test does
  // not depend on a control noticing a filter that appears later.
  CCamcorderControl none(&device);
  EXPECT_FALSE(none.IsAvailable()) << "no filter yet";
  device.SetId(kCamcorder);
  ASSERT_TRUE(device.Create());
  CCamcorderControl transport(&device);
  ASSERT_TRUE(transport.IsAvailable());
  gMode = ED_MODE_STOP;
  EXPECT_EQ(transport.GetState(), 2);
  EXPECT_TRUE(transport.FastForward());
  EXPECT_EQ(gMode, ED_MODE_FF) << "a stopped device winds";
  EXPECT_EQ(transport.GetState(), 8);
  // Written directly, as if the device had been set playing by hand; the same call then has to
  // choose another mode than it did from stop.
  gMode = ED_MODE_PLAY;
  EXPECT_TRUE(transport.FastForward());
  EXPECT_EQ(gMode, ED_MODE_PLAY_FASTEST_FWD) << "a playing one plays fastest forward";
  EXPECT_EQ(transport.GetState(), 9);
  gMode = ED_MODE_PLAY;
  EXPECT_TRUE(transport.Rewind());
  EXPECT_EQ(transport.GetState(), 17);
  EXPECT_TRUE(transport.Stop());
  EXPECT_EQ(gMode, ED_MODE_STOP) << "a VCR stops";
  gDeviceType = 0;
  EXPECT_TRUE(transport.Stop());
  EXPECT_EQ(gMode, ED_MODE_RECORD_FREEZE) << "a camera freezes its recording";
  EXPECT_EQ(transport.GetState(), 0);
  EXPECT_TRUE(transport.StepBackward());
  EXPECT_EQ(gMode, ED_MODE_STEP_REV);
  gDeviceType = ED_DEVTYPE_VCR;
}

TEST_F(Wrappers, SnapshotsTakeThePictureTypeFromTheSavedExtension) {
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("jpg"), kImageJPG);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("gif"), kImageGIF);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("png"), kImageBMP);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("JPG"), kImageBMP) << "compared exactly";
}

// A mixing renderer's deinterlacing: the modes it offers, each with its
// technique, through the control of the 9 or the 7 renderer or both.
struct Deinterlacing {
  bool answer9 = true;
  bool answer7 = true;
  std::vector<std::pair<GUID, DWORD>> modes;
  std::vector<std::string> set;  // "9:<stream>:<mode index>" or "7:..."
  // Neither TRUE nor FALSE, so it shows whether the 7's control was asked at all.
  BOOL singleField = -1;
};
Deinterlacing gDeinterlacing;

// The two controls share the modes; the 7's is a part of the filter that
// forwards its reference counting to it.
HRESULT CountModes(DWORD* count, GUID* modes) {
  // Serves both steps of the query: null `modes` asks for the number alone, otherwise `*count`
  // gives the length of the array. At most that many ids are copied, and `*count` then becomes the
  // full number, so a short array is not overrun.
  if (modes)
    for (DWORD i = 0; i < *count && i < gDeinterlacing.modes.size(); ++i) modes[i] = gDeinterlacing.modes[i].first;
  *count = DWORD(gDeinterlacing.modes.size());
  return S_OK;
}

HRESULT ModeCaps(const GUID* mode, VMRDeinterlaceCaps* caps) {
  if (caps->dwSize != 20) return E_INVALIDARG;
  for (auto& [id, technique] : gDeinterlacing.modes)
    if (id == *mode) {
      caps->DeinterlaceTechnology = technique;
      return S_OK;
    }
  return E_INVALIDARG;
}

// Notes the call as control, stream and index, so "9:0:3" is the fourth mode, set on stream 0 by
// the 9's control. A mode that is not in the list leaves no note but still succeeds, so the test
// sees it as a missing entry in `set`.
HRESULT SetMode(const char* which, DWORD stream, const GUID* mode) {
  for (size_t i = 0; i < gDeinterlacing.modes.size(); ++i)
    if (gDeinterlacing.modes[i].first == *mode)
      gDeinterlacing.set.push_back(std::string(which) + ":" + std::to_string(stream) + ":" + std::to_string(i));
  return S_OK;
}

// A separate object because both interfaces have a SetDeinterlaceMode with the same parameters:
// one override would serve both and could not tell which control was used.
class Control7 : public IVMRDeinterlaceControl {
 public:
  // The owner is held without a count of its own: as a part of the filter this object cannot
  // outlive it, and a counted reference would keep the filter alive for ever.
  explicit Control7(IUnknown* owner) : mOwner(owner) {}
  HRESULT QueryInterface(REFIID iid, void** object) override { return mOwner->QueryInterface(iid, object); }
  ULONG AddRef() override { return mOwner->AddRef(); }
  ULONG Release() override { return mOwner->Release(); }
  HRESULT GetNumberOfDeinterlaceModes(VMRVideoDesc* video, LPDWORD count, GUID* modes) override {
    gDeinterlacing.singleField = video->SingleFieldPerSample;
    return CountModes(count, modes);
  }
  HRESULT GetDeinterlaceModeCaps(GUID* mode, VMRVideoDesc*, VMRDeinterlaceCaps* caps) override {
    return ModeCaps(mode, caps);
  }
  HRESULT SetDeinterlaceMode(DWORD stream, GUID* mode) override { return SetMode("7", stream, mode); }
  HRESULT GetDeinterlaceMode(DWORD, GUID*) override { return E_NOTIMPL; }
  HRESULT GetDeinterlacePrefs(LPDWORD) override { return E_NOTIMPL; }
  HRESULT SetDeinterlacePrefs(DWORD) override { return E_NOTIMPL; }
  HRESULT GetActualDeinterlaceMode(DWORD, GUID*) override { return E_NOTIMPL; }

 private:
  IUnknown* mOwner;
};

class Deinterlacer : public CopyingTransform, public IVMRDeinterlaceControl9 {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    // Checked at each query, so a test can take a control away from a renderer that already
    // exists.
    if (iid == IID_IVMRDeinterlaceControl9 && gDeinterlacing.answer9)
      return GetInterface(static_cast<IVMRDeinterlaceControl9*>(this), object);
    if (iid == IID_IVMRDeinterlaceControl && gDeinterlacing.answer7) return GetInterface(&mControl7, object);
    return CopyingTransform::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT GetNumberOfDeinterlaceModes(VMR9VideoDesc* video, LPDWORD count, GUID* modes) override {
    if (video->dwSize != 36) return E_INVALIDARG;
    return CountModes(count, modes);
  }
  HRESULT GetDeinterlaceModeCaps(GUID* mode, VMR9VideoDesc*, VMR9DeinterlaceCaps* caps) override {
    return ModeCaps(mode, caps);
  }
  HRESULT SetDeinterlaceMode(DWORD stream, GUID* mode) override { return SetMode("9", stream, mode); }
  HRESULT GetDeinterlaceMode(DWORD, GUID*) override { return E_NOTIMPL; }
  HRESULT GetDeinterlacePrefs(LPDWORD) override { return E_NOTIMPL; }
  HRESULT SetDeinterlacePrefs(DWORD) override { return E_NOTIMPL; }
  HRESULT GetActualDeinterlaceMode(DWORD, GUID*) override { return E_NOTIMPL; }

 private:
  // Given the owner rather than `this`, so a query through the 7's control ends at the same
  // identity as one through the filter.
  Control7 mControl7{GetOwner()};
};

GUID Mode(int n) {
  GUID id = dshow::MakeGuid("5D1A0000-0000-4000-8000-000000000000");
  // Only the first field changes, so ids differ per index and Mode(3) starts with 5D1A0003.
  id.Data1 += DWORD(n);
  return id;
}

TEST_F(Wrappers, TheRendererSetsTheFirstDeinterlaceModeWithAUsableTechnique) {
  com::RegisterClass(kVideoMixingRenderer9, &graphtest::CreateFilter<Deinterlacer>);
  registered.push_back(kVideoMixingRenderer9);
  CVideoRenderer renderer(&graph, "Video Renderer");
  VideoDeinterlaceDescription video{36, 720, 576, 5, 0x32595559, 50, 1, 25, 1};
  EXPECT_FALSE(renderer.SetDeinterlaceMode(video)) << "no renderer yet";
  ASSERT_TRUE(renderer.Create());

  struct Case {
    bool answer9, answer7;
    std::vector<DWORD> techniques;
    std::vector<std::string> set;
  } cases[] = {
      {true, true, {0x0, 0x1, 0x8, 0x20, 0x2}, {"9:0:3"}},  // unknown, line replicate and 0x8 are passed over
      {true, true, {0x1}, {}},                              // nothing usable from either control
      {false, true, {0x1, 0x80}, {"7:0:1"}},                // the 7's control when the 9's is absent
      {true, true, {0x4}, {"9:0:0"}},
  };
  // One renderer runs through the whole table, so each row starts from a fresh state. In the first
  // row index 3 (0x20) is set and the 0x2 behind it is never reached; with nothing usable the call
  // returns false and `set` stays empty.
  for (const Case& c : cases) {
    gDeinterlacing = Deinterlacing();
    gDeinterlacing.answer9 = c.answer9;
    gDeinterlacing.answer7 = c.answer7;
    for (size_t i = 0; i < c.techniques.size(); ++i) gDeinterlacing.modes.emplace_back(Mode(int(i)), c.techniques[i]);
    EXPECT_EQ(renderer.SetDeinterlaceMode(video), !c.set.empty());
    EXPECT_EQ(gDeinterlacing.set, c.set);
  }
  EXPECT_EQ(gDeinterlacing.singleField, -1) << "the 9's control succeeded";
  gDeinterlacing.answer9 = false;
  // 0x10 is usable, so with the 9's control gone each call succeeds through the 7's. Its
  // description has a single-field flag in place of the sample format: 5 and 6 become TRUE, 2 and
  // 3 FALSE.
  gDeinterlacing.modes = {{Mode(0), 0x10}};
  for (DWORD format : {2u, 3u, 5u, 6u}) {
    video.SampleFormat = format;
    EXPECT_TRUE(renderer.SetDeinterlaceMode(video));
    EXPECT_EQ(gDeinterlacing.singleField, format >= 5 ? TRUE : FALSE) << format;
  }
}

// The screen capture source's settings as they arrive.
std::vector<std::string> gScreenSettings;

class ScreenSource : public CopyingTransform, public IScreenCaptureSettings {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IScreenCaptureSettings) return GetInterface(static_cast<IScreenCaptureSettings*>(this), object);
    return CopyingTransform::NonDelegatingQueryInterface(iid, object);
  }
  static HRESULT Note(const std::string& what) {
    gScreenSettings.push_back(what);
    return S_OK;
  }
  HRESULT SetCaptureMode(int mode) override { return Note("mode " + std::to_string(mode)); }
  HRESULT SetWindow(HWND window) override { return Note(window ? "window" : "no window"); }
  HRESULT SetX(int x) override { return Note("x " + std::to_string(x)); }
  HRESULT SetY(int y) override { return Note("y " + std::to_string(y)); }
  HRESULT SetWidth(int width) override { return Note("width " + std::to_string(width)); }
  HRESULT SetHeight(int height) override { return Note("height " + std::to_string(height)); }
  HRESULT SetCaptureCursor(BOOL capture) override { return Note(capture ? "cursor" : "no cursor"); }
  HRESULT SetBlockSize(int size) override { return Note("block " + std::to_string(size)); }
  // Times 100 and cut to an integer, so 12.5 is compared as "1250" and not as a printed double.
  HRESULT SetFrameRate(double rate) override { return Note("rate " + std::to_string(int(rate * 100))); }
};

TEST_F(Wrappers, AbsentScreenCaptureAndDvdNavigatorFailCleanly) {
  CScreenCaptureFilter screen(&graph, "Screen Capture");
  EXPECT_FALSE(screen.Create()) << "no screen capture filter is installed";
  EXPECT_EQ(screen.GetFilter(), nullptr);

  CDvdNavigatorFilter dvd(&graph, "DVD Navigator");
  dvd.SetFilePath("/media/disc/VIDEO_TS/VIDEO_TS.IFO");
  EXPECT_FALSE(dvd.Create()) << "no DVD navigator is registered in this process";
  EXPECT_EQ(dvd.GetFilter(), nullptr);
  EXPECT_EQ(dvd.GetTitleCount(), 0);
  EXPECT_EQ(dvd.GetChapterCount(0), 0);
  EXPECT_FALSE(dvd.IsSubpictureDisabled());
  EXPECT_TRUE(dvd.GetAudioLanguage(0).IsEmpty());
  dvd.PlayChapter(0, 1);
  dvd.SlowForward();

  // A filter under the navigator's class that answers neither interface.
  Register<kDvdNavigator>();
  // Now the class can be created but the interface query fails, so Create has to let the filter go
  // again. The failed Create above must have left `dvd` ready for this second attempt.
  EXPECT_FALSE(dvd.Create());
  EXPECT_EQ(dvd.GetFilter(), nullptr) << "released again";
  EXPECT_EQ(CDvdNavigatorFilter::GetLanguageName(0x0409), "English");
  EXPECT_EQ(CDvdNavigatorFilter::GetLanguageName(0x040C), "French");
  EXPECT_TRUE(CDvdNavigatorFilter::GetLanguageName(0).IsEmpty());
}

TEST_F(Wrappers, TheScreenCaptureGetsItsSettingsInTheSourcesOrder) {
  com::RegisterClass(kScreenCapture, &graphtest::CreateFilter<ScreenSource>);
  registered.push_back(kScreenCapture);
  gScreenSettings.clear();
  CScreenCaptureFilter screen(&graph, "Screen Capture");
  screen.SetX(10);
  screen.SetFrameRate(12.5);
  ASSERT_TRUE(screen.Create());
  // Only x and the rate were set, so the rest are the wrapper's defaults. The whole sequence is
  // compared, as the order of the calls is part of what the source sees.
  EXPECT_EQ(gScreenSettings, (std::vector<std::string>{"mode 0", "x 10", "y 0", "width 320", "height 240", "no window",
                                                       "cursor", "block 4", "rate 1250"}));
  EXPECT_NE(screen.GetFilter(), nullptr);

  // A filter that does not answer the settings is released.
  com::UnregisterClass(kScreenCapture);
  // The same id now makes a Configurable, which can be created but does not know
  // IScreenCaptureSettings.
  Register<kScreenCapture>();
  CScreenCaptureFilter other(&graph, "Other Capture");
  EXPECT_FALSE(other.Create());
  EXPECT_EQ(other.GetFilter(), nullptr);
}

}  // namespace
