// Adding files: the probe on its worker thread with a probe that reads the
// tracks a generated file names, the sorting into accepted and failed files,
// the hand-over, cancelling, dropped folders and the conversion list's
// quick add.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/ConversionListControls.h"
#include "studioui/runtime/MediaVerifier.h"

namespace {

namespace fs = std::filesystem;
// Runs the verifier on small text files whose two numbers stand for track counts, so no real media
// is needed. A typical test writes its inputs, installs a probe, attaches a listener, adds paths
// and pumps messages until the hand-over is counted and the worker has stopped. The listener
// copies file names during the hand-over, because the verifier's lists are empty afterwards.
// Message boxes are caught by a hook, so nothing waits for a user. The constant limits a wait to
// ten seconds, so a lost hand-over fails the test instead of hanging it.
constexpr DWORD kGuardMs = 10000;

// A generated input names its tracks: "video audio" counts.
void ProbeDescribed(CMediaFile2& file) {
  std::ifstream in(file.GetFilePath().GetFilePath().c_str());
  int video = 0, audio = 0;
  // A file that is absent or does not start with two numbers gets no tracks, the same result as "0
  // 0".
  if (!(in >> video >> audio)) return;
  for (int i = 0; i < video; ++i) file.AddVideoTrack(new CVideoTrack);
  for (int i = 0; i < audio; ++i) file.AddAudioTrack(new CAudioTrack);
}

// Hears the hand-over and takes what the verifier offers at that moment.
class Taker : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kMediaFilesAddedMessage) {
      ++added;
      // When the message comes from the conversion list, p must not be read as a verifier, so only
      // the count is kept.
      if (!fromVerifier) return true;
      // The cast from void is unchecked: it holds only while the sender passes its CMediaVerifier
      // address as p.
      auto* verifier = static_cast<CMediaVerifier*>(const_cast<void*>(p));
      for (int i = 0; i < verifier->GetMediaList().GetItemCount(); ++i)
        accepted.push_back(Name(static_cast<CMediaFile2*>(verifier->GetMediaList().GetAt(i))));
      for (int i = 0; i < verifier->GetFailList().GetItemCount(); ++i)
        failed.push_back(Name(static_cast<CMediaFile2*>(verifier->GetFailList().GetAt(i))));
      // Prompting has to happen inside the hand-over, while the fail list still has its entries.
      if (prompt) verifier->PromptFailedFiles();
    }
    return CListener::ListenToMessage(message, p, q);
  }
  static std::string Name(CMediaFile2* file) { return file->GetFilePath().GetFileNameOnly().c_str(); }
  // Counts hand-overs, not files, and keeps growing over the taker's life.
  int added = 0;
  bool prompt = false;
  bool fromVerifier = true;  // else from the conversion list
  std::vector<std::string> accepted, failed;
};

class Verifier : public ::testing::Test {
 protected:
  // The hook records the text and answers IDOK at once, so a prompt returns without user input.
  void SetUp() override {
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.emplace_back(text);
      return IDOK;
    });
  }
  // The hook captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { SetMessageBoxHook(nullptr); }

  // Parent folders are created as needed, so a name may contain a path. The temporary stream
  // closes at the end of its statement, so the content is written before the path is returned.
  std::string Make(const std::string& name, const char* tracks) {
    std::string path = home.Path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << tracks;
    return path;
  }
  // Pumps messages while waiting instead of blocking this thread. Both conditions count: the
  // hand-over has been heard and the worker has ended. The expected number is cumulative, so a
  // second round on the same taker waits for 2.
  bool WaitIdle(CMediaFileVerifier& verifier, Taker& taker, int added) {
    return win32::RunMessageLoopUntil([&] { return taker.added >= added && !verifier.GetThread().IsRunning(); },
                                      kGuardMs);
  }

  win32::testing::TempHome home;
  std::vector<std::string> boxes;
};

