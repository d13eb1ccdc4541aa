// The picture encoders, the Video Postback and the Snap Shot: frames made
// here, pictures read back with libjpeg, giflib and FFmpeg.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ImageEncoder.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/tests/Pictures.h"
#include "mediafilters/tests/VideoGraph.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/dshow/testing/FilterHarness.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;
namespace fs = std::filesystem;

namespace {

// A frame of the colour format: red growing to the right, green growing
// downwards in the picture, blue by the frame number (bytes as the layout
// stores them; bottom-up unless topDown).
std::vector<BYTE> Frame(EColorFormat color, int w, int h, int index = 0, bool topDown = false) {
  // Nothing is encoded with this object; it only supplies the line length for the format and
  // width, so the test frames use the same stride as the encoders.
  CImageEncoder sizes;
  sizes.SetColorFormat(color);
  sizes.SetWidth(static_cast<uint16_t>(w));
  sizes.SetHeight(static_cast<uint16_t>(h));
  const ULONG line = sizes.GetBytesPerLine();
  // The zero fill also covers any padding at the end of a line and the unused fourth byte of
  // 32-bit pixels.
  std::vector<BYTE> f(static_cast<size_t>(line) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The last column gets exactly 255, and the maximum with 1 avoids a division by zero for a
      // picture one pixel wide or high.
      const BYTE r = static_cast<BYTE>(x * 255 / std::max(1, w - 1)),
                 g = static_cast<BYTE>(y * 255 / std::max(1, h - 1));
      // Blue wraps from frame 86 on (258 becomes 2), so frame numbers can be told apart only up to
      // 85.
      const BYTE b = static_cast<BYTE>(index * 3);
      // Here y is the row as seen in the picture. Bottom-up storage puts row 0 into the last line
      // of the buffer.
      BYTE* p = f.data() + static_cast<size_t>(topDown ? y : h - 1 - y) * line;
      if (color == kColorRgb555) {
        // Each colour keeps its upper five bits, red on top: full red is 0x7C00, stored low byte
        // first as 00 7C.
        const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        p[2 * x] = static_cast<BYTE>(v);
        p[2 * x + 1] = static_cast<BYTE>(v >> 8);
      } else {
        const int n = color == kColorRgb24 ? 3 : 4;
        p[n * x] = b;
        p[n * x + 1] = g;
        p[n * x + 2] = r;
      }
    }
  return f;
}

// Pushes one frame through an encoder filter; the pictures the sink got.
struct EncoderRig {
  EncoderRig(CUnknown* (*create)(IUnknown*, HRESULT*), EColorFormat color, int width, int height, bool topDown = false)
      : filter(MakeFilter(create)),
        h(filter.get()),
        type(VideoType(color, static_cast<WORD>(width), static_cast<WORD>(height), topDown)) {}
  // Kept out of the constructor so that a test can change the filter's quality before the types
  // are agreed.
  bool Connect() { return ConnectVideo(h, type); }
  // Has to stand before h, which is built from it: members are initialised in the order of
  // declaration and destroyed in reverse, so the harness goes before this reference to the filter.
  com::Ptr<IBaseFilter> filter;
  FilterHarness h;
  CMediaType type;
};

TEST(ImageEncoders, EachFilterMakesItsPictureOfARgb24Frame) {
  struct Case {
    CUnknown* (*create)(IUnknown*, HRESULT*);
    GUID subtype;
    const char* codec;
  } cases[] = {{CreateBmpEncoder, com::MakeGuid("BC9753CB-165B-43D6-9487-1BEB830CDD2E"), "bmp"},
               {CreateGifEncoder, com::MakeGuid("AC84F6CE-C0B3-47E5-AD4D-2D6A1021B76A"), "gif"},
               {CreateJpgEncoder, com::MakeGuid("255DE203-3F9A-495C-A39B-E873986C1B97"), "mjpeg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    EncoderRig rig(c.create, kColorRgb24, 320, 240);
    ASSERT_TRUE(rig.Connect());
    com::Ptr<IPin> out;
    // Attach takes over the reference that FilterPin returns without adding another, so the
    // pointer's destructor releases it once.
    out.Attach(rig.h.FilterPin(PINDIR_OUTPUT));
    AM_MEDIA_TYPE connected{};
    ASSERT_EQ(out->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, c.subtype);
    EXPECT_FALSE(connected.bTemporalCompression);
    // Frees just the format block, as the structure itself is on the stack. The subtype has to be
    // compared before this.
    FreeMediaType(connected);
    rig.h.Run();
    ASSERT_EQ(rig.h.Source().Push(Frame(kColorRgb24, 320, 240), 10 * kMs, 50 * kMs), S_OK);
    auto got = rig.h.Sink().Received();
    ASSERT_EQ(got.size(), 1u);
    // The picture keeps the times of the frame it was made from.
    EXPECT_EQ(got[0].start, 10 * kMs);
    EXPECT_EQ(got[0].stop, 50 * kMs);
    const auto probe = codecs::testing::ProbeBytes(got[0].bytes);
    ASSERT_TRUE(probe.opened);
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codec, c.codec);
    EXPECT_EQ(probe.streams[0].width, 320);
    EXPECT_EQ(probe.streams[0].height, 240);
    EXPECT_EQ(probe.streams[0].decodedFrames, 1);
    if (std::string(c.codec) == "bmp") {
      // A line is 320 x 3 = 960 bytes, 240 lines are 230400, and the two BMP headers add 54. The
      // same total must stand in the file size field at offset 2.
      ASSERT_EQ(got[0].bytes.size(), 230454u);
      EXPECT_EQ(BmpField(got[0].bytes, 2), 230454);
      EXPECT_EQ(BmpField(got[0].bytes, 22), 240);  // bottom-up
    }
  }
}

TEST(ImageEncoders, TopDownRgb32BmpHasANegativeHeight) {
  EncoderRig rig(CreateBmpEncoder, kColorRgb32, 320, 240, true);
  ASSERT_TRUE(rig.Connect());
  rig.h.Run();
  ASSERT_EQ(rig.h.Source().Push(Frame(kColorRgb32, 320, 240), 0, 1), S_OK);
  auto got = rig.h.Sink().Received();
  ASSERT_EQ(got.size(), 1u);
  // A BMP marks rows stored from the top by a negative height. The pushed frame is itself laid out
  // bottom-up, which doesn't matter here because only the header and the size are checked.
  EXPECT_EQ(BmpField(got[0].bytes, 22), -240);
  EXPECT_EQ(got[0].bytes.size(), 320u * 240 * 4 + 54);
}

TEST(ImageEncoders, GifPaletteFollowsTheQuality) {
  for (BYTE quality : {BYTE{0}, BYTE{100}}) {
    SCOPED_TRACE(int(quality));
    EncoderRig rig(CreateGifEncoder, kColorRgb24, 160, 120);
    // Set before connecting, so the quality is in place when the first frame arrives.
    Ask<IEncoderQuality>(rig.filter.get(), IID_IEncoderQuality)->SetQuality(quality);
    ASSERT_TRUE(rig.Connect());
    rig.h.Run();
    ASSERT_EQ(rig.h.Source().Push(Frame(kColorRgb24, 160, 120), 0, 1), S_OK);
    auto got = rig.h.Sink().Received();
    ASSERT_EQ(got.size(), 1u);
    // The lowest quality leaves two colours. The highest must give more than 128, while a GIF
    // colour table can't hold more than 256.
    const int colors = GifColorCount(got[0].bytes);
    if (quality == 0)
      EXPECT_EQ(colors, 2);
    else
      EXPECT_GT(colors, 128);
    EXPECT_LE(colors, 256);
  }
}

TEST(ImageEncoders, SixteenBitFramesGivePictures) {
  for (auto create : {CreateGifEncoder, CreateJpgEncoder, CreateBmpEncoder}) {
    EncoderRig rig(create, kColorRgb555, 160, 120);
    ASSERT_TRUE(rig.Connect());
    rig.h.Run();
    ASSERT_EQ(rig.h.Source().Push(Frame(kColorRgb555, 160, 120), 0, 1), S_OK);
    auto got = rig.h.Sink().Received();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_FALSE(got[0].bytes.empty());
    const auto probe = codecs::testing::ProbeBytes(got[0].bytes);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.streams[0].width, 160);
    EXPECT_EQ(probe.streams[0].decodedFrames, 1);
  }
  // The widened JPEG keeps the colours: the right edge is red, the bottom green.
  EncoderRig rig(CreateJpgEncoder, kColorRgb555, 160, 120, true);
  Ask<IEncoderQuality>(rig.filter.get(), IID_IEncoderQuality)->SetQuality(95);
  ASSERT_TRUE(rig.Connect());
  rig.h.Run();
  // The type and the frame both have to say top-down; if just one did, the picture would come out
  // upside down and the checks at the bottom edge would fail.
  ASSERT_EQ(rig.h.Source().Push(Frame(kColorRgb555, 160, 120, 0, true), 0, 1), S_OK);
  DecodedPicture picture;
  ASSERT_TRUE(DecodeJpeg(rig.h.Sink().Received()[0].bytes, &picture));
  // At takes column and row and gives red, green, blue. Column 155 of 160 has red 248 and row 2
  // has green 4, so the limits of 220 and 30 leave room for the five-bit colours and the JPEG
  // loss.
  EXPECT_GT(picture.At(155, 2)[0], 220);
  EXPECT_LT(picture.At(155, 2)[1], 30);
  EXPECT_GT(picture.At(2, 117)[1], 220);
  EXPECT_LT(picture.At(2, 117)[0], 30);
}

