// The loops over media files, outputs and slices, with administrators whose
// graphs are stood in for: what each item is given, the names of slice
// files, the times and texts, the ends of failed items and the message box
// at the end.
#include "studioui/runtime/MediaFileLoops.h"

#include "loop_test_support.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

using namespace loop_test;
using namespace studio_test;

namespace {

using StandIn = TStandIn<CMediaConversionAdministrator2>;

// What one item was given.
struct SItem {
  std::string input, output;
  double start, end;
  int type;
};

// A loop whose administrator is stood in for; `ends` says how each item ends
// (by its place in the run), `onStart` may act when an item has started.
template <class Loop>
class StoodInLoop : public Loop {
 public:
  std::vector<SItem> items;
  std::vector<EEnd> ends;
  std::vector<bool> plays;  // false: Play fails for the item at that place
  CDirectShowAdministrator2* CreateAdministratorSelf() override {
    auto* administrator = new StandIn;
    administrator->onPlay = [this](StandIn& self) {
      size_t n = items.size();
      items.push_back({self.GetMediaFile().GetFilePath().GetFilePath().c_str(),
                       self.GetSaveFile().GetFilePath().c_str(), 0, 0,
                       static_cast<int>(self.GetMediaOutput().GetSplitterType())});
      self.end = n < ends.size() ? ends[n] : EEnd::kComplete;
      return n < plays.size() ? bool(plays[n]) : true;
    };
    return administrator;
  }
};

class MediaFileLoops : public LoopFixture {
 protected:
  // A 60 s file with slices [0, 10], [20, 30] and [40, 60].
  void MakeSlicedFile(CMediaFile2& file, const std::string& path) {
    MakeFile(file, path.c_str(), 320, 240);
    file.SetDuration(60);
    for (auto [start, end] : {std::pair{0.0, 10.0}, {20.0, 30.0}, {40.0, 60.0}}) {
      auto* slice = new CSliceDuration2;
      slice->SetMax(60);
      slice->SetEnd(end);
      slice->SetStart(start);
      file.AddSlice(slice);
    }
  }
};

TEST_F(MediaFileLoops, EachSliceBecomesAFileNamedAfterTheFileAndItsNumber) {
  CMediaFile2 file;
  MakeSlicedFile(file, P("music/name.avi"));
  CMediaOutput2 output;
  output.SetSplitterType(static_cast<ESplitterType>(1200));
  CSaveDir2 save;
  save.SetFilePath(P("out").c_str());
  save.SetFileReplace(kFileReplaceRename);

  StoodInLoop<CVideoConversionSliceLoop> loop;
  loop.SetMediaFile(&file);
  loop.SetOutput(&output);
  loop.SetSaveDir(&save);
  loop.ends = {EEnd::kComplete, EEnd::kFail, EEnd::kComplete};
  std::vector<std::string> texts;
  std::vector<double> progress;
  events.onStarted = [&] {
    texts.push_back(loop.GetText());
    progress.push_back(loop.GetProgress());
  };
  ASSERT_TRUE(Run(loop));
  ASSERT_EQ(loop.items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loop.items[size_t(i)].output, P("out/name_" + std::to_string(i + 1) + ".mkv"));
    EXPECT_EQ(loop.items[size_t(i)].input, P("music/name.avi"));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Converting 1 out of 3 slices...", "Converting 2 out of 3 slices...",
                                             "Converting 3 out of 3 slices..."}));
  // Done time over the total of 40 s.
  EXPECT_EQ(progress, (std::vector<double>{0, 0.25, 0.5}));
  EXPECT_EQ(loop.GetSaveFile().GetFileReplace(), kFileReplaceRename);
  // The second slice failed after it started: the box names no file.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CMediaSliceLoop::kSummary);
  EXPECT_EQ(loop.GetFailedCount(), 0);
}

TEST_F(MediaFileLoops, SliceNamesByOutputType) {
  CMediaFile2 file;
  MakeSlicedFile(file, "/in/name.avi");
  CMediaOutput2 output;
  CMediaSliceLoop& loop = *new CVideoConversionSliceLoop;
  EXPECT_EQ(loop.GetEncodingFileName(1), "");  // no file, no output
  loop.SetMediaFile(&file);
  loop.SetOutput(&output);
  struct Case {
    int type;
    bool audio;
    const char* name;
  } cases[] = {{1200, false, "name_2.mkv"},
               {1200, true, "name_2.mka"},
               {700, false, "name_2.mp4"},
               // The image series writes GIF pictures: no "\n.gif" behind an "Images" extension.
               {1700, false, "name_2.gif"}};
  for (const Case& c : cases) {
    output.SetSplitterType(static_cast<ESplitterType>(c.type));
    loop.SetAudio(c.audio);
    EXPECT_EQ(loop.GetEncodingFileName(2), c.name) << c.type;
  }
  // With the same-directory flag the slice goes beside the file.
  CSaveDir2 save;
  save.SetFilePath("/out");
  save.SetSameDirectory(true);
  loop.SetSaveDir(&save);
  loop.SetAudio(false);
  ASSERT_TRUE(loop.NextItem());
  EXPECT_EQ(std::string(loop.GetSaveFile().GetFilePath()), "/in/name_1.gif");
  delete &loop;
}

