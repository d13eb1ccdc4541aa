// The aspect-ratio monitor over a file preview of a generated clip, with the
// platform's filters and the system's scaler (its colour converter, and its video scaler for a crop): the preview is built paused
// from the track's settings, plays with its position announced, and is
// rebuilt with the picture turned when the track's rotation changes; a crop
// rebuilds it again, and the rebuilt preview plays on from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "corekit/media/FilterIds.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "graphengine/testing/graph_test_support.h"
#include "mediafilters/Filters.h"
#include "mediamodel/VideoTrack.h"
#include "platform/com/com.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/waveout.h"
#include "studioui/runtime/PlaybackMonitors.h"
#include "studioui/wintests/real/system_filters_fixture.h"

LYRA_TOOLKIT_TEST_ENVIRONMENT();

namespace {

// What the preview announced.
struct Recorder : public CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kPlaybackPositionChanged) positions.push_back(*static_cast<const double*>(q));
    if (message == kAdministratorBuilt) ++built;
    if (message == kAdministratorFailed) ++failed;
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<double> positions;
  int built = 0, failed = 0;
};

bool WaitFor(const std::function<bool()>& done, DWORD ms = 15000) { return mfc::RunToolkitLoopUntil(done, ms); }

class MonitorPlayback : public studio_test::SystemFiltersFixture {
 protected:
  void SetUp() override {
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
    ASSERT_TRUE(window.CreateEx(0, nullptr, "preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
    admin.SetVideoWindow(&window);
    admin.AddListener(&recorder);
    admin.SetFilePath(Clip("clip.avi", {"avi", "mpeg4", "", 1.5}).c_str());
    track.GetVideoInfo().SetWidth(160);
    track.GetVideoInfo().SetHeight(120);
    track.GetAspectRatio().SetOriginal(4.0 / 3.0);
    track.GetAspectRatio().SetInput(4.0 / 3.0);
    track.GetAspectRatio().SetOutput(4.0 / 3.0);
    track.ResetCrop();
  }
  void TearDown() override {
    admin.RemoveListener(&recorder);
    admin.Release();
    window.DestroyWindow();
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto);
  }
  // Plays until the position has moved past `seconds`, then pauses.
  void PlayPast(double seconds) {
    ASSERT_TRUE(admin.Play());
    ASSERT_TRUE(WaitFor([&] { return !recorder.positions.empty() && recorder.positions.back() > seconds; }));
    ASSERT_TRUE(admin.Pause());
  }

  CDirectShowWindow window;
  CAdjustedFilePlaybackAdministrator2 admin;
  Recorder recorder;
  CVideoTrack track;
};

TEST_F(MonitorPlayback, ThePreviewFollowsTheTrackAndPlaysOnAfterEachRebuild) {
  CAspectRatioPlaybackMonitor monitor(admin);
  monitor.SetVideoTrack(&track);
  ASSERT_TRUE(WaitFor([&] { return recorder.built > 0 && !monitor.IsRefreshPending(); }))
      << admin.GetErrorText().c_str();
  EXPECT_TRUE(admin.IsPaused()) << "the preview is built paused " << admin.GetErrorText().c_str();
  EXPECT_EQ(admin.GetWidth(), 160);
  EXPECT_EQ(admin.GetHeight(), 120);
  PlayPast(0.3);
  EXPECT_TRUE(std::is_sorted(recorder.positions.begin(), recorder.positions.end()));

  // A quarter turn: the output ratio follows, and the preview is rebuilt
  // paused with the picture turned by the scaler.
  const int builds = recorder.built;
  track.GetTransformation().SetRotate(kImageRotationRight);
  EXPECT_EQ(admin.GetRotation(), kImageRotationRight);
  EXPECT_DOUBLE_EQ(admin.GetOutputAspectRatio(), 3.0 / 4.0);
  ASSERT_TRUE(WaitFor([&] { return recorder.built > builds && !monitor.IsRefreshPending(); }))
      << admin.GetErrorText().c_str();
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_TRUE(admin.IsPaused()) << admin.GetErrorText().c_str();
  EXPECT_TRUE(admin.GetNeedsScaler());
  recorder.positions.clear();
  PlayPast(0.3);
  EXPECT_LT(recorder.positions.front(), 0.3) << "the rebuilt preview plays from its start";

  // A crop marks the preview for rebuilding and rebuilds it.
  const int cropped = recorder.built;
  track.SetCropLeft(16);
  EXPECT_EQ(admin.GetCropLeft(), 16);
  ASSERT_TRUE(WaitFor([&] { return recorder.built > cropped && !monitor.IsRefreshPending(); }))
      << admin.GetErrorText().c_str();
  EXPECT_TRUE(admin.IsPaused()) << admin.GetErrorText().c_str();
  recorder.positions.clear();
  PlayPast(0.2);
  EXPECT_EQ(recorder.failed, 0);
}

}  // namespace