TEST_F(Verifier, SortsThreeInputsAndReportsTheLastRejectedFirst) {
  CString clip = Make("clip.avi", "1 0").c_str();
  CString movie = Make("movie.mp4", "1 1").c_str();
  CString noise = Make("noise.bin", "0 0").c_str();
  // The list holds addresses of the local strings, not text, so those strings have to outlive its
  // use.
  CPointerList paths;
  for (CString* path : {&clip, &movie, &noise}) paths.Add(path);

  CMediaFileVerifier verifier(true, true, true, false);
  verifier.GetThread().SetProbe(ProbeDescribed);
  Taker taker;
  taker.prompt = true;
  verifier.AddListener(&taker);
  verifier.AddFiles(&paths);
  ASSERT_TRUE(WaitIdle(verifier, taker, 1));
  EXPECT_EQ(taker.accepted, std::vector<std::string>{"movie.mp4"});
  // Paths went in as clip, movie, noise, yet the rejected ones come out newest first. The clip
  // fails for want of audio, the noise file for want of any track.
  EXPECT_EQ(taker.failed, (std::vector<std::string>{"noise.bin", "clip.avi"}));
  // Two files failed but one box appears, and it names the head of the fail list.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "noise.bin does not contain recognizable video or audio.");
  // What nobody took is gone after the hand-over.
  EXPECT_EQ(verifier.GetMediaList().GetItemCount(), 0);
  EXPECT_EQ(verifier.GetFailList().GetItemCount(), 0);
  // The taker is declared after the verifier and so destroyed before it; detaching keeps the
  // verifier from holding a dead listener.
  verifier.RemoveListener(&taker);
}

TEST_F(Verifier, FlagsDecideAndTwoViewsAreJudgedFileByFile) {
  CString clip = Make("clip.avi", "1 0").c_str();
  CString song = Make("song.mp3", "0 1").c_str();
  CString views = Make("views.avi", "2 1").c_str();
  CString dual = Make("dual.avi", "1 2").c_str();
  CPointerList paths;
  for (CString* path : {&clip, &song, &views, &dual}) paths.Add(path);
  // The third flag decides the silent clip: with video wanted it is accepted when the flag is
  // false and dropped when it is true. The flag works one way only, since song.mp3 passes with all
  // three set although it has no picture. Wanting audio alone still accepts files that have both
  // kinds of track.
  struct {
    bool audio, video, require;
    std::vector<std::string> accepted;
  } cases[] = {
      {false, true, true, {"views.avi", "dual.avi"}},
      {false, true, false, {"clip.avi", "views.avi", "dual.avi"}},
      {true, false, false, {"song.mp3", "views.avi", "dual.avi"}},
      {true, true, true, {"song.mp3", "views.avi", "dual.avi"}},
  };
  for (auto& c : cases) {
    CMediaFileVerifier verifier(c.audio, c.video, c.require, false);
    verifier.GetThread().SetProbe(ProbeDescribed);
    Taker taker;
    verifier.AddListener(&taker);
    verifier.AddFiles(&paths);
    ASSERT_TRUE(WaitIdle(verifier, taker, 1));
    EXPECT_EQ(taker.accepted, c.accepted) << c.audio << c.video << c.require;
    verifier.RemoveListener(&taker);
  }
  // Of the four inputs only views.avi has two video tracks. The two tracks in dual.avi are audio,
  // so they do not make it a two-view file.
  C3dMediaFileVerifier threeD;
  threeD.GetThread().SetProbe(ProbeDescribed);
  Taker taker;
  threeD.AddListener(&taker);
  threeD.AddFiles(&paths);
  ASSERT_TRUE(WaitIdle(threeD, taker, 1));
  EXPECT_EQ(taker.accepted, std::vector<std::string>{"views.avi"});
  threeD.RemoveListener(&taker);
}

TEST_F(Verifier, AnEmptyListStillReportsAndCancelHandsNothingOn) {
  CMediaFileVerifier verifier(true, true, false, false);
  verifier.GetThread().SetProbe(ProbeDescribed);
  Taker taker;
  verifier.AddListener(&taker);
  CPointerList none;
  verifier.AddFiles(&none);
  ASSERT_TRUE(WaitIdle(verifier, taker, 1));
  EXPECT_EQ(taker.added, 1);
  EXPECT_TRUE(taker.accepted.empty());
  // The cast selects the pointer overload, as another one takes a vector of strings. Unlike an
  // empty list, a null one starts no worker.
  verifier.AddFiles(static_cast<CPointerList*>(nullptr));
  EXPECT_FALSE(verifier.GetThread().IsRunning());

  // A probe held at its first file until the cancel has come.
  std::atomic<bool> release{false};
  // The lambda refers to locals of this test, so the worker has to finish before they go out of
  // scope.
  verifier.GetThread().SetProbe([&](CMediaFile2& file) {
    while (!release) Sleep(1);
    ProbeDescribed(file);
  });
  CString one = Make("one.mp4", "1 1").c_str();
  CString two = Make("two.mp4", "1 1").c_str();
  CPointerList paths;
  paths.Add(&one);
  paths.Add(&two);
  verifier.AddFiles(&paths);
  // The order here makes the outcome certain: the worker is stuck in the probe, the cancel
  // arrives, and only then is the probe released. Released earlier, it could finish both files
  // before the cancel.
  verifier.ListenToMessage(kProgressCancelMessage, nullptr, nullptr);
  release = true;
  // Waits for the thread alone, because the hand-over count is expected not to move.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !verifier.GetThread().IsRunning(); }, kGuardMs));
  // Delivers whatever is still queued, so a late hand-over would show up in the count below. The 1
  // expected there comes from the empty list earlier.
  win32::PumpMessages();
  EXPECT_EQ(taker.added, 1) << "a cancelled probe hands nothing on";
  EXPECT_EQ(verifier.GetMediaList().GetItemCount(), 0);
  EXPECT_EQ(verifier.GetFailList().GetItemCount(), 0);
  EXPECT_EQ(verifier.GetThread().GetOutputs().GetItemCount(), 0);
  verifier.RemoveListener(&taker);
}

