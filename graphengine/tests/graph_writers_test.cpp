// The writer factory, the QuickTime and MPEG writers against test filters
// that answer the private interfaces, what the file output set hands each
// writer, its file names and temporaries, and the tag writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/FilterUtils2.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/TagWriters.h"
#include "graphengine/graph/TemporaryFiles.h"
#include "graphengine/graph/WmFileWriters.h"
#include "graphengine/testing/graph_test_support.h"
#include "platform/com/automation.h"
#include "platform/dshow/runtime.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/wm_header_info.h"
#include "platform/win32/testing/TempHome.h"

namespace {

namespace fs = std::filesystem;
using dshow::testing::NullRenderer;

// The fixture registers a creator for each id, and a writer given one through SetId creates the
// matching test filter instead of its own. Both are registered at once, so they must differ from
// each other and from the real filter ids.
constexpr CLSID kTestWriter = com::MakeGuid("6B1E4D30-0F0A-4C54-9C44-2A7D51E0B101");
constexpr CLSID kRatesWriter = com::MakeGuid("6B1E4D30-0F0A-4C54-9C44-2A7D51E0B102");

// What the test writer was told.
struct Told {
  // Stays empty until a filter gets SetFileName, so an empty value also shows that no filter got
  // that far.
  std::string file;
  // Kept in the order the calls arrive, so comparing the whole list checks the order and the
  // absence of other recorded calls as well as the values.
  std::vector<std::string> calls;
  std::vector<BYTE> settings;
  // Starts at -1 so that a call with an empty block, which leaves 0 here, can be told from no call
  // at all.
  LONG settingsLength = -1;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::pair<std::string, std::string>> tags;
};
// Global because the filters are created by class id deep inside the writers, where a test has no
// pointer to them. It also outlives the filter, so a test can look at it after the writer is gone.
// Clear it before a second Create in the same test.
Told gTold;
// Which interfaces the test writer answers.
struct Answers {
  bool video = true, audio = true, dialog = true, encoder = true, exportItfs = true, rates = true;
};
// Read on each query, not when the filter is built, so a change takes effect on the next
// QueryInterface even of an existing filter.
Answers gAnswers;

void Call(const std::string& text) { gTold.calls.push_back(text); }

// The Encoder's video settings of the test writer: only the two values the
// writer wrapper sets are recorded.
class TestEncoderSettings final : public IQtEncoderSettings {
 public:
  // A separate object because its SetSettings and SetCodecType have the same signatures as methods
  // of other interfaces on the test writer. One class holding them all would have a single body
  // for each and could not record which interface was called.
  explicit TestEncoderSettings(IUnknown* owner) : mOwner(owner) {}
  // Queries and reference counts go to the owning filter, so this part has the same COM identity
  // and lifetime as the filter it is embedded in.
  HRESULT QueryInterface(REFIID iid, void** object) override { return mOwner->QueryInterface(iid, object); }
  ULONG AddRef() override { return mOwner->AddRef(); }
  ULONG Release() override { return mOwner->Release(); }
  HRESULT SetCodecType(OSType) override { return E_NOTIMPL; }
  HRESULT SetQuality(BYTE) override { return E_NOTIMPL; }
  HRESULT GetCodecType(OSType*) override { return E_NOTIMPL; }
  HRESULT GetQuality(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetBitRate(LONG) override { return E_NOTIMPL; }
  HRESULT GetBitRate(LONG*) override { return E_NOTIMPL; }
  HRESULT SetKeyFrameRate(LONG interval) override {
    Call("key frame " + std::to_string(interval));
    return S_OK;
  }
  HRESULT GetKeyFrameRate(LONG*) override { return E_NOTIMPL; }
  HRESULT SetSettings(const BYTE*, LONG length) override {
    Call("codec settings " + std::to_string(length));
    return S_OK;
  }
  HRESULT GetSettings(BYTE*, LONG*) override { return E_NOTIMPL; }

 private:
  // Not counted: the owner contains this object, and a reference held here would keep the filter
  // alive for good.
  IUnknown* mOwner;
};

class TestWriter : public NullRenderer,
                   public IFileSinkFilter,
                   public IQtVideoInputSettings,
                   public IQtAudioInputSettings,
                   public IQtExportRates,
                   public IQtExportSettings,
                   public IWMHeaderInfo,
                   public IFilterTagSink {
 public:
  // Gives the class one set of the IUnknown methods, passed on to the owner. Each interface base
  // brings its own pure ones, and without this the class would stay abstract.
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    // The cast picks the base whose method table the caller expects. With several interface bases
    // the pointers differ, so returning plain this would send calls to the wrong methods.
    // GetInterface also adds the reference the caller must release.
    if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
    // Both ids get the same pointer, so the one switch hides the basic and the extended interface
    // together.
    if ((iid == IID_IQtVideoInputSettings || iid == IID_IQtVideoInputSettingsEx) && gAnswers.video)
      return GetInterface(static_cast<IQtVideoInputSettings*>(this), object);
    if (iid == IID_IQtAudioInputSettings && gAnswers.audio)
      return GetInterface(static_cast<IQtAudioInputSettings*>(this), object);
    // The dialog and configuration ids are answered with the rates pointer, which works only while
    // the method table of IQtExportRates begins with the methods of those two. They have their own
    // switch, so a test can hide them and leave the rates reachable.
    if ((iid == IID_IQtExportDialog || iid == IID_IQtExportConfig) && gAnswers.dialog)
      return GetInterface(static_cast<IQtExportRates*>(this), object);
    if (iid == IID_IQtExportRates && gAnswers.rates) return GetInterface(static_cast<IQtExportRates*>(this), object);
    if (iid == IID_IQtExportSettings && gAnswers.exportItfs)
      return GetInterface(static_cast<IQtExportSettings*>(this), object);
    // The pointer leads into the embedded member, but its reference is counted on the filter,
    // because the member forwards AddRef.
    if (iid == IID_IQtEncoderSettings && gAnswers.encoder)
      return GetInterface(static_cast<IQtEncoderSettings*>(&mEncoder), object);
    if (iid == IID_IWMHeaderInfo) return GetInterface(static_cast<IWMHeaderInfo*>(this), object);
    if (iid == IID_IFilterTagSink) return GetInterface(static_cast<IFilterTagSink*>(this), object);
    // An interface whose switch is off ends here too, so the caller sees the base class's answer,
    // just as for an id this filter has never heard of.
    return NullRenderer::NonDelegatingQueryInterface(iid, object);
  }
  // IFileSinkFilter
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    // Only the name is kept and nothing is created on disk, so any change a test sees in the
    // folder comes from the writer wrapper.
    gTold.file = com::Narrow(file);
    return S_OK;
  }
  HRESULT GetCurFile(LPWSTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  // Video and audio input settings
  HRESULT SetCodecType(OSType codec) override {
    Call("codec " + std::to_string(codec));
    return S_OK;
  }
  HRESULT SetQuality(BYTE percent) override {
    Call("video quality " + std::to_string(percent));
    return S_OK;
  }
  HRESULT GetCodecType(OSType*) override { return E_NOTIMPL; }
  HRESULT GetQuality(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetBitRate(LONG bits) override {
    Call("bitrate " + std::to_string(bits));
    return S_OK;
  }
  HRESULT GetBitRate(LONG*) override { return E_NOTIMPL; }
  HRESULT SetFlag(BYTE flag) override {
    Call("flag " + std::to_string(flag));
    return S_OK;
  }
  HRESULT GetFlag(BYTE*) override { return E_NOTIMPL; }
  // Export configuration, dialog and rates
  HRESULT SetConfigData(const BYTE*, LONG length) override {
    Call("config " + std::to_string(length));
    return S_OK;
  }
  // The two options succeed without a record, so the expected call lists do not depend on whether
  // a writer sets them.
  HRESULT SetConfigOption(LONG) override { return S_OK; }
  HRESULT SetConfigOption2(LONG) override { return S_OK; }
  HRESULT ShowSettingsDialog() override { return S_OK; }
  HRESULT SetWaitForData(bool wait) override {
    Call(wait ? "wait" : "no wait");
    return S_OK;
  }
  HRESULT SetVideoBitRate(LONG bits) override {
    Call("video bitrate " + std::to_string(bits));
    return S_OK;
  }
  HRESULT GetVideoBitRate(LONG*) override { return E_NOTIMPL; }
  HRESULT SetVideoQuality(BYTE percent) override {
    // Worded differently from the "video quality" of the input settings, so the list shows which
    // interface received the value.
    Call("quality " + std::to_string(percent));
    return S_OK;
  }
  HRESULT GetVideoQuality(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetAudioBitRate(LONG bits) override {
    Call("audio bitrate " + std::to_string(bits));
    return S_OK;
  }
  HRESULT GetAudioBitRate(LONG*) override { return E_NOTIMPL; }
  // Export settings
  HRESULT GetExporterSubtype(OSType*) override { return E_NOTIMPL; }
  HRESULT SetSettings(const BYTE* data, LONG length) override {
    // The bytes are copied because the caller's block need not outlive the call. A length of 0
    // gives an empty vector, which looks the same as before the call; the length field tells the
    // two apart.
    gTold.settings.assign(data, data + length);
    gTold.settingsLength = length;
    return S_OK;
  }
  HRESULT GetSettings(BYTE*, LONG*) override { return E_NOTIMPL; }
  // Header attributes and tags
  HRESULT GetAttributeCount(WORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetAttributeByIndex(WORD, WORD*, WCHAR*, WORD*, WMT_ATTR_DATATYPE*, BYTE*, WORD*) override {
    return E_NOTIMPL;
  }
  HRESULT GetAttributeByName(WORD*, LPCWSTR, WMT_ATTR_DATATYPE*, BYTE*, WORD*) override { return E_NOTIMPL; }
  HRESULT SetAttribute(WORD, LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, WORD length) override {
    const auto* text = reinterpret_cast<const WCHAR*>(value);
    EXPECT_EQ(type, WMT_TYPE_STRING);
    // The length is in bytes and includes the closing zero: the seven characters of "Title é" give
    // (7 + 1) * 2 = 16. A failed check here is charged to the running test, which goes on.
    EXPECT_EQ(length, (std::char_traits<char16_t>::length(text) + 1) * 2);
    gTold.attributes.emplace_back(com::Narrow(name), com::Narrow(text));
    return S_OK;
  }
  HRESULT AddTag(const char* name, const char* value) override {
    gTold.tags.emplace_back(name, value);
    return S_OK;
  }

 private:
  // The initializer runs after the base classes are built, so GetOwner already gives the right
  // owner.
  TestEncoderSettings mEncoder{GetOwner()};
};

// The MPEG and ffmpeg-family writers' filter: the encoding rates only.
class RatesWriter : public NullRenderer, public IFileSinkFilter, public IEncodeRates {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IFileSinkFilter) return GetInterface(static_cast<IFileSinkFilter*>(this), object);
    if (iid == IID_IEncodeRates) return GetInterface(static_cast<IEncodeRates*>(this), object);
    return NullRenderer::NonDelegatingQueryInterface(iid, object);
  }
  HRESULT SetFileName(LPCWSTR file, const AM_MEDIA_TYPE*) override {
    gTold.file = com::Narrow(file);
    return S_OK;
  }
  HRESULT GetCurFile(LPWSTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  // Encoding rates (MPEG and ffmpeg-family writers)
  HRESULT SetQuality(int quality) override {
    // The "rates" prefix keeps these entries apart from those of the QuickTime test writer, which
    // go into the same list.
    Call("rates quality " + std::to_string(quality));
    return S_OK;
  }
  HRESULT GetQuality(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetVideoBitRate(int bits) override {
    Call("rates video " + std::to_string(bits));
    return S_OK;
  }
  HRESULT GetVideoBitRate(int*) override { return E_NOTIMPL; }
  HRESULT SetAudioBitRate(int bits) override {
    Call("rates audio " + std::to_string(bits));
    return S_OK;
  }
  HRESULT GetAudioBitRate(int*) override { return E_NOTIMPL; }
};

class Writers : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The runtime is linked first, and if that fails
  // the assertion returns before any class is registered.
  static void SetUpTestSuite() {
    ASSERT_TRUE(dshow::LinkRuntime());
    com::RegisterClass(kTestWriter, &graphtest::CreateFilter<TestWriter>);
    com::RegisterClass(kRatesWriter, &graphtest::CreateFilter<RatesWriter>);
  }
  static void TearDownTestSuite() {
    com::UnregisterClass(kTestWriter);
    com::UnregisterClass(kRatesWriter);
  }
  void SetUp() override {
    // Both records are global and would otherwise carry over from the test before.
    gTold = Told();
    gAnswers = Answers();
    // On failure the rest of SetUp and the test body are skipped, while TearDown still runs.
    ASSERT_TRUE(graph.Create());
    // The QuickTime state is set by hand, so the tests give the same result whether or not
    // QuickTime is installed. Tests of a missing or old QuickTime change these two values
    // themselves.
    StQuickTime::sInitialized = 1;
    StQuickTime::sVersion = 0x07100000;
    CEngineSwitches::sCapturing = false;
  }
  void TearDown() override {
    graph.Release();
    StQuickTime::sInitialized = 0;
    StQuickTime::sVersion = 0;
    CEngineSwitches::sCapturing = false;
    // One test installs a lookup that refers to its own local vector. Left in place, it would
    // write to a dead object as soon as a later test configured an export.
    CFileOutputFilters2::sExportSettingsLookup = &CFileOutputFilters2::LookUpStoredExportSettings;
  }
  // Declared before the graph and so destroyed after it: the temporary folder is still there while
  // the graph is torn down.
  win32::testing::TempHome home;
  CDirectShowGraph graph;
};

// The file output set with its writer made but not created.
struct OutputProbe : CFileOutputFilters2 {
  // Puts the writer in place without calling Create, so a test can run ConfigureOutput and read
  // back the values the writer was given with no filter behind it. The set and the factory must
  // get the same type, since the set's decisions depend on it.
  explicit OutputProbe(CDirectShowGraph* graph, ESplitterType type) : CFileOutputFilters2(graph) {
    SetSplitterType(type);
    mOutput = UFilterUtils2::CreateOutput(graph, type);
  }
};

TEST_F(Writers, TheFactoryMakesTheWriterOfEachFormat) {
  struct Case {
    int type;
    const char* name;
    const std::type_info& cls;
  };
  const Case cases[] = {
      {350, "Standard File Writer", typeid(CStandardFileWriter)},
      {500, "Standard File Writer", typeid(CStandardFileWriter)},
      {1600, "Standard File Writer", typeid(CStandardFileWriter)},
      {200, "WMV Writer", typeid(CWmCodecFileWriter2)},
      {252, "WMV Writer", typeid(CWmProfileResizingWithBitrateFileWriter2)},
      {410, "Halvind MPEG Writer", typeid(CHalvindMpegWriter)},
      {600, "QuickTime Writer", typeid(CQuickTimeFileWriter)},
      {611, "QuickTime DV Export", typeid(CQuickTimeDvExportWriter)},
      {650, "QuickTime AIF Export", typeid(CQuickTimeAifExportWriter)},
      {662, "QuickTime iPhone Export", typeid(CQuickTimeiPhoneExportWriter)},
      {670, "QuickTime AVI Export", typeid(CQuickTimeAviExportWriter)},
      {900, "Ombrelle File Writer", typeid(CFileWriter)},
      {1000, "RealMedia Writer", typeid(CRealFileWriter)},
      {1700, "File Writer", typeid(CImageFileWriter)},
      {1800, "File Writer", typeid(CFtpFileWriter)},
      {2041, "ff FLV Writer", typeid(CffWriter)},
  };
  for (const Case& c : cases) {
    // The caller owns the writer, hence the delete at the end of the loop. The null check must be
    // an assertion, because the lines after it dereference the pointer.
    COutputFilter* writer = UFilterUtils2::CreateOutput(&graph, static_cast<ESplitterType>(c.type));
    ASSERT_NE(writer, nullptr) << c.type;
    // typeid gives the exact class of the object, so a format that got a base or derived class of
    // the expected one fails here, where a dynamic_cast would accept a derived one.
    EXPECT_EQ(typeid(*writer), c.cls) << c.type;
    EXPECT_STREQ(writer->GetName().c_str(), c.name) << c.type;
    EXPECT_EQ(writer->GetFilter(), nullptr) << "not yet created";
    delete writer;
  }
  for (int type : {0, 800, 1430, 1440})
    EXPECT_EQ(UFilterUtils2::CreateOutput(&graph, static_cast<ESplitterType>(type)), nullptr) << type;
  // The first character sits in the highest byte: 0x56 is V, 0x66 is f, 0x57 is W and 0x20 the
  // space that fills the fourth place. The subtype belongs to the class, so the writer need not be
  // created to ask for it.
  EXPECT_EQ(CQuickTimeAviExportWriter(&graph, "x").GetExporterSubtype(), 0x56665720u) << "'VfW '";
  EXPECT_EQ(CQuickTimeMp4ExportWriter(&graph, "x").GetExporterSubtype(), MakeOsType("mpg4"));
}

TEST_F(Writers, TheMultiplexerComesFromTheFormatTable) {
  CFormatTypes table;
  std::unique_ptr<CMuxFilter> mp3(UFilterUtils2::CreateMultiplexer(&graph, kSplitterMp3));
  ASSERT_NE(mp3, nullptr);
  EXPECT_STREQ(mp3->GetName().c_str(), "Mux");
  EXPECT_EQ(mp3->GetId(), mediafilters::CLSID_Mp3Mux);
  EXPECT_EQ(UFilterUtils2::CreateMultiplexer2(&graph, kSplitterMp3), nullptr) << "no second multiplexer";
  EXPECT_EQ(UFilterUtils2::CreateMultiplexer(&graph, kSplitter3gp), nullptr) << "the writer alone";
}

TEST_F(Writers, AnEncoderWriterNeedsQuickTimeAndBothInputSettings) {
  // Builds a fresh writer for each attempt, so no case inherits a filter from the one before. A
  // writer used as a temporary is gone at the end of its statement, but what its filter recorded
  // stays in gTold.
  auto make = [this] {
    auto* writer = new CQuickTimeFileWriter(&graph, "QuickTime Writer");
    writer->SetId(kTestWriter);
    writer->SetFilePath("/out/clip.mov");
    // Had the encoder settings been told, "key frame 12" would stand in the list. The expected
    // list below has only "wait", which shows that the interval was held back.
    writer->SetKeyFrame(12);
    return std::unique_ptr<CQuickTimeFileWriter>(writer);
  };
  {
    auto writer = make();
    EXPECT_TRUE(writer->Create());
    EXPECT_EQ(gTold.file, "/out/clip.mov");
    // Without the QuickTime codec lists only the export dialog is told.
    EXPECT_EQ(gTold.calls, std::vector<std::string>{"wait"});
  }
  gAnswers.audio = false;
  EXPECT_FALSE(make()->Create()) << "the audio input settings are required";
  // Everything is switched on again before the next interface is taken away, so each failure has a
  // single cause.
  gAnswers = Answers();
  gAnswers.video = false;
  EXPECT_FALSE(make()->Create()) << "the video input settings are required";
  gAnswers = Answers();
  StQuickTime::sInitialized = 0;
  // The earlier attempts left their path in the record. Only after clearing it does an empty file
  // name prove that this attempt made no filter.
  gTold = Told();
  EXPECT_FALSE(make()->Create());
  EXPECT_EQ(gTold.file, "") << "no filter without QuickTime";
  StQuickTime::sInitialized = 1;
  CEngineSwitches::sCapturing = true;
  gTold = Told();
  EXPECT_TRUE(make()->Create());
  EXPECT_TRUE(gTold.calls.empty()) << "no waiting for data while capturing";
}

TEST_F(Writers, AnExportWriterHandsOnItsSettingsAndRates) {
  CHandle settings;
  settings.Append("\x01\x02\x03", 3);
  {
    CQuickTimeMovExportWriter writer(&graph, "QuickTime Export");
    writer.SetId(kTestWriter);
    writer.SetExportSettings(settings);
    writer.SetQuality(80);
    writer.SetVideoBitrate(900000);
    writer.SetAudioBitrate(96000);
    ASSERT_TRUE(writer.Create());
    EXPECT_EQ(gTold.settings, (std::vector<BYTE>{1, 2, 3}));
    // The same three bytes travel twice: once as configuration data, recorded here as "config 3",
    // and once through the export settings, compared above. The list also fixes the order:
    // configuration, waiting, then video bit rate, quality and audio bit rate.
    EXPECT_EQ(gTold.calls, (std::vector<std::string>{"config 3", "wait", "video bitrate 900000", "quality 80",
                                                     "audio bitrate 96000"}));
  }
  gTold = Told();
  {
    CQuickTimeMp4ExportWriter writer(&graph, "QuickTime MP4 Export");
    writer.SetId(kTestWriter);
    ASSERT_TRUE(writer.Create());
    // No settings were given to this writer. The length went from -1 to 0, so the call was made
    // with an empty block, not left out.
    EXPECT_EQ(gTold.settingsLength, 0) << "an empty block is handed on too";
  }
  gAnswers.exportItfs = gAnswers.dialog = gAnswers.rates = false;
  {
    CQuickTime3gpExportWriter writer(&graph, "QuickTime 3GP Export");
    writer.SetId(kTestWriter);
    EXPECT_TRUE(writer.Create()) << "every interface is optional";
  }
  gAnswers = Answers();
  StQuickTime::sVersion = 0x06000000;
  CQuickTimeMovExportWriter mov(&graph, "QuickTime Export");
  mov.SetId(kTestWriter);
  EXPECT_FALSE(mov.Create()) << "QuickTime 6.0 is too old for the export engine";
  CQuickTimeAviExportWriter avi(&graph, "QuickTime AVI Export");
  avi.SetId(kTestWriter);
  EXPECT_TRUE(avi.Create()) << "the AVI export needs no version";
  CEngineSwitches::sCapturing = true;
  gTold = Told();
  // The writer already holds a filter from the Create above. It is released first so that the next
  // Create makes a new one and passes on its settings again, now in the capturing state.
  avi.Release();
  ASSERT_TRUE(avi.Create());
  // Counts the one entry instead of comparing the list, so other calls do not matter here.
  EXPECT_EQ(std::count(gTold.calls.begin(), gTold.calls.end(), "wait"), 0);
}

TEST_F(Writers, StoredExportSettingsReachEveryExportWriter) {
  std::vector<std::pair<int, bool>> asked;
  // The lookup stands in for the stored settings. It notes which format was asked for and how,
  // then appends two bytes and reports success. It holds a reference to a local vector, so it must
  // not outlive this test; TearDown puts the real lookup back.
  CFileOutputFilters2::sExportSettingsLookup = [&asked](const CFileOutputFilters2::ExportQuery& q, CHandle& s) {
    asked.emplace_back(int(q.type), q.exact);
    s.Append("\x07\x08", 2);
    return true;
  };
  // Rough lookups for the movie, DV, 3GP and AVI exports; the exact one for
  // MP4 and the device formats, whose writers get the bytes too.
  const std::pair<int, bool> cases[] = {{601, false}, {610, false}, {631, false}, {670, false},
                                        {640, true},  {660, true},  {661, true},  {662, true}};
  for (const auto& [type, exact] : cases) {
    asked.clear();
    OutputProbe set(&graph, static_cast<ESplitterType>(type));
    set.SetVideoQuality(70);
    set.ConfigureOutput();
    // The whole list is compared, so a second lookup for the same format, for instance a rough one
    // after an exact one, would fail as well.
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{type, exact}})) << type;
    // Casts to the base class shared by the export writers. A format served by another kind of
    // writer gives null and stops the test before the settings are read.
    auto* writer = dynamic_cast<CQtExportFilterWriter*>(set.GetOutput());
    ASSERT_NE(writer, nullptr) << type;
    EXPECT_EQ(writer->GetExportSettings().GetSize(), 2u) << type;
  }
}

