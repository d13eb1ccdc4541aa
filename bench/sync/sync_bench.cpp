// A whole sync of a generated playlist onto a folder standing as the player:
// ten MP3s to copy, ten WAVs to convert to MP3 and two clips to convert to
// WMV, through the main dialog as a user runs it (Sync, Yes), against a shell
// script doing the same with `cp` and the `ffmpeg` tool with the same codecs
// and settings (read from the batch and the files the dialog wrote), once
// one file after another and once with one `ffmpeg` per processor at a time
// (`xargs -P $(nproc)`). All start by emptying the player's media folders, as a sync does.
//
// LYRA_BENCH_SYNC_SECONDS sets the length of the MP3s and WAVs (default 180),
// LYRA_BENCH_SYNC_CLIP_SECONDS that of the clips (default 30) and
// LYRA_BENCH_SYNC_SONGS the number of songs, half MP3s and half WAVs
// (default 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/LyrafoldIds.h"
#include "app/testing/sync_world.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using namespace lyrafold_test;

constexpr int kSongs = 20;
constexpr int kClips = 2;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Bench {
  SyncWorld world;
  std::unique_ptr<CLyrafoldDialog> dialog;
  std::string script, parallelScript;
  bool ready = false;

  bool Prepare() {
    if (!world.Start()) return false;
    const int seconds = Setting("LYRA_BENCH_SYNC_SECONDS", 180);
    const int clipSeconds = Setting("LYRA_BENCH_SYNC_CLIP_SECONDS", 30);
    const int songs = Setting("LYRA_BENCH_SYNC_SONGS", kSongs);
    using codecs::testing::ClipSpec;
    std::vector<std::string> names;
    for (int i = 0; i < songs / 2; ++i) {
      names.push_back("song" + std::to_string(i) + ".mp3");
      if (!world.AddMedia(names.back(), ClipSpec{"mp3", "", "libmp3lame", double(seconds)})) return false;
    }
    for (int i = 0; i < songs - songs / 2; ++i) {
      names.push_back("tone" + std::to_string(i) + ".wav");
      if (!world.AddMedia(names.back(), ClipSpec{"wav", "", "pcm_s16le", double(seconds)})) return false;
    }
    for (int i = 0; i < kClips; ++i) {
      names.push_back("clip" + std::to_string(i) + ".mp4");
      if (!world.AddMedia(names.back(), ClipSpec{"mp4", "mpeg4", "aac", double(clipSeconds), 640, 480})) return false;
    }
    world.WriteLibrary(names);
    if (!world.WriteDocument()) return false;
    SetMessageBoxHook(
        [](const char*, const char*, UINT type) { return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK; });
    dialog = std::make_unique<CLyrafoldDialog>();
    if (!dialog->Create(kLyrafoldDialogTemplate, nullptr)) return false;
    dialog->ShowWindow(SW_SHOW);
    mfc::testing::Settle();
    // A first sync decides the settings the script then uses.
    if (!Sync()) return false;
    return WriteScript();
  }

  bool Sync() {
    mfc::testing::Click(&dialog->GetSyncButton());
    return world.RunSync(*dialog) && dialog->GetTask() != nullptr;
  }

  // The same work with cp and ffmpeg, the codecs and settings the sync chose.
  bool WriteScript() {
    const std::string video = world.drive + "/VIDEO", audio = video + "/MUSIC";
    std::string mp3Rate, wmvArgs;
    CConversionList& list = dialog->GetDocument().GetConversionList();
    std::string head = "set -e\nfind " + Quoted(audio) + " -mindepth 1 -delete\nfind " + Quoted(video) +
                       " -mindepth 1 -maxdepth 1 ! -name MUSIC -exec rm -rf {} +\n";
    std::string body = head, copies, jobs;
    for (int i = 0; i < list.GetFileCount(); ++i) {
      CMediaConversionData* item = list.GetFile(i);
      const std::string in = item->GetInput().GetFilePath().GetFilePath().c_str();
      const std::string stem = fs::path(in).stem().string();
      CMediaOutput2& output = item->GetMediaOutput();
      CAudioOutput2& sound = output.GetAudioOutput(0);
      const std::string audioArgs = " -ar " + std::to_string(sound.GetAudioInfo().GetSampleRate()) + " -ac " +
                                    std::to_string(sound.GetAudioInfo().GetChannel()) + " -b:a " +
                                    std::to_string(sound.GetBitrate());
      const std::string ffmpeg = "ffmpeg -nostdin -loglevel error -y -i " + Quoted(in);
      if (item->GetCopyFile()) {
        copies += "cp " + Quoted(in) + " " + Quoted(audio + "/" + fs::path(in).filename().string()) + "\n";
        body += copies.substr(copies.rfind("cp "));
      } else if (output.GetWantsVideo()) {
        const std::string out = video + "/" + stem + ".wmv";
        const auto probed = codecs::testing::ProbeFile(out);
        const auto* v = codecs::testing::FirstStream(probed, false);
        const auto* a = codecs::testing::FirstStream(probed, true);
        if (!v || !a) return false;
        CVideoOutput2& picture = output.GetVideoOutput(0);
        jobs += ffmpeg + " -c:v " + v->codec + " -b:v " + std::to_string(picture.GetBitrate()) + " -s " +
                std::to_string(v->width) + "x" + std::to_string(v->height) + " -r " +
                std::to_string(picture.GetVideoInfo().GetFrameRate()) + " -c:a " + a->codec + audioArgs + " " +
                Quoted(out) + "\n";
        body += jobs.substr(jobs.rfind("ffmpeg "));
      } else {
        jobs += ffmpeg + " -c:a libmp3lame" + audioArgs + " " + Quoted(audio + "/" + stem + ".mp3") + "\n";
        body += jobs.substr(jobs.rfind("ffmpeg "));
      }
    }
    // The same copies, then one ffmpeg per processor at once.
    const std::string jobFile = world.home.Path("jobs.txt");
    std::ofstream(jobFile) << jobs;
    const std::string parallel =
        head + copies + "xargs -P \"$(nproc)\" -d '\\n' -n 1 sh -c < " + Quoted(jobFile) + "\n";
    parallelScript = world.home.Path("sync-parallel.sh");
    std::ofstream(parallelScript) << parallel;
    std::printf("the script with one ffmpeg per processor:\n%s\n", parallel.c_str());
    script = world.home.Path("sync.sh");
    std::ofstream(script) << body;
    std::printf("the script:\n%s\n", body.c_str());
    return true;
  }
};

Bench& World() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->ready = b->Prepare();
    return b;
  }();
  return *bench;
}

void BM_LyrafoldSync(benchmark::State& state) {
  Bench& bench = World();
  if (!bench.ready) return state.SkipWithError("the world could not be made");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!bench.Sync()) return state.SkipWithError("the sync did not end");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_LyrafoldSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Times the script of the bench's world that `which` names.
void RunScript(benchmark::State& state, std::string Bench::*which) {
  Bench& bench = World();
  if (!bench.ready) return state.SkipWithError("the world could not be made");
  const std::string command = "bash " + Quoted(bench.*which);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("the script failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_ShellScript(benchmark::State& state) { RunScript(state, &Bench::script); }
BENCHMARK(BM_ShellScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShellScriptPerProcessor(benchmark::State& state) { RunScript(state, &Bench::parallelScript); }
BENCHMARK(BM_ShellScriptPerProcessor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!mfc::testing::EnsureDisplay() || !mfc::StartToolkit()) {
    std::fprintf(stderr, "no display and no Xvfb\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Bench& bench = World();
  bench.dialog.reset();
  SetMessageBoxHook(nullptr);
  bench.world.Stop();
  mfc::StopToolkit();
  return 0;
}
