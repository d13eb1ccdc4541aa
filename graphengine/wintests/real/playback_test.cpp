// The file playback administrators over the platform's own filters on a
// generated clip, in a window of the toolkit: the clip plays to its end with
// its position announced, pauses on a picture that shows in the window, seeks,
// and the rules for steps, seeks to the same place, the Windows Media reader
// and the adjusted player's rebuild flags.
#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/AdministratorWindows.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "graphengine/control/PlaybackInterface.h"
#include "graphengine/control/RecordingTask.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/testing/graph_sets_support.h"
#include "graphengine/testing/playback_support.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/base/transip.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/waveout.h"
#include "platform/dshow/guids.h"

namespace {

using codecs::testing::ClipSpec;

// What the administrator announced.
struct Recorder : public CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kPlaybackPositionChanged) positions.push_back(*static_cast<const double*>(q));
    if (message == kAdministratorComplete) ++completed;
    if (message == kAdministratorFailed) ++failed;
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<double> positions;
  int completed = 0, failed = 0;
};

// Hands each picture on as it came.
class PassOn : public CTransInPlaceFilter {
 public:
  PassOn() : CTransInPlaceFilter("Snap Shot", nullptr, mediafilters::CLSID_SnapShot, nullptr, false) {}
  HRESULT CheckInputType(const CMediaType* type) override {
    return type->majortype == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT Transform(IMediaSample*) override { return S_OK; }
};

bool WaitFor(const std::function<bool()>& done, DWORD ms = 15000) { return mfc::RunToolkitLoopUntil(done, ms); }

class Playback : public playbacktest::CatalogueFixture {
 protected:
  static void SetUpTestSuite() {
    CatalogueFixture::SetUpTestSuite();
    // The Snap Shot filter of the render set, as a stand-in that passes the
    // pictures on.
    com::RegisterClass(mediafilters::CLSID_SnapShot, [](IUnknown* outer, HRESULT* result) -> IUnknown* {
      return graphtest::CreateAs(outer, result, new PassOn());
    });
  }
  static void TearDownTestSuite() {
    com::UnregisterClass(mediafilters::CLSID_SnapShot);
    CatalogueFixture::TearDownTestSuite();
  }
  void SetUp() override {
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
    ASSERT_TRUE(window.CreateEx(0, nullptr, "playback", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
    admin.SetVideoWindow(&window);
    admin.AddListener(&recorder);
    clip = Clip("clip.avi", {"avi", "mpeg4", "libmp3lame", 1.5});
    admin.SetFilePath(clip.c_str());
  }
  void TearDown() override {
    admin.RemoveListener(&recorder);
    admin.Release();
    window.DestroyWindow();
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto);
  }

  CDirectShowWindow window;
  CFilePlaybackAdministrator2 admin;
  Recorder recorder;
  std::string clip;
};

// The share of the window's middle that is not dark, from the screen.
double LitShare(CWnd* window) {
  const std::string shot = mfc::testing::SaveScreenshot(window, "file-playback-paused");
  wxImage image;
  if (shot.empty() || !image.LoadFile(wxString::FromUTF8(shot.c_str()), wxBITMAP_TYPE_PNG)) return 0;
  int lit = 0, all = 0;
  for (int y = image.GetHeight() / 4; y < image.GetHeight() * 3 / 4; y += 4)
    for (int x = image.GetWidth() / 4; x < image.GetWidth() * 3 / 4; x += 4, ++all)
      if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 120) ++lit;
  return all ? double(lit) / all : 0;
}

TEST_F(Playback, AClipPlaysToItsEndInTheWindowWithItsPositionAnnouncedPausedAndSought) {
  ASSERT_TRUE(admin.CreateAndPlay()) << admin.GetErrorText().c_str();
  EXPECT_TRUE(admin.GetPositionTimer().IsActive());
  EXPECT_NEAR(admin.GetDuration(), 1.5, 0.1);
  // The sound renderer keeps the volume it is given.
  admin.SetVolume(50);
  unsigned char volume = 0;
  ASSERT_TRUE(admin.GetVolume(volume));
  EXPECT_NEAR(volume, 50, 1);

  // Ticks announce a position that moves on.
  ASSERT_TRUE(WaitFor([&] { return recorder.positions.size() >= 3 && recorder.positions.back() >= 0.4; }));
  EXPECT_TRUE(std::is_sorted(recorder.positions.begin(), recorder.positions.end()));

  // Paused: the timer stops, the position is announced, the picture shows.
  const size_t before = recorder.positions.size();
  ASSERT_TRUE(admin.Pause());
  EXPECT_FALSE(admin.GetPositionTimer().IsActive());
  ASSERT_EQ(recorder.positions.size(), before + 1);
  EXPECT_GT(recorder.positions.back(), 0.3);
  EXPECT_GT(LitShare(&window), 0.5) << "the paused picture is drawn in the window";

  // A seek while paused: announced, and the graph stays paused.
  admin.SetPosition(0.2);
  EXPECT_TRUE(admin.IsPaused());
  ASSERT_EQ(recorder.positions.size(), before + 2);
  EXPECT_NEAR(recorder.positions.back(), 0.2, 0.05);
  // The same place again sends nothing.
  admin.SetPosition(admin.GetPosition());
  EXPECT_EQ(recorder.positions.size(), before + 2);
  // A step while paused is announced.
  admin.StepForward();
  EXPECT_EQ(recorder.positions.size(), before + 3);

  ASSERT_TRUE(admin.Play());
  const size_t playing = recorder.positions.size();
  admin.StepForward();  // nothing while playing
  EXPECT_EQ(recorder.positions.size(), playing);
  ASSERT_TRUE(WaitFor([&] { return recorder.completed > 0; })) << "the clip plays to its end";
  EXPECT_EQ(recorder.failed, 0);
  EXPECT_TRUE(admin.IsStopped());
  EXPECT_GT(*std::max_element(recorder.positions.begin(), recorder.positions.end()), 1.2);

  // The end stops the graph, which goes back to the start and says so.
  EXPECT_FALSE(admin.GetPositionTimer().IsActive());
  EXPECT_NEAR(recorder.positions.back(), 0.0, 0.01);
}

// The panel over the player of the fixture, in a host window of its own.
class PanelPlayback : public Playback {
 protected:
  void SetUp() override {
    Playback::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, CRect(0, 260, 400, 330), nullptr, 0));
    ASSERT_TRUE(panel.CreateInWindow(&host, true));
    panel.ShowWindow(SW_SHOW);
    mfc::testing::Settle();
  }
  void TearDown() override {
    panel.SetPlayer(nullptr);
    panel.DestroyWindow();
    host.DestroyWindow();
    Playback::TearDown();
  }
  // Which of play, pause, stop, the steps, capture, volume and the slider are enabled.
  std::vector<bool> Enabled() {
    std::vector<bool> on;
    for (UINT id : {kPlaybackPlayId, kPlaybackPauseId, kPlaybackStopId, kPlaybackStepBackId, kPlaybackStepForwardId,
                    kPlaybackCaptureId, kPlaybackVolumeId})
      on.push_back(panel.GetButton(id).IsWindowEnabled());
    on.push_back(panel.GetSlider().IsWindowEnabled());
    return on;
  }
  CString Text(UINT id) {
    CString text;
    panel.GetDlgItem(static_cast<int>(id))->GetWindowText(text);
    return text;
  }

  CWnd host;
  CPlaybackControlPanel panel;
};

