// The verifier with the real probe over generated files: of a video file
// without audio, a WAVE tone and a file nothing reads, only the tone is
// taken when audio is wanted and video must carry audio; the probe gives it
// its splitter, duration and track.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "corekit/persist/TagMaps.h"
#include "datakit/NamedObject.h"
#include "graphengine/testing/file_check_fixture.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/MediaFilterIds.h"
#include "platform/win32/message_queue.h"
#include "studioui/runtime/MediaVerifier.h"

namespace {

// Names and values are copied out while the message is being handled, so the checks later need
// nothing from the verifier's lists.
class Taker : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kMediaFilesAddedMessage) {
      // This counts messages, not files; the test waits for it to leave zero.
      ++added;
      // The message carries the verifier as a plain const pointer. The const is cast away to call
      // the list getters.
      auto* verifier = static_cast<CMediaVerifier*>(const_cast<void*>(p));
      for (int i = 0; i < verifier->GetMediaList().GetItemCount(); ++i) {
        auto* file = static_cast<CMediaFile2*>(verifier->GetMediaList().GetAt(i));
        accepted.push_back(file->GetFilePath().GetFileNameOnly().c_str());
        // These fields are overwritten for each accepted file and so describe the last one, which
        // is enough where a single file is expected to pass.
        splitter = file->GetSplitterId(0);
        duration = file->GetDuration();
        audioTracks = file->GetAudioTrackCount();
        // Track 0 is asked for only when there is one; otherwise the rate keeps its last value, 0
        // at the start.
        if (audioTracks) sampleRate = file->GetAudioTrack(0)->GetAudioInfo().GetSampleRate();
      }
      for (int i = 0; i < verifier->GetFailList().GetItemCount(); ++i)
        failed.push_back(
            static_cast<CMediaFile2*>(verifier->GetFailList().GetAt(i))->GetFilePath().GetFileNameOnly().c_str());
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int added = 0;
  std::vector<std::string> accepted, failed;
  GUID splitter = GUID_NULL;
  double duration = 0;
  int audioTracks = 0;
  ULONG sampleRate = 0;
};

using VerifierProbe = setstest::FileCheckFixture;

TEST_F(VerifierProbe, TheFirstAndTheThirdOfThreeGeneratedFilesAreRejected) {
  // The empty third entry leaves the clip without sound, and the empty second entry in the next
  // one leaves it without a picture.
  CString silent = Clip("silent.avi", {"avi", "mpeg4", "", 1.0}).c_str();
  CString wave = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0}).c_str();
  CString noise = mHome.Path("noise.avi").c_str();
  // The name promises a video, but the content is 4096 times the same letter. The unnamed stream
  // closes at the end of this statement, so the file is complete before the verifier opens it.
  std::ofstream(noise.c_str()) << std::string(4096, 'x');

  CMediaFileVerifier verifier(true, true, true, false);
  Taker taker;
  verifier.AddListener(&taker);
  CPointerList paths;
  // The list is given the addresses of the local strings, which stay in scope until the wait below
  // is over.
  for (CString* path : {&silent, &wave, &noise}) paths.Add(path);
  verifier.AddFiles(&paths);
  // Both conditions are needed: the message shows that results came, and the stopped thread shows
  // that no more work runs when the listener is removed.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return taker.added > 0 && !verifier.GetThread().IsRunning(); }, 60000));
  EXPECT_EQ(taker.accepted, std::vector<std::string>{"tone.wav"});
  // The order is part of the check: noise.avi comes first in the fail list although silent.avi was
  // added before it.
  EXPECT_EQ(taker.failed, (std::vector<std::string>{"noise.avi", "silent.avi"}));
  EXPECT_EQ(taker.splitter, MediaFilterIds::kWavParser);
  EXPECT_NEAR(taker.duration, 1.0, 0.1);
  EXPECT_EQ(taker.audioTracks, 1);
  EXPECT_EQ(taker.sampleRate, 44100u);
  verifier.RemoveListener(&taker);
}

