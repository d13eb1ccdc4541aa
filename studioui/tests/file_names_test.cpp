/*
 * Checks how output paths are built, first through direct calls to UOutputFileName and then
 * through monitors that rename files when the things they watch change. A direct test sets up a
 * CMediaFile2, calls Apply or NumberSameNames and reads the path back from that file's output
 * record. A monitor test binds an output type and files, changes one of them and reads the path
 * again, often with no Update in between, so the order of binding, changing and unbinding is part
 * of what is tested. Monitors are declared after the objects they watch. PSP names also depend on
 * a static counter that outlives a test.
 */
#include "studioui/runtime/OutputFileName.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/ZandoroData.h"
#include "platform/win32/testing/TempHome.h"
#include "studio_test_support.h"

using namespace studio_test;

namespace {

class FileNamesTest : public StudioFixture {
 protected:
  // Each call builds a fresh file, so nothing carries over between calls but static state. Apply
  // returns its result by overwriting the output path, which may already hold an earlier name
  // passed in as output.
  CString Named(const char* input, const char* folder, ESplitterType type, bool audioOnly = true,
                const char* output = "") {
    CMediaFile2 file;
    file.GetFilePath().SetFilePath(input);
    file.GetOutputFile().SetFilePath(output);
    UOutputFileName::Apply(&file, folder, type, audioOnly, false);
    return file.GetOutputFile().GetFilePath();
  }
};

}  // namespace