TEST(ImageEncoders, APictureLargerThanItsBufferFailsTheSample) {
  // A 2 x 2 frame: its buffer estimate (70 bytes) is far below any JPEG.
  EncoderRig rig(CreateJpgEncoder, kColorRgb24, 2, 2);
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.h.Source().granted.cbBuffer >= 0, true);
  rig.h.Run();
  // The failure comes back to the source as the result of its own push, and no part of the picture
  // goes on to the sink.
  EXPECT_TRUE(FAILED(rig.h.Source().Push(Frame(kColorRgb24, 2, 2), 0, 1)));
  EXPECT_EQ(rig.h.Sink().ReceivedCount(), 0u);

  CImageEncoder encoder;
  encoder.SetType(kImageJPG);
  encoder.SetColorFormat(kColorRgb24);
  encoder.SetWidth(2);
  encoder.SetHeight(2);
  // Eight marked bytes follow the room the encoder is told about; a write past the limit would
  // change them.
  std::vector<BYTE> room(encoder.GetBufferSize() + 8, 0xAB);
  // Starts at 1 so that the 0 expected after a failure must have been written by Encode.
  ULONG written = 1;
  const std::vector<BYTE> frame = Frame(kColorRgb24, 2, 2);
  EXPECT_EQ(
      encoder.Encode(frame.data(), static_cast<ULONG>(frame.size()), room.data(), encoder.GetBufferSize(), &written),
      CImageEncoder::EResult::kTooLarge);
  EXPECT_EQ(written, 0u);
  for (size_t i = encoder.GetBufferSize(); i < room.size(); ++i) EXPECT_EQ(room[i], 0xAB);
}

