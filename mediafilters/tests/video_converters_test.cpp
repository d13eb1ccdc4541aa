// The video converters: frames through real graphs with their pixels
// checked, the output types they offer and take, and their settings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "corekit/media/FilterInterfaces.h"
#include "corekit/video/AutoVideoConverter.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/tests/VideoGraph.h"
#include "platform/dshow/testing/ChainFilters.h"
#include "platform/dshow/testing/FilterHarness.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Members run red, green, blue, while RGB24 memory runs blue, green, red, so a pixel is written
// byte by byte and never copied whole.
struct Rgb {
  BYTE r, g, b;
};

// A bottom-up RGB24 frame (lines padded to 4 bytes) painted by `paint(x, y)`,
// y counted from the top of the picture.
template <class Paint>
void PaintRgb24(BYTE* data, int width, int height, Paint paint) {
  // Rounds the line up to a multiple of 4: a width of 5 gives 15 bytes, 15 + 3 = 18, and clearing
  // the low two bits leaves 16.
  const int line = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    BYTE* row = data + static_cast<size_t>(height - 1 - y) * line;
    for (int x = 0; x < width; ++x) {
      Rgb c = paint(x, y);
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
}

// Allows a difference of 2 either way for rounding in the colour arithmetic. It does not end the
// test, so one run reports all the probes that are off.
void ExpectNear(int got, int want, const char* what, int x, int y) {
  EXPECT_LE(std::abs(got - want), 2) << what << " at " << x << "," << y << ": " << got << " for " << want;
}

TEST(VideoConverterGraph, Rgb24ToUyvyKeepsColoursAndTurnsTheBottomUpFrameUpright) {
  // Top half: white left, red right; bottom half: black left, blue right.
  const int w = 320, h = 240;
  // The lambda needs no capture: w and h are const ints with constant initialisers, so their
  // values are used directly.
  auto paint = [](int x, int y) {
    if (y < h / 2) return x < w / 2 ? Rgb{255, 255, 255} : Rgb{255, 0, 0};
    return x < w / 2 ? Rgb{0, 0, 0} : Rgb{0, 0, 255};
  };
  auto filter = MakeFilter(CreateUyvyConverter);
  // The renderer is given UYVY alone, so the graph can only run if the converter really changes
  // the colour format.
  HeldRenderer renderer({VideoType(kColorUyvy, w, h)});
  // An empty string means the graph ran; otherwise the text says what failed, and the assertion
  // below prints it.
  std::string failed = RunVideoGraph(
      filter.get(), VideoType(kColorRgb24, w, h), 3, [&](int, BYTE* d, LONG) { PaintRgb24(d, w, h, paint); },
      renderer.r);
  ASSERT_EQ(failed, "");
  // This has to stop the test on a miss, because back() on an empty vector below would be
  // undefined.
  ASSERT_EQ(renderer->frames.size(), 3u);
  EXPECT_EQ(renderer->Type().subtype, MEDIASUBTYPE_UYVY);
  const std::vector<BYTE>& f = renderer->frames.back();
  // UYVY takes two bytes a pixel and 640-byte lines need no padding: 320 * 240 * 2 = 153600 bytes.
  ASSERT_EQ(f.size(), static_cast<size_t>(w * h * 2));
  // BT.601 studio range: Y, U, V of white, red, black, blue.
  struct Probe {
    int x, y, Y, U, V;
  };
  // One point well inside each quarter, so that chroma shared between neighbours mixes no colours.
  // A frame left upside down would show at (40, 20), where Y would be black's 16 instead of
  // white's 235. Red, for example, gives Y = 16 + 0.257 * 255, about 82.
  const Probe probes[] = {
      {40, 20, 235, 128, 128}, {240, 20, 82, 90, 240}, {40, 200, 16, 128, 128}, {240, 200, 41, 240, 110}};
  for (const Probe& p : probes) {
    // Two pixels share four bytes, U Y V Y, so x is rounded down to even to start on a U. For
    // (240, 20) the offset is 20 * 320 * 2 + 480 = 13280.
    const BYTE* pair = &f[static_cast<size_t>(p.y) * w * 2 + (p.x & ~1) * 2];
    ExpectNear(pair[1], p.Y, "Y", p.x, p.y);
    // The second pixel of the pair lies in the same quarter, so its luma must match too.
    ExpectNear(pair[3], p.Y, "Y", p.x, p.y);
    ExpectNear(pair[0], p.U, "U", p.x, p.y);
    ExpectNear(pair[2], p.V, "V", p.x, p.y);
  }
}

TEST(VideoConverterGraph, ScalerShrinks320x240To176x144) {
  // Quarters: red, green / blue, white; every pixel of an output quarter away
  // from the seams keeps its quarter's colour.
  const int w = 320, h = 240, ow = 176, oh = 144;
  auto paint = [](int x, int y) {
    if (y < h / 2) return x < w / 2 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
    return x < w / 2 ? Rgb{0, 0, 255} : Rgb{255, 255, 255};
  };
  auto filter = MakeFilter(CreateVideoScaler);
  // The target size is set before the graph is built, since the output type is agreed on while
  // connecting and the renderer takes only 176x144.
  auto placement = Ask<IVideoPlacement>(filter.get(), IID_IVideoPlacement);
  placement->SetTargetWidth(ow);
  placement->SetTargetHeight(oh);
  HeldRenderer renderer({VideoType(kColorRgb24, ow, oh)});
  std::string failed = RunVideoGraph(
      filter.get(), VideoType(kColorRgb24, w, h), 2, [&](int, BYTE* d, LONG) { PaintRgb24(d, w, h, paint); },
      renderer.r);
  ASSERT_EQ(failed, "");
  ASSERT_EQ(renderer->frames.size(), 2u);
  // A local copy keeps the format block alive for as long as the reference below points into it.
  const CMediaType type = renderer->Type();
  const BITMAPINFOHEADER& bitmap = reinterpret_cast<const VIDEOINFOHEADER*>(type.Format())->bmiHeader;
  ASSERT_EQ(bitmap.biWidth, ow);
  // A negative height marks a top-down RGB frame. Either line order is accepted here, and the rows
  // are looked up to suit.
  const bool topDown = bitmap.biHeight < 0;
  const int line = (ow * 3 + 3) & ~3;
  const std::vector<BYTE>& f = renderer->frames.back();
  ASSERT_EQ(f.size(), static_cast<size_t>(line * oh));
  int checked = 0;
  for (int y = 0; y < oh; ++y) {
    // The horizontal seam is at row 72; rows 70 to 74 are skipped because scaling may blend
    // colours there.
    if (std::abs(y - oh / 2) <= 2) continue;
    const BYTE* row = &f[static_cast<size_t>(topDown ? y : oh - 1 - y) * line];
    for (int x = 0; x < ow; ++x) {
      if (std::abs(x - ow / 2) <= 2) continue;
      // Maps the output pixel back to the source to find its quarter: x = 100 becomes 100 * 320 /
      // 176 = 181, which is past 160 and so in the right half.
      Rgb want = paint(x * w / ow, y * h / oh);
      // The comparison is exact, as averaging pixels of one flat colour must give that colour
      // back.
      if (row[x * 3] != want.b || row[x * 3 + 1] != want.g || row[x * 3 + 2] != want.r) {
        ADD_FAILURE() << "pixel " << x << "," << y;
        // Stops at the first bad pixel; a wrong frame would otherwise report thousands.
        return;
      }
      ++checked;
    }
  }
  // Makes sure the seam skips did not empty the test: 171 * 139 = 23769 pixels are compared, and
  // the limit is 22809.
  EXPECT_GT(checked, ow * oh * 9 / 10);
}

// --- one filter in the harness ---

CMediaType Rgb24(WORD w, WORD h) { return VideoType(kColorRgb24, w, h); }

// The output types a connected converter offers, as (colour, VideoInfo2, top-down).
struct Offered {
  EColorFormat color;
  bool videoInfo2;
  bool topDown;
};
// Walks the enumerator of the output pin. The input must be connected first, because the offered
// list is built from the input type. A failed enumeration gives an empty list.
std::vector<Offered> OfferedTypes(IBaseFilter* filter) {
  std::vector<Offered> offered;
  com::Ptr<IPin> out = FirstPin(filter, PINDIR_OUTPUT);
  com::Ptr<IEnumMediaTypes> types;
  if (FAILED(out->EnumMediaTypes(types.Receive()))) return offered;
  AM_MEDIA_TYPE* t = nullptr;
  // The fetched count may be null because one type is asked for at a time.
  while (types->Next(1, &t, nullptr) == S_OK) {
    // The bitmap header sits at a different offset in the two format structures, so the format
    // type decides which one to read. Whatever is not VideoInfo is read as VideoInfo2.
    const BITMAPINFOHEADER* bitmap = t->formattype == FORMAT_VideoInfo
                                         ? &reinterpret_cast<VIDEOINFOHEADER*>(t->pbFormat)->bmiHeader
                                         : &reinterpret_cast<VIDEOINFOHEADER2*>(t->pbFormat)->bmiHeader;
    EColorFormat color = UDirectShowUtils::GetColorFormat(t);
    // The sign of the height gives the line order for RGB only; other colours are recorded as
    // top-down whatever their sign.
    offered.push_back({color, t->formattype == FORMAT_VideoInfo2, !UColorSpace::IsRgb(color) || bitmap->biHeight < 0});
    // The enumerator hands over ownership of each type, so both the structure and its format block
    // are freed here.
    DeleteMediaType(t);
  }
  return offered;
}

TEST(VideoConverterTypes, Rgb24ConverterOffersTheInputColourThenRgb24AndTakesOnlyRgb24) {
  auto filter = MakeFilter(CreateRgb24Converter);
  FilterHarness h(filter.get());
  CMediaType in = VideoType(kColorUyvy, 64, 48);
  h.Source().types = {in};
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  auto offered = OfferedTypes(filter.get());
  // UYVY: VideoInfo2 and VideoInfo, top-down; then RGB24 in both line orders.
  ASSERT_EQ(offered.size(), 6u);
  EXPECT_EQ(offered[0].color, kColorUyvy);
  EXPECT_TRUE(offered[0].videoInfo2);
  EXPECT_FALSE(offered[1].videoInfo2);
  for (size_t i = 2; i < offered.size(); ++i) EXPECT_EQ(offered[i].color, kColorRgb24);
  // The four RGB24 entries come in pairs of one line order: 2 and 3 are bottom-up, 4 and 5
  // top-down.
  EXPECT_FALSE(offered[2].topDown);
  EXPECT_TRUE(offered[4].topDown);
  com::Ptr<IPin> out = FirstPin(filter.get(), PINDIR_OUTPUT);
  // UYVY heads the offered list and is still refused: what the pin lists and what it accepts are
  // decided separately.
  EXPECT_NE(out->QueryAccept(&in), S_OK);
  CMediaType rgb = Rgb24(64, 48);
  EXPECT_EQ(out->QueryAccept(&rgb), S_OK);
  CMediaType other = Rgb24(32, 24);  // keeps the input size
  EXPECT_NE(out->QueryAccept(&other), S_OK);
  h.Teardown();
}

TEST(VideoConverterTypes, OptionsLimitWhatIsOffered) {
  struct Case {
    bool rgbOnly, allowVideoInfo2;
  };
  // Each case turns on one limit and leaves the other off, so the two options are seen to work
  // independently.
  for (Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.rgbOnly);
    auto filter = MakeFilter(CreateColorConverter);
    auto options = Ask<IColorFormatOptions>(filter.get(), IID_IColorFormatOptions);
    options->SetRgbOnly(c.rgbOnly);
    options->SetAllowVideoInfo2(c.allowVideoInfo2);
    // Starts at the opposite of the expected value, so a getter that returns S_OK without writing
    // is caught.
    bool got = !c.rgbOnly;
    EXPECT_EQ(options->GetRgbOnly(&got), S_OK);
    EXPECT_EQ(got, c.rgbOnly);
    EXPECT_EQ(options->GetRgbOnly(nullptr), E_FAIL);
    EXPECT_EQ(options->GetAllowVideoInfo2(nullptr), E_FAIL);
    FilterHarness h(filter.get());
    CMediaType in = Rgb24(64, 48);
    h.Source().types = {in};
    ASSERT_EQ(h.ConnectInput(&in), S_OK);
    auto offered = OfferedTypes(filter.get());
    // The loop below would pass on an empty list without checking a single entry.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].color, kColorRgb24);
    for (const Offered& o : offered) {
      // Written as an implication: the colour matters only when the RGB limit is on.
      EXPECT_TRUE(!c.rgbOnly || UColorSpace::IsRgb(o.color)) << o.color;
      EXPECT_TRUE(c.allowVideoInfo2 || !o.videoInfo2) << o.color;
    }
    h.Teardown();
  }
}

