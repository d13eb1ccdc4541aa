// A generated 30 s 640x480 H.264 + AAC MP4 converted to two built-in rules
// of the target catalogue: PSP (320x240 MPEG-4 at 800 kbit/s, AAC 128 kbit/s
// at 24 kHz stereo, MP4) and iPod (the picture as it is, MPEG-4 within
// 2.5 Mbit/s, AAC 128 kbit/s, MP4). The engine's conversion (the file input
// set, the file output set of the MPEG-4 format and its QuickTime MP4 export
// filter of the device export module, registered as an installation
// registers it) against the ffmpeg command-line tool making the same file
// with the same codecs, once with one thread for decoding, filtering and
// encoding and once with the tool's own choice of threads (the engine's
// decoders and encoders take as many threads as the codec can use, as the
// tool does by default). Each iteration is a child process of its own: the
// wall time includes the start of either, and the child's processor time
// and peak resident memory (ru_maxrss) are reported for both the same way.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "corekit/persist/TagMaps.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/system/EngineSettings.h"
#include "graphengine/testing/conversion_support.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/com/module.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSeconds = 30;
constexpr ULONG kSampleRate = 44100;  // the clip's sound

// A home of its own (the registry store and the modules) for the whole run,
// removed when the run ends (the children leave through _exit or exec).
struct Home {
  fs::path dir;
  ~Home() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
fs::path Folder() {
  static const Home home{[] {
    std::string t = (fs::temp_directory_path() / "lyra-bench-psp-XXXXXX").string();
    fs::path made(mkdtemp(t.data()));
    setenv("HOME", made.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
    return made;
  }()};
  return home.dir;
}

std::string Input() {
  const std::string path = (Folder() / "in.mp4").string();
  if (fs::exists(path)) return path;
  codecs::testing::ClipSpec clip;
  clip.container = "mp4";
  clip.videoCodec = "libx264";
  clip.audioCodec = "aac";
  clip.seconds = kSeconds;
  clip.width = 640;
  clip.height = 480;
  clip.fps = 30;
  clip.gop = 30;
  clip.sampleRate = kSampleRate;
  std::string error;
  if (!codecs::testing::WriteClip(path, clip, &error)) std::fprintf(stderr, "input: %s\n", error.c_str());
  return path;
}

// The filter modules, registered once by the registration tool.
bool RegisterModules() {
  static const bool done = [] {
    const fs::path modules = Folder() / "modules";
    fs::create_directories(modules);
    for (const char* module : {LYRA_MEDIAFILTERS_MODULE, LYRA_EXPORTFILTERS_MODULE}) {
      const fs::path to = modules / fs::path(module).filename();
      fs::copy_file(module, to, fs::copy_options::overwrite_existing);
      ::chmod(to.c_str(), 0755);
      int exit = -1;
      if (com::RunRegistrationTool(LYRA_REGSVR, to.string(), false, 20000, &exit) != S_OK ||
          exit != com::kRegistrationDone)
        return false;
    }
    return true;
  }();
  return done;
}

CDirectShowAdministrator2* gAdministrator = nullptr;
LRESULT Proc(HWND, UINT message, WPARAM w, LPARAM l) {
  if (message == kGraphNotifyMessage && gAdministrator && gAdministrator->GetGraph())
    gAdministrator->GetGraph()->HandleEvent(w, l);
  return 0;
}

struct EndListener : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorComplete) complete = true;
    if (message == kAdministratorFailed) failed = true;
    return CListener::ListenToMessage(message, p, q);
  }
  bool complete = false, failed = false;
};

// The sample rate the program writes for the clip's sound: the clip's own
// within the rule's range; a rule of discrete rates takes the nearer end.
ULONG FittedSampleRate(CTargetConversion& rule) {
  const ULONG most = rule.GetAudioOutput().GetAudioInfo().GetSampleRate();
  const ULONG least = rule.GetMinAudioOutput().GetAudioInfo().GetSampleRate();
  const ULONG rate = std::clamp(kSampleRate, least, most);
  if (!rule.GetDiscreteAudio()) return rate;
  return rate - least > most - rate ? most : least;
}

// The engine's conversion, in the child: 0 when the file was written.
int ConvertWithTheEngine(const std::string& in, const std::string& out, const char* ruleName) {
  if (!dshow::LinkRuntime()) return 2;
  codecs::RegisterFilters();
  CTagMaps maps;
  CFormatTypes formats;
  CSplitterInfo splitters;
  CVideoDecoderInfo videoDecoders;
  CAudioDecoderInfo audioDecoders;
  CAudioCodecsInfo audioCodecs{true};
  CGlobalSetting settings;
  StQuickTime quickTime;
  CTargetDecisions targets;
  targets.AddPSPTarget();
  targets.AddiPodTarget();
  CTargetConversion* rule = targets.FindTarget(ruleName, kMediaTypeVideo);
  if (!rule) return 3;
  auto configure = [rule](CFileOutputFilters2& set) {
    CVideoOutput2& video = rule->GetVideoOutput();
    CAudioOutput2& audio = rule->GetAudioOutput();
    set.SetVideoWidth(video.GetVideoInfo().GetWidth());
    set.SetVideoHeight(video.GetVideoInfo().GetHeight());
    set.SetVideoFrameRate(video.GetVideoInfo().GetFrameRate());
    set.SetVideoKeepSize(false);
    set.SetVideoKeepFrameRate(false);
    set.SetVideoBitrate(video.GetBitrate());
    set.SetAudioSampleRate(FittedSampleRate(*rule));
    set.SetAudioChannelCount(audio.GetAudioInfo().GetChannel());
    set.SetAudioBitrate(audio.GetBitrate());
  };
  HWND window = CreateMessageWindow("bench", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, nullptr);
  auto* administrator = new conversiontest::ConvertAdministrator(window);
  administrator->SetItem({in, out, rule->GetSplitterType(), configure});
  EndListener end;
  administrator->AddListener(&end);
  gAdministrator = administrator;
  bool ok = administrator->CreateAndPlay();
  if (ok) ok = win32::RunMessageLoopUntil([&] { return end.complete || end.failed; }, 600000) && end.complete;
  administrator->StopAndRelease();
  gAdministrator = nullptr;
  administrator->RemoveListener(&end);
  CDirectShowAdministrator2::Delete(administrator);
  DestroyWindow(window);
  return ok && fs::exists(out) ? 0 : 1;
}