TEST_F(Writers, TheMpegWriterGetsItsValuesAndHandsThemToItsFilter) {
  // Each pair is a format and the stream code expected for it with the TV type set in the loop.
  const std::pair<int, int> streams[] = {{300, 0}, {310, 5}, {400, 2}, {410, 6}, {420, 7}};
  for (const auto& [type, stream] : streams) {
    OutputProbe set(&graph, static_cast<ESplitterType>(type));
    set.SetTvType(kTvNtsc);
    set.SetWantsVideo(false);
    set.SetVideoWidth(352);
    set.SetVideoHeight(288);
    set.SetVideoBitrate(1150000);
    set.SetVideoQuality(60);
    set.SetAudioSampleRate(44100);
    set.SetAudioBitrate(224000);
    set.ConfigureOutput();
    auto* mpeg = dynamic_cast<CHalvindMpegWriter*>(set.GetOutput());
    ASSERT_NE(mpeg, nullptr);
    EXPECT_EQ(mpeg->GetFormat(), type);
    EXPECT_EQ(mpeg->GetStreamLayout(), 2) << "audio only";
    EXPECT_EQ(mpeg->GetWidth(), 352);
    EXPECT_EQ(mpeg->GetVideoBitrate(), 1150000u);
    EXPECT_EQ(mpeg->GetAudioBitrate(), 224000u);
    // Uses the TV type read back from the writer, so this also checks that the set handed it on.
    EXPECT_EQ(CHalvindMpegWriter::GetStreamCode(type, mpeg->GetTvType()), stream);
  }
  // The code depends on the TV type as well as the format: 310 gives 5 in the loop and 1 here. A
  // pair without a code gives -1, as 420 does with TV type 0 although it has 7 above.
  EXPECT_EQ(CHalvindMpegWriter::GetStreamCode(310, 2), 1);
  EXPECT_EQ(CHalvindMpegWriter::GetStreamCode(420, 0), -1);

  CHalvindMpegWriter absent(&graph, "Halvind MPEG Writer");
  EXPECT_FALSE(absent.Create()) << "the outside filter is not installed";
  CHalvindMpegWriter mpeg(&graph, "Halvind MPEG Writer");
  mpeg.SetId(kRatesWriter);
  mpeg.SetVideoQuality(60);
  mpeg.SetVideoBitrate(1150000);
  mpeg.SetAudioBitrate(224000);
  ASSERT_TRUE(mpeg.Create());
  // The loop only configured its writers and created no filter, so the list holds just the calls
  // of this one Create, in the order quality, video, audio.
  EXPECT_EQ(gTold.calls, (std::vector<std::string>{"rates quality 60", "rates video 1150000", "rates audio 224000"}));
}