// What the probe found of each file the verifier handed on, accepted and
// failed, in the order it handed them on: name, splitter, duration, tags
// and tracks.
class Describer : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kMediaFilesAddedMessage) {
      ++added;
      auto* verifier = static_cast<CMediaVerifier*>(const_cast<void*>(p));
      // The sign tells the two lists apart, so a file accepted in one run and failed in the other
      // makes the lines differ.
      for (int i = 0; i < verifier->GetMediaList().GetItemCount(); ++i)
        lines.push_back("+ " + Describe(*static_cast<CMediaFile2*>(verifier->GetMediaList().GetAt(i))));
      for (int i = 0; i < verifier->GetFailList().GetItemCount(); ++i)
        lines.push_back("- " + Describe(*static_cast<CMediaFile2*>(verifier->GetFailList().GetAt(i))));
    }
    return CListener::ListenToMessage(message, p, q);
  }
  // The line holds only what was found in the file, no addresses or times of the run, so lines
  // from two runs can be compared as text.
  static std::string Describe(CMediaFile2& file) {
    const GUID splitter = file.GetSplitterId(0);
    char text[256];
    // Of the splitter's GUID only the first two fields are printed. The duration is rounded to
    // milliseconds, and text beyond the buffer is cut but still terminated.
    std::snprintf(text, sizeof text, "%s %08x-%04x %.3f s", file.GetFilePath().GetFileNameOnly().c_str(),
                  static_cast<unsigned>(splitter.Data1), static_cast<unsigned>(splitter.Data2), file.GetDuration());
    std::string line = text;
    for (int i = 0; i < file.GetTags().GetValueCount(); ++i) {
      CNamedValue* tag = file.GetTags().GetValue(i);
      // The quotes around the value let the test search for a whole value: 'Titre' is not found in
      // a longer one that merely starts the same.
      line += " " + std::string(tag->GetName().c_str()) + "='" + tag->GetValue().c_str() + "'";
    }
    for (int i = 0; i < file.GetVideoTrackCount(); ++i) {
      CVideoTrack* track = file.GetVideoTrack(i);
      // For the 320x240 clip with stereo sound at 44100 this and the next loop add " video 320x240
      // audio 44100/2".
      line += " video " + std::to_string(track->GetVideoInfo().GetWidth()) + "x" +
              std::to_string(track->GetVideoInfo().GetHeight());
    }
    for (int i = 0; i < file.GetAudioTrackCount(); ++i) {
      CAudioTrack* track = file.GetAudioTrack(i);
      line += " audio " + std::to_string(track->GetAudioInfo().GetSampleRate()) + "/" +
              std::to_string(track->GetAudioInfo().GetChannel());
    }
    return line;
  }
  int added = 0;
  std::vector<std::string> lines;
};

// Files probed side by side, tagged ones and broken ones among them, come out
// exactly as probed one after another, in the same order, tags and all.
TEST_F(VerifierProbe, SideBySideTheProbeFindsWhatItFindsOneAfterAnother) {
  CTagMaps maps;  // the program's application holds them
  const std::vector<std::pair<std::string, std::string>> tags = {{"title", "Titre"}, {"artist", "Artiste"}};
  // Four of these six carry the tags, b.mp3 to e.mov; a.wav and f.avi have none. The minimum of 4
  // at the end of the test rests on this.
  std::vector<std::string> good = {
      Clip("a.wav", {"wav", "", "pcm_s16le", 1.0}),
      Clip("b.mp3", {"mp3", "", "libmp3lame", 1.0, 160, 120, 25, 25, 44100, 2, tags}),
      Clip("c.mp4", {"mp4", "mpeg4", "aac", 1.0, 320, 240, 25, 25, 44100, 2, tags}),
      Clip("d.m4a", {"ipod", "", "aac", 1.0, 160, 120, 25, 25, 44100, 2, tags}),
      Clip("e.mov", {"mov", "mpeg4", "aac", 1.0, 160, 120, 25, 25, 44100, 2, tags}),
      Clip("f.avi", {"avi", "mpeg4", "", 1.0}),
  };
  std::vector<std::string> files = good;
  for (const std::string& bad : BrokenFiles(good, "empty.mp3", "noise.mp4")) files.push_back(bad);
  CPointerList paths;
  // The strings are all in place before their addresses are taken; a vector that grew afterwards
  // would move them and leave the list with dead pointers.
  std::vector<CString> held(files.begin(), files.end());
  for (CString& path : held) paths.Add(&path);

  std::vector<std::string> seen[2];
  for (int width : {1, 8}) {
    // Each width gets a fresh verifier and describer, so nothing found in the first run can help
    // the second.
    CMediaFileVerifier verifier(true, true, false, false);
    // The width is set before AddFiles hands over the work, so it holds for the whole run.
    verifier.GetThread().SetCheckWidth(width);
    Describer describer;
    verifier.AddListener(&describer);
    verifier.AddFiles(&paths);
    ASSERT_TRUE(
        win32::RunMessageLoopUntil([&] { return describer.added > 0 && !verifier.GetThread().IsRunning(); }, 60000));
    verifier.RemoveListener(&describer);
    // Width 1, one file after another, fills entry 0 and is the reference; width 8 fills entry 1.
    seen[width == 1 ? 0 : 1] = describer.lines;
  }
  // Every file must appear once in the accepted or failed lines. Without this check two empty runs
  // would also count as equal.
  ASSERT_EQ(seen[0].size(), files.size());
  EXPECT_EQ(seen[1], seen[0]);
  int tagged = 0;
  for (const std::string& line : seen[0])
    tagged += line.find("'Titre'") != std::string::npos && line.find("'Artiste'") != std::string::npos ? 1 : 0;
  EXPECT_GE(tagged, 4) << "the tagged files' tags were read: " << ::testing::PrintToString(seen[0]);
}

}  // namespace
