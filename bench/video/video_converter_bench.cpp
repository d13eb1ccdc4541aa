// Time per frame of the video converter and of libswscale (nearest-sample
// scaling, the same formats and sizes) on the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "corekit/video/VideoConverter.h"

namespace {

struct Case {
  EColorFormat ourIn;
  EColorFormat ourOut;
  AVPixelFormat swsIn;
  AVPixelFormat swsOut;
  int inW, inH, outW, outH;
};

// RGB24 here is blue, green, red (libswscale's BGR24); RGB32 is blue, green,
// red, unused (BGR0).
const Case kCases[] = {
    {EColorFormat(204), EColorFormat(103), AV_PIX_FMT_YUYV422, AV_PIX_FMT_BGR24, 720, 576, 480, 272},
    {EColorFormat(210), EColorFormat(107), AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR0, 720, 576, 320, 240},
    {EColorFormat(103), EColorFormat(204), AV_PIX_FMT_BGR24, AV_PIX_FMT_YUYV422, 640, 480, 640, 480},
    {EColorFormat(210), EColorFormat(210), AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, 1280, 720, 480, 272},
};

std::vector<uint8_t> MakeFrame(uint32_t size) {
  std::vector<uint8_t> v(size);
  uint32_t x = 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// Plane pointers and line sizes of one frame in libswscale's terms.
void Planes(AVPixelFormat f, uint8_t* data, int w, int h, uint8_t* p[4], int l[4]) {
  for (int i = 0; i < 4; ++i) {
    p[i] = nullptr;
    l[i] = 0;
  }
  p[0] = data;
  switch (f) {
    case AV_PIX_FMT_YUYV422:
      l[0] = w * 2;
      break;
    case AV_PIX_FMT_BGR24:
      l[0] = (w * 3 + 3) & ~3;
      break;
    case AV_PIX_FMT_BGR0:
      l[0] = w * 4;
      break;
    case AV_PIX_FMT_YUV420P:
      l[0] = w;
      l[1] = l[2] = w / 2;
      p[1] = data + w * h;
      p[2] = p[1] + (w / 2) * (h / 2);
      break;
    default:
      break;
  }
}

void BM_Ours(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  CVideoConverter conv;
  conv.SetInputFormat(c.ourIn, static_cast<uint16_t>(c.inW), static_cast<uint16_t>(c.inH));
  conv.SetOutputFormat(c.ourOut, static_cast<uint16_t>(c.outW), static_cast<uint16_t>(c.outH));
  std::vector<uint8_t> src =
      MakeFrame(CVideoConverter::GetBufferSize(c.ourIn, static_cast<uint16_t>(c.inW), static_cast<uint16_t>(c.inH)));
  std::vector<uint8_t> dst(conv.GetOutputBufferSize());
  for (auto _ : state) {
    conv.Convert(src.data(), dst.data(), 0.0);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(c.inW) + "x" + std::to_string(c.inH) + "->" + std::to_string(c.outW) + "x" +
                 std::to_string(c.outH));
}

void BM_Swscale(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  SwsContext* ctx =
      sws_getContext(c.inW, c.inH, c.swsIn, c.outW, c.outH, c.swsOut, SWS_POINT, nullptr, nullptr, nullptr);
  if (!ctx) {
    state.SkipWithError("libswscale refused the conversion");
    return;
  }
  std::vector<uint8_t> src =
      MakeFrame(CVideoConverter::GetBufferSize(c.ourIn, static_cast<uint16_t>(c.inW), static_cast<uint16_t>(c.inH)));
  std::vector<uint8_t> dst(
      CVideoConverter::GetBufferSize(c.ourOut, static_cast<uint16_t>(c.outW), static_cast<uint16_t>(c.outH)));
  uint8_t* sp[4];
  int sl[4];
  uint8_t* dp[4];
  int dl[4];
  Planes(c.swsIn, src.data(), c.inW, c.inH, sp, sl);
  Planes(c.swsOut, dst.data(), c.outW, c.outH, dp, dl);
  for (auto _ : state) {
    sws_scale(ctx, sp, sl, 0, c.inH, dp, dl);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  sws_freeContext(ctx);
  state.SetLabel(std::to_string(c.inW) + "x" + std::to_string(c.inH) + "->" + std::to_string(c.outW) + "x" +
                 std::to_string(c.outH));
}

// 0: YUY2 -> RGB24, 1: I420 -> RGB32, 2: RGB24 -> YUY2, 3: I420 -> I420.
// The fastest repetition is the least disturbed by other work on the machine.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_Ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Swscale)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();