TEST_F(Writers, TheStandardWriterReplacesAnEarlierFile) {
  const std::string path = (fs::path(home.Root()) / "old.mp3").string();
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the writer has to remove it.
  std::ofstream(path) << "old";
  CStandardFileWriter writer(&graph, "Standard File Writer");
  writer.SetId(kTestWriter);
  writer.SetFilePath(path.c_str());
  ASSERT_TRUE(writer.Create());
  // The test filter never touches the disk, so the old file can only have been removed by the
  // writer itself, before or during Create.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(gTold.file, path);
}

TEST_F(Writers, AutomaticNamesCarryTheLocalTime) {
  // tm counts years from 1900 and months from 0, so month 4 comes out as 05. Day, hour, minute and
  // second are padded to two digits: 7 becomes 07.
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 4;
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 3;
  time.tm_sec = 5;
  EXPECT_EQ(CFileOutputFilters2::MakeAutoName("/out/clip.avi", time), "/out/clip_2024_05_07_09_03_05.avi");
  // A year of five digits is written in full, so the name grows by one character instead of losing
  // a digit.
  time.tm_year = 12345 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 59;
  time.tm_sec = 10;
  EXPECT_EQ(CFileOutputFilters2::MakeAutoName("/out/clip.avi", time), "/out/clip_12345_12_31_23_59_10.avi");

  // A fixed clock, so the expected name does not depend on when the test runs. The year 124 is
  // 2024 counted from 1900.
  CFileOutputFilters2::sLocalTime = [] {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 4, t.tm_mday = 7, t.tm_hour = 9, t.tm_min = 3, t.tm_sec = 5;
    return t;
  };
  CFileOutputFilters2 set(&graph);
  set.SetFilePath("/out/clip.mov");
  set.SetFileAutoNaming(true);
  // Works out both paths at once. The time goes into the final name only, while the temporary
  // keeps the plain name with " temp" before the extension.
  set.UseFilePath();
  EXPECT_STREQ(set.GetFinalFilePath().c_str(), "/out/clip_2024_05_07_09_03_05.mov");
  EXPECT_STREQ(set.GetTempFilePath().c_str(), "/out/clip temp.mov") << "from the path asked for";
}

