// The chain decisions, as tables over test filters registered under the
// class ids the chains and sets create: which decoder of a preference list a
// stream gets (media types outer, list inner, the crash guard), when a colour
// converter, a last-chance converter, a resampler, a scaler or a pulse
// regulator is placed, and how the NIL and decoding sets end their pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/OutputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/graph/OwnFilters.h"
#include "graphengine/graph/TransformChain.h"
#include "graphengine/testing/graph_sets_support.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/dshow/guids.h"

namespace {

using namespace setstest;

// Each test fills two global tables, builds a source from them and lets a chain or an output set
// connect it. gWorld says which classes can be created, what they accept and what they put out,
// and it counts creations; gStreams describes the pins of the source. An entry has to be there
// before the filter it describes is created. The input set hands out pins, the code under test
// adds filters behind them, and the test reads back parts, pins and counters. One graph serves all
// rows of a test, so a row must free what it connected.
constexpr CLSID kRefusing = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B1");
constexpr CLSID kPicky = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B2");
constexpr CLSID kMissing = dshow::MakeGuid("6A1E0001-3C2B-4D5E-8F70-1122334455B3");
// The last-chance converter is created under the stock class id, so the test's converter is
// registered in its place.
constexpr CLSID kLastChance = CLSID_Colour;
// The first group is a FOURCC read as a little-endian number: 'T', 'S', 'T', 'A' gives 0x41545354.
// The stream types below carry the same code as their compression, so a subtype and its FOURCC
// have to change together.
constexpr GUID kSubA = dshow::MakeGuid("41545354-0000-0010-8000-00AA00389B71");
constexpr GUID kSubB = dshow::MakeGuid("42545354-0000-0010-8000-00AA00389B71");
constexpr GUID kSubC = dshow::MakeGuid("43545354-0000-0010-8000-00AA00389B71");
constexpr DWORD kYuy2 = MAKEFOURCC('Y', 'U', 'Y', '2');
constexpr DWORD kUyvy = MAKEFOURCC('U', 'Y', 'V', 'Y');

// A video chain whose decoders come from the test's own list.
class ListChain : public CVideoTransformChain {
 public:
  ListChain(CDirectShowGraph* graph, CFilterPin* pin, CDecoderInfo* info)
      : CVideoTransformChain(graph, pin), mInfo(info) {}
  // ConnectDecoder gets its preference list through this virtual, which is how a test's own
  // entries reach it.
  CDecoderInfo* GetDecoderInfo() override { return mInfo; }

