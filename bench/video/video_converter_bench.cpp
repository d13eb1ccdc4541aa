// Time per frame of the video converter, of libswscale (nearest-sample
// scaling) and of libyuv (kFilterNone point scaling) on the same frames, the
// same formats and sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#include <libyuv.h>

#include "corekit/video/ColorRows.h"
#include "corekit/video/VideoConverter.h"

namespace {

// Plane pointers and line sizes of one frame (one plane for the packed
// layouts, three for I420).
struct Frame {
  uint8_t* p[3] = {nullptr, nullptr, nullptr};
  int l[3] = {0, 0, 0};
};

// Temporary planes of the libyuv call sequences that need a middle step.
struct Scratch {
  std::vector<uint8_t> a, b, c;
  Frame f;
};

using LibyuvCall = void (*)(const Frame& src, const Frame& dst, Scratch& s, int inW, int inH, int outW, int outH);

struct Case {
  EColorFormat ourIn;
  EColorFormat ourOut;
  AVPixelFormat swsIn;
  AVPixelFormat swsOut;
  int inW, inH, outW, outH;
  // The fastest call sequence libyuv offers for the path (it has no packed
  // 4:2:2 scaler and no direct RGB24 to YUY2 conversion).
  LibyuvCall libyuv;
  // Planes the sequence goes through in between, in bytes.
  int scratchA, scratchB, scratchC;
};

// YUY2 -> planar 4:2:2 at the source size, point-scaled planes, -> RGB24.
void YuvyScaleToRgb24(const Frame& s, const Frame& d, Scratch& t, int inW, int inH, int outW, int outH) {
  const int cw = (inW + 1) / 2, ocw = (outW + 1) / 2;
  libyuv::YUY2ToI422(s.p[0], s.l[0], t.a.data(), inW, t.a.data() + inW * inH, cw, t.a.data() + inW * inH + cw * inH, cw,
                     inW, inH);
  uint8_t* y = t.b.data();
  uint8_t* u = y + outW * outH;
  uint8_t* v = u + ocw * outH;
  libyuv::I422Scale(t.a.data(), inW, t.a.data() + inW * inH, cw, t.a.data() + inW * inH + cw * inH, cw, inW, inH, y,
                    outW, u, ocw, v, ocw, outW, outH, libyuv::kFilterNone);
  libyuv::I422ToRGB24(y, outW, u, ocw, v, ocw, d.p[0], d.l[0], outW, outH);
}

// Point-scaled I420 planes, -> RGB32 (libyuv's ARGB is blue, green, red, alpha in memory).
void I420ScaleToRgb32(const Frame& s, const Frame& d, Scratch& t, int inW, int inH, int outW, int outH) {
  const int ocw = (outW + 1) / 2, och = (outH + 1) / 2;
  uint8_t* y = t.a.data();
  uint8_t* u = y + outW * outH;
  uint8_t* v = u + ocw * och;
  libyuv::I420Scale(s.p[0], s.l[0], s.p[1], s.l[1], s.p[2], s.l[2], inW, inH, y, outW, u, ocw, v, ocw, outW, outH,
                    libyuv::kFilterNone);
  libyuv::I420ToARGB(y, outW, u, ocw, v, ocw, d.p[0], d.l[0], outW, outH);
}

// RGB24 -> ARGB -> YUY2 (no scaling).
void Rgb24ToYuy2(const Frame& s, const Frame& d, Scratch& t, int inW, int inH, int, int) {
  libyuv::RGB24ToARGB(s.p[0], s.l[0], t.a.data(), inW * 4, inW, inH);
  libyuv::ARGBToYUY2(t.a.data(), inW * 4, d.p[0], d.l[0], inW, inH);
}

void Rgb24ToI420(const Frame& s, const Frame& d, Scratch&, int inW, int inH, int, int) {
  libyuv::RGB24ToI420(s.p[0], s.l[0], d.p[0], d.l[0], d.p[1], d.l[1], d.p[2], d.l[2], inW, inH);
}

void I420ScaleToI420(const Frame& s, const Frame& d, Scratch&, int inW, int inH, int outW, int outH) {
  libyuv::I420Scale(s.p[0], s.l[0], s.p[1], s.l[1], s.p[2], s.l[2], inW, inH, d.p[0], d.l[0], d.p[1], d.l[1], d.p[2],
                    d.l[2], outW, outH, libyuv::kFilterNone);
}

void I420ToRgb32(const Frame& s, const Frame& d, Scratch&, int inW, int inH, int, int) {
  libyuv::I420ToARGB(s.p[0], s.l[0], s.p[1], s.l[1], s.p[2], s.l[2], d.p[0], d.l[0], inW, inH);
}

// RGB24 here is blue, green, red (libswscale's BGR24, libyuv's RGB24); RGB32
// is blue, green, red, unused (BGR0, libyuv's ARGB).
const Case kCases[] = {
    {kColorYuy2, kColorRgb24, AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR24, 720, 576, 480, 272, YuvyScaleToRgb24, 720 * 576 * 2,
     480 * 272 * 2, 0},
    {kColorI420, kColorRgb32, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR0, 720, 576, 320, 240, I420ScaleToRgb32,
     320 * 240 * 3 / 2, 0, 0},
    {kColorRgb24, kColorYuy2, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUYV422, 640, 480, 640, 480, Rgb24ToYuy2, 640 * 480 * 4, 0,
     0},
    {kColorI420, kColorI420, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, 1280, 720, 480, 272, I420ScaleToI420, 0, 0, 0},
    {kColorRgb24, kColorYuy2, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUYV422, 1920, 1080, 1920, 1080, Rgb24ToYuy2,
     1920 * 1080 * 4, 0, 0},
    {kColorRgb24, kColorI420, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P, 1920, 1080, 1920, 1080, Rgb24ToI420, 0, 0, 0},
    {kColorI420, kColorRgb32, AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR0, 1920, 1080, 1920, 1080, I420ToRgb32, 0, 0, 0},
};
constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

std::vector<uint8_t> MakeFrame(uint32_t size) {
  std::vector<uint8_t> v(size);
  uint32_t x = 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

Frame Planes(EColorFormat f, uint8_t* data, int w, int h) {
  Frame r;
  r.p[0] = data;
  switch (f) {
    case kColorYuy2:
      r.l[0] = w * 2;
      break;
    case kColorRgb24:
      r.l[0] = (w * 3 + 3) & ~3;
      break;
    case kColorRgb32:
      r.l[0] = w * 4;
      break;
    case kColorI420:
      r.l[0] = w;
      r.l[1] = r.l[2] = w / 2;
      r.p[1] = data + w * h;
      r.p[2] = r.p[1] + (w / 2) * (h / 2);
      break;
    default:
      break;
  }
  return r;
}

uint32_t Bytes(EColorFormat f, int w, int h) {
  return CVideoConverter::GetBufferSize(f, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

std::string Label(const Case& c) {
  return std::to_string(c.inW) + "x" + std::to_string(c.inH) + "->" + std::to_string(c.outW) + "x" +
         std::to_string(c.outH);
}

void BM_Ours(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  CVideoConverter conv;
  conv.SetInputFormat(c.ourIn, static_cast<uint16_t>(c.inW), static_cast<uint16_t>(c.inH));
  conv.SetOutputFormat(c.ourOut, static_cast<uint16_t>(c.outW), static_cast<uint16_t>(c.outH));
  std::vector<uint8_t> src = MakeFrame(Bytes(c.ourIn, c.inW, c.inH));
  std::vector<uint8_t> dst(conv.GetOutputBufferSize());
  for (auto _ : state) {
    conv.Convert(src.data(), dst.data(), 0.0);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(Label(c));
}

void BM_Swscale(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  SwsContext* ctx =
      sws_getContext(c.inW, c.inH, c.swsIn, c.outW, c.outH, c.swsOut, SWS_POINT, nullptr, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("libswscale refused the conversion");
    return;
  }
  std::vector<uint8_t> src = MakeFrame(Bytes(c.ourIn, c.inW, c.inH));
  std::vector<uint8_t> dst(Bytes(c.ourOut, c.outW, c.outH));
  const Frame s = Planes(c.ourIn, src.data(), c.inW, c.inH);
  const Frame d = Planes(c.ourOut, dst.data(), c.outW, c.outH);
  for (auto _ : state) {
    sws_scale(ctx, s.p, s.l, 0, c.inH, d.p, d.l);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  sws_freeContext(ctx);
  state.SetLabel(Label(c));
}

void BM_Libyuv(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  std::vector<uint8_t> src = MakeFrame(Bytes(c.ourIn, c.inW, c.inH));
  std::vector<uint8_t> dst(Bytes(c.ourOut, c.outW, c.outH));
  const Frame s = Planes(c.ourIn, src.data(), c.inW, c.inH);
  const Frame d = Planes(c.ourOut, dst.data(), c.outW, c.outH);
  Scratch t;
  t.a.resize(static_cast<size_t>(c.scratchA));
  t.b.resize(static_cast<size_t>(c.scratchB));
  t.c.resize(static_cast<size_t>(c.scratchC));
  for (auto _ : state) {
    c.libyuv(s, d, t, c.inW, c.inH, c.outW, c.outH);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(Label(c));
}

// A decoded I420 picture to opaque RGB32 rows (blue, green, red, 0xFF) as the
// codecs' pictures are handed to a renderer or an encoder, two lines on each
// chroma line. First argument: 0 with the fourth bytes written in the same
// pass, 1 as each line was filled with 0xFF first and its fourth bytes kept,
// 2 kept without the fill (as the converter's RGB32 output is written).
// Second: 0 a 1920x1080 picture into one buffer; 1 640x480 pictures into 14
// buffers in turn (17 MB, as a picture queue's buffers turn over), each
// picture after 4 MB of other writes, so that its lines have left the caches.
void BM_OursOpaque(benchmark::State& state) {
  const bool filled = state.range(0) == 1, kept = state.range(0) == 2, turning = state.range(1) == 1;
  const int w = turning ? 640 : 1920, h = turning ? 480 : 1080;
  std::vector<uint8_t> src = MakeFrame(Bytes(kColorI420, w, h));
  std::vector<std::vector<uint8_t>> dst(turning ? 14 : 1, std::vector<uint8_t>(size_t(w) * h * 4));
  std::vector<uint8_t> other(turning ? size_t(4) << 20 : 0);
  const Frame s = Planes(kColorI420, src.data(), w, h);
  const int fourth = filled || kept ? color_rows::kKeepFourth : color_rows::kOpaqueFourth;
  size_t next = 0;
  for (auto _ : state) {
    if (turning) {
      state.PauseTiming();
      std::memset(other.data(), static_cast<int>(next), other.size());
      state.ResumeTiming();
    }
    uint8_t* const picture = dst[next++ % dst.size()].data();
    for (int y = 0; y < h; y += 2) {
      uint8_t* line = picture + size_t(y) * w * 4;
      if (filled) std::memset(line, 0xFF, size_t(w) * 8);
      color_rows::YuvToBgrTwoLines(s.p[0] + size_t(y) * s.l[0], s.p[0] + size_t(y + 1) * s.l[0],
                                   s.p[1] + size_t(y / 2) * s.l[1], s.p[2] + size_t(y / 2) * s.l[2], true, line,
                                   line + w * 4, 4, w, fourth);
    }
    benchmark::DoNotOptimize(picture);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(filled ? "filled, then kept" : kept ? "kept" : "opaque") +
                 (turning ? ", 640x480 in 14 buffers" : ", 1920x1080"));
}

// The fastest repetition is the least disturbed by other work on the machine.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// 0: YUY2 -> RGB24, 1: I420 -> RGB32, 2: RGB24 -> YUY2, 3: I420 -> I420 (scaled),
// 4: RGB24 -> YUY2, 5: RGB24 -> I420, 6: I420 -> RGB32 (1920x1080, no scaling).
BENCHMARK(BM_Ours)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Swscale)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Libyuv)->DenseRange(0, kCaseCount - 1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_OursOpaque)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace

// --avx2: both sides as on a machine without AVX-512 (our rows limited to
// AVX2, libyuv's AVX-512 rows masked off). The instruction set in use goes
// into the report's context.
int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--avx2") {
      color_rows::LimitToAvx2(true);
      libyuv::MaskCpuFlags(~(libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
                             libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 | libyuv::kCpuHasAVX512VBITALG |
                             libyuv::kCpuHasAVX512VPOPCNTDQ | libyuv::kCpuHasGFNI));
    } else {
      args.push_back(argv[i]);
    }
  }
  benchmark::AddCustomContext("instruction set", color_rows::InstructionSet());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