TEST(VideoConverterTypes, GetMediaTypeErrorsAndTheLastEntry) {
  HRESULT hr = S_OK;
  // The object is made directly, without MakeFilter, because the test calls methods of the filter
  // class that no COM interface exposes.
  CUnknown* object = CreateUyvyConverter(nullptr, &hr);
  // A new base-class object starts with a count of zero. This reference keeps it alive through the
  // harness and is given back at the end.
  object->NonDelegatingAddRef();
  auto* filter = static_cast<CTransformFilter*>(object);
  CMediaType type;
  EXPECT_EQ(filter->GetMediaType(-1, &type), E_INVALIDARG);
  EXPECT_EQ(filter->GetMediaType(0, &type), E_UNEXPECTED);  // no input yet
  ALLOCATOR_PROPERTIES request{};
  // With no input connected the call ends in E_UNEXPECTED, even though the allocator is null.
  EXPECT_EQ(filter->DecideBufferSize(nullptr, &request), E_UNEXPECTED);
  {
    // The inner block releases this pointer and the harness before the final release below
    // destroys the filter.
    com::Ptr<IBaseFilter> base;
    object->NonDelegatingQueryInterface(IID_IBaseFilter, base.ReceiveVoid());
    FilterHarness h(base.get());
    CMediaType in = Rgb24(64, 48);
    h.Source().types = {in};
    ASSERT_EQ(h.ConnectInput(&in), S_OK);
    // RGB24 in both orders and forms, then UYVY in both forms.
    EXPECT_EQ(filter->GetMediaType(5, &type), S_OK);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&type), kColorUyvy);
    // VFW_S_NO_MORE_ITEMS is a success code, so it has to be compared by value; SUCCEEDED could
    // not tell it from a real entry. Indexes 0 to 3 are RGB24, 4 and 5 UYVY.
    EXPECT_EQ(filter->GetMediaType(6, &type), VFW_S_NO_MORE_ITEMS);
    // A type without a format block is refused.
    CMediaType bare = dshow::testing::MakeType(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo);
    EXPECT_EQ(filter->CheckInputType(&bare), E_FAIL);
    h.Teardown();
  }
  object->NonDelegatingRelease();
}