TEST(ImageEncoders, TypesAndQuality) {
  auto filter = MakeFilter(CreateJpgEncoder);
  FilterHarness h(filter.get());
  CMediaType uyvy = VideoType(kColorUyvy, 160, 120);
  // The refused connection doesn't affect the settings below, which work on an unconnected filter.
  EXPECT_NE(h.ConnectInput(&uyvy), S_OK);
  auto quality = Ask<IEncoderQuality>(filter.get(), IID_IEncoderQuality);
  BYTE q = 0;
  EXPECT_EQ(quality->GetQuality(&q), S_OK);
  // The default before any SetQuality. A value above 100 is not refused but lowered to 100, as the
  // 150 below shows.
  EXPECT_EQ(q, 75);
  quality->SetQuality(150);
  quality->GetQuality(&q);
  EXPECT_EQ(q, 100);
  EXPECT_EQ(quality->GetQuality(nullptr), E_FAIL);
}

// Stands in for an application's handler and keeps the arguments of the last call. It lives on the
// test's stack, so AddRef and Release return fixed numbers and never delete it; whoever holds a
// pointer must let go before the test ends.
class CountingHandler final : public IVideoPostbackHandler {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT ProcessImage(const unsigned char*, ULONG length, EColorFormat format, bool topDown, USHORT width,
                       USHORT height, USHORT, USHORT) override {
    ++frames;
    lastLength = length;
    lastFormat = format;
    lastTopDown = topDown;
    lastWidth = width;
    lastHeight = height;
    return S_OK;
  }
  int frames = 0;
  ULONG lastLength = 0;
  EColorFormat lastFormat = kColorNone;
  // Starts as the opposite of what the test expects, so a call that never came can't pass for a
  // bottom-up frame.
  bool lastTopDown = true;
  USHORT lastWidth = 0, lastHeight = 0;
};

