// The codec tests' sources: the PCM formats of the audio source, the frame
// sizes of the video source in its two modes and what each accepts.
#include <gtest/gtest.h>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"

using namespace mediafilters;
using namespace mediafilters::tests;

namespace {

// Builds each source filter on its own, without a graph, and compares what its single output pin
// offers and accepts with fixed expectations. OnlyPin fetches that pin, Types copies the offered
// media types from it, and Sizes reduces them to frame sizes while checking that they are RGB32.
// Video and Rgb32 go the other way and build types to hand to QueryAccept. The video test is one
// running sequence: mode and step are set on one filter through its control interface, so each
// expectation depends on the calls before it.
com::Ptr<IPin> OnlyPin(IBaseFilter* filter) {
  com::Ptr<IEnumPins> pins;
  EXPECT_EQ(filter->EnumPins(pins.Receive()), S_OK);
  com::Ptr<IPin> pin;
  ULONG got = 0;
  EXPECT_EQ(pins->Next(1, pin.Receive(), &got), S_OK);
  com::Ptr<IPin> second;
  // Next reports S_FALSE when it delivers fewer pins than asked for, so this proves the first pin
  // was the last.
  EXPECT_EQ(pins->Next(1, second.Receive(), &got), S_FALSE) << "one output pin";
  return pin;
}

// Collects the types in the order offered, which the tests rely on when they index the result. The
// loop ends at the first result other than S_OK, and a pin with no types gives an empty vector.
std::vector<CMediaType> Types(IPin* pin) {
  com::Ptr<IEnumMediaTypes> types;
  EXPECT_EQ(pin->EnumMediaTypes(types.Receive()), S_OK);
  std::vector<CMediaType> out;
  AM_MEDIA_TYPE* type = nullptr;
  ULONG got = 0;
  while (types->Next(1, &type, &got) == S_OK) {
    // The deep copy has to come before the delete, because DeleteMediaType frees the format block
    // along with the structure.
    out.emplace_back(*type);
    DeleteMediaType(type);
  }
  return out;
}

struct Size {
  LONG width, height;
  bool operator==(const Size&) const = default;
};

// The type checks do not stop the loop, so a wrong type is reported and its size still lands in
// the list.
std::vector<Size> Sizes(IPin* pin) {
  std::vector<Size> out;
  for (const CMediaType& t : Types(pin)) {
    EXPECT_EQ(t.majortype, MEDIATYPE_Video);
    EXPECT_EQ(t.formattype, FORMAT_VideoInfo);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&t), kColorRgb32);
    Size s{};
    UDirectShowUtils::GetVideoSize(&t, &s.width, &s.height);
    out.push_back(s);
  }
  return out;
}

CMediaType Video(EColorFormat format, WORD width, WORD height) {
  CMediaType t;
  t.SetType(&MEDIATYPE_Video);
  UDirectShowUtils::MakeVideoInfo(&t, format, false, width, height);
  return t;
}

CMediaType Rgb32(WORD width, WORD height) {
  CMediaType t = Video(kColorRgb32, width, height);
  return t;
}

// 11 rates x 2 channel counts x 4 sample depths make the 88 types.
TEST(AudioTestSource, OffersEightyEightPcmFormatsAndAcceptsAnyType) {
  auto filter = MakeFilter(CreateAudioTestSource);
  ASSERT_TRUE(filter);
  auto pin = OnlyPin(filter.get());
  PIN_INFO info{};
  ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
  // QueryPinInfo returns the owning filter with a reference added, which the caller must release
  // or the filter would outlive the test.
  if (info.pFilter) info.pFilter->Release();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.achName)), u"Audio Pin");
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);

  std::vector<CMediaType> types = Types(pin.get());
  ASSERT_EQ(types.size(), 88u);
  const uint32_t rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000, 192000};
  size_t n = 0;
  for (uint32_t rate : rates)
    for (uint16_t channels : {1, 2})
      for (uint16_t bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(n);
        // The depth changes fastest, then the channels, then the rate. For 44100 Hz stereo at 16
        // bits the index is 7 * 8 + 4 + 1 = 61.
        const WAVEFORMATEX* f = WaveFormat(types[n++]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->nSamplesPerSec, rate);
        EXPECT_EQ(f->nChannels, channels);
        EXPECT_EQ(f->wBitsPerSample, bits);
        EXPECT_EQ(f->wFormatTag, bits > 16 ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM);
      }
  CMediaType anything;
  anything.InitMediaType();
  anything.SetType(&MEDIATYPE_Video);
  EXPECT_EQ(pin->QueryAccept(&anything), S_OK) << "the pin accepts any type";
  com::Ptr<IVideoTestSource> none;
  EXPECT_NE(filter->QueryInterface(IID_IVideoTestSource, none.ReceiveVoid()), S_OK);
}

