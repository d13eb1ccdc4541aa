// The 3D Mixer: two generated streams paired into stereo pictures through a
// real graph, the pairing modes, the eye codes of the stereo converter, and
// the output types it offers and takes.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/StereoConverter.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/tests/VideoGraph.h"

using namespace mediafilters;
using namespace mediafilters::tests;

namespace {

constexpr WORD kW = 160, kH = 120;
constexpr int kStep = 15;  // a numbered channel's value per frame (16 frames fit a byte)

// A source of `frames` RGB24 frames of one colour (blue, green, red); a
// channel given as -1 carries kStep x the frame number instead.
CSource* SolidSource(int frames, int b, int g, int r) {
  auto* source = new FrameSource(VideoType(kColorRgb24, kW, kH), frames, [=](int index, BYTE* data, LONG size) {
    auto value = [index](int v) { return static_cast<BYTE>(v < 0 ? index * kStep : v); };
    for (LONG i = 0; i + 2 < size; i += 3) {
      data[i] = value(b);
      data[i + 1] = value(g);
      data[i + 2] = value(r);
    }
  });
  source->NonDelegatingAddRef();
  return source;
}

// The mixer's RGB32 output type as it offers it (half a second a frame).
CMediaType MixerType() {
  CMediaType type = VideoType(kColorRgb32, kW, kH);
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.Format());
  info->rcSource = {0, 0, kW, kH};
  info->rcTarget = {0, 0, kW, kH};
  info->AvgTimePerFrame = 5000000;
  info->dwBitRate = 16u * info->bmiHeader.biSizeImage;
  return type;
}

struct MixResult {
  std::string failed;
  std::vector<std::vector<BYTE>> frames;
};

// White left eye, blue right eye, through the mixer set up by `setUp`; with
// `numbered`, the left eye's red and the right eye's blue tell the frame.
MixResult Mix(int leftFrames, int rightFrames, const std::function<void(I3dMixer*)>& setUp, bool numbered = false) {
  MixResult result;
  com::Ptr<IGraphBuilder> graph = ClocklessGraph();
  auto mixer = MakeFilter(Create3dMixer);
  setUp(Ask<I3dMixer>(mixer.get(), IID_I3dMixer).get());
  CSource* left = numbered ? SolidSource(leftFrames, 0, 0, -1) : SolidSource(leftFrames, 255, 255, 255);
  CSource* right = numbered ? SolidSource(rightFrames, -1, 0, 0) : SolidSource(rightFrames, 255, 0, 0);
  HeldRenderer renderer({MixerType()});
  graph->AddFilter(left, u"Left");
  graph->AddFilter(right, u"Right");
  graph->AddFilter(mixer.get(), u"Mixer");
  graph->AddFilter(renderer.r, u"Renderer");
  com::Ptr<IPin> in1, in2, out;
  mixer->FindPin(u"Input 1", in1.Receive());
  mixer->FindPin(u"Input 2", in2.Receive());
  mixer->FindPin(u"2", out.Receive());
  if (!in1 || !in2 || !out) {
    result.failed = "pins";
  } else if (FAILED(graph->ConnectDirect(FirstPin(left, PINDIR_OUTPUT).get(), in1.get(), nullptr)) ||
             FAILED(graph->ConnectDirect(FirstPin(right, PINDIR_OUTPUT).get(), in2.get(), nullptr))) {
    result.failed = "inputs";
  } else if (FAILED(graph->ConnectDirect(out.get(), FirstPin(renderer.r, PINDIR_INPUT).get(), nullptr))) {
    result.failed = "output";
  } else {
    result.failed = RunToCompletion(graph.get());
    result.frames = renderer->frames;
  }
  for (IBaseFilter* f : {static_cast<IBaseFilter*>(left), static_cast<IBaseFilter*>(right), mixer.get(),
                         static_cast<IBaseFilter*>(renderer.r)})
    graph->RemoveFilter(f);
  left->NonDelegatingRelease();
  right->NonDelegatingRelease();
  return result;
}

TEST(ThreeDMixer, ColourMixPairsEveryFrameOfTwoStreams) {
  MixResult r = Mix(10, 10, [](I3dMixer* m) { m->SetMode(0); });
  ASSERT_EQ(r.failed, "");
  ASSERT_EQ(r.frames.size(), 10u);
  // Red from the left (white) eye, green and blue from the right (blue) one.
  const std::vector<BYTE>& f = r.frames[4];
  ASSERT_EQ(f.size(), size_t{kW} * kH * 4);
  for (size_t at : {size_t{0}, f.size() / 2, f.size() - 4}) {
    EXPECT_EQ(f[at], 255);      // blue
    EXPECT_EQ(f[at + 1], 0);    // green
    EXPECT_EQ(f[at + 2], 255);  // red
  }
}