TEST(VideoPostback, HandsFramesToItsHandlerAndEncodesOnRequest) {
  auto filter = MakeFilter(CreateVideoPostback);
  FilterHarness h(filter.get());
  ASSERT_TRUE(ConnectVideo(h, VideoType(kColorRgb24, 320, 240)));
  auto postback = Ask<IVideoPostback>(filter.get(), IID_IVideoPostback);
  CountingHandler handler;
  postback->SetPostbackHandler(&handler);
  h.Run();
  const std::vector<BYTE> frame = Frame(kColorRgb24, 320, 240);
  h.Source().Push(frame, 0, 1);
  h.Source().Push(frame, 1, 2);
  // Checked straight after the pushes without waiting, so the handler has to be called before Push
  // returns.
  EXPECT_EQ(handler.frames, 2);
  EXPECT_EQ(handler.lastLength, frame.size());
  EXPECT_EQ(handler.lastFormat, kColorRgb24);
  EXPECT_FALSE(handler.lastTopDown);
  EXPECT_EQ(handler.lastWidth, 320);
  ASSERT_EQ(h.Sink().ReceivedCount(), 2u);
  EXPECT_EQ(h.Sink().Received()[1].bytes, frame);  // passed on unchanged
  // Besides ending the calls, this detaches the handler while it still exists: it was declared
  // after the filter and is destroyed first.
  postback->SetPostbackHandler(nullptr);
  h.Source().Push(frame, 2, 3);
  EXPECT_EQ(handler.frames, 2);

  // Unscaled and scaled pictures of the frame.
  struct Case {
    USHORT w, h;
  } sizes[] = {{320, 240}, {160, 120}};
  for (const Case& c : sizes) {
    CHandle picture;
    // Works on the buffer passed in, not on the last frame streamed, and needs no handler. The
    // pair of sizes before the output handle is the size of the picture, 160 x 120 in the second
    // case.
    ASSERT_EQ(postback->EncodeImage(frame.data(), static_cast<ULONG>(frame.size()), kColorRgb24, false, 320, 240, 320,
                                    240, kImageJPG, 80, c.w, c.h, picture),
              S_OK);
    DecodedPicture decoded;
    ASSERT_TRUE(
        DecodeJpeg(std::vector<uint8_t>(picture.GetBuffer(), picture.GetBuffer() + picture.GetSize()), &decoded));
    EXPECT_EQ(decoded.width, c.w);
    EXPECT_EQ(decoded.height, c.h);
    // The frame is stored bottom-up, so low green near the top shows that the rows were turned
    // round. Columns 317 and 157 both lie near the right edge, where red is close to 255.
    EXPECT_GT(decoded.At(c.w - 3, 2)[0], 200);  // red on the right, the top row first
    EXPECT_LT(decoded.At(c.w - 3, 2)[1], 40);
  }
  CHandle bmp;
  postback->EncodeImage(frame.data(), static_cast<ULONG>(frame.size()), kColorRgb24, false, 320, 240, 320, 240,
                        kImageBMP, 80, 320, 240, bmp);
  // No padding is needed at this width, so the file is the frame's 230400 bytes plus 54 of
  // headers.
  EXPECT_EQ(bmp.GetSize(), frame.size() + 54);
}

// --- Snap Shot ---

com::Ptr<ISnapShotSettings> SettingsOf(IBaseFilter* filter) {
  return Ask<ISnapShotSettings>(filter, IID_ISnapShotSettings);
}

// 75 frames of 160 x 120 at 25 a second (3 s), blue = 3 x the frame number.
std::string RunSnapShotClip(IBaseFilter* filter) {
  HeldRenderer renderer({VideoType(kColorRgb24, 160, 120)});
  // The result is an error text, empty on success, which is why the tests compare it with "".
  return RunVideoGraph(
      filter, VideoType(kColorRgb24, 160, 120), 75,
      [](int index, BYTE* data, LONG size) {
        const std::vector<BYTE> f = Frame(kColorRgb24, 160, 120, index);
        // Copies no more than the smaller of the two sizes, so neither the frame nor the sample's
        // buffer is overrun.
        std::memcpy(data, f.data(), std::min<size_t>(f.size(), static_cast<size_t>(size)));
      },
      renderer.r);
}

