// The playback and capture monitors: the file preview follows a video
// track's size (swapped by a quarter turn), crop, aspect ratio, flip and
// rotation; a turn rewrites the track's output ratio; a crop marks the
// preview for rebuilding; a rebuild pending when the monitor goes never runs;
// the volume of a capture source reaches its recording task; a format that
// cannot carry sound switches audio capture off; the picture upload monitor
// rebinds with its upload and forgets what dies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/control/RecordingTask.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/VideoTrack.h"
#include "platform/win32/message_queue.h"
#include "studio_test_support.h"
#include "studioui/runtime/PlaybackMonitors.h"
#include "studioui/runtime/RecordingTasks.h"

namespace {

// Counts the rebuilds of the preview (each releases the graph first).
struct Rebuilds : CListener {
  // The count goes up before the base class sees the message, which is still passed on with its
  // result returned, so counting changes nothing else in how the listener behaves.
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorReleased) ++count;
    return CListener::ListenToMessage(message, p, q);
  }
  int count = 0;
};

// The condition is never true, so the loop runs for the full time and delivers whatever comes due
// in it. It serves checks that something does not happen.
void Serve(DWORD ms) {
  win32::RunMessageLoopUntil([] { return false; }, ms);
}

// The original, input and output ratios start equal, so a later difference between them comes from
// a later step of the test.
struct Track {
  Track(USHORT width, USHORT height, double input) {
    track.GetVideoInfo().SetWidth(width);
    track.GetVideoInfo().SetHeight(height);
    track.GetAspectRatio().SetOriginal(input);
    track.GetAspectRatio().SetInput(input);
    track.GetAspectRatio().SetOutput(input);
  }
  CVideoTrack track;
};

TEST(AspectRatioPlaybackMonitor, APreviewTakesTheTracksSizeTurnedByAQuarterTurn) {
  struct Row {
    EImageRotation rotation;
    WORD width, height;
  };
  // A quarter turn either way makes 480x640 of 640x480, while no turn and a half turn keep the
  // size.
  for (const Row& row : {Row{kImageRotationNone, 640, 480}, Row{kImageRotationLeft, 480, 640},
                         Row{kImageRotationRight, 480, 640}, Row{kImageRotation180, 640, 480}}) {
    SCOPED_TRACE(row.rotation);
    Track t(640, 480, 4.0 / 3.0);
    // Rotation, crop and flip are set before the monitor gets the track, so the checks prove that
    // binding copies the current state and does not wait for a change.
    t.track.GetTransformation().SetRotate(row.rotation);
    t.track.SetCropLeft(8);
    // Crop values are edge positions, not margins: 632 leaves off the last 8 of 640 columns, 476
    // the last 4 of 480 rows. They stay in the coordinates of the unturned picture, so the preview
    // gets 632 even where its width is 480.
    t.track.SetCropRight(632);
    t.track.SetCropTop(4);
    t.track.SetCropBottom(476);
    t.track.GetTransformation().SetFlip(kImageFlipHorizontal);
    CAdjustedFilePlaybackAdministrator2 admin;
    CAspectRatioPlaybackMonitor monitor(admin);
    monitor.SetVideoTrack(&t.track);
    EXPECT_EQ(admin.GetWidth(), row.width);
    EXPECT_EQ(admin.GetHeight(), row.height);
    EXPECT_EQ(admin.GetRotation(), row.rotation);
    EXPECT_EQ(admin.GetCropLeft(), 8);
    EXPECT_EQ(admin.GetCropRight(), 632);
    EXPECT_EQ(admin.GetCropTop(), 4);
    EXPECT_EQ(admin.GetCropBottom(), 476);
    EXPECT_EQ(admin.GetFlip(), kImageFlipHorizontal);
    // The crop reshaped the track's ratio; the preview takes it as it is.
    EXPECT_NE(t.track.GetAspectRatio().GetInput(), 0);
    // The check for a nonzero input comes first because two zero ratios would also compare equal.
    EXPECT_DOUBLE_EQ(admin.GetInputAspectRatio(), t.track.GetAspectRatio().GetInput());
    EXPECT_DOUBLE_EQ(admin.GetOutputAspectRatio(), t.track.GetAspectRatio().GetOutput());
    EXPECT_TRUE(monitor.IsRefreshPending()) << "the preview is rebuilt shortly after";
  }
}

