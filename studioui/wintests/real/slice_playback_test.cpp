// The slice timeline and the slice buttons over a player of a generated clip
// with the platform's own filters: a click seeks the paused player, the
// buttons follow the playhead, and a boundary moves with a frame step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "graphengine/testing/graph_sets_support.h"
#include "graphengine/testing/playback_support.h"
#include "platform/dshow/base/transip.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/waveout.h"
#include "studioui/panels/SlicePanels.h"
#include "studioui/panels/SliceTimeline.h"

namespace {

// The render set's snapshot filter, as a stand-in that passes pictures on.
class PassOn : public CTransInPlaceFilter {
 public:
  // The last argument tells the base class that samples are not modified, which holds because
  // Transform leaves them untouched.
  PassOn() : CTransInPlaceFilter("Snap Shot", nullptr, mediafilters::CLSID_SnapShot, nullptr, false) {}
  HRESULT CheckInputType(const CMediaType* type) override {
    return type->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  // S_OK lets the base class deliver the sample downstream; S_FALSE would drop the picture.
  HRESULT Transform(IMediaSample*) override { return S_OK; }
};

// Takes the slice's maximum from the file's duration, so that duration has to be set first, as
// SetUp does. The slice is handed to the file and not deleted here; the returned pointer only
// serves to read its bounds back.
CSliceDuration2* AddSlice(CMediaFile2& file, double start, double end, bool link) {
  auto* slice = new CSliceDuration2;
  slice->SetMax(file.GetDuration());
  slice->SetEnd(end);
  slice->SetStart(start);
  slice->SetLinkNext(link);
  file.AddSlice(slice);
  return slice;
}

// Both tests share this set of windows, player and file, but each binds only the control it
// exercises, the timeline or the buttons.
class SlicePlayback : public playbacktest::CatalogueFixture {
 protected:
  static void SetUpTestSuite() {
    CatalogueFixture::SetUpTestSuite();
    // Registered once for the suite, after the base has set up, and removed before the base is
    // torn down. Each creation gets a new PassOn.
    com::RegisterClass(mediafilters::CLSID_SnapShot, [](IUnknown* outer, HRESULT* result) -> IUnknown* {
      return graphtest::CreateAs(outer, result, new PassOn());
    });
  }
  static void TearDownTestSuite() {
    com::UnregisterClass(mediafilters::CLSID_SnapShot);
    CatalogueFixture::TearDownTestSuite();
  }
  void SetUp() override {
    // The clip has an audio stream, so the null backend lets it play without a sound device. The
    // setting is global and TearDown puts it back to automatic.
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
    ASSERT_TRUE(window.CreateEx(0, nullptr, "preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 160, 120), nullptr, 0));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "slices", WS_POPUP | WS_VISIBLE, CRect(0, 140, 420, 240), nullptr, 0));
    ASSERT_TRUE(timeline.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 408, 40), &host, 951));
    ASSERT_TRUE(buttons.CreateInWindow(&host, false));
    buttons.SetWindowPos(nullptr, 0, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    buttons.ShowWindow(SW_SHOW);
    player.SetVideoWindow(&window);
    player.SetFilePath(Clip("slices.avi", {"avi", "mpeg4", "libmp3lame", 2.0}).c_str());
    file.SetDuration(2.0);
  }
  void TearDown() override {
    // The controls let go of the player and the file before the player is released. Members are
    // destroyed in reverse order of declaration, so both would otherwise disappear while the
    // controls still pointed at them.
    timeline.SetPlayer(nullptr);
    buttons.SetPlayer(nullptr);
    timeline.SetObject(nullptr);
    buttons.SetObject(nullptr);
    player.Release();
    timeline.DestroyWindow();
    buttons.DestroyWindow();
    host.DestroyWindow();
    window.DestroyWindow();
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto);
  }
  // The player built and paused at its start.
  void StartPaused() {
    // Playback may have moved on before the pause takes hold, hence the seek back to 0.
    ASSERT_TRUE(player.CreateAndPlay()) << player.GetErrorText().c_str();
    ASSERT_TRUE(player.Pause());
    player.SetPosition(0);
  }
  bool Enabled(int id) { return buttons.GetButton(id)->IsWindowEnabled(); }