TEST(SnapShot, ByTimeSavesOneJpegOfTheFrameAtTwoSeconds) {
  win32::testing::TempHome home;
  const std::string path = home.Path("shot.jpg");
  auto filter = MakeFilter(CreateSnapShot);
  auto settings = SettingsOf(filter.get());
  // No time is set, so the default of 2.0 seconds applies, which the Settings test checks.
  settings->SetMode(kFrameCaptureByTime);
  ASSERT_EQ(settings->SetFileName(path.c_str()), S_OK);
  ASSERT_EQ(RunSnapShotClip(filter.get()), "");
  DecodedPicture picture;
  ASSERT_TRUE(DecodeJpeg(ReadFileBytes(path), &picture));
  EXPECT_EQ(picture.width, 160);
  EXPECT_EQ(picture.height, 120);
  // Frame 50 (2.0 s) has blue 150; later frames would be bluer. Top row first:
  // green grows downwards.
  EXPECT_NEAR(picture.At(80, 60)[2], 150, 8);
  EXPECT_LT(picture.At(80, 2)[1], 20);
  EXPECT_GT(picture.At(80, 117)[1], 235);
}

TEST(SnapShot, TheSizeSettingAndTheOtherTypes) {
  win32::testing::TempHome home;
  struct Case {
    EImageType type;
    const char* name;
    const char* codec;
  } cases[] = {{kImageBMP, "shot.bmp", "bmp"}, {kImageGIF, "shot.gif", "gif"}};
  for (const Case& c : cases) {
    auto filter = MakeFilter(CreateSnapShot);
    auto settings = SettingsOf(filter.get());
    settings->SetMode(kFrameCaptureByTime);
    settings->SetImageType(c.type);
    settings->SetTime(1.0);
    // The width and height below count only with this switched on; it is off by default. The
    // clip's frames stay 160 x 120 and only the saved picture is halved.
    settings->SetUseSize(true);
    settings->SetWidth(80);
    settings->SetHeight(60);
    const std::string path = home.Path(c.name);
    settings->SetFileName(path.c_str());
    ASSERT_EQ(RunSnapShotClip(filter.get()), "");
    const auto probe = codecs::testing::ProbeBytes(ReadFileBytes(path));
    ASSERT_TRUE(probe.opened) << c.name;
    EXPECT_EQ(probe.streams[0].codec, c.codec);
    EXPECT_EQ(probe.streams[0].width, 80);
    EXPECT_EQ(probe.streams[0].height, 60);
  }
}

TEST(SnapShot, NeverReplacesAFileItDidNotCreate) {
  win32::testing::TempHome home;
  const std::string path = home.Path("mine.jpg");
  { std::ofstream(path) << "keep"; }
  auto filter = MakeFilter(CreateSnapShot);
  auto settings = SettingsOf(filter.get());
  settings->SetMode(kFrameCaptureByTime);
  settings->SetFileName(path.c_str());
  // The refusal to overwrite doesn't stop the stream: the clip still runs to its end without an
  // error.
  ASSERT_EQ(RunSnapShotClip(filter.get()), "");
  auto kept = ReadFileBytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");

  // A file this process wrote may be written again; a missing folder fails.
  std::vector<BYTE> picture(16 * 16 * 4, 0x80);
  const std::string own = home.Path("own.bmp");
  EXPECT_EQ(settings->SaveImage(picture.data(), 1024, 16, 16, kColorRgb32, kImageBMP, own.c_str()), S_OK);
  EXPECT_EQ(settings->SaveImage(picture.data(), 1024, 16, 16, kColorRgb32, kImageBMP, own.c_str()), S_OK);
  // 16 x 16 x 4 = 1024 bytes and 54 of headers. The second save replaced the first, as appending
  // would have doubled this.
  EXPECT_EQ(fs::file_size(own), 1024u + 54);
  // Having written another file doesn't help: the right to overwrite goes by path, and this one
  // was there before.
  EXPECT_EQ(settings->SaveImage(picture.data(), 1024, 16, 16, kColorRgb32, kImageBMP, path.c_str()), E_FAIL);
  EXPECT_EQ(settings->SaveImage(picture.data(), 1024, 16, 16, kColorRgb32, kImageBMP, home.Path("none/x.bmp").c_str()),
            E_FAIL);
}

