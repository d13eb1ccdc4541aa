// 180 s of 44.1 kHz stereo WAV to MP3 at 128 kbit/s: the module's graph (File
// Source, WAV splitter, Audio Resampler, Lame DLL Interface, Mp3 Mux, file
// writer) against `ffmpeg -i in.wav -c:a libmp3lame -b:a 128k out.mp3`. Each
// iteration runs in a child process of its own, so the wall time includes the
// start of either, and the child's peak resident memory (ru_maxrss) is
// reported for both the same way.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "mediafilters/testing/Mp3Road.h"
#include "platform/codecs/testing/ClipMaker.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;

std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "lyra-bench-mp3-XXXXXX").string();
    return std::filesystem::path(mkdtemp(t.data()));
  }();
  return dir;
}

std::string WavFile() {
  const std::string path = (Folder() / "in.wav").string();
  if (std::filesystem::exists(path)) return path;
  codecs::testing::ClipSpec clipSpec;
  clipSpec.container = "wav";
  clipSpec.audioCodec = "pcm_s16le";
  clipSpec.seconds = kSeconds;
  clipSpec.sampleRate = kRate;
  codecs::testing::WriteClip(path, clipSpec);
  return path;
}

void Report(benchmark::State& state, long peak, const std::string& out) {
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  state.counters["mp3_bytes"] = static_cast<double>(std::filesystem::file_size(out));
}

void BM_Mp3Graph(benchmark::State& state) {
  const std::string wav = WavFile(), out = (Folder() / "graph.mp3").string();
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild([&] {
      return mediafilters::tests::EncodeMp3(wav, out, LYRA_LAME_LIBRARY, 128, {{"TT2", "Tone"}}).empty() ? 0 : 1;
    });
    if (peak < 0) {
      state.SkipWithError("the graph failed");
      return;
    }
  }
  Report(state, peak, out);
}

void BM_FfmpegTool(benchmark::State& state) {
  const std::string wav = WavFile(), out = (Folder() / "ffmpeg.mp3").string();
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild([&] {
      execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.c_str(), "-c:a", "libmp3lame",
             "-b:a", "128k", out.c_str(), static_cast<char*>(nullptr));
      return 127;
    });
    if (peak < 0) {
      state.SkipWithError("ffmpeg is not installed or failed");
      return;
    }
  }
  Report(state, peak, out);
}

BENCHMARK(BM_Mp3Graph)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