TEST_F(MediaFileLoops, OutputsOfOneInputAlwaysStartFromTheFirst) {
  CMediaConversionOutputs conversion;
  MakeFile(conversion.GetInput(), P("music/in.avi").c_str(), 320, 240);
  conversion.GetInput().SetDuration(60);
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
    auto* writer = new CMediaWriter2;
    writer->GetFilePath().SetFilePath(P(std::string("out/") + name).c_str());
    writer->GetMediaOutput().SetSplitterType(kSplitterMpeg4);
    conversion.AddOutput(writer);
  }
  StoodInLoop<CMediaOutputLoop> loop;
  loop.SetFilePrompter(&prompter);
  loop.SetConversion(&conversion);

  // A run cancelled during the second output.
  loop.ends = {EEnd::kComplete, EEnd::kNone};
  events.onStarted = [&] {
    if (loop.GetCurrentOutput() == conversion.GetOutput(1)) {
      EXPECT_STREQ(loop.GetText(), "Converting 2 out of 4 files...");
      EXPECT_DOUBLE_EQ(loop.GetProgress(), 0.25);
      loop.Cancel();
    }
  };
  ASSERT_TRUE(Run(loop));
  EXPECT_TRUE(boxes.empty());

  // The next run writes all four from the first; the third cannot start.
  events.ended = 0;
  events.onStarted = nullptr;
  loop.items.clear();
  loop.ends.clear();
  loop.plays = {true, true, false, true};
  loop.SetConversion(&conversion);
  ASSERT_TRUE(Run(loop));
  EXPECT_DOUBLE_EQ(loop.GetTotalTime(), 240);
  ASSERT_EQ(loop.items.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(loop.items[i].output, P(std::string("out/") + char('a' + i) + ".mp4"));
    EXPECT_EQ(loop.items[i].input, P("music/in.avi"));
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The following files are not converted:\nc.mp4\n\n");
}

TEST_F(MediaFileLoops, MediaFilesOfABatchConvertWithTheBatchOutput) {
  CFileBatch2 batch;
  batch.GetFilePath().SetFilePath(P("out").c_str());
  batch.GetMediaOutput().SetSplitterType(kSplitterMpeg4);
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
    auto* file = new CMediaFile2;
    MakeFile(*file, P(std::string("music/") + name).c_str(), 320, 240);
    file->SetDuration(10);
    file->GetOutputFile().SetFilePath((std::string(name) + ".mp4").c_str());
    batch.GetMediaList().AddFile(file);
  }
  StoodInLoop<CMediaConversionLoop> loop;
  loop.SetFilePrompter(&prompter);
  // Without an output nothing starts.
  EXPECT_FALSE(loop.Start());

  loop.SetBatch(&batch);
  loop.ends = {EEnd::kComplete, EEnd::kFail, EEnd::kComplete};
  std::vector<std::string> texts;
  events.onStarted = [&] { texts.push_back(loop.GetText()); };
  ASSERT_TRUE(Run(loop));
  CMediaList2& list = batch.GetMediaList();
  EXPECT_EQ(list.GetFile(0)->GetStatus(), kProcessDone);
  EXPECT_EQ(list.GetFile(1)->GetStatus(), kProcessFailed);
  EXPECT_EQ(list.GetFile(2)->GetStatus(), kProcessDone);
  ASSERT_EQ(loop.items.size(), 3u);
  EXPECT_EQ(loop.items[2].output, P("out/c.avi.mp4"));
  EXPECT_EQ(loop.items[2].type, kSplitterMpeg4);
  EXPECT_EQ(texts.back(), "Converting 3 out of 3 files...");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            std::string(CConversionLoop::kSummaryHead) + P("music/b.avi") + "\n" + CConversionLoop::kSummaryHints);
}

TEST_F(MediaFileLoops, PlaybackWrapsToTheFirstFileAfterTheLast) {
  CMediaList2 list;
  for (const char* name : {"/in/a.wav", "/in/b.wav"}) {
    auto* file = new CMediaFile2;
    MakeFile(*file, name);
    list.AddFile(file);
  }
  CAudioPlaybackLoop loop;
  loop.SetMediaList(&list);
  std::vector<CMediaFile2*> seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(loop.NextItem());
    seen.push_back(loop.GetCurrentFile());
  }
  EXPECT_EQ(seen, (std::vector<CMediaFile2*>{list.GetFile(0), list.GetFile(1), list.GetFile(0)}));
  EXPECT_STREQ(loop.GetText(), "Playing 1 out of 2 files...");
}

}  // namespace