TEST(AspectRatioPlaybackMonitor, ATurnRewritesTheOutputRatioAndACropMarksARebuild) {
  Track t(640, 480, 4.0 / 3.0);
  CAdjustedFilePlaybackAdministrator2 admin;
  CAspectRatioPlaybackMonitor monitor(admin);
  monitor.SetVideoTrack(&t.track);
  CAspectRatioInfo2& aspect = t.track.GetAspectRatio();
  // The scaling must be nonzero here for the turn's reset to 0 to be visible.
  aspect.SetScaling(static_cast<TVideoScaling>(1));

  // The monitor answers inside SetRotate: no message loop runs before the checks, yet the output
  // is already 1 / (4/3) = 3/4 in both the track and the preview.
  t.track.GetTransformation().SetRotate(kImageRotationLeft);
  EXPECT_DOUBLE_EQ(aspect.GetOutput(), 3.0 / 4.0) << "a quarter turn gives 1 / input";
  EXPECT_EQ(aspect.GetScaling(), static_cast<TVideoScaling>(0));
  EXPECT_DOUBLE_EQ(admin.GetOutputAspectRatio(), 3.0 / 4.0) << "and the preview follows";
  EXPECT_EQ(admin.GetRotation(), kImageRotationLeft);
  t.track.GetTransformation().SetRotate(kImageRotationNone);
  EXPECT_DOUBLE_EQ(aspect.GetOutput(), 4.0 / 3.0) << "turned back: output = input";

  // With no input ratio a quarter turn leaves the aspect info alone.
  aspect.SetInput(0);
  // 1.5 is neither the input nor its inverse, so a rewrite by the turn would show.
  aspect.SetOutput(1.5);
  t.track.GetTransformation().SetRotate(kImageRotationRight);
  EXPECT_DOUBLE_EQ(aspect.GetOutput(), 1.5);

  aspect.SetInput(16.0 / 9.0);
  EXPECT_DOUBLE_EQ(admin.GetInputAspectRatio(), 16.0 / 9.0);
  // Clearing the flag here leaves the crop as the cause when it is found set again.
  admin.SetRefresh(false);
  t.track.SetCropTop(10);
  EXPECT_EQ(admin.GetCropTop(), 10);
  EXPECT_TRUE(admin.GetRefresh()) << "a crop does";
  t.track.GetTransformation().SetFlip(kImageFlipVertical);
  EXPECT_EQ(admin.GetFlip(), kImageFlipVertical);

  // The pending refreshes rebuild once.
  Rebuilds rebuilds;
  // The listener joins only now, so releases before this point are not counted.
  admin.AddListener(&rebuilds);
  // The rebuild comes from the message loop and not from the setters, so messages must be served
  // until the pending flag clears; 10000 ms is only the upper limit.
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return !monitor.IsRefreshPending(); }, 10000));
  EXPECT_GE(rebuilds.count, 1);
  admin.RemoveListener(&rebuilds);
}

TEST(AspectRatioPlaybackMonitor, ARefreshPendingWhenTheMonitorGoesNeverRuns) {
  Track t(320, 240, 4.0 / 3.0);
  CAdjustedFilePlaybackAdministrator2 admin;
  Rebuilds rebuilds;
  {
    // The administrator is declared outside this block and outlives the monitor, so a refresh left
    // behind would still find a preview to rebuild and would be counted.
    CAspectRatioPlaybackMonitor monitor(admin);
    monitor.SetVideoTrack(&t.track);
    t.track.SetCropLeft(2);
    ASSERT_TRUE(monitor.IsRefreshPending());
    admin.AddListener(&rebuilds);
  }
  Serve(150);
  EXPECT_EQ(rebuilds.count, 0);
  // The track's crop moves from 2 to 4, but the preview keeps 2, the last value passed on while
  // the monitor lived.
  t.track.SetCropLeft(4);
  EXPECT_EQ(admin.GetCropLeft(), 2) << "the monitor let go of the track";
  admin.RemoveListener(&rebuilds);

  // A track that dies is forgotten.
  CAspectRatioPlaybackMonitor monitor(admin);
  {
    // This track dies while still bound. The two calls after the block carry no expectation: they
    // pass by not reaching for the dead track.
    Track gone(320, 240, 1.0);
    monitor.SetVideoTrack(&gone.track);
  }
  monitor.ResetPlayer();
  monitor.SetVideoTrack(nullptr);
}

