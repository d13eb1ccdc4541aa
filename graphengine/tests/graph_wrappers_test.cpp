// The wrappers of fixed filters, over a configurable test filter registered
// under the class ids the wrappers create: which class is tried first, what
// reaches the filter's private interfaces, and how sources load their files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OwnFilters.h"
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
  LONGLONG start = -1, end = -1;
  std::string loaded;
};
Record gRecord;
bool gAnswerInterfaces = true;

class Configurable : public CopyingTransform, public ITimeStamp, public IMultiFileSource, public IFileSourceFilter {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (gAnswerInterfaces) {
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

template <const CLSID& kId>
IUnknown* Create(IUnknown* outer, HRESULT* result) {
  if (outer) {
    *result = CLASS_E_NOAGGREGATION;
    return nullptr;
  }
  gRecord.created.push_back(kId);
  auto* filter = new Configurable();
  filter->NonDelegatingAddRef();
  *result = S_OK;
  return filter->GetInner();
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
  stamp.SetEnabled(1);
  ASSERT_TRUE(stamp.Create());
  stamp.SetEnabled(0);
  EXPECT_EQ(gRecord.enabled, (std::vector<LONG>{1, 0})) << "set at Create, then passed on at once";

  gAnswerInterfaces = false;
  CTimeStampFilter mute(&graph, "Mute Stamp");
  EXPECT_FALSE(mute.Create()) << "a filter without its interface";
  EXPECT_NE(mute.GetFilter(), nullptr) << "stays created and in the graph";
}

TEST_F(Wrappers, AFileSourceWithListedFilesAlwaysUsesTheMultiFilesReader) {
  Register<kMultiFilesReader>();
  Register<kAudioCdReader>();
  CMultiFilesReaderFilter files(&graph, "Source");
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
  Register<kVideoMixingRenderer7>();
  CVideoRenderer seven(&graph, "Video Renderer 7");
  EXPECT_TRUE(seven.Create());
  CVideoRenderer old(&graph, "Old Renderer");
  old.SetUseOldRenderer(true);
  EXPECT_TRUE(old.Create());
  EXPECT_EQ(gRecord.created, (std::vector<CLSID>{kVideoRenderer, kVideoMixingRenderer7, kVideoRenderer}));
}

TEST_F(Wrappers, SnapshotsTakeThePictureTypeFromTheSavedExtension) {
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("jpg"), kImageJPG);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("gif"), kImageGIF);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("png"), kImageBMP);
  EXPECT_EQ(CSnapShotFilter::ImageTypeForExtension("JPG"), kImageBMP) << "compared exactly";
}

}  // namespace