TEST(ThreeDMixer, PairingModes) {
  // Every fifth frame of each input, counted from the run's start (frames
  // that came while pausing may add one at the beginning).
  MixResult fifth = Mix(
      16, 16, [](I3dMixer* m) { m->SetPairing(3); }, true);
  ASSERT_EQ(fifth.failed, "");
  ASSERT_GE(fifth.frames.size(), 3u);
  EXPECT_LE(fifth.frames.size(), 4u);
  const auto& last = fifth.frames.back();
  const auto& before = fifth.frames[fifth.frames.size() - 2];
  EXPECT_EQ(last[2] - before[2], 5 * kStep);
  EXPECT_EQ(last[0] - before[0], 5 * kStep);
  // Aligned by time: what is paired has equal stamps (red from the left
  // frame, blue from the right one, tell the frame numbers), the last pair
  // included; samples left behind by the other eye are dropped.
  MixResult aligned = Mix(
      10, 10, [](I3dMixer* m) { m->SetPairing(1); }, true);
  ASSERT_EQ(aligned.failed, "");
  ASSERT_FALSE(aligned.frames.empty());
  for (const auto& f : aligned.frames) EXPECT_EQ(f[2], f[0]);
  EXPECT_EQ(aligned.frames.back()[2], 9 * kStep);
  // Everything, in order.
  MixResult all = Mix(
      10, 10, [](I3dMixer*) {}, true);
  ASSERT_EQ(all.failed, "");
  ASSERT_EQ(all.frames.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(all.frames[i][2], i * kStep);
    EXPECT_EQ(all.frames[i][0], i * kStep);
  }
  // A shorter right eye: its frames pair, and the graph still completes.
  MixResult shorter = Mix(12, 4, [](I3dMixer* m) { m->SetPairing(2); });
  ASSERT_EQ(shorter.failed, "");
  EXPECT_EQ(shorter.frames.size(), 4u);
  // Split frame: each eye writes its part of the picture.
  MixResult split = Mix(6, 6, [](I3dMixer* m) { m->SetMode(2); });
  ASSERT_EQ(split.failed, "");
  ASSERT_EQ(split.frames.size(), 6u);
  EXPECT_NE(split.frames[0], Mix(6, 6, [](I3dMixer* m) { m->SetMode(0); }).frames[0]);
}

TEST(ThreeDMixer, ModesLayoutsAndPairing) {
  auto mixer = MakeFilter(Create3dMixer);
  auto m = Ask<I3dMixer>(mixer.get(), IID_I3dMixer3);
  int v = -1;
  m->GetMode(&v);
  EXPECT_EQ(v, 0);
  m->GetPairing(&v);
  EXPECT_EQ(v, 2);
  m->SetMode(2);
  m->GetMode(&v);
  EXPECT_EQ(v, 2);
  m->SetMode(0);
  m->SetStereoFamily(1);
  m->SetLayout(2);
  m->GetMode(&v);
  EXPECT_EQ(v, 2);
  m->SetMode(7);  // no such mode: unchanged
  m->GetLayout(&v);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(m->GetMode(nullptr), E_FAIL);
  com::Ptr<ISpecifyPropertyPages> pages = Ask<ISpecifyPropertyPages>(mixer.get(), IID_ISpecifyPropertyPages);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  EXPECT_EQ(ids.cElems, 1u);
  CoTaskMemFree(ids.pElems);
}

TEST(ThreeDMixer, EyeCodesOfTheStereoConverter) {
  struct Case {
    EColorFormat color;
    int family, layout, left, right;
  } cases[] = {{kColorRgb32, 0, 0, 3004, 3005},
               {kColorRgb24, 0, 2, 3034, 3035},
               {kColorArgb32, 1, 0, 2010, 2013},
               {kColorAbgr, 1, 1, 2020, 2022},
               {kColorRgb32, 1, 2, 2000, 2001}};
  for (const Case& c : cases) {
    CStereoConverter s;
    s.SetOutputColor(c.color);
    s.SetFamily(c.family);
    s.SetLayout(c.layout);
    s.Recompute();
    EXPECT_EQ(s.Eye(0).GetOutputColor(), c.left);
    EXPECT_EQ(s.Eye(1).GetOutputColor(), c.right);
    // An output colour without codes keeps them.
    s.SetOutputColor(kColorRgb565);
    s.Recompute();
    EXPECT_EQ(s.Eye(1).GetOutputColor(), c.right);
  }
}

TEST(ThreeDMixer, OutputTypes) {
  auto mixer = MakeFilter(Create3dMixer);
  com::Ptr<IPin> out;
  ASSERT_EQ(mixer->FindPin(u"2", out.Receive()), S_OK);
  com::Ptr<IEnumMediaTypes> types;
  out->EnumMediaTypes(types.Receive());
  AM_MEDIA_TYPE* t = nullptr;
  EXPECT_NE(types->Next(1, &t, nullptr), S_OK);  // nothing before "Input 1" connects

  CSource* left = SolidSource(1, 0, 0, 0);
  com::Ptr<IGraphBuilder> graph = ClocklessGraph();
  graph->AddFilter(left, u"Left");
  graph->AddFilter(mixer.get(), u"Mixer");
  com::Ptr<IPin> in1;
  mixer->FindPin(u"Input 1", in1.Receive());
  ASSERT_EQ(graph->ConnectDirect(FirstPin(left, PINDIR_OUTPUT).get(), in1.get(), nullptr), S_OK);
  CMediaType rgb32 = VideoType(kColorRgb32, kW, kH), rgb24 = VideoType(kColorRgb24, kW, kH),
             taller = VideoType(kColorRgb32, kW, kH + 2);
  EXPECT_EQ(out->QueryAccept(&rgb32), S_OK);
  EXPECT_NE(out->QueryAccept(&rgb24), S_OK);
  EXPECT_NE(out->QueryAccept(&taller), S_OK);
  // The offered types have the left eye's size.
  types.Reset();
  out->EnumMediaTypes(types.Receive());
  ASSERT_EQ(types->Next(1, &t, nullptr), S_OK);
  LONG w = 0, h = 0;
  UDirectShowUtils::GetVideoSize(t, &w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  DeleteMediaType(t);
  graph->RemoveFilter(left);
  graph->RemoveFilter(mixer.get());
  left->NonDelegatingRelease();
}

}  // namespace
