// The verifier with the real probe over generated files: of a video file
// without audio, a WAVE tone and a file nothing reads, only the tone is
// taken when audio is wanted and video must carry audio; the probe gives it
// its splitter, duration and track.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphengine/testing/file_check_fixture.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "platform/win32/message_queue.h"
#include "studioui/runtime/MediaVerifier.h"

namespace {

class Taker : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kMediaFilesAddedMessage) {
      ++added;
      auto* verifier = static_cast<CMediaVerifier*>(const_cast<void*>(p));
      for (int i = 0; i < verifier->GetMediaList().GetItemCount(); ++i) {
        auto* file = static_cast<CMediaFile2*>(verifier->GetMediaList().GetAt(i));
        accepted.push_back(file->GetFilePath().GetFileNameOnly().c_str());
        splitter = file->GetSplitterId(0);
        duration = file->GetDuration();
        audioTracks = file->GetAudioTrackCount();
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
  CString silent = Clip("silent.avi", {"avi", "mpeg4", "", 1.0}).c_str();
  CString wave = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0}).c_str();
  CString noise = mHome.Path("noise.avi").c_str();
  std::ofstream(noise.c_str()) << std::string(4096, 'x');

  CMediaFileVerifier verifier(true, true, true, false);
  Taker taker;
  verifier.AddListener(&taker);
  CPointerList paths;
  for (CString* path : {&silent, &wave, &noise}) paths.Add(path);
  verifier.AddFiles(&paths);
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return taker.added > 0 && !verifier.GetThread().IsRunning(); }, 60000));
  EXPECT_EQ(taker.accepted, std::vector<std::string>{"tone.wav"});
  EXPECT_EQ(taker.failed, (std::vector<std::string>{"noise.avi", "silent.avi"}));
  EXPECT_EQ(taker.splitter, MediaFilterIds::kWavParser);
  EXPECT_NEAR(taker.duration, 1.0, 0.1);
  EXPECT_EQ(taker.audioTracks, 1);
  EXPECT_EQ(taker.sampleRate, 44100u);
  verifier.RemoveListener(&taker);
}

}  // namespace