TEST(VideoConverterTypes, ColorConverterWithoutKeepInputSizeTakesItsTargetSize) {
  auto filter = MakeFilter(CreateColorConverter);
  auto scaling = Ask<IVideoScaling>(filter.get(), IID_IVideoScaling);
  FilterHarness h(filter.get());
  CMediaType in = Rgb24(64, 48);
  h.Source().types = {in};
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  short width = 0;
  scaling->GetTargetWidth(&width);
  EXPECT_EQ(width, 64);          // kept from the input
  scaling->SetTargetWidth(100);  // ignored while the input size is kept
  scaling->GetTargetWidth(&width);
  EXPECT_EQ(width, 64);
  // From here the target size counts, and the output need no longer match the 64x48 input.
  scaling->SetKeepInputSize(false);
  scaling->SetTargetWidth(32);
  scaling->SetTargetHeight(24);
  com::Ptr<IPin> out = FirstPin(filter.get(), PINDIR_OUTPUT);
  // The two types differ in size alone, so the answers below can depend on nothing else.
  CMediaType small = VideoType(kColorRgb32, 32, 24), same = VideoType(kColorRgb32, 64, 48);
  EXPECT_EQ(out->QueryAccept(&small), S_OK);
  EXPECT_NE(out->QueryAccept(&same), S_OK);
  bool keep = true;
  EXPECT_EQ(scaling->GetKeepInputSize(&keep), S_OK);
  EXPECT_FALSE(keep);
  h.Teardown();
}

