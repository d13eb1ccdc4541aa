// 180 s of 44.1 kHz stereo at 128 kbit/s: the MP3 encoder library (loaded by
// path, fed chunk by chunk as the encoding filter does) against
// `ffmpeg -threads 1 -i tone.wav -c:a libmp3lame -b:a 128k -f mp3 out.mp3`
// on the same samples. The tool's time includes its start and reading the WAV
// file, which are small beside the encoding.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/codecs/tool.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/lame/lame_enc.h"
#include "platform/win32/library.h"

namespace {

// Both benchmarks encode one tone that is generated once: the library gets it from memory, the
// tool as a WAV file written from the same samples. Each reports the size of its MP3 as a counter,
// so the two outputs can be compared as well as the times.
constexpr int kRate = 44100;
constexpr int kSeconds = 180;

const std::vector<int16_t>& Tone() {
  static const std::vector<int16_t> pcm = codecs::testing::SineS16(kRate, 2, kRate * kSeconds);
  return pcm;
}

std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "lyra-bench-lame-XXXXXX").string();
    return std::filesystem::path(mkdtemp(t.data()));
  }();
  return dir;
}

// Writes the bytes as they lie in memory, which on a little-endian machine is the order RIFF asks
// for.
void Put32(std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); }

// Written once and then reused. The stream closes on return, so the tool finds a complete file.
std::string WavFile() {
  const std::string path = (Folder() / "tone.wav").string();
  if (std::filesystem::exists(path)) return path;
  const auto& pcm = Tone();
  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::ofstream f(path, std::ios::binary);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of the 44-byte header, hence 36 plus the data. For
  // 180 s of stereo the data is 44100 * 4 * 180 = 31,752,000 bytes.
  Put32(f, 36 + bytes);
  f.write("WAVEfmt ", 8);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 2);
  Put32(f, kRate);
  Put32(f, kRate * 4);
  Put16(f, 4);
  Put16(f, 16);
  f.write("data", 4);
  Put32(f, bytes);
  f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
  return path;
}

void BM_LameLibrary(benchmark::State& state) {
  HMODULE module = LoadLibraryA(LYRA_LAME_LIBRARY);
  auto init = reinterpret_cast<BEINITSTREAM>(GetProcAddress(module, "beInitStream"));
  auto encode = reinterpret_cast<BEENCODECHUNK>(GetProcAddress(module, "beEncodeChunk"));
  auto deinit = reinterpret_cast<BEDEINITSTREAM>(GetProcAddress(module, "beDeinitStream"));
  auto close = reinterpret_cast<BECLOSESTREAM>(GetProcAddress(module, "beCloseStream"));
  if (!init || !encode || !deinit || !close) {
    state.SkipWithError("the encoder library did not load");
    return;
  }
  const auto& pcm = Tone();
  size_t bytes = 0;
  for (auto _ : state) {
    // Every pass opens a stream of its own from a zeroed configuration, so set-up and closing are
    // timed along with the encoding.
    BE_CONFIG c{};
    c.dwConfig = BE_CONFIG_LAME;
    c.format.LHV1.dwStructVersion = CURRENT_STRUCT_VERSION;
    c.format.LHV1.dwStructSize = CURRENT_STRUCT_SIZE;
    c.format.LHV1.dwSampleRate = kRate;
    c.format.LHV1.nMode = BE_MP3_MODE_JSTEREO;
    c.format.LHV1.dwBitrate = 128;
    c.format.LHV1.nPreset = LQP_NOPRESET;
    c.format.LHV1.dwMpegVersion = MPEG1;
    c.format.LHV1.bOriginal = TRUE;
    c.format.LHV1.bNoRes = TRUE;
    DWORD samples = 0, bufferSize = 0;
    HBE_STREAM stream = 0;
    // Besides the stream, this returns the number of samples to feed per call and the output size
    // a call may need; the loop and the buffer depend on both.
    init(&c, &samples, &bufferSize, &stream);
    std::vector<uint8_t> out(bufferSize);
    bytes = 0;
    // `samples` counts single 16-bit values over both channels, as `at` does. With 2304 per call,
    // the 15,876,000 values take 6891 calls, the last with only the 1440 left over, which is what
    // std::min is for.
    for (size_t at = 0; at < pcm.size(); at += samples) {
      DWORD written = 0;
      encode(stream, static_cast<DWORD>(std::min<size_t>(samples, pcm.size() - at)), pcm.data() + at, out.data(),
             &written);
      bytes += written;
    }
    DWORD written = 0;
    // Hands out what the encoder still holds; without it the end of the MP3 would be missing from
    // the count. It must come before the stream is closed.
    deinit(stream, out.data(), &written);
    bytes += written;
    close(stream);
  }
  state.counters["mp3_bytes"] = static_cast<double>(bytes);
  FreeLibrary(module);
}

void BM_FfmpegTool(benchmark::State& state) {
  const std::string wav = WavFile();
  const std::string out = (Folder() / "out.mp3").string();
  for (auto _ : state) {
    // "-y" is needed because from the second pass on the output file already exists.
    if (!RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-y", "-i", wav, "-c:a", "libmp3lame",
                  "-b:a", "128k", "-f", "mp3", out},
                 state))
      return;
  }
  state.counters["mp3_bytes"] = static_cast<double>(std::filesystem::file_size(out));
}

// Wall time, so that the tool's work in its child process is counted like the library's.
BENCHMARK(BM_LameLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