// Records what the task is given.
struct VolumeTask : CDxRecordingTask {
  // Each pair holds the automatic switch first and the level second. The base version is not
  // called, so the list is the only effect.
  void SetVolume(bool automatic, unsigned char level) override { calls.push_back({automatic, level}); }
  std::vector<std::pair<bool, unsigned char>> calls;
};

TEST(AudioVolumeMonitor, TheSourcesVolumeReachesItsTask) {
  CAudioSource2 source;
  VolumeTask task;
  CAudioVolumeMonitor monitor;
  monitor.SetSource(&source);
  source.SetVolume(40);
  EXPECT_TRUE(task.calls.empty()) << "without a task nothing is passed";
  // Binding the task passes nothing by itself: the two calls counted below come from the two
  // changes that follow.
  monitor.SetRecorder(&task);
  source.SetVolume(70);
  // Toggling from the current value gives a change whatever the default is. One change passes both
  // settings on, which is why the second call still carries level 70.
  source.SetAutoVolume(!source.GetAutoVolume());
  ASSERT_EQ(task.calls.size(), 2u);
  EXPECT_EQ(task.calls[0].second, 70);
  EXPECT_EQ(task.calls[1].first, source.GetAutoVolume());
  EXPECT_EQ(task.calls[1].second, 70);
}

class CaptureAudioMonitor : public studio_test::StudioFixture {};

TEST_F(CaptureAudioMonitor, AFormatWithoutSoundSwitchesAudioCaptureOff) {
  CMediaOutput2 output;
  output.SetSplitterType(kSplitterAvi);
  CVideoRecorder2 recorder;
  recorder.SetCaptureAudio(true);
  CCaptureAudioMonitor monitor;
  monitor.SetOutput(&output);
  monitor.SetRecorder(&recorder);
  EXPECT_TRUE(output.GetWantsAudio());

  recorder.SetCaptureAudio(false);
  EXPECT_FALSE(output.GetWantsAudio()) << "the wanted sound follows the switch";
  recorder.SetCaptureAudio(true);
  EXPECT_TRUE(output.GetWantsAudio()) << "both ways";

  output.SetSplitterType(kSplitterAnimatedGif);
  EXPECT_FALSE(recorder.GetCaptureAudio()) << "a format without sound switches capture off";
  EXPECT_FALSE(output.GetWantsAudio());
  // The switch is reversed within this call, since no message loop runs before the next check
  // reads it.
  recorder.SetCaptureAudio(true);
  EXPECT_FALSE(recorder.GetCaptureAudio()) << "and switches it off again at once";
  EXPECT_FALSE(output.GetWantsAudio());
}

TEST(ImageUploadMonitor, TheBindingsFollowTheUploadAndForgetWhatDies) {
  CImageUploadMonitor monitor;
  // The upload lives on the heap so that it can be destroyed while the monitor is still there.
  auto upload = std::make_unique<CImageUpload>();
  monitor.SetImageUpload(upload.get());
  // Addresses are compared because the monitor must point at the upload's own parts, not at copies
  // of them.
  EXPECT_EQ(monitor.GetFtp(), &upload->GetFtpInfo());
  EXPECT_EQ(monitor.GetImageOutput(), &upload->GetImageOutput());
  {
    CPreviewRecordingTask task;
    monitor.SetTask(&task);
    EXPECT_EQ(monitor.GetTask(), &task);
  }
  EXPECT_EQ(monitor.GetTask(), nullptr) << "a task that dies is forgotten";
  upload.reset();
  EXPECT_EQ(monitor.GetImageUpload(), nullptr);
  EXPECT_EQ(monitor.GetFtp(), nullptr);
  EXPECT_EQ(monitor.GetImageOutput(), nullptr);
  CImageUpload other;
  monitor.SetImageUpload(&other);
  // The other upload is still alive here, so the null below comes from unbinding and not from a
  // death.
  monitor.SetImageUpload(nullptr);
  EXPECT_EQ(monitor.GetFtp(), nullptr) << "a null upload unbinds its parts";
}

}  // namespace