TEST(VideoConverterTypes, PictureAspectRatioOfTheScalersVideoInfo2Output) {
  struct Case {
    double ratio;
    DWORD x, y;
  };
  // The first two ratios come back as their familiar small pairs; 1.5 comes back as 1800 to 1200,
  // the same ratio over a fixed larger scale.
  for (Case c : {Case{4.0 / 3.0, 4, 3}, Case{16.0 / 9.0, 16, 9}, Case{1.5, 1800, 1200}}) {
    SCOPED_TRACE(c.ratio);
    auto filter = MakeFilter(CreateVideoScaler);
    Ask<IPictureAspectRatio>(filter.get(), IID_IPictureAspectRatio)->SetPictureAspectRatio(c.ratio);
    FilterHarness h(filter.get());
    CMediaType in = Rgb24(64, 48);
    h.Source().types = {in};
    ASSERT_EQ(h.ConnectInput(&in), S_OK);
    com::Ptr<IPin> out = FirstPin(filter.get(), PINDIR_OUTPUT);
    AM_MEDIA_TYPE* first = UDirectShowUtils::GetMediaType(out.get(), 0);
    ASSERT_NE(first, nullptr);
    // Must hold before the cast below, which reads the format block as a VIDEOINFOHEADER2.
    ASSERT_EQ(first->formattype, FORMAT_VideoInfo2);
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(first->pbFormat);
    EXPECT_EQ(info->dwPictAspectRatioX, c.x);
    EXPECT_EQ(info->dwPictAspectRatioY, c.y);
    EXPECT_EQ(info->bmiHeader.biWidth, 320);  // the scaler's own target size
    DeleteMediaType(first);
    h.Teardown();
  }
  // Without a picture aspect ratio the scaler offers no VideoInfo2 type.
  auto filter = MakeFilter(CreateVideoScaler);
  Ask<IPictureAspectRatio>(filter.get(), IID_IPictureAspectRatio)->SetPictureAspectRatio(0.0);
  FilterHarness h(filter.get());
  CMediaType in = Rgb24(64, 48);
  h.Source().types = {in};
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  for (const Offered& o : OfferedTypes(filter.get())) EXPECT_FALSE(o.videoInfo2);
  h.Teardown();
}

