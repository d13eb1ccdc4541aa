// The RealMedia and picture upload writer wrappers against test filters that
// answer their interfaces: what they require, the order in which values
// reach the filter, and the upload road from the filter's write callback to
// an FTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterUtils2.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/com/automation.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/mfc/testing/InetLoopback.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/ticks.h"
#include "uikit/transfer/FtpUpload.h"

namespace {

namespace fs = std::filesystem;
using dshow::testing::NullRenderer;

// Class ids for the test filters alone. The suite registers them, and each test points a writer
// wrapper at one with SetId before Create.
constexpr CLSID kRealTestWriter = com::MakeGuid("0C5E7A41-3B1D-4E55-8F0A-6B2C9D1E7F01");
constexpr CLSID kUploadTestWriter = com::MakeGuid("0C5E7A41-3B1D-4E55-8F0A-6B2C9D1E7F02");

// What the filters were told. It is global because the wrapper creates the filter through its
// class id, so the test has no pointer to it, and because the record must still be readable after
// the filter is released.
struct Told {
  std::string file;
  // Kept in order of arrival, since the order is part of what the tests compare.
  std::vector<std::string> calls;
  void* context = nullptr;
  WriteCallbackFunction callback = nullptr;
};
Told gTold;
// Chooses which interfaces the test filters admit to. It is read at each query, so a test must
// change it before Create.
struct Answers {
  bool audience = true, video = true, audio = true, callback = true;
};
Answers gAnswers;

// Records a setting the writer was given; the setter then succeeds.
HRESULT Call(const std::string& text) {
  gTold.calls.push_back(text);
  return S_OK;
}

// Stands in for a RealMedia writer: it records the values it is given and writes no file.
class RealWriter : public NullRenderer,
                   public IFileSinkFilter,
                   public IRealAudienceSettings,
                   public IRealVideoSettings,
                   public IRealAudioSettings {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    // Each cast picks the base whose method table belongs to the requested id; with several
    // interfaces on one object, a plain this would not say which. The file sink is offered
    // unconditionally, the three settings only while gAnswers allows them.
    if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
    if (iid == IID_IRealAudienceSettings && gAnswers.audience)
      return GetInterface(static_cast<IRealAudienceSettings*>(this), object);
    if (iid == IID_IRealVideoSettings && gAnswers.video)
      return GetInterface(static_cast<IRealVideoSettings*>(this), object);
    if (iid == IID_IRealAudioSettings && gAnswers.audio)
      return GetInterface(static_cast<IRealAudioSettings*>(this), object);
    // A withheld interface also ends up here, so the caller gets the base filter's answer for an
    // unknown id.
    return NullRenderer::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    gTold.file = com::Narrow(file);
    return S_OK;
  }
  HRESULT GetCurFile(LPWSTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  // An empty name still leaves a record, "audience " with its trailing space, which the test of
  // the defaults expects.
  HRESULT SetAudience(const char* name) override { return Call(std::string("audience ") + name); }
  HRESULT GetAudience(char*, int) override { return E_NOTIMPL; }
  HRESULT SetLiveCapture(bool live) override { return Call(live ? "live" : "not live"); }
  HRESULT GetLiveCapture(bool*) override { return E_NOTIMPL; }
  // The video and audio settings share their method names: one record each.
  HRESULT SetComplexity(int c) override { return Call("complexity " + std::to_string(c)); }
  HRESULT GetComplexity(int*) override { return E_NOTIMPL; }
  // One override serves both interfaces, so a record does not tell video from audio; only its
  // place in the list does.
  HRESULT SetMode(int m) override { return Call("mode " + std::to_string(m)); }
  HRESULT GetMode(int*) override { return E_NOTIMPL; }
  HRESULT SetKeyFrameInterval(DWORD s) override { return Call("key frame " + std::to_string(s)); }
  HRESULT GetKeyFrameInterval(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetLatency(WORD s) override { return Call("latency " + std::to_string(s)); }
  HRESULT GetLatency(WORD*) override { return E_NOTIMPL; }
};

// Keeps the callback and context instead of calling them, so the test itself can play the part of
// the filter that writes a block.
class UploadWriter : public NullRenderer, public IWriteCallback {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IWriteCallback && gAnswers.callback) return GetInterface(static_cast<IWriteCallback*>(this), object);
    return NullRenderer::NonDelegatingQueryInterface(iid, object);
  }
  // Null is a normal value here and in SetCallback: the wrapper clears both when it is released.
  HRESULT SetContext(void* context) override {
    gTold.context = context;
    return S_OK;
  }
  HRESULT SetCallback(WriteCallbackFunction callback) override {
    gTold.callback = callback;
    return S_OK;
  }
};