TEST_F(Writers, TemporariesGetANameNoOtherFileHasAndOnlyOursAreDeleted) {
  const std::string out = (fs::path(home.Root()) / "clip.mov").string();
  const std::string taken = (fs::path(home.Root()) / "clip temp.mov").string();
  std::ofstream(taken) << "the user's own file";
  // The first choice, "clip temp.mov", is taken by the file above, so the name gets a 2. Claiming
  // also creates the file, which keeps the name from being taken by someone else in the meantime.
  const std::string claimed = UTemporaryFiles::Claim(out);
  EXPECT_EQ(claimed, (fs::path(home.Root()) / "clip temp 2.mov").string());
  EXPECT_TRUE(fs::exists(claimed));
  EXPECT_FALSE(UTemporaryFiles::Delete(taken)) << "not ours";
  EXPECT_TRUE(fs::exists(taken));
  EXPECT_TRUE(UTemporaryFiles::Delete(claimed));
  EXPECT_FALSE(fs::exists(claimed));
  // A successful delete gives up the claim as well, so a file that later appears under the same
  // name is not treated as ours.
  EXPECT_FALSE(UTemporaryFiles::Delete(claimed)) << "once only";
  // The folder does not exist, so no file can be made there. Claim reports this with an empty
  // string, which callers have to check before using the path.
  EXPECT_EQ(UTemporaryFiles::Claim((fs::path(home.Root()) / "missing" / "clip.mov").string()), "");
}