TEST(VideoConverterSettings, InterfacesForwardToTheConverter) {
  auto filter = MakeFilter(CreateVideoScaler);
  auto color = Ask<IOutputColorFormat>(filter.get(), IID_IOutputColorFormat);
  color->SetOutputColor(kColorYuy2);
  // One variable serves both filters in this test; the second use must overwrite YUY2 with UYVY.
  int format = 0;
  EXPECT_EQ(color->GetOutputColor(&format), S_OK);
  EXPECT_EQ(format, kColorYuy2);
  auto grey = Ask<IGreyScale>(filter.get(), IID_IGreyScale);
  bool on = false;
  EXPECT_EQ(grey->SetGreyScale(true), S_OK);
  EXPECT_EQ(grey->GetGreyScale(&on), S_OK);
  EXPECT_TRUE(on);
  EXPECT_EQ(grey->GetGreyScale(nullptr), E_FAIL);
  auto transform = Ask<IVideoTransform>(filter.get(), IID_IVideoTransform);
  transform->SetImageRotation(kImageRotation180);
  int rotation = 0;
  transform->GetImageRotation(&rotation);
  EXPECT_EQ(rotation, kImageRotation180);
  auto placement = Ask<IVideoPlacement>(filter.get(), IID_IVideoPlacement);
  placement->SetInputX(8);
  USHORT x = 0;
  placement->GetInputX(&x);
  EXPECT_EQ(x, 8);
  auto pages = Ask<ISpecifyPropertyPages>(filter.get(), IID_ISpecifyPropertyPages);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  EXPECT_EQ(list.cElems, 2u);
  EXPECT_EQ(list.pElems[1], com::MakeGuid("DD3B8AF5-BF82-4890-90CA-214AE73559EA"));
  // GetPages allocates the array with the COM task allocator and leaves the caller to free it.
  CoTaskMemFree(list.pElems);

  auto converter = MakeFilter(CreateUyvyConverter);
  // Nothing was set on this filter, so UYVY is its colour from creation.
  Ask<IOutputColorFormat>(converter.get(), IID_IOutputColorFormat)->GetOutputColor(&format);
  EXPECT_EQ(format, kColorUyvy);
  auto scaling = Ask<IVideoScaling>(converter.get(), IID_IVideoScaling);
  scaling->SetKeepOutputAspectRatio(false);
  scaling->SetOutputAspectRatio(16.0 / 9.0);
  scaling->SetVideoScaling(kVideoScalingPanScan);
  double ratio = 0;
  int mode = 0;
  scaling->GetOutputAspectRatio(&ratio);
  scaling->GetVideoScaling(&mode);
  // Exact equality holds because the double is stored and returned without arithmetic.
  EXPECT_EQ(ratio, 16.0 / 9.0);
  EXPECT_EQ(mode, kVideoScalingPanScan);
  Ask<ISpecifyPropertyPages>(converter.get(), IID_ISpecifyPropertyPages)->GetPages(&list);
  EXPECT_EQ(list.cElems, 3u);
  CoTaskMemFree(list.pElems);
}

TEST(VideoConverterStreaming, ASampleShorterThanItsFrameIsRefused) {
  auto filter = MakeFilter(CreateUyvyConverter);
  FilterHarness h(filter.get());
  CMediaType in = Rgb24(64, 48);
  h.Source().types = {in};
  // One full RGB24 frame: 64 * 48 * 3 = 9216 bytes.
  h.Source().buffers.cbBuffer = 64 * 48 * 3;
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  h.Sink().accepted = {VideoType(kColorUyvy, 64, 48)};
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // Times are in units of 100 nanoseconds, so this frame lasts 40 milliseconds.
  EXPECT_EQ(h.Source().Push(std::vector<BYTE>(64 * 48 * 3, 0x80), 0, 400000), S_OK);
  // 100 bytes fall short of the 9216 a frame needs, so the push fails and nothing reaches the
  // sink.
  EXPECT_EQ(h.Source().Push(std::vector<BYTE>(100, 0x80), 400000, 800000), E_FAIL);
  ASSERT_EQ(h.Sink().Received().size(), 1u);
  EXPECT_EQ(h.Sink().Received()[0].bytes.size(), 64u * 48 * 2);
  EXPECT_EQ(h.Sink().Received()[0].start, 0);
  h.Teardown();
}

}  // namespace
