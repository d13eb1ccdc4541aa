// Videos whose read or size asks more than a plain conversion, synced to the
// MPEG-4 player of the shipped catalogue (at least 4800 pixels, at most
// 640x480): a movie with its index first and half of its data cut away
// opens, its read ends early and its item fails as unreadable with no
// output; a picture of 2x2 pixels is raised to the rule's least pixel count
// in its own shape. Outputs are read back with ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/wintests/sync_fixture.h"
#include "studioui/runtime/ConversionLoop.h"

namespace {

using namespace lyrafold_test;

bool Ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments).c_str()) == 0;
}

// "<width>x<height>" of a file's first video stream, empty when none.
std::string SizeOf(const std::string& path) {
  const std::string command = "ffprobe -v error -select_streams v:0 -of csv=p=0:s=x -show_entries "
                              "stream=width,height '" + path + "'";
  std::string size;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[64];
    if (std::fgets(line, sizeof line, pipe)) size = line;
    ::pclose(pipe);
  }
  while (!size.empty() && (size.back() == '\n' || size.back() == 'x')) size.pop_back();
  return size;
}

#define CLIP(size) "-f lavfi -i testsrc2=size=" size ":rate=25 -f lavfi -i sine=d=2:sample_rate=48000 -t 2 "

class SyncReads : public ::testing::Test, public SyncWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    CTargetDecisions::sDecisions->AddArchosTarget();
    for (const char* folder : {"Video", "Music", "Pictures"}) fs::create_directories(drive + "/" + folder);
    ASSERT_TRUE(WriteDocument("Archos", "MPEG-4 for Archos", "WMA for Archos"));
    AnswerBoxesGoingOn([this](const char* text) {
      if (std::string(text).rfind(CConversionLoop::kSummaryHead, 0) == 0) summary = text;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    Stop();
  }
  std::string summary;
};

TEST_F(SyncReads, ACutMovieFailsUnreadableAndATinyPictureRisesToTheRulesLeast) {
  // name, how it is made, what the player gets ("" for nothing), and its
  // cause in the summary (null when it converts).
  struct Row {
    const char* name;
    std::string make;
    const char* size;
    const char* cause;
  };
  const std::string half = music + "/half.mp4";
  const Row rows[] = {
      {"whole.mp4", CLIP("320x240") "-c:v libx264 -c:a aac -movflags +faststart", "320x240", nullptr},
      {"half.mp4", CLIP("320x240") "-c:v libx264 -c:a aac -movflags +faststart", "", "the file could not be read"},
      {"tiny.mp4", CLIP("2x2") "-c:v libx264 -c:a aac", "70x70", nullptr},
  };
  std::vector<std::string> names;
  for (const Row& row : rows) {
    ASSERT_TRUE(Ffmpeg(row.make + " '" + music + "/" + row.name + "'")) << row.name;
    names.push_back(row.name);
  }
  fs::resize_file(half, fs::file_size(half) / 2);
  ASSERT_FALSE(SizeOf(half).empty()) << "the cut movie still opens";
  WriteLibrary(names);

  auto dialog = OpenDialog();
  FailedFilesCloser closer;
  mfc::testing::Click(&dialog->GetSyncButton());
  ASSERT_TRUE(RunSync(*dialog));
  EXPECT_TRUE(closer.listed.empty());

  std::string expected = CConversionLoop::kSummaryHead;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string output = drive + "/Video/" + row.name;
    EXPECT_EQ(fs::exists(output) ? SizeOf(output) : "", row.size);
    if (row.cause) expected += music + "/" + row.name + ": " + row.cause + "\n";
  }
  EXPECT_EQ(summary, expected + "\n");
  for (const auto& entry : fs::directory_iterator(drive + "/Video"))
    EXPECT_EQ(entry.path().filename().string().rfind('.', 0), std::string::npos) << "a temporary left";
}

#undef CLIP

}  // namespace