TEST(PlaybackPanelTime, HoursMinutesAndWholeSeconds) {
  EXPECT_EQ(CPlaybackControlPanel::FormatTime(75.9, 3600), "00:01:15/01:00:00");
  EXPECT_EQ(CPlaybackControlPanel::FormatTime(0, 0), "00:00:00/00:00:00");
  EXPECT_EQ(CPlaybackControlPanel::FormatTime(-1, 36000 + 59), "00:00:00/10:00:59");
}

TEST_F(PanelPlayback, TheButtonsDriveThePlayerAndFollowItsState) {
  using V = std::vector<bool>;
  // Without a player nothing can be used and both texts are empty.
  EXPECT_EQ(Enabled(), V(8, false));
  EXPECT_EQ(Text(kPlaybackNameId), "");
  EXPECT_EQ(Text(kPlaybackTimeId), "");

  ASSERT_TRUE(admin.Create()) << admin.GetErrorText().c_str();
  panel.SetPlayer(&admin);
  //             play   pause  stop   back   fwd    capture volume slider
  EXPECT_EQ(Enabled(), (V{true, true, false, false, false, true, true, true})) << "built and stopped";
  EXPECT_EQ(Text(kPlaybackNameId), "clip");
  EXPECT_EQ(Text(kPlaybackTimeId), "00:00:00/00:00:01");

  mfc::testing::Click(&panel.GetButton(kPlaybackPlayId));
  EXPECT_TRUE(admin.IsPlaying());
  EXPECT_EQ(Enabled(), (V{false, true, true, false, false, true, true, true}));
  ASSERT_TRUE(WaitFor([&] { return admin.GetPosition() > 0.5; }));
  mfc::testing::Settle(150);
  EXPECT_EQ(panel.GetSlider().GetRangeMax(), std::lround(admin.GetDuration() * 100));
  EXPECT_GT(panel.GetSlider().GetPos(), 40) << "the slider follows the position";

  mfc::testing::Click(&panel.GetButton(kPlaybackPauseId));
  EXPECT_TRUE(admin.IsPaused());
  EXPECT_EQ(Enabled(), (V{true, false, true, true, true, true, true, true}));
  mfc::testing::SaveScreenshot(&window, "playback-panel-video");

  // Stop shows the first picture: paused at the start.
  mfc::testing::Click(&panel.GetButton(kPlaybackStopId));
  EXPECT_TRUE(admin.IsPaused());
  EXPECT_NEAR(admin.GetPosition(), 0.0, 0.01);
  EXPECT_EQ(panel.GetSlider().GetPos(), 0);

  // Without a player again, nothing can be used.
  panel.SetPlayer(nullptr);
  EXPECT_EQ(Enabled(), V(8, false));
  EXPECT_EQ(Text(kPlaybackNameId), "");
  EXPECT_EQ(Text(kPlaybackTimeId), "");
}