double gChildCpuMs = 0;

void Report(benchmark::State& state, long peak, const std::string& out) {
  state.counters["peak_rss_kB"] = static_cast<double>(peak);
  state.counters["child_cpu_ms"] = gChildCpuMs;
  state.counters["out_bytes"] = static_cast<double>(fs::file_size(out));
  const auto probe = codecs::testing::ProbeFile(out);
  state.counters["out_seconds"] = probe.duration;
}

// The rule's name and ffmpeg's arguments for the same file.
struct Road {
  const char* rule;
  const char* file;
  std::vector<std::string> tool;
};

const Road kPsp{"PSP",
                "psp.mp4",
                {"-vf", "scale=320:240", "-r", "30000/1001", "-c:v", "mpeg4", "-b:v", "800k", "-c:a", "aac", "-b:a",
                 "128k", "-ar", "24000", "-ac", "2"}};
// The engine holds the rule's 2.5 Mbit/s as a cap: 90 % of it on average.
const Road kIpod{"iPod",
                 "ipod.mp4",
                 {"-c:v", "mpeg4", "-b:v", "2250k", "-maxrate", "2500k", "-bufsize", "2500k", "-c:a", "aac", "-b:a",
                  "128k", "-ac", "2"}};
// The same with the sound handed to the encoder as 16-bit PCM, as the
// QuickTime road's sound pins carry it (the tool's decoder gives floats).
const Road kIpodPcm16{"iPod",
                      "ipod16.mp4",
                      {"-c:v", "mpeg4", "-b:v", "2250k", "-maxrate", "2500k", "-bufsize", "2500k", "-af",
                       "aformat=sample_fmts=s16", "-c:a", "aac", "-b:a", "128k", "-ac", "2"}};

// `threads` 0: as many as each codec takes.
void Engine(benchmark::State& state, const Road& road, int threads) {
  const std::string in = Input();
  const std::string out = (Folder() / ("engine" + std::to_string(threads) + "-" + road.file)).string();
  if (!RegisterModules()) {
    state.SkipWithError("the filter modules could not be registered");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    peak = RunChild(
        [&] {
          if (threads > 0) setenv("LYRA_CODEC_THREADS", std::to_string(threads).c_str(), 1);
          return ConvertWithTheEngine(in, out, road.rule);
        },
        &gChildCpuMs);
    if (peak < 0) {
      state.SkipWithError("the conversion failed");
      return;
    }
  }
  Report(state, peak, out);
}

// `threads` 0: the tool's own choice.
void Tool(benchmark::State& state, const Road& road, int threads) {
  const std::string in = Input();
  const std::string out = (Folder() / ("ffmpeg" + std::to_string(threads) + "-" + road.file)).string();
  std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  const std::string count = std::to_string(threads);
  if (threads > 0) args.insert(args.end(), {"-threads", count, "-filter_threads", count});
  args.insert(args.end(), {"-i", in});
  args.insert(args.end(), road.tool.begin(), road.tool.end());
  if (threads > 0) args.insert(args.end(), {"-threads", count});
  args.push_back(out);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild(
        [&] {
          execvp("ffmpeg", argv.data());
          return 127;
        },
        &gChildCpuMs);
    if (peak < 0) {
      state.SkipWithError("ffmpeg is not installed or failed");
      return;
    }
  }
  Report(state, peak, out);
}

void BM_EnginePspExport1(benchmark::State& state) { Engine(state, kPsp, 1); }
void BM_EnginePspExport(benchmark::State& state) { Engine(state, kPsp, 0); }
void BM_FfmpegToolPsp1(benchmark::State& state) { Tool(state, kPsp, 1); }
void BM_FfmpegToolPsp(benchmark::State& state) { Tool(state, kPsp, 0); }
void BM_EngineIpodExport1(benchmark::State& state) { Engine(state, kIpod, 1); }
void BM_EngineIpodExport(benchmark::State& state) { Engine(state, kIpod, 0); }
void BM_FfmpegToolIpod1(benchmark::State& state) { Tool(state, kIpod, 1); }
void BM_FfmpegToolIpod(benchmark::State& state) { Tool(state, kIpod, 0); }
void BM_FfmpegToolIpodPcm16_1(benchmark::State& state) { Tool(state, kIpodPcm16, 1); }
void BM_FfmpegToolIpodPcm16(benchmark::State& state) { Tool(state, kIpodPcm16, 0); }

BENCHMARK(BM_EnginePspExport1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EnginePspExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolPsp1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolPsp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EngineIpodExport1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EngineIpodExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolIpod1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolIpod)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolIpodPcm16_1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegToolIpodPcm16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