TEST_F(FileNamesTest, NamesTakeTheFolderAndTheFormatsExtension) {
  // Traced: "/music/a:b*c?.wav" loses its folder and extension, the characters :, * and ? each
  // become an underscore, and "/dev" and ".mp3" are put around the rest, giving "/dev/a_b_c_.mp3".
  // A name made only of dots leaves nothing usable and falls back to "track". A folder gives the
  // same path with or without its closing slash.
  struct {
    const char* input;
    const char* folder;
    ESplitterType type;
    bool audioOnly;
    const char* output;
    const char* expected;
  } cases[] = {
      {"/music/song.wav", "/media/E/Audio", kSplitterMp3, true, "", "/media/E/Audio/song.mp3"},
      {"/music/song.wav", "/media/E/Audio/", kSplitterMp3, true, "", "/media/E/Audio/song.mp3"},
      {"/music/song.wav", "", kSplitterMp3, true, "", "song.mp3"},
      {"/music/song.wav", nullptr, kSplitterMpeg4, false, "", "song.mp4"},
      // An output name already chosen keeps its name and takes the new folder.
      {"/music/song.wav", "/media/E/Video", kSplitterMpeg4, false, "/old/clip.avi", "/media/E/Video/clip.mp4"},
      // A type the table lacks drops the extension.
      {"/music/song.wav", "", static_cast<ESplitterType>(4242), true, "", "song"},
      // Names from outside become one name a device's file system takes.
      {"/music/a:b*c?.wav", "/dev", kSplitterMp3, true, "", "/dev/a_b_c_.mp3"},
      {"/music/<odd>|\"name\". .wav", "", kSplitterMp3, true, "", "_odd___name_. .mp3"},
      {"/music/...", "", kSplitterMp3, true, "", "track.mp3"},
      {"/music/ song . ", "", kSplitterMp3, true, "", "song.mp3"},
      {"/music/ctrl\x01.wav", "", kSplitterMp3, true, "", "ctrl_.mp3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Named(c.input, c.folder, c.type, c.audioOnly, c.output), c.expected) << c.input;
  // Nothing to name: nothing changes.
  EXPECT_EQ(Named("", "/dev", kSplitterMp3), "");
  // Long names are bounded.
  CString longName(std::string(300, 'x').c_str());
  // With no folder, the limit of 110 covers just the name and its extension; unbounded, this one
  // would be 304 characters long.
  EXPECT_LE(Named("/m/" + longName + ".wav", "", kSplitterMp3).GetLength(), 110);
}

TEST_F(FileNamesTest, PspNamesAreNumberedPastTheNamesInTheFolder) {
  win32::testing::TempHome home;
  std::string folder = home.Path("VIDEO");
  // The folder must exist first, because ofstream creates no directories and would fail silently.
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/m4v10002.mp4").put('x');  // the device does not tell the case
  // Starts the count at a known point, whatever ran earlier in the process. From 0 the first call
  // gives 10001; the second passes over 10002, which the folder holds, and gives 10003.
  CZandoroData::sPspSequence = 0;
  EXPECT_EQ(Named("/v/clip.avi", folder.c_str(), kSplitterffMpeg4Psp, false),
            CString(folder.c_str()) + "/M4V10001.MP4");
  EXPECT_EQ(Named("/v/clip.avi", folder.c_str(), kSplitterffMpeg4Psp, false),
            CString(folder.c_str()) + "/M4V10003.MP4");
  // A name already numbered keeps its whole path; others get the next number.
  EXPECT_EQ(Named("/v/clip.avi", "/x", kSplitterffMpeg4Psp, false, "/old/M4V10005.MP4"), "/old/M4V10005.MP4");
  // A lower-case name does not count as numbered, so it is replaced. It gets 10004, which shows
  // that keeping 10005 just before did not move the counter.
  EXPECT_EQ(Named("/v/clip.avi", "", kSplitterffMpeg4Psp, false, "m4v10005.mp4"), "M4V10004.MP4");
  // A numbered name is exactly M4V, five digits and .MP4 in capitals, with a number from 10001 up:
  // 10000 is refused, and so is a sixth digit.
  struct {
    const char* name;
    bool numbered;
  } names[] = {{"M4V10001.MP4", true},  {"M4V99999.MP4", true},  {"M4V10000.MP4", false},  {"M4V00042.MP4", false},
               {"m4v10005.mp4", false}, {"M4V1000A.MP4", false}, {"M4V100011.MP4", false}, {"clip.mp4", false}};
  for (const auto& n : names) EXPECT_EQ(UOutputFileName::IsNumberedMp4Name(n.name), n.numbered) << n.name;
}

TEST_F(FileNamesTest, DvdTitlesAndCdTracksGetNumberedNames) {
  // Chapters are stored from 0 and printed from 1, so 3 to 5 becomes "cell_4_to_6", and equal ends
  // print one number. Title 0 selects the "vmg" prefix instead of "vts_" and the title number.
  struct {
    USHORT title, first, last;
    const char* expected;
  } cases[] = {{2, 0, 0, "out/vts_2_cell_1.m4a"},
               {2, 0, 3, "out/vts_2_cell_1_to_4.m4a"},
               {0, 3, 3, "out/vmg_cell_4.m4a"},
               {0, 3, 5, "out/vmg_cell_4_to_6.m4a"}};
  for (const auto& c : cases) {
    CMediaFile2 file;
    // No input path is set, so the name has to come from the title and chapters alone.
    file.SetMediaSource(kMediaSourceDvd);
    file.GetDvdInfo().SetTitle(c.title);
    file.GetDvdInfo().SetFirstChapter(c.first);
    file.GetDvdInfo().SetLastChapter(c.last);
    // Audio only turns the MPEG-4 extension into m4a; the first test passes false and gets mp4.
    UOutputFileName::Apply(&file, "out", kSplitterMpeg4, true, false);
    EXPECT_EQ(file.GetOutputFile().GetFilePath(), c.expected);
  }

  COutputType2 type;
  type.SetSplitterType(kSplitterMp3);
  CPersistList tracks(true);
  CCdTracksFileNameMonitor monitor;
  monitor.SetOutputType(&type);
  monitor.SetFiles(&tracks);
  // Track numbers count from 0, names from 1 with at least two digits: 8 gives track09 and 9 gives
  // track10.
  for (unsigned char n : {0, 8, 9}) {
    auto* track = new CAudioCdTrack2;
    // The number is set before Add, since the name is made as the track enters the list.
    track->SetTrackNumber(n);
    tracks.Add(track);  // named as it is added
  }
  auto name = [&](int i) { return static_cast<CAudioCdTrack2*>(tracks.GetAt(i))->GetOutputFile().GetFilePath(); };
  EXPECT_EQ(name(0), "track01.mp3");
  EXPECT_EQ(name(1), "track09.mp3");
  EXPECT_EQ(name(2), "track10.mp3");
  type.SetSplitterType(kSplitterWav);  // a new type renames every track
  EXPECT_EQ(name(2), "track10.wav");
  monitor.SetFiles(nullptr);
  monitor.SetOutputType(nullptr);
}

TEST_F(FileNamesTest, TheConversionMonitorRenamesOnEveryChangeOfTheFormat) {
  CMediaFile2 input;
  MakeFile(input, "/music/song.wav");
  // The album adds no folder until SetCreateAlbumFolder(true) is called further down.
  input.GetTags().SetAlbum("Live");
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterMp3);
  output.SetWantsVideo(false);
  CMediaConversionFileNameMonitor monitor;
  monitor.SetDirectory("/dev/MUSIC");
  monitor.SetInput(&input);
  monitor.SetOutput(&output);
  monitor.Update();
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/song.mp3");
  monitor.SetCreateAlbumFolder(true);
  monitor.Update();
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/Live/song.mp3");
  // The folder option stays on, yet without an album the path drops back to /dev/MUSIC.
  input.GetTags().SetAlbum("");
  output.SetSplitterType(kSplitterWav);  // announced: renamed at once
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/song.wav");

  // RealMedia: a VBR profile gives a video output the second extension; an
  // audio-only output keeps its audio extension.
  output.SetSplitterType(kSplitterRealMedia);
  // The name is read only after the type, the video flag and the profile are all set, so this
  // fixes the end result and not which setter causes the rename.
  output.SetWantsVideo(true);
  output.GetRealOutput().SetProfile("Video 512k VBR");
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/song.rmvb");
  output.SetWantsVideo(false);
  output.GetRealOutput().SetProfile("Audio 64k");
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/song.ra");

  // Unbound, it changes nothing.
  monitor.SetInput(nullptr);
  // The output is still bound while the input is not, so a format change has to be harmless
  // without an input.
  output.SetSplitterType(kSplitterMp3);
  EXPECT_EQ(input.GetOutputFile().GetFilePath(), "/dev/MUSIC/song.ra");
  monitor.SetOutput(nullptr);
}

TEST_F(FileNamesTest, ExportBatchAndOneFileMonitors) {
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterMpeg4);
  CSaveFile2 save;
  save.SetFilePath("/out/clip.avi");
  // With false the type gives its video extension, mp4 or wmv; the batch monitor below is built
  // with true and gets wma from the same output.
  CMediaOutputFileNameMonitor exportMonitor(false);
  exportMonitor.SetOutputType(&output);
  exportMonitor.SetFile(&save);
  exportMonitor.Update();
  EXPECT_EQ(save.GetFilePath(), "/out/clip.mp4");
  output.SetSplitterType(kSplitterWmv);
  EXPECT_EQ(save.GetFilePath(), "/out/clip.wmv");
  exportMonitor.SetOutputType(nullptr);

  CPersistList files(true);
  auto* first = new CMediaFile2;
  first->GetFilePath().SetFilePath("/in/a.avi");
  files.Add(first);
  CMediaBatchFileNameMonitor batch(true);
  batch.SetFiles(&files);
  // The first file is already listed, so binding the type has to name it; the second is named on
  // being added.
  batch.SetOutputType(&output);
  EXPECT_EQ(first->GetOutputFile().GetFilePath(), "a.wma");
  auto* second = new CMediaFile2;
  second->GetFilePath().SetFilePath("/in/b.avi");
  files.Add(second);
  EXPECT_EQ(second->GetOutputFile().GetFilePath(), "b.wma");
  batch.SetFiles(nullptr);
  batch.SetOutputType(nullptr);

  CSonquillData data;
  data.GetInput().GetFilePath().SetFilePath("/a/b.mp3");
  // The input's splitter decides the target: this one leads to WAV, the null id below to MP3.
  data.GetInput().SetSplitterId(MediaFilterIds::kMpeg1Splitter, 0);
  // Set beforehand so that the clearing done by Update can be seen.
  data.GetMediaOutput().GetAudioOutput(0).SetDisplayName("Some codec");
  CSonquill2Monitor().Update(data);
  EXPECT_EQ(data.GetMediaOutput().GetSplitterType(), kSplitterWav);
  EXPECT_EQ(data.GetMediaOutput().GetAudioOutput(0).GetDisplayName(), "");
  EXPECT_EQ(data.GetFilePath().GetFilePath(), "/a/b.wav");
  data.GetInput().SetSplitterId(GUID_NULL, 0);
  CSonquill2Monitor().Update(data);
  EXPECT_EQ(data.GetMediaOutput().GetSplitterType(), kSplitterMp3);
  EXPECT_EQ(data.GetFilePath().GetFilePath(), "/a/b.mp3");
}