TEST_F(Verifier, DroppedFoldersAreUnwoundAtAnyDepthWithoutFollowingLinks) {
  Make("drop/a.mp4", "1 1");
  Make("drop/one/b.mp4", "1 1");
  Make("drop/one/two/three/c.mp4", "1 1");
  std::string single = Make("single.mp4", "1 1");
  Make("outside/secret.mp4", "1 1");
  // One link leads to a folder and sits a level down, the other leads to a file at the top, so
  // both kinds are covered. If either were followed, secret.mp4 would appear among the names.
  fs::create_directory_symlink(home.Path("outside"), home.Path("drop/one/link"));
  fs::create_symlink(home.Path("outside/secret.mp4"), home.Path("drop/linked.mp4"));

  std::vector<std::string> files;
  CMediaFileVerifier verifier(true, true, false, false);
  // Returns false for a folder and true for a plain file; both calls append to the same vector.
  EXPECT_FALSE(verifier.Unwind(home.Path("drop").c_str(), files));
  EXPECT_TRUE(verifier.Unwind(single.c_str(), files));
  // A set makes the comparison independent of the order in which folders are read. It would also
  // hide a file taken twice, which the count of 4 at the end of the test would reveal.
  std::set<std::string> names;
  for (const std::string& file : files) names.insert(fs::path(file).filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a.mp4", "b.mp4", "c.mp4", "single.mp4"}));

  // Deeper than the bound: nothing below it is taken.
  std::string deep = home.Path("deep");
  // The loop runs once more than the bound, so far.mp4 lies kMaxUnwindDepth + 1 folders below
  // "deep".
  for (int i = 0; i <= CMediaFileVerifier::kMaxUnwindDepth; ++i) deep += "/d";
  // Make puts the home folder in front of its argument, so that prefix is cut off here first.
  Make(deep.substr(home.Path("").size()) + "/far.mp4", "1 1");
  files.clear();
  verifier.Unwind(home.Path("deep").c_str(), files);
  EXPECT_TRUE(files.empty());

  verifier.GetThread().SetProbe(ProbeDescribed);
  Taker taker;
  verifier.AddListener(&taker);
  verifier.AddFiles(std::vector<std::string>{home.Path("drop"), single});
  ASSERT_TRUE(WaitIdle(verifier, taker, 1));
  EXPECT_EQ(taker.accepted.size(), 4u);
  verifier.RemoveListener(&taker);
}

// A probe that also gives the file a duration of its own.
void ProbeDescribedLasting3s(CMediaFile2& file) {
  ProbeDescribed(file);
  if (file.HasAudio() || file.HasVideo()) {
    file.SetDuration(3);
    // The slice has a maximum of its own, set here beside the duration; the quick-add test checks
    // both.
    file.GetSlice()->SetMax(3);
  }
}

TEST_F(Verifier, QuickAddQueuesKnownAudioAheadOfTheProbedFilesAndNothingJoinsUnprobed) {
  CConversionList list;
  CMediaConversionListControl control(true, true, false);
  control.GetVerifier().GetThread().SetProbe(ProbeDescribedLasting3s);
  control.SetObject(&list);
  // Needed for the once-only counts below, where one file arrives under several names.
  control.SetAllowDuplicates(false);
  Taker taker;
  taker.fromVerifier = false;
  control.AddListener(&taker);

  const std::string song = Make("music/a.mp3", "0 1"), tone = Make("music/b.wav", "0 1");
  const std::string clip = Make("music/clip.mp4", "1 1");
  fs::create_symlink(song, home.Path("music/again.mp3"));
  // The 248 given here shows up in neither the duration nor the slice maximum later, as the
  // probe's 3 replaces it; the album text is kept.
  EXPECT_TRUE(control.QuickAdd(song.c_str(), 248, "Library Album"));
  EXPECT_TRUE(control.QuickAdd(tone.c_str(), 248, ""));
  EXPECT_EQ(list.GetFileCount(), 0) << "nothing joins before the probe has read it";
  // Queued already, by its own path or through a link: left to AddFiles,
  // which drops it.
  EXPECT_FALSE(control.QuickAdd(song.c_str(), 248, ""));
  EXPECT_FALSE(control.QuickAdd(home.Path("music/again.mp3").c_str(), 248, ""));
  for (const char* path : {"/music/locked.m4p", "/music/LOUD.MP3", "/music/clip.mp4", "/music/noext", ""})
    EXPECT_FALSE(control.QuickAdd(path, 1, "")) << path;
  CMediaConversionListControl detached(true, true, false);
  // This control was never given a conversion list, so it refuses even a song the other one
  // accepted.
  EXPECT_FALSE(detached.QuickAdd(song.c_str(), 1, ""));

  // The same clip from two playlists, by two names of one path, and a
  // queued file again: each file is probed and listed once.
  CString clipText = clip.c_str(), clipAgain = (home.Path("music/../music/clip.mp4")).c_str();
  CString songAgain = home.Path("music/again.mp3").c_str(), empty;
  CPointerList paths;
  for (CString* path : {&clipText, &songAgain, &clipAgain, &empty}) paths.Add(path);
  control.AddFiles(&paths);
  ASSERT_TRUE(WaitIdle(control.GetVerifier(), taker, 1));
  // Two quick adds and four paths give three files: the link repeats a.mp3, the second clip path
  // resolves to the first, and the empty one is skipped. The quick adds come first although the
  // clip led the path list.
  ASSERT_EQ(list.GetFileCount(), 3);
  std::vector<std::string> names;
  for (int i = 0; i < list.GetFileCount(); ++i) names.push_back(Taker::Name(&list.GetFile(i)->GetInput()));
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.wav", "clip.mp4"}));
  // The probe's duration is the file's, whatever the library said.
  for (int i = 0; i < list.GetFileCount(); ++i) {
    EXPECT_DOUBLE_EQ(list.GetFile(i)->GetInput().GetDuration(), 3) << names[i];
    EXPECT_DOUBLE_EQ(list.GetFile(i)->GetInput().GetSlice()->GetMax(), 3) << names[i];
  }
  EXPECT_EQ(list.GetFile(0)->GetInput().GetTags().GetAlbum(), "Library Album");

  // A path already listed is neither probed nor added twice, and a list of
  // only empty and listed paths still reports files added.
  CPointerList again;
  again.Add(&clipText);
  again.Add(&empty);
  control.AddFiles(&again);
  ASSERT_TRUE(WaitIdle(control.GetVerifier(), taker, 2));
  EXPECT_EQ(list.GetFileCount(), 3);

  // Audio not wanted: known audio and protected files are dropped unprobed.
  control.SetWantsAudio(false);
  // True means the path needs no further handling, not that it was queued. Protected files thus
  // change from false above to true here.
  for (const char* path : {"/music/d.mp3", "/music/e.wav", "/music/f.aiff", "/music/g.m4p"})
    EXPECT_TRUE(control.QuickAdd(path, 1, "")) << path;
  CPointerList none;
  // An empty list is enough to flush what QuickAdd has queued; the count staying at 3 shows that
  // the four paths never got in.
  control.AddFiles(&none);
  ASSERT_TRUE(WaitIdle(control.GetVerifier(), taker, 3));
  EXPECT_EQ(list.GetFileCount(), 3);

  list.GetFile(0)->GetInput().SetStatus(kProcessDone);
  list.GetFile(1)->GetInput().SetStatus(kProcessFailed);
  // Only the finished file leaves. The failed b.wav moves up to index 0 and the untouched clip.mp4
  // to index 1, which is why the texts below read "Error" and then "Ready".
  control.RemoveCompleted();
  ASSERT_EQ(list.GetFileCount(), 2);
  EXPECT_EQ(control.GetObjectText(list.GetFile(0), 6, false), "Error");
  EXPECT_EQ(control.GetObjectText(list.GetFile(1), 6, false), "Ready");
  EXPECT_EQ(control.GetObjectText(list.GetFile(0), 9, false), "Error");
  EXPECT_EQ(control.GetObjectText(nullptr, 1, false), "-");
  control.Clear();
  EXPECT_EQ(list.GetFileCount(), 0);
  control.RemoveListener(&taker);
  control.SetObject(nullptr);
}

}  // namespace