 private:
  // Borrowed, neither copied nor deleted here: the list has to outlive the chain, so a test
  // declares it first.
  CDecoderInfo* mInfo;
};

// Registers the classes and resets the shared tables for each test. Registering only makes a class
// known; gWorld.present decides whether it can be created. Converters therefore start out
// registered but not installed, while the renderers and the source are installed from the start.
class Chains : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    // The reset comes before the inserts below. The tables are globals, so counts and installed
    // classes of an earlier test would otherwise carry over.
    gWorld = World();
    gStreams.clear();
    Register<kTestSource, TestSource>();
    // Ids are collected for TearDown. A class registered below without an entry here would stay in
    // the class table after the test; the test source is the exception, which TearDown names
    // itself.
    for (const CLSID* id :
         {&kRefusing, &kPicky, &kMissing, &kLastChance, &ownfilters::kColorConverter, &ownfilters::kVideoScaler,
          &ownfilters::kPulseRegulator, &ownfilters::kAudioResampler, &ownfilters::kAcmWrapper})
      registered.push_back(*id);
    com::RegisterClass(kRefusing, &Make<kRefusing, Converter>);
    com::RegisterClass(kPicky, &Make<kPicky, Converter>);
    com::RegisterClass(kMissing, &Make<kMissing, Converter>);
    com::RegisterClass(kLastChance, &Make<kLastChance, Converter>);
    com::RegisterClass(ownfilters::kColorConverter, &Make<ownfilters::kColorConverter, Converter>);
    com::RegisterClass(ownfilters::kVideoScaler, &Make<ownfilters::kVideoScaler, Converter>);
    com::RegisterClass(ownfilters::kPulseRegulator, &Make<ownfilters::kPulseRegulator, Converter>);
    com::RegisterClass(ownfilters::kAudioResampler, &Make<ownfilters::kAudioResampler, Converter>);
    com::RegisterClass(ownfilters::kAcmWrapper, &Make<ownfilters::kAcmWrapper, Converter>);
    for (const CLSID* id :
         {&ownfilters::kVideoMixingRenderer9, &ownfilters::kVideoMixingRenderer7, &ownfilters::kVideoRenderer,
          &ownfilters::kDirectSoundRenderer, &mediafilters::CLSID_UntimedRenderer}) {
      registered.push_back(*id);
      gWorld.present.insert(*id);
    }
    com::RegisterClass(ownfilters::kVideoMixingRenderer9, &Make<ownfilters::kVideoMixingRenderer9, Renderer>);
    com::RegisterClass(ownfilters::kVideoMixingRenderer7, &Make<ownfilters::kVideoMixingRenderer7, Renderer>);
    com::RegisterClass(ownfilters::kVideoRenderer, &Make<ownfilters::kVideoRenderer, Renderer>);
    com::RegisterClass(ownfilters::kDirectSoundRenderer, &Make<ownfilters::kDirectSoundRenderer, Renderer>);
    com::RegisterClass(mediafilters::CLSID_UntimedRenderer, &Make<mediafilters::CLSID_UntimedRenderer, Renderer>);
    gWorld.present.insert(kTestSource);
    ASSERT_TRUE(graph.Create());
  }
  void TearDown() override {
    for (const CLSID& id : registered) com::UnregisterClass(id);
    com::UnregisterClass(kTestSource);
  }
  // The id is a template argument so that the lambda needs no capture and can serve as a plain
  // factory function, like the Make instances above, while still counting under its own id.
  template <const CLSID& id, class F>
  void Register() {
    com::RegisterClass(id, [](IUnknown* outer, HRESULT* result) -> IUnknown* {
      ++gWorld.created[id];
      return graphtest::CreateAs(outer, result, new F());
    });
  }
  // The source of the streams set so far, with its pins collected.
  void MakeSource(TestInputSet& input) { ASSERT_TRUE(input.CreateAndConnect()) << input.GetErrorText().c_str(); }

  std::vector<CLSID> registered;
  win32::testing::TempHome home;
  // Declared after home, so the graph is destroyed while the temporary home still exists.
  CDirectShowGraph graph;
};

