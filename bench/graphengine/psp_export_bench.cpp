// A generated 30 s 640x480 H.264 + AAC MP4 converted to the built-in PSP
// rule of the target catalogue (320x240 MPEG-4 at 800 kbit/s, AAC 128 kbit/s
// at 24 kHz stereo, MP4): the engine's conversion (the file input set, the
// file output set of the MPEG-4 format and its QuickTime MP4 export filter
// of the device export module, registered as an installation registers
// it) against the ffmpeg command-line tool making the same file with the
// same codecs and one thread for decoding, filtering and encoding, as the
// graph's decoders and encoders run. Each iteration is a child process of
// its own: the wall time includes the start of either, and the child's
// peak resident memory (ru_maxrss) is reported for both the same way.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// A home of its own (the registry store and the modules) for the whole run.
fs::path Folder() {
  static const fs::path dir = [] {
    std::string t = (fs::temp_directory_path() / "lyra-bench-psp-XXXXXX").string();
    fs::path made(mkdtemp(t.data()));
    setenv("HOME", made.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
    return made;
  }();
  return dir;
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
  clip.sampleRate = 44100;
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

// The engine's conversion, in the child: 0 when the file was written.
int ConvertWithTheEngine(const std::string& in, const std::string& out) {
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
  CTargetConversion* rule = targets.FindTarget("PSP", kMediaTypeVideo);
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
    set.SetAudioSampleRate(audio.GetAudioInfo().GetSampleRate());
    set.SetAudioChannelCount(audio.GetAudioInfo().GetChannel());
    set.SetAudioBitrate(audio.GetBitrate());
  };
  HWND window = CreateMessageWindow("bench", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, nullptr);
  auto* administrator = new conversiontest::ConvertAdministrator(window);
  administrator->SetItem({in, out, kSplitterMpeg4, configure});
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

void BM_EnginePspExport(benchmark::State& state) {
  const std::string in = Input(), out = (Folder() / "engine.mp4").string();
  if (!RegisterModules()) {
    state.SkipWithError("the filter modules could not be registered");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    peak = RunChild([&] { return ConvertWithTheEngine(in, out); }, &gChildCpuMs);
    if (peak < 0) {
      state.SkipWithError("the conversion failed");
      return;
    }
  }
  Report(state, peak, out);
}

void BM_FfmpegTool(benchmark::State& state) {
  const std::string in = Input(), out = (Folder() / "ffmpeg.mp4").string();
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild(
        [&] {
          execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-threads", "1", "-i", in.c_str(),
                 "-filter_threads", "1", "-vf", "scale=320:240", "-r", "30000/1001", "-c:v", "mpeg4", "-b:v", "800k",
                 "-threads", "1", "-c:a", "aac", "-b:a", "128k", "-ar", "24000", "-ac", "2", out.c_str(),
                 static_cast<char*>(nullptr));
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

BENCHMARK(BM_EnginePspExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfmpegTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