// A recording window on a clock of the test's own, counting its status draws.
class TestRecordingWindow : public CRecordingWindow2 {
 public:
  void DrawStatusText(CDC* dc) override {
    ++statusDraws;
    CRecordingWindow2::DrawStatusText(dc);
  }
  DWORD Now() const override { return now; }
  DWORD now = 1000;
  int statusDraws = 0;
};

TEST_F(Playback, TheStateWindowsShowStatusAndTime) {
  CPlaybackWindow2 playback;
  TestRecordingWindow recording;
  ASSERT_TRUE(playback.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &window, 1));
  ASSERT_TRUE(recording.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 80, 200, 140), &window, 2));
  // Without an administrator.
  for (CAdministratorStateWindow* w :
       {static_cast<CAdministratorStateWindow*>(&playback), static_cast<CAdministratorStateWindow*>(&recording)}) {
    EXPECT_EQ(w->GetStatus(), "Ready");
    EXPECT_EQ(w->GetTimecode(), "00:00:00");
  }

  ASSERT_TRUE(admin.Create()) << admin.GetErrorText().c_str();
  playback.SetAdministrator(&admin);
  recording.SetAdministrator(&admin);
  ASSERT_TRUE(admin.Play());
  EXPECT_EQ(playback.GetStatus(), "Playing");
  EXPECT_EQ(recording.GetStatus(), "Recording...");
  EXPECT_TRUE(recording.GetTimer().IsActive());

  // Five seconds recorded, ten paused, then on again: still five.
  recording.now = 6000;
  ASSERT_TRUE(admin.Pause());
  EXPECT_EQ(recording.GetStatus(), "Paused");
  EXPECT_EQ(recording.GetTimecode(), "00:00:05");
  EXPECT_FALSE(recording.GetTimer().IsActive());
  recording.now = 16000;
  ASSERT_TRUE(admin.Play());
  EXPECT_EQ(recording.GetTimecode(), "00:00:05");
  recording.now = 18500;
  recording.UpdateLines();
  EXPECT_EQ(recording.GetTimecode(), "00:00:07");

  ASSERT_TRUE(WaitFor([&] { return admin.GetPosition() >= 1.0; }));
  ASSERT_TRUE(admin.Pause());
  EXPECT_EQ(playback.GetStatus(), "Paused");
  EXPECT_EQ(playback.GetTimecode(), "00:00:01");

  // The same text again draws nothing.
  recording.SetStatus("Ready");
  mfc::testing::Settle();
  const int draws = recording.statusDraws;
  recording.SetStatus("Ready");
  mfc::testing::Settle();
  EXPECT_EQ(recording.statusDraws, draws);

  // Stopped: the recording clock starts again from nothing.
  ASSERT_TRUE(admin.Stop());
  EXPECT_EQ(recording.GetStatus(), "Ready");
  EXPECT_EQ(recording.GetTimecode(), "00:00:00");
  playback.SetAdministrator(nullptr);
  recording.SetAdministrator(nullptr);
}

// A recording task over a player of the clip, counting the players it made.
class ClipRecording : public CDxRecordingTask {
 public:
  explicit ClipRecording(std::string path) : mPath(std::move(path)) {}
  CDirectShowAdministrator2* CreateAdministratorSelf() override {
    ++made;
    auto* player = new CFilePlaybackAdministrator2();
    player->SetFilePath(mPath.c_str());
    return player;
  }
  int made = 0;