// The second row step by step: for A the refusing decoder is made and fails, the picky one is
// skipped by its mark and the missing one cannot be made. For B the refusing one is made again and
// fails, then the picky one connects. That gives 2 and 1 trials.
TEST_F(Chains, DecodersAreTriedPerMediaTypeInListOrderBehindTheCrashGuard) {
  struct Row {
    const char* what;
    std::vector<GUID> pickyCrashed;  // subtypes the picky decoder once crashed on
    bool connected;
    int refusingTrials, pickyTrials;
  };
  // The source pin offers A, B and C; the picky decoder takes only B, which
  // the connection (made without a type) finds whatever type is being tried.
  const Row rows[] = {
      {"the first list entry that takes the stream wins", {}, true, 1, 1},
      {"a crash mark for the first type defers the decoder to the next", {kSubA}, true, 2, 1},
      {"marked for every type it is never made: 3 types x the list", {kSubA, kSubB, kSubC}, false, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The expected trials are per row, so the counts start from zero each time.
    gWorld.created.clear();
    gWorld.present = {kTestSource, kRefusing, kPicky, mediafilters::CLSID_UntimedRenderer};
    // An entry with an empty list refuses every type. That differs from having no entry, as with
    // the colour converter in the render-set test, which takes YUY2 unasked.
    gWorld.takes[kRefusing] = {};
    gWorld.takes[kPicky] = {kSubB};
    gWorld.output[kPicky] = Rgb32Type(160, 120, 400000);
    gStreams = {StreamSpec{}};
    gStreams[0].plan.type = VideoType(kSubA, MAKEFOURCC('T', 'S', 'T', 'A'), 24);
    gStreams[0].extra = {VideoType(kSubB, MAKEFOURCC('T', 'S', 'T', 'B'), 24),
                         VideoType(kSubC, MAKEFOURCC('T', 'S', 'T', 'C'), 24)};
    CDecoderInfo list;
    // The rows share this file, so marks outlive the list object of a row. The marked subtypes
    // grow from row to row (none, then A, then A, B and C); a new row with fewer marks placed
    // after them would inherit the old ones.
    list.SetIniFile(home.Path("Video Decoder.ini").c_str());
    list.AddDefaultCodec(kRefusing, "Refusing", false);
    list.AddDefaultCodec(kPicky, "Picky", false);
    list.AddDefaultCodec(kMissing, "Missing", false);
    // Passing false writes the mark a trial leaves before it starts, as if the process had died
    // during that trial.
    for (const GUID& subtype : row.pickyCrashed) list.SetUseDecoder(kPicky, subtype, false);

    TestInputSet input(&graph, kTestSource, kOutputProcessing);
    // A fatal assertion inside MakeSource ends only that helper, not the test. The check for a
    // null pin below is what stops a test whose source failed.
    MakeSource(input);
    CFilterPin* pin = input.GetVideoPin(kOutputProcessing, 0);
    ASSERT_NE(pin, nullptr);
    ListChain chain(&graph, pin, &list);
    EXPECT_EQ(chain.ConnectDecoder(), row.connected);
    EXPECT_EQ(gWorld.created[kRefusing], row.refusingTrials);
    EXPECT_EQ(gWorld.created[kPicky], row.pickyTrials);
    // known starts out true, the opposite of what the missing decoder should report, so an output
    // left unwritten would fail.
    bool isDmo = false, known = true;
    list.UseDecoder(kMissing, kSubA, isDmo, known);
    EXPECT_FALSE(known) << "a decoder that could not be made leaves no mark";
    EXPECT_TRUE(list.UseDecoder(kRefusing, kSubA, isDmo, known));
    EXPECT_TRUE(known) << "a trial that returned is marked as survived";
    if (row.connected) {
      EXPECT_EQ(chain.GetDecoderId(), kPicky);
      EXPECT_TRUE(chain.IsDecoderPin());
      GUID subtype = GUID_NULL, decoder = GUID_NULL, decoder2 = GUID_NULL;
      DWORD compression = 0;
      // Preset to the wrong answer, so the check below proves that GetStreamType wrote it.
      bool raw = true;
      ASSERT_TRUE(chain.GetStreamType(subtype, compression, raw, decoder, decoder2));
      EXPECT_EQ(subtype, kSubA) << "the stream is told by the first type of its pin";
      EXPECT_EQ(compression, DWORD(MAKEFOURCC('T', 'S', 'T', 'A')));
      EXPECT_FALSE(raw);
      EXPECT_EQ(decoder, kPicky);
      EXPECT_EQ(decoder2, GUID_NULL);
    } else {
      EXPECT_EQ(chain.GetDecoder(), nullptr) << "the wrapper goes when no decoder fits";
      EXPECT_EQ(chain.GetOutputPin(), pin) << "an empty chain ends at its input pin";
    }
  }
}

// The video renderer takes RGB32 and the sound renderer 16-bit PCM, so a row steers the chains by
// the form it offers. In the third row YUY2 is refused, the colour converter turns it into UYVY,
// that is refused too, and the last-chance converter delivers RGB32.
TEST_F(Chains, TheRenderSetConvertsOnlyWhatItsRenderersRefuse) {
  struct Row {
    const char* what;
    DWORD videoFourcc;   // 0: RGB32
    bool converter;      // the chain's colour converter exists
    DWORD converterOut;  // 0: RGB32
    bool lastChance;
    WORD audioBits;
    bool resampler;
    bool connected;
  };
  const Row rows[] = {
      {"renderers that take the decoded forms get them as they are", 0, true, 0, true, 16, true, true},
      {"a refused picture gets the chain's colour converter", kYuy2, true, 0, false, 16, false, true},
      {"a converter whose form is refused too gets the last chance", kYuy2, true, kUyvy, true, 16, false, true},
      {"refused sound gets a resampler", 0, false, 0, false, 8, true, true},
      {"no converter at all: the video chain fails", kYuy2, false, 0, false, 16, false, false},
      {"no resampler: the audio chain fails", 0, false, 0, false, 8, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // This replaces the fixture's set. With one renderer left for each kind of stream, a refusal
    // has to be solved by a converter and not by another renderer.
    gWorld.present = {kTestSource, ownfilters::kVideoMixingRenderer9, ownfilters::kDirectSoundRenderer};
    gWorld.takes.clear();
    gWorld.output.clear();
    gWorld.takes[ownfilters::kVideoMixingRenderer9] = {MEDIASUBTYPE_RGB32};
    gWorld.takes[ownfilters::kDirectSoundRenderer] = {MEDIASUBTYPE_PCM};
    // 8-bit and 16-bit sound share the PCM subtype, so the list above cannot tell them apart; this
    // limit is what makes the renderer refuse 8 bits.
    gWorld.onlyBits[ownfilters::kDirectSoundRenderer] = 16;
    if (row.converter) gWorld.present.insert(ownfilters::kColorConverter);
    if (row.lastChance) gWorld.present.insert(kLastChance);
    if (row.resampler) gWorld.present.insert(ownfilters::kAudioResampler);
    gWorld.output[ownfilters::kColorConverter] =
        row.converterOut ? VideoType(MEDIASUBTYPE_UYVY, row.converterOut, 16) : Rgb32Type(160, 120, 400000);
    gWorld.output[kLastChance] = Rgb32Type(160, 120, 400000);
    gWorld.output[ownfilters::kAudioResampler] = Pcm(16);
    StreamSpec video, audio;
    video.plan.type = row.videoFourcc ? VideoType(MEDIASUBTYPE_YUY2, row.videoFourcc, 16) : Rgb32Type(160, 120, 400000);
    audio.plan.type = Pcm(row.audioBits);
    gStreams = {video, audio};

    TestInputSet input(&graph, kTestSource, kOutputRender);
    MakeSource(input);
    CRenderOutputFilters2 set(&graph);
    set.SetWantsSnapShot(false);
    EXPECT_EQ(set.Connect(&input), true) << "one of the two streams always connects";
    // In a row that is not connected the sound width tells which chain fails. With 16 bits the
    // sound is fine, so the video chain is the missing one; with 8 bits it is the other way round.
    // In connected rows both chains are expected.
    const bool videoExpected = row.connected || row.audioBits == 8;
    const bool audioExpected = row.connected || row.audioBits == 16;
    ASSERT_EQ(set.GetVideoChainCount(), videoExpected ? 1 : 0);
    ASSERT_EQ(set.GetAudioChainCount(), audioExpected ? 1 : 0);
    if (videoExpected) {
      CVideoTransformChain* chain = set.GetVideoChain(0);
      EXPECT_EQ(chain->GetColorConverter() != nullptr, row.videoFourcc != 0);
      EXPECT_EQ(chain->GetDecoder(), nullptr) << "raw video needs no decoder";
      // The existence of the wrapper would not show that it carries the stream, so its input pin
      // is checked for a connection.
      const bool lastChanceUsed = set.GetLastChance() && set.GetLastChance()->GetInputPin()->GetConnectedPin();
      EXPECT_EQ(lastChanceUsed, row.converterOut != 0);
      ASSERT_NE(set.GetVideoRenderer(), nullptr);
      EXPECT_NE(set.GetVideoRenderer()->GetInputPin()->GetConnectedPin(), nullptr);
    }
    if (audioExpected) {
      CAudioTransformChain* chain = set.GetAudioChain(0);
      EXPECT_EQ(chain->GetResampler() != nullptr, row.audioBits == 8);
      EXPECT_EQ(chain->GetDecoder(), nullptr) << "PCM needs no decoder";
      DWORD rate = 0;
      WORD channels = 0, bits = 0;
      // The settings are those at the end of the chain: in the row with 8-bit sound this reads 16,
      // the output of the resampler, not the 8 of the source pin.
      ASSERT_TRUE(chain->GetAudioSettings(rate, channels, bits));
      EXPECT_EQ(bits, 16) << "the chain ends on the form the renderer takes";
    }
    // The graph is shared by the rows, so the chains and renderers of this one have to go before
    // the next source is built.
    set.Release();
    EXPECT_EQ(set.GetVideoChainCount() + set.GetAudioChainCount(), 0);
    EXPECT_EQ(set.GetVideoRenderer(), nullptr);
  }
}

// Each row is checked twice: NeedScaler gives the decision and the size, then Connect shows that
// the chain acts on it. With a crop the size is that of the rectangle, 110 - 10 = 100 by 100 - 20
// = 80; otherwise it is the whole 160 by 120.
TEST_F(Chains, TheAdjustedSetScalesOnlyForACropAnAspectChangeAFlipOrARotation) {
  struct Row {
    const char* what;
    // The edges are unsigned 16-bit values. With left 50 and right 10 the difference stored in a
    // WORD would be 65496, so the order of the edges matters before a width is taken from them.
    WORD left, top, right, bottom;
    double in, out;
    EImageFlip flip;
    bool need, crop;
    WORD width, height;
  };
  // 160 by 120 is 4:3. Where a row gives 16:9 for both aspects, they agree with each other but not
  // with the picture, and that alone calls for scaling.
  const double four3 = 4.0 / 3.0, wide = 16.0 / 9.0;
  const Row rows[] = {
      {"the whole picture at one aspect", 0, 0, 160, 120, four3, four3, kImageFlipNone, false, false, 160, 120},
      {"a smaller crop rectangle", 10, 20, 110, 100, four3, four3, kImageFlipNone, true, true, 100, 80},
      {"a crop of zero width is no crop", 10, 20, 10, 100, four3, four3, kImageFlipNone, false, false, 160, 120},
      {"a right edge left of the left one is no crop", 50, 0, 10, 120, four3, four3, kImageFlipNone, false, false, 160,
       120},
      {"another output aspect", 0, 0, 0, 0, four3, wide, kImageFlipNone, true, false, 160, 120},
      {"an input aspect the picture does not have", 0, 0, 0, 0, wide, wide, kImageFlipNone, true, false, 160, 120},
      {"a flip", 0, 0, 0, 0, four3, four3, kImageFlipHorizontal, true, false, 160, 120},
  };
  // Added to the installed classes, not put in their place: Connect below still needs the
  // renderers from the fixture.
  gWorld.present.insert(ownfilters::kVideoScaler);
  gWorld.present.insert(ownfilters::kColorConverter);
  StreamSpec video;
  video.plan.type = Rgb32Type(160, 120, 400000);
  gStreams = {video};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestInputSet input(&graph, kTestSource, kOutputRender);
    MakeSource(input);
    CAdjustedRenderOutputFilters2 set(&graph);
    set.SetWantsSnapShot(false);
    set.SetCropLeft(row.left);
    set.SetCropTop(row.top);
    set.SetCropRight(row.right);
    set.SetCropBottom(row.bottom);
    set.SetInputAspectRatio(row.in);
    set.SetOutputAspectRatio(row.out);
    set.SetFlip(row.flip);
    {
      // The probe chain sits on the same source pin that Connect uses next. The inner scope ends
      // it first, so the two never work on the pin together.
      CVideoTransformChain probe(&graph, input.GetVideoPin(kOutputRender, 0));
      WORD width = 0, height = 0;
      // Starts as the opposite of the expected value, so a NeedScaler that does not write it fails
      // the row.
      bool crop = !row.crop;
      EXPECT_EQ(set.NeedScaler(&probe, width, height, crop), row.need);
      EXPECT_EQ(crop, row.crop);
      EXPECT_EQ(width, row.width);
      EXPECT_EQ(height, row.height);
    }
    ASSERT_TRUE(set.Connect(&input));
    ASSERT_EQ(set.GetVideoChainCount(), 1);
    CColorConverterFilter* scaler = set.GetVideoChain(0)->GetScaler();
    EXPECT_EQ(scaler != nullptr, row.need);
    if (scaler) {
      // Both kinds of scaler are held as a CColorConverterFilter, so the class id is what tells
      // them apart. Without a crop rectangle the colour converter does the scaling.
      EXPECT_EQ(scaler->GetId(), row.crop ? ownfilters::kVideoScaler : ownfilters::kColorConverter)
          << "a crop rectangle takes the Video Scaler";
    }
  }
}

// The output pin of an empty chain is its input pin; each stage that connects moves it to the
// output of the new filter. The test follows that pin through a failed stage, two good ones and
// the teardown.
TEST_F(Chains, APulseRegulatorIsPlacedWithItsRateOrLeavesTheChainAsItWas) {
  StreamSpec video;
  video.plan.type = Rgb32Type(160, 120, 400000);
  gStreams = {video};
  TestInputSet input(&graph, kTestSource, kOutputProcessing);
  MakeSource(input);
  CFilterPin* pin = input.GetVideoPin(kOutputProcessing, 0);
  CVideoTransformChain chain(&graph, pin);

  // Tried before the class is installed. A failed stage must drop its wrapper and leave the output
  // pin alone, or the next stage would build on a filter that is not there.
  EXPECT_FALSE(chain.ConnectPulseRegulator(25.0, false)) << "the filter is not installed";
  EXPECT_EQ(chain.GetPulseRegulator(), nullptr);
  EXPECT_EQ(chain.GetOutputPin(), pin);

  gWorld.present.insert(ownfilters::kPulseRegulator);
  ASSERT_TRUE(chain.ConnectPulseRegulator(29.97, false));
  // The test filter notes the rate it was given, so this shows that the argument arrived and not
  // just that a filter was placed.
  EXPECT_DOUBLE_EQ(gWorld.regulatedRate, 29.97);
  EXPECT_EQ(chain.GetOutputPin(), chain.GetPulseRegulator()->GetOutputPin());
  // GetPreviousPin steps back over one filter: from the regulator's output to the pin that feeds
  // its input.
  EXPECT_EQ(chain.GetPreviousPin(chain.GetOutputPin()), pin);

  // A second stage behind it, then the chain comes down to its input pin.
  gWorld.present.insert(ownfilters::kColorConverter);
  ASSERT_TRUE(chain.ConnectColorConverter(kColorNone, false));
  EXPECT_EQ(chain.GetOutputPin(), chain.GetColorConverter()->GetOutputPin());
  // One call takes down both stages, the converter and the regulator in front of it, and frees the
  // source pin too.
  chain.Disconnect();
  EXPECT_EQ(chain.GetOutputPin(), pin);
  EXPECT_EQ(pin->GetConnectedPin(), nullptr);
}

// A width that the pin lacks at the wanted rates gives way to 16 bits. 8 bits at 44100 finds no
// 8-bit type at 44100 or a multiple, as that one runs at 22050; in 16 bits the offered 88200 is
// twice the rate and is taken.
TEST_F(Chains, TheResamplerFallsBackToTheOwnFilterAndTheEncoderTypesFollowTheRateMultiples) {
  StreamSpec audio;
  audio.plan.type = Pcm(16, 2, 22050);
  audio.extra = {Pcm(16, 2, 88200), Pcm(8, 2, 22050)};
  gStreams = {audio};
  TestInputSet input(&graph, kTestSource, kOutputProcessing);
  MakeSource(input);
  CAudioTransformChain chain(&graph, input.GetAudioPin(kOutputProcessing, 0));

  // 22050: 22050, 44100, 66150 and 88200 are looked for; the first offered wins.
  struct Row {
    WORD bits;
    DWORD rate;
    WORD foundBits;
    DWORD foundRate;
  };
  for (const Row& row : {Row{16, 22050, 16, 22050}, Row{16, 44100, 16, 88200}, Row{24, 22050, 16, 22050},
                         Row{8, 44100, 16, 88200}, Row{8, 22050, 8, 22050}, Row{16, 48000, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << row.bits << " bits at " << row.rate);
    AM_MEDIA_TYPE* type = chain.FindPossibleOutputMediaType(row.rate, 2, row.bits);
    // A found rate of 0 marks a row that expects no type: the pin offers neither 48000 nor a
    // multiple of it.
    if (!row.foundRate) {
      EXPECT_EQ(type, nullptr);
      continue;
    }
    ASSERT_NE(type, nullptr);
    auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    EXPECT_EQ(wave->wBitsPerSample, row.foundBits);
    EXPECT_EQ(wave->nSamplesPerSec, row.foundRate);
    // The search returns a type that the caller owns, format block included.
    DeleteMediaType(type);
  }

  // A standard rate tries the platform's converter first; when that refuses,
  // rate 0 takes the system's own resampler.
  gWorld.present.insert(ownfilters::kAcmWrapper);
  gWorld.present.insert(ownfilters::kAudioResampler);
  // Installed but refusing every type. Leaving the class out would test a failed creation, not the
  // step from a refusal to the next resampler.
  gWorld.takes[ownfilters::kAcmWrapper] = {};
  ASSERT_TRUE(chain.ConnectResampler(44100));
  EXPECT_EQ(chain.GetResampler()->GetId(), ownfilters::kAudioResampler);
  // The count proves that the wrapper was tried first; how often it was tried is left open.
  EXPECT_GE(gWorld.created[ownfilters::kAcmWrapper], 1);
}

TEST_F(Chains, TheNilAndDecodingSetsEndTheirPinsAsAskedFor) {
  StreamSpec video1, video2, audio;
  video1.plan.type = Rgb32Type(160, 120, 400000);
  video2.plan.type = Rgb32Type(80, 60, 400000);
  audio.plan.type = Pcm(16);
  gStreams = {video1, video2, audio};
  TestInputSet input(&graph, kTestSource, kOutputNil);
  MakeSource(input);

  CNilOutputFilters2 nil(&graph);
  ASSERT_TRUE(nil.Connect(&input));
  EXPECT_EQ(nil.GetRendererCount(), 3);
  // The sets below use the same source pins, so this one has to let go of them first.
  nil.Disconnect();
  nil.Disconnect();  // twice is harmless
  EXPECT_EQ(nil.GetRendererCount(), 0);

  CNilOutputFilters2 stream(&graph);
  // The source has picture and sound pins, none of the stream kind. Connect must report that as a
  // failure and not as success with nothing to do.
  stream.SetOutputType(kOutputStream);
  EXPECT_FALSE(stream.Connect(&input)) << "a source without stream pins";
  EXPECT_FALSE(nil.Connect(nullptr));

  struct Row {
    const char* what;
    bool wantsVideo, pickVideo;
    int picked;
    // One renderer ends each pin that is used: two video and one audio make 3, and one picked
    // video stream leaves 2. With video unwanted it is again 2, one for the sound and one on the
    // first video pin, though no video chain exists.
    int videoChains, renderers;
    LONG firstWidth;
  };
  const Row rows[] = {
      {"every stream decoded", true, false, 0, 2, 3, 160},
      {"picking the second video stream", true, true, 1, 1, 2, 80},
      {"video unwanted: the first video pin is drained, the second left alone", false, false, 0, 0, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CDecodingTestOutputFilters2 set(&graph);
    EXPECT_EQ(set.GetOutputType(), kOutputProcessing);
    // The input set was built for kOutputNil, so the set has to be switched from its default to
    // the same kind of pins before it connects.
    set.SetOutputType(kOutputNil);
    set.SetWantsVideo(row.wantsVideo);
    set.SetPickVideo(row.pickVideo, row.picked);
    ASSERT_TRUE(set.Connect(&input));
    EXPECT_EQ(set.GetVideoChainCount(), row.videoChains);
    EXPECT_EQ(set.GetAudioChainCount(), 1);
    // The counts are added, so a row fixes how many pins are ended and not which kind of renderer
    // ends them.
    EXPECT_EQ(set.GetTestRendererCount() + set.GetRendererCount(), row.renderers);
    if (row.videoChains) {
      LONG width = 0, height = 0;
      double aspect = 0;
      bool known = false, interlaced = false;
      ASSERT_TRUE(set.GetVideoChain(0)->GetVideoSize(width, height, aspect, known, interlaced));
      // The width identifies the stream behind the first chain: 160 is the first video stream, 80
      // the second, which the zero-based index 1 picks.
      EXPECT_EQ(width, row.firstWidth);
    }
    if (!row.wantsVideo) {
      EXPECT_NE(input.GetVideoPin(kOutputNil, 0)->GetConnectedPin(), nullptr);
      EXPECT_EQ(input.GetVideoPin(kOutputNil, 1)->GetConnectedPin(), nullptr);
    }
    // The input set outlives the rows. Pins still held here would be taken when the next row
    // connects.
    set.Release();
    EXPECT_EQ(input.GetAudioPin(kOutputNil, 0)->GetConnectedPin(), nullptr) << "released sets leave the pins free";
  }
}

}  // namespace