TEST(SnapShot, OnDemandPictures) {
  auto filter = MakeFilter(CreateSnapShot);
  FilterHarness h(filter.get());
  ASSERT_TRUE(ConnectVideo(h, VideoType(kColorRgb24, 160, 120)));
  auto snap = Ask<ISnapShot>(filter.get(), IID_ISnapShot);
  BYTE* picture = nullptr;
  USHORT w = 0, hgt = 0;
  int size = 0;
  // The filter is connected but not running and has seen no frame, so the call fails.
  EXPECT_EQ(snap->GetSnapShot(&picture, &w, &hgt, &size), E_FAIL);  // nothing grabbed yet
  EXPECT_EQ(snap->FreeSnapShot(nullptr), E_FAIL);

  h.Run();
  std::atomic<bool> done{false};
  // Frames have to keep coming while the main thread is inside GetSnapShot, hence a second thread.
  // The loop ends when done is set, or by itself after 2000 frames, which is at least 10 seconds.
  std::thread frames([&] {
    for (int i = 0; !done && i < 2000; ++i) {
      h.Source().Push(Frame(kColorRgb24, 160, 120, 40), i, i + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ASSERT_EQ(snap->GetSnapShot(&picture, &w, &hgt, &size), S_OK);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(hgt, 120);
  // The input has 3 bytes a pixel but the result has 4, so the size is 76800 and not 57600.
  EXPECT_EQ(size, 160 * 120 * 4);
  // 32-bit RGB, top row first: the first row has no green, blue 120.
  EXPECT_EQ(picture[0], 120);
  EXPECT_EQ(picture[1], 0);
  // The buffer has to be given back before the pointer is used for the next picture, or its
  // address would be lost.
  snap->FreeSnapShot(picture);

  // The same C++ interface asked for under a second ID, for the call that takes a size.
  auto sized = Ask<ISnapShot>(filter.get(), IID_ISnapShot2);
  ASSERT_EQ(sized->GetSnapShotSized(&picture, 80, 60, &size), S_OK);
  EXPECT_EQ(size, 80 * 60 * 4);
  sized->FreeSnapShot(picture);
  // A width of 0 turns scaling off altogether: the height of 60 is ignored and the frame's own 160
  // x 120 comes back.
  ASSERT_EQ(sized->GetSnapShotSized(&picture, 0, 60, &size), S_OK);
  EXPECT_EQ(size, 160 * 120 * 4);
  sized->FreeSnapShot(picture);
  // Set before the join, which would otherwise wait until all 2000 frames were pushed.
  done = true;
  frames.join();
  EXPECT_GT(h.Sink().ReceivedCount(), 0u);
}

TEST(SnapShot, Settings) {
  auto filter = MakeFilter(CreateSnapShot);
  auto s = SettingsOf(filter.get());
  int mode = 0, type = 0;
  double time = 0;
  USHORT w = 0, hgt = 0;
  // Starts as true so that the false expected below must come from GetUseSize.
  bool use = true;
  char name[260];
  s->GetMode(&mode);
  s->GetImageType(&type);
  s->GetTime(&time);
  s->GetWidth(&w);
  s->GetHeight(&hgt);
  s->GetUseSize(&use);
  // These are the values of a new filter, read before any setter is called.
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(type, 1002);
  EXPECT_EQ(time, 2.0);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(hgt, 120);
  EXPECT_FALSE(use);
  EXPECT_EQ(s->GetMode(nullptr), E_FAIL);
  EXPECT_EQ(s->SetFileName(nullptr), E_FAIL);
  EXPECT_EQ(s->SetFileName("a.jpg"), S_OK);
  // 260 characters and the terminator need 261 bytes, one more than the field holds. The call
  // fails and the earlier name stays.
  EXPECT_EQ(s->SetFileName(std::string(260, 'x').c_str()), E_FAIL);  // too long for the field: kept
  // GetFileName is given no buffer size, so the caller must offer the full 260 bytes.
  ASSERT_EQ(s->GetFileName(name), S_OK);
  EXPECT_STREQ(name, "a.jpg");
}

}  // namespace