class RealAndUploadWriters : public ::testing::Test {
 protected:
  // Upload inherits this pair and is a suite of its own, so registration runs once for each suite;
  // the matching unregister keeps the two from overlapping.
  static void SetUpTestSuite() {
    ASSERT_TRUE(dshow::LinkRuntime());
    com::RegisterClass(kRealTestWriter, &graphtest::CreateFilter<RealWriter>);
    com::RegisterClass(kUploadTestWriter, &graphtest::CreateFilter<UploadWriter>);
  }
  static void TearDownTestSuite() {
    com::UnregisterClass(kRealTestWriter);
    com::UnregisterClass(kUploadTestWriter);
  }
  void SetUp() override {
    // The records, the answers and the capture switch are global, so each test starts by putting
    // them back to their defaults.
    gTold = Told();
    gAnswers = Answers();
    CEngineSwitches::sCapturing = false;
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override {
    graph.Release();
    CEngineSwitches::sCapturing = false;
  }
  win32::testing::TempHome home;
  CDirectShowGraph graph;
};

// The file output set with its writer made but not created.
struct OutputProbe : CFileOutputFilters2 {
  OutputProbe(CDirectShowGraph* graph, ESplitterType type) : CFileOutputFilters2(graph) {
    // The set and its writer get the same type, so that ConfigureOutput finds the kind of writer
    // the set's values are meant for.
    SetSplitterType(type);
    mOutput = UFilterUtils2::CreateOutput(graph, type);
  }
};

TEST_F(RealAndUploadWriters, TheRealMediaWriterHandsOnTheOutputSetsValuesInOrder) {
  OutputProbe set(&graph, kSplitterRealMedia);
  set.SetRealAudience("256k DSL or Cable");
  set.SetVideoMode(2);
  set.SetVideoComplexity(0);
  set.SetVideoKeyFrame(10);
  set.SetVideoLatency(3);
  set.SetAudioMode(1);
  set.SetAudioComplexity(2);
  // Copies the set's values into the writer wrapper. The filter does not exist yet; it hears of
  // them in Create.
  set.ConfigureOutput();
  auto* writer = dynamic_cast<CRealFileWriter*>(set.GetOutput());
  ASSERT_NE(writer, nullptr);
  // Swaps in the test filter's class id, which has to happen before Create makes the filter.
  writer->SetId(kRealTestWriter);
  writer->SetFilePath("/out/clip.rm");
  // Set after ConfigureOutput and still reported as "live", so the writer reads the switch during
  // Create.
  CEngineSwitches::sCapturing = true;
  ASSERT_TRUE(writer->Create());
  EXPECT_EQ(gTold.file, "/out/clip.rm");
  // Audience and live capture come first, then the four video values, then the two for audio. The
  // second "mode" and "complexity" are the audio ones, 1 and 2 against 2 and 0 for video.
  EXPECT_EQ(gTold.calls, (std::vector<std::string>{"audience 256k DSL or Cable", "live", "mode 2", "complexity 0",
                                                   "key frame 10", "latency 3", "mode 1", "complexity 2"}));
}

TEST_F(RealAndUploadWriters, TheRealMediaWriterNeedsTheAudienceAndAudioSettings) {
  // Each attempt uses a new writer and an empty record, so the calls compared afterwards come from
  // the latest attempt alone.
  auto create = [this] {
    CRealFileWriter writer(&graph, "RealMedia Writer");
    writer.SetId(kRealTestWriter);
    writer.SetFilePath("/out/clip.rm");
    gTold = Told();
    return writer.Create();
  };
  gAnswers.video = false;
  EXPECT_TRUE(create()) << "the video settings are optional";
  EXPECT_EQ(gTold.calls, (std::vector<std::string>{"audience ", "not live", "mode 0", "complexity 1"}))
      << "the defaults, no video values";
  // Restored before each case, so that exactly one interface is missing at a time.
  gAnswers = Answers();
  gAnswers.audience = false;
  EXPECT_FALSE(create());
  gAnswers = Answers();
  gAnswers.audio = false;
  EXPECT_FALSE(create());
  // In this last attempt the audience interface was there and still heard nothing: the writer
  // looks for all it requires before it sets a value.
  EXPECT_TRUE(gTold.calls.empty()) << "nothing configured before every required interface is there";
}

class Upload : public RealAndUploadWriters {
 protected:
  void SetUp() override {
    RealAndUploadWriters::SetUp();
    inet_testing::BypassProxies();
    // The process id keeps parallel runs apart, and a folder left behind under the same id is
    // cleared before use.
    root = fs::temp_directory_path() / ("graph_upload_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    server = std::make_unique<inet_testing::FtpServer>(root.string(), "cam", "secret");
    ASSERT_TRUE(server->Running());
    // Freezes the clock, so the upload interval passes only when the test advances it and no real
    // waiting is needed.
    win32::SetManualTickCount(true, 100000);
  }
  void TearDown() override {
    win32::SetManualTickCount(false);
    // The server goes before the folder it serves is deleted.
    server.reset();
    fs::remove_all(root);
    RealAndUploadWriters::TearDown();
  }
  // A missing file reads as an empty string, so a failed upload shows up as a plain mismatch.
  static std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root;
  std::unique_ptr<inet_testing::FtpServer> server;
};

TEST_F(Upload, ThePictureWriterUploadsWhatItsFilterWritesOncePerInterval) {
  OutputProbe set(&graph, kSplitterImageUpload);
  // The interval is in seconds, while the clock below moves in milliseconds.
  set.SetFtpInteral(3);
  set.SetFtpServer("127.0.0.1");
  set.SetFtpPort(static_cast<DWORD>(server->Port()));
  set.SetFtpUserName("cam");
  set.SetFtpPassword("secret");
  set.SetFtpPath("cam/now.jpg");
  set.SetFtpPassive(true);
  set.ConfigureOutput();
  auto* writer = dynamic_cast<CFtpFileWriter*>(set.GetOutput());
  ASSERT_NE(writer, nullptr);
  writer->SetId(kUploadTestWriter);
  // The picture goes to the FTP path set above; this local path has no effect on where it lands.
  writer->SetFilePath("/ignored");
  ASSERT_TRUE(writer->Create());
  EXPECT_EQ(writer->GetUploader().GetInterval(), 3);
  EXPECT_TRUE(writer->GetUploader().GetPassive());
  ASSERT_NE(gTold.callback, nullptr);
  // The context handed to the filter is the address of the uploader inside the writer, so it is
  // valid only as long as the writer is.
  ASSERT_EQ(gTold.context, &writer->GetUploader());

  // The filter's blocks: the first goes up, the next within the interval is dropped.
  const unsigned char first[] = "picture one", second[] = "picture two", third[] = "picture three";
  // The length leaves out the literal's closing zero, so 11 bytes go up and the file compares
  // equal to the text.
  EXPECT_TRUE(gTold.callback(gTold.context, first, sizeof first - 1));
  EXPECT_EQ(Get(root / "cam/now.jpg"), "picture one");
  EXPECT_EQ(writer->GetStatus(), "Image uploaded successfully.");
  win32::AdvanceTickCount(2000);
  // 2,000 ms after the first upload is short of the 3,000 ms interval, so the block is refused.
  EXPECT_FALSE(gTold.callback(gTold.context, second, sizeof second - 1));
  win32::AdvanceTickCount(1500);
  // Now 3,500 ms have passed since the first upload. Had the refused block restarted the interval,
  // only 1,500 would count and this one would be refused as well.
  EXPECT_TRUE(gTold.callback(gTold.context, third, sizeof third - 1));
  EXPECT_EQ(Get(root / "cam/now.jpg"), "picture three");

  // Released, the filter holds no pointer to the uploader any more.
  writer->Release();
  EXPECT_EQ(gTold.callback, nullptr);
  EXPECT_EQ(gTold.context, nullptr);
  // The uploader is part of the writer and can still be asked after Release, which has closed its
  // connection.
  EXPECT_FALSE(writer->GetUploader().IsOpen());
}

TEST_F(RealAndUploadWriters, ThePictureWriterNeedsTheWriteCallback) {
  gAnswers.callback = false;
  CFtpFileWriter writer(&graph, "File Writer");
  writer.SetId(kUploadTestWriter);
  EXPECT_FALSE(writer.Create());
  // Releasing after the failed Create must leave the writer reusable: the same object is created
  // again below, this time with the callback on offer.
  writer.Release();
  gAnswers = Answers();
  EXPECT_TRUE(writer.Create());
}

}  // namespace