TEST(VideoTestSource, StandardAndTestSizesAndWhatIsAccepted) {
  auto filter = MakeFilter(CreateVideoTestSource);
  ASSERT_TRUE(filter);
  auto pin = OnlyPin(filter.get());
  auto control = Ask<IVideoTestSource>(filter.get(), IID_IVideoTestSource);
  auto second = Ask<IVideoTestSource>(pin.get(), IID_IVideoTestSource2);
  EXPECT_EQ(control.get(), second.get()) << "one object under both ids, on the filter and the pin";

  const std::vector<Size> standard = {{128, 96},  {160, 120}, {176, 144}, {320, 240},  {320, 288}, {352, 240},
                                      {352, 288}, {352, 480}, {352, 576}, {480, 480},  {480, 576}, {704, 480},
                                      {704, 576}, {720, 480}, {720, 576}, {1408, 1152}};
  EXPECT_EQ(Sizes(pin.get()), standard) << "standard sizes at construction";
  std::vector<CMediaType> types = Types(pin.get());
  // This points into the format block held by types[0], so it is valid only until the vector is
  // assigned again below.
  auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(types[0].pbFormat);
  EXPECT_EQ(info->AvgTimePerFrame, 666667);
  // The frame time of 666667 units of 100 ns is 15 frames a second, and 8 bits x 15 frames gives
  // the factor 120: 128 * 96 * 4 * 120 = 5898240 bits a second.
  EXPECT_EQ(info->dwBitRate, 128u * 96 * 4 * 120);

  ASSERT_EQ(control->SetStandardSizes(false), S_OK);
  bool flag = true;
  EXPECT_EQ(control->GetStandardSizes(&flag), S_OK);
  EXPECT_FALSE(flag);
  // Each side is 320 plus a step that doubles from 1 to 64, so the list runs from 321 to 384.
  EXPECT_EQ(Sizes(pin.get()),
            (std::vector<Size>{{321, 321}, {322, 322}, {324, 324}, {328, 328}, {336, 336}, {352, 352}, {384, 384}}));
  types = Types(pin.get());
  // One unit less than in standard mode, so the two modes must not be assumed to share a frame
  // time.
  EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER*>(types[0].pbFormat)->AvgTimePerFrame, 666666);

  ASSERT_EQ(control->SetSizeStep(8), S_OK);
  BYTE step = 0;
  EXPECT_EQ(control->GetSizeStep(&step), S_OK);
  EXPECT_EQ(step, 8);
  // Setting a step narrows the list to one entry, 320 + 8 = 328.
  EXPECT_EQ(Sizes(pin.get()), (std::vector<Size>{{328, 328}}));
  CMediaType fits = Rgb32(328, 328), wrong = Rgb32(336, 336);
  EXPECT_EQ(pin->QueryAccept(&fits), S_OK);
  EXPECT_NE(pin->QueryAccept(&wrong), S_OK) << "only the step's size in test-size mode";

  CMediaType rgb24 = Video(kColorRgb24, 328, 328);
  EXPECT_NE(pin->QueryAccept(&rgb24), S_OK) << "RGB32 only";
  CMediaType noFormat = Rgb32(328, 328);
  // Only the format GUID changes here; size and colour stay those of the accepted type, so the
  // refusal comes from the format type alone.
  noFormat.SetFormatType(&FORMAT_VideoInfo2);
  EXPECT_NE(pin->QueryAccept(&noFormat), S_OK);

  control->SetStandardSizes(true);
  // 336 x 336 is not in the standard list either, so acceptance in this mode is wider than what
  // the pin offers.
  EXPECT_EQ(pin->QueryAccept(&wrong), S_OK) << "any RGB32 size with standard sizes";
  EXPECT_EQ(control->GetSizeStep(nullptr), E_FAIL);
}

}  // namespace