TEST_F(Writers, APostProcessedFormatWritesIntoItsClaimedTemporary) {
  CFormatTypes table;
  CFormatType* row = table.FindFileType(kSplitterMovExport);
  ASSERT_NE(row, nullptr);
  // The row is changed in place. The set below is never handed this table, so the flag reaches it
  // through state the two share.
  row->SetPostProcessingFlag(1);
  const std::string out = (fs::path(home.Root()) / "clip.mov").string();
  const std::string temp = (fs::path(home.Root()) / "clip temp.mov").string();
  {
    OutputProbe set(&graph, kSplitterMovExport);
    set.SetFilePath(out.c_str());
    set.SetFileOption(kFileReplaceOverwrite);
    // No multiplexer and no writer filter: the preparation still claims the
    // temporary before it creates anything.
    EXPECT_TRUE(set.PrepareOutput(nullptr));
    EXPECT_STREQ(set.GetTempFilePath().c_str(), temp.c_str());
    // With the flag on, the graph is pointed at the temporary, and the path asked for stays free
    // for the later step. With the flag off, further down, the same question gives the final path
    // and no temporary appears.
    EXPECT_STREQ(set.GetDirectShowGraphFilePath().c_str(), temp.c_str());
    EXPECT_TRUE(UTemporaryFiles::IsClaimed(temp));
    set.DeleteTempFile();
    EXPECT_FALSE(fs::exists(temp));
  }
  row->SetPostProcessingFlag(0);
  OutputProbe plain(&graph, kSplitterMovExport);
  plain.SetFilePath(out.c_str());
  plain.SetFileOption(kFileReplaceOverwrite);
  EXPECT_TRUE(plain.PrepareOutput(nullptr));
  EXPECT_STREQ(plain.GetDirectShowGraphFilePath().c_str(), out.c_str());
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(Writers, ThePictureUploadNeverAsksAboutAnExistingFile) {
  const std::string out = (fs::path(home.Root()) / "shot.jpg").string();
  std::ofstream(out) << "x";
  CFileOutputFilters2 set(&graph);
  set.SetFilePath(out.c_str());
  set.SetFileOption(kFileReplaceAsk);
  set.UseFilePath();
  EXPECT_FALSE(set.CanCreateFile()) << "no prompter: the answer is no";
  // The file and the ask option stay as they were. The format alone turns the answer from no to
  // yes.
  set.SetSplitterType(kSplitterImageUpload);
  EXPECT_TRUE(set.CanCreateFile());
}

TEST_F(Writers, TheStartTimeReachesTheShiftersIn100NsUnits) {
  CFileOutputFilters2 set(&graph);
  EXPECT_FALSE(set.NeedVideoTimeShift());
  set.SetStartTime(1.5);
  EXPECT_TRUE(set.NeedAudioTimeShift());
  // 1.5 seconds times 10,000,000 units per second is 15,000,000. The result is rounded to whole
  // units: 0.00000004 seconds is 0.4 units and becomes 0, while 0.00000005 is 0.5 and becomes 1.
  EXPECT_DOUBLE_EQ(set.GetStartTimeUnits(), 15000000.0);
  set.SetStartTime(0.00000004);
  EXPECT_DOUBLE_EQ(set.GetStartTimeUnits(), 0.0);
  set.SetStartTime(0.00000005);
  EXPECT_DOUBLE_EQ(set.GetStartTimeUnits(), 1.0);
}

TEST_F(Writers, WindowsMediaAttributesFollowTheTableAndNameTheTool) {
  CDirectShowFilter filter(&graph, "WMV Writer");
  filter.SetId(kTestWriter);
  ASSERT_TRUE(filter.Create());
  CMediaTags tags;
  tags.AddValue("COM", "a comment");
  tags.AddValue("TT2", "Title \u00e9");
  tags.AddValue("XYZ", "no attribute");
  tags.AddValue("TRK", "7");
  // The result is false even though five attributes arrive, so what was written is judged by the
  // filter's record and not by the return value.
  EXPECT_FALSE(CWmTagAttributes(&filter).WriteTags(tags));
  // Three of the four tags have an attribute and the two tool entries are added to them; XYZ has
  // none and is dropped.
  ASSERT_EQ(gTold.attributes.size(), 5u);
  std::vector<std::string> names;
  for (const auto& a : gTold.attributes) names.push_back(a.first);
  // In the list's order (the tags keep their ids sorted).
  EXPECT_EQ(names,
            (std::vector<std::string>{"Description", "WM/TrackNumber", "Title", "WM/ToolName", "WM/ToolVersion"}));
  EXPECT_EQ(gTold.attributes[2].second, "Title \u00e9");
  gTold = Told();
  EXPECT_FALSE(CWmTagAttributes(&filter).WriteTags(CMediaTags()));
  ASSERT_EQ(gTold.attributes.size(), 2u) << "the tool even without tags";
  EXPECT_EQ(gTold.attributes[0].first, "WM/ToolName");
  EXPECT_FALSE(gTold.attributes[1].second.empty());

  EXPECT_FALSE(CFilterTagWriter(&filter).WriteTags(tags));
  ASSERT_EQ(gTold.tags.size(), 4u);
  // The ids are sorted as COM, TRK, TT2, XYZ, which puts TRK at index 1 although it was added
  // last.
  EXPECT_EQ(gTold.tags[1], (std::pair<std::string, std::string>{"TRK", "7"}));
  EXPECT_EQ(gTold.tags[3], (std::pair<std::string, std::string>{"XYZ", "no attribute"})) << "the sink takes all";
  CDirectShowFilter none(&graph, "none");
  EXPECT_FALSE(CFilterTagWriter(&none).WriteTags(tags)) << "no filter, nothing written";
  filter.Release();
}

TEST_F(Writers, TheDllDirectoryLoaderFindsNoSystemLibraryByName) {
  CDllDirectoryLibrary library;
  EXPECT_FALSE(library.LoadLibraryA()) << "a bare name is never looked up";
  // After a refused load the function pointer stays null, so it has to be tested before a call.
  EXPECT_EQ(library.GetSetDllDirectory(), nullptr);
}

}  // namespace