  CDirectShowWindow window;
  CWnd host;
  CMediaSlicesTimelineWindow timeline;
  CSliceEditPanel buttons{1};
  CFilePlaybackAdministrator2 player;
  CMediaFile2 file;
};

TEST_F(SlicePlayback, AClickSeeksThePausedPlayerAndTheThumbFollowsIt) {
  timeline.SetObject(&file);
  timeline.SetPlayer(&player);
  StartPaused();
  EXPECT_EQ(timeline.GetPixelPerSecond(), 200) << "2 seconds over 400 pixels";
  // With 4 pixels of margin at the left, x = 204 gives (204 - 4) / 200 = 1.0 second.
  timeline.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(204, 20));
  EXPECT_EQ(timeline.GetTime(), 1.0);
  EXPECT_NEAR(player.GetPosition(), 1.0, 0.05) << "the paused player was sought";
  EXPECT_TRUE(player.IsPaused());

  // The player's own moves reach the thumb without a seek back.
  player.SetPosition(0.5);
  EXPECT_NEAR(timeline.GetTime(), 0.5, 0.05);
  EXPECT_NEAR(player.GetPosition(), 0.5, 0.05);
  mfc::testing::SaveScreenshot(&host, "slice_timeline_playing");
}

TEST_F(SlicePlayback, TheButtonsFollowThePlayheadAndMoveABoundaryFrameByFrame) {
  buttons.SetObject(&file);
  buttons.SetPlayer(&player);
  EXPECT_FALSE(Enabled(kSlicePlayId)) << "no graph yet";
  StartPaused();
  player.SetPosition(1.0);
  // The position is read back rather than assumed to be 1.0, so that the two slices meet exactly
  // where the playhead is.
  const double at = player.GetPosition();
  CSliceDuration2* first = AddSlice(file, 0, at, true);
  CSliceDuration2* second = AddSlice(file, at, 2.0, false);
  // The slices were added after the seek, so the position is announced again before the buttons
  // are checked.
  player.ChangePosition();
  EXPECT_TRUE(Enabled(kSlicePlayId));
  EXPECT_TRUE(Enabled(kSliceSplitId));
  EXPECT_TRUE(Enabled(kSliceMoveForwardId)) << "the playhead is on a boundary";
  // The two slices already cover the file from 0 to 2.0 seconds.
  EXPECT_FALSE(Enabled(kSliceAddId));

  mfc::testing::Click(buttons.GetButton(kSliceMoveForwardId));
  const double stepped = player.GetPosition();
  ASSERT_GT(stepped, at) << "one frame on";
  EXPECT_EQ(second->GetStart(), stepped) << "the start follows the playhead";
  EXPECT_EQ(first->GetEnd(), stepped) << "and the linked slice before it still meets it";

  mfc::testing::Click(buttons.GetButton(kSliceSkipBackwardId));
  EXPECT_NEAR(player.GetPosition(), 0.0, 0.05) << "from the meeting point to the earlier slice's start";

  player.SetPosition(0.5);
  // 0.5 lies inside the first slice, so the split leaves 0 to 0.5, 0.5 to the stepped boundary,
  // and from there to 2.0.
  mfc::testing::Click(buttons.GetButton(kSliceSplitId));
  ASSERT_EQ(file.GetSliceCount(), 3);
  EXPECT_NEAR(file.GetSliceAt(0)->GetEnd(), 0.5, 0.05);
  mfc::testing::Click(buttons.GetButton(kSliceRemoveId));
  EXPECT_EQ(file.GetSliceCount(), 2) << "the slice at the playhead (the later one where two meet) is gone";
}

}  // namespace