 private:
  std::string mPath;
};

TEST_F(Playback, ARecordingPausedAndStartedAgainResumesItsGraph) {
  ClipRecording task(clip);
  CRecordingWindow2 recording;
  ASSERT_TRUE(recording.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &window, 1));
  task.SetRecordingWindow(&recording);
  ASSERT_TRUE(task.Start());
  CDirectShowAdministrator2* first = task.GetAdministrator();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(recording.GetStatus(), "Recording...");

  task.Pause();
  EXPECT_TRUE(first->IsPaused());
  EXPECT_EQ(recording.GetStatus(), "Paused");
  ASSERT_TRUE(task.Start());
  EXPECT_EQ(task.GetAdministrator(), first) << "the same graph goes on";
  EXPECT_EQ(task.made, 1);
  EXPECT_TRUE(first->IsPlaying());

  EXPECT_TRUE(task.StopRecording());
  EXPECT_EQ(task.GetAdministrator(), nullptr);
  EXPECT_EQ(recording.GetStatus(), "Ready");
}

// The file input set the administrator makes, without building a graph.
struct InputProbe : public CFilePlaybackAdministrator2 {
  CFileInputFilters2* Make() {
    CreateInputFilters();
    return static_cast<CFileInputFilters2*>(mInputFilters);
  }
};

TEST(FilePlaybackInput, TheAsfReaderReadsThroughTheWindowsMediaSourceWithoutSplitters) {
  const GUID splitter = CLSID_AviSplitter;
  struct Case {
    GUID asked;
    GUID source;
    GUID firstSplitter;
    bool chain;
  } cases[] = {
      {CLSID_AsfReaderFilter, CLSID_WMSourceFilter, GUID{}, false},
      {splitter, splitter, splitter, true},
  };
  for (const Case& c : cases) {
    InputProbe probe;
    probe.SetInputId(c.asked);
    probe.SetSplitterId(splitter, 0);
    probe.SetSplitterId(splitter, 7);  // out of range: ignored
    probe.SetChainSplitter(true);
    EXPECT_EQ(probe.GetSplitterId(7), GUID{});
    CFileInputFilters2* input = probe.Make();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetInputId(), c.source);
    EXPECT_EQ(input->GetSplitterId(0), c.firstSplitter);
    EXPECT_EQ(input->GetChainSplitter(), c.chain);
  }
}

TEST(AdjustedPlayback, RebuildFlagsFollowTheSettings) {
  CAdjustedFilePlaybackAdministrator2 admin;
  admin.Reset();
  admin.SetWidth(160);
  admin.SetHeight(120);
  admin.SetCropRight(160);
  admin.SetCropBottom(120);
  EXPECT_FALSE(admin.GetNeedsScaler()) << "after Reset both aspect ratios are 0";
  admin.SetNeedsScaler(false);
  admin.SetRefresh(false);

  // Unchanged values change nothing.
  admin.SetFlip(kImageFlipNone);
  admin.SetRotation(kImageRotationNone);
  admin.SetScaling(static_cast<TVideoScaling>(0));
  admin.SetInputAspectRatio(0);
  EXPECT_FALSE(admin.GetRefresh());

  // A changed input aspect asks for a scaler and a rebuild.
  admin.SetInputAspectRatio(4.0 / 3.0);
  EXPECT_TRUE(admin.GetNeedsScaler());
  EXPECT_TRUE(admin.GetRefresh());

  // True staying true asks again; false staying false does not.
  admin.SetRefresh(false);
  admin.SetNeedsScaler(true);
  EXPECT_TRUE(admin.GetRefresh());
  admin.SetNeedsScaler(false);
  admin.SetRefresh(false);
  admin.SetNeedsScaler(false);
  EXPECT_FALSE(admin.GetRefresh());

  // A changed output aspect always asks for a rebuild, even when it now matches.
  admin.SetOutputAspectRatio(4.0 / 3.0);
  EXPECT_FALSE(admin.GetNeedsScaler());
  EXPECT_TRUE(admin.GetRefresh());
}

}  // namespace

namespace {

TEST(SilenceDetection, NoSetAnswersNothing) {
  CSilenceDetectionAdministrator2 admin;
  EXPECT_EQ(admin.GetSilenceCount(), 0);
  EXPECT_EQ(admin.GetNextStart(3), 0.0);
}

}  // namespace