TEST_F(FileNamesTest, SameNamesAreNumberedByTheSourcesPathsWhateverTheirOrder) {
  struct Source {
    const char* input;
    const char* output;
  };
  // Three sources meet at VIDEO/camera.wmv, whatever the letter case (the
  // numbers follow the spelling of the one that keeps the name); a
  // fourth is already named like a numbered one; a fifth stands alone, with
  // a number it got in an earlier decision.
  const Source sources[] = {{"/m/c/camera.mkv", "VIDEO/camera.wmv"}, {"/m/a/Camera.mp4", "VIDEO/Camera.wmv"},
                            {"/m/b/camera.avi", "VIDEO/camera.wmv"}, {"/m/d/camera_2.mov", "VIDEO/camera_2.wmv"},
                            {"/m/e/solo.mp4", "VIDEO/solo_3.wmv"}};
  // /m/a sorts first and keeps its name. /m/b would be Camera_2, but /m/d holds that name in
  // another letter case, so it gets 3 and /m/c gets 4. solo_3 loses its number because nobody else
  // wants solo, while the 2 in camera_2 belongs to the source's own name.
  const std::map<std::string, std::string> expected = {{"/m/a/Camera.mp4", "VIDEO/Camera.wmv"},
                                                       {"/m/b/camera.avi", "VIDEO/Camera_3.wmv"},
                                                       {"/m/c/camera.mkv", "VIDEO/Camera_4.wmv"},
                                                       {"/m/d/camera_2.mov", "VIDEO/camera_2.wmv"},
                                                       {"/m/e/solo.mp4", "VIDEO/solo.wmv"}};
  // Must start sorted: next_permutation stops after the last ordering, so only then are all 120
  // visited.
  std::vector<int> order = {0, 1, 2, 3, 4};
  do {
    // Rebuilt for each ordering, since numbering overwrites the output paths. The raw pointers in
    // inputs stay valid as this vector grows, because only the unique_ptrs move.
    std::vector<std::unique_ptr<CMediaFile2>> files;
    std::vector<CMediaFile2*> inputs;
    for (int i : order) {
      files.push_back(std::make_unique<CMediaFile2>());
      files.back()->GetFilePath().SetFilePath(sources[i].input);
      files.back()->GetOutputFile().SetFilePath(sources[i].output);
      inputs.push_back(files.back().get());
    }
    UOutputFileName::NumberSameNames(inputs);
    // Twice gives the same.
    UOutputFileName::NumberSameNames(inputs);
    // Results are matched by input path, as the position of a file changes with each ordering.
    for (const auto& file : files)
      EXPECT_EQ(file->GetOutputFile().GetFilePath().str(), expected.at(file->GetFilePath().GetFilePath().str()))
          << file->GetFilePath().GetFilePath();
  } while (std::next_permutation(order.begin(), order.end()));
}