namespace {

// The video decisions of the multiplex set for a declared input (no chain).
struct VideoCase {
  const char* what;
  int type;
  // The size the input is declared to have, followed by the size asked for; the two are compared
  // to decide on scaling.
  WORD inWidth, inHeight;
  WORD width, height;
  bool keep;
  EImageRotation rotation;
  // The crop is given as edges and not as a size: left 16 and right 176 make a width of 160.
  WORD cropLeft, cropTop, cropRight, cropBottom;
  // The expected answer of NeedScaler, followed by the size and the crop flag it should leave in
  // its reference arguments.
  bool need;
  WORD outWidth, outHeight;
  bool cropped;
};

TEST_F(Writers, TheMultiplexSetDecidesScalerSizeAndCrop) {
  CFormatTypes table;
  const auto r0 = static_cast<EImageRotation>(0), r1 = static_cast<EImageRotation>(1);
  // In the turned case the 640 by 480 asked for is ignored, and the input's 320 by 240 is swapped
  // to 240 by 320. The crop in the last row gives 176 - 16 = 160 by 128 - 8 = 120. A crop from 10
  // to 10 has no width and is dropped.
  const VideoCase cases[] = {
      {"same size, same aspect", 500, 320, 240, 320, 240, false, r0, 0, 0, 0, 0, false, 320, 240, false},
      {"other size", 500, 320, 240, 640, 480, false, r0, 0, 0, 0, 0, true, 640, 480, false},
      {"keep size turned on its side", 500, 320, 240, 640, 480, true, r1, 0, 0, 0, 0, true, 240, 320, false},
      {"profile 251 takes the input's size", 251, 320, 240, 640, 480, false, r0, 0, 0, 0, 0, true, 320, 240, false},
      {"crop of zero width ignored", 500, 320, 240, 320, 240, false, r0, 10, 0, 10, 200, false, 320, 240, false},
      {"crop as large as the input ignored", 500, 320, 240, 320, 240, false, r0, 0, 0, 320, 240, false, 320, 240,
       false},
      {"crop kept in size", 500, 320, 240, 320, 240, true, r0, 16, 8, 176, 128, true, 160, 120, true},
  };
  for (const VideoCase& c : cases) {
    CFileOutputFilters2 set(&graph);
    set.SetSplitterType(static_cast<ESplitterType>(c.type));
    set.SetVideoInWidth(c.inWidth);
    set.SetVideoInHeight(c.inHeight);
    // Both ratios are equal in every row, so none of the answers comes from a change of aspect.
    set.SetVideoInputAspectRatio(4.0 / 3.0);
    set.SetVideoOutputAspectRatio(4.0 / 3.0);
    set.SetVideoKeepSize(c.keep);
    set.SetVideoRotation(c.rotation);
    set.SetVideoCropLeft(c.cropLeft);
    set.SetVideoCropTop(c.cropTop);
    set.SetVideoCropRight(c.cropRight);
    set.SetVideoCropBottom(c.cropBottom);
    // Copies, because NeedScaler takes the size by reference and overwrites it with the size it
    // decides on.
    WORD width = c.width, height = c.height;
    set.SetVideoWidth(width);
    set.SetVideoHeight(height);
    bool cropped = false;
    // Windows Media types take the input size as it is (251) before rounding.
    if (c.type == 250 || c.type == 251) width = c.inWidth, height = c.inHeight;
    // The null chain leaves only the declared input to go by. For 251 the size passed in already
    // equals the input, and the answer is still yes.
    EXPECT_EQ(set.NeedScaler(nullptr, width, height, cropped), c.need) << c.what;
    EXPECT_EQ(width, c.outWidth) << c.what;
    EXPECT_EQ(height, c.outHeight) << c.what;
    EXPECT_EQ(cropped, c.cropped) << c.what;
  }
  CFileOutputFilters2 dv(&graph);
  dv.SetSplitterType(kSplitterAvi);
  dv.SetVideoCodecName("DV Video Encoder", "");
  dv.SetVideoInWidth(720);
  dv.SetVideoInHeight(480);
  // Differs from the 720 by 480 input, which leads to scaling in the "other size" row above, so
  // the no below comes from the DV format and encoder name.
  WORD width = 320, height = 240;
  bool cropped = false;
  EXPECT_FALSE(dv.NeedScaler(nullptr, width, height, cropped)) << "DV outputs never scale with the DV encoder";
  EXPECT_EQ(dv.GetColor(nullptr), kColorUyvy);
}

TEST_F(Writers, TheMultiplexSetRegulatesFrameRatesButNotForWindowsMedia) {
  CFormatTypes table;
  struct Case {
    int type;
    bool keep;
    double rate, declared;
    bool regulate;
    bool need;
    // The rate expected back, also when no regulator is needed: with the input's rate kept, the
    // 29.97 asked for is replaced by the declared 25.
    double out;
  } cases[] = {
      {500, false, 0, 25, true, true, 30.0},     // no rate asked: 30
      {500, true, 29.97, 25, false, false, 25},  // keep the input's
      {500, false, 25, 25, true, true, 25},      // always regulate
      {500, false, 25, 25, false, true, 25},     // the declared rate is not the stream's: restamped
      {200, false, 15, 25, true, false, 15},     // Windows Media never
      {252, false, 15, 25, true, false, 15},
  };
  for (const Case& c : cases) {
    CFileOutputFilters2 set(&graph);
    set.SetSplitterType(static_cast<ESplitterType>(c.type));
    set.SetVideoKeepFrameRate(c.keep);
    set.SetVideoInFrameRate(c.declared);
    set.SetVideoRegulateTimecode(c.regulate);
    set.SetVideoFrameRate(c.rate);
    // Starts at 0, which no case expects, so a rate that was never filled in would show. The
    // restamp flag is only needed as an argument and is not compared.
    double rate = 0;
    bool restamp = true;
    EXPECT_EQ(set.NeedPulseRegulator(nullptr, rate, restamp), c.need) << c.type << " " << c.rate;
    EXPECT_DOUBLE_EQ(rate, c.out) << c.type << " " << c.rate;
  }
  CFileOutputFilters2 set(&graph);
  // The device name in the second argument decides: the codec name is refused with it and stays
  // empty, while the next pair is stored.
  set.SetAudioCodecName("Some Codec", "Dummy device");
  EXPECT_STREQ(set.GetAudioCodecName().c_str(), "") << "a dummy device is not taken";
  set.SetAudioCodecName("Lame", "lame device");
  EXPECT_STREQ(set.GetAudioCodecName().c_str(), "Lame");
  // The quality is held within 1 to 99: 0 is raised to 1, 100 is lowered to 99, and 50 passes
  // unchanged.
  EXPECT_EQ(CMultiplexOutputFilters2::LimitQuality(0), 1);
  EXPECT_EQ(CMultiplexOutputFilters2::LimitQuality(100), 99);
  EXPECT_EQ(CMultiplexOutputFilters2::LimitQuality(50), 50);
  // This set never had a writer made for it, so both questions must cope with its absence and give
  // an empty status and a bit rate of 0.
  EXPECT_EQ(set.GetStatus(), CString()) << "no writer, no status";
  EXPECT_EQ(set.GetBitrate(), 0u);
}

}  // namespace
