/*
 * Makes discs as files: a DVD folder by running ffmpeg and dvdauthor as child processes, and an
 * audio CD as raw samples with a cue sheet. The DVD commands run in order, each needing the result
 * of the one before, and share one log. The CD image is counted in whole sectors of 588 stereo
 * frames, 75 to a second, so that cue times and data agree. AttachCdDrive records an image in the
 * registry under an adapter and target number.
 */
#include "platform/codecs/testing/DiscMaker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/codecs/filters/CdReader.h"
#include "platform/win32/errors.h"
#include "platform/win32/registry.h"

extern char** environ;

namespace codecs::testing {

namespace {

// Runs a program (found on PATH) with the arguments and extra environment
// entries, its output to `log`; true when it exits with 0.
bool Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
         const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The list is completed before pointers into it are taken, since growth would move the strings.
  // The extra entries come first, so a lookup that stops at the first match prefers them to
  // inherited ones.
  std::vector<std::string> keep = extraEnvironment;
  for (char** e = environ; *e; ++e) keep.push_back(*e);
  std::vector<char*> envp;
  for (const std::string& e : keep) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The log must be on descriptor 1 before 2 is made a copy of it. Appending keeps the output of
  // earlier commands.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A program ended by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

// Minutes, seconds and sectors of 1/75 s: 10000 sectors are 133 s and 25 sectors, "02:13:25".
std::string CueTime(long sectors) {
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
  return text;
}

}  // namespace

// Both the log and, after a failure, the intermediate stream stay in the folder.
bool WriteDvdFolder(const std::string& folder, const DvdContent& disc, std::string* error) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const std::string stream = (fs::path(folder) / "title.mpg").string();
  const std::string log = (fs::path(folder) / "author.log").string();
  const std::string length = Seconds(disc.seconds);
  if (!Run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc=size=720x576:rate=25:duration=" + length, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=" + length, "-target", "pal-dvd", "-aspect", "4:3",
            "-t", length, stream},
           {}, log)) {
    if (error) *error = "ffmpeg could not write the MPEG-2 stream (see " + log + ")";
    return false;
  }
  std::string chapters;
  // Chapters at 0 and 1.5 s give "0.000,1.500".
  for (double c : disc.chapters) chapters += (chapters.empty() ? "" : ",") + Seconds(c);
  const std::string out = (fs::path(folder)).string();
  // The first command writes the title set; the second adds the disc's table of contents from the
  // title sets it finds, so it must follow and is skipped when the first fails.
  if (!Run({"dvdauthor", "-o", out, "-t", "-v", "pal+4:3", "-a", "ac3+" + disc.audioLanguage, "-c", chapters, "-f",
            stream},
           {"VIDEO_FORMAT=PAL"}, log) ||
      !Run({"dvdauthor", "-o", out, "-T"}, {"VIDEO_FORMAT=PAL"}, log)) {
    if (error) *error = "dvdauthor failed (see " + log + ")";
    return false;
  }
  fs::remove(stream);
  return true;
}

// Rounds up to whole sectors: 1 s is 44100 frames or 75 sectors, 1.01 s is 44541 frames or 76.
long CdSectors(double seconds) { return (std::lround(seconds * 44100) + 587) / 588; }

// Tracks follow each other without a gap, track n sounding at n times 440 Hz. Returns the cue
// sheet's path, or an empty string when writing failed.
std::string WriteCdImage(const std::string& base, const std::vector<double>& seconds) {
  const std::string bin = base + ".bin", cue = base + ".cue";
  std::ofstream data(bin, std::ios::binary);
  std::ofstream sheet(cue);
  // The bare file name lets the two files be moved together.
  sheet << "FILE \"" << std::filesystem::path(bin).filename().string() << "\" BINARY\n";
  long at = 0;
  for (size_t t = 0; t < seconds.size(); ++t) {
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", t + 1);
    // `at` is the sum of the earlier tracks' sectors: after a track of 1 s the next starts at
    // "00:01:00".
    sheet << "  TRACK " << number << " AUDIO\n    INDEX 01 " << CueTime(at) << "\n";
    const long sectors = CdSectors(seconds[t]);
    const long frames = std::lround(seconds[t] * 44100);
    // Silence fills the last sector; a track of 44541 frames gets 147 more.
    for (long i = 0; i < sectors * 588; ++i) {
      const double v = i < frames ? 0.5 * std::sin(2 * M_PI * 440.0 * double(t + 1) * double(i) / 44100.0) : 0;
      const int16_t sample = static_cast<int16_t>(v * 32767);
      // Left and right carry the same sample, low byte first whatever the host's byte order.
      const unsigned char bytes[4] = {static_cast<unsigned char>(sample & 0xFF),
                                      static_cast<unsigned char>((sample >> 8) & 0xFF),
                                      static_cast<unsigned char>(sample & 0xFF),
                                      static_cast<unsigned char>((sample >> 8) & 0xFF)};
      data.write(reinterpret_cast<const char*>(bytes), 4);
    }
    at += sectors;
  }
  // Closing flushes the buffers, so a late write error still shows in the check below.
  data.close();
  sheet.close();
  return data && sheet ? cue : std::string();
}

bool AttachCdDrive(int adapter, int target, const std::string& image) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, codecs::kCdDrivesKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // Adapter 0 and target 1 give the value name "0:1".
  const std::string name = std::to_string(adapter) + ":" + std::to_string(target);
  // The size of a REG_SZ value includes the terminating null.
  const bool done = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                                   static_cast<DWORD>(image.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return done;
}

}  // namespace codecs::testing
