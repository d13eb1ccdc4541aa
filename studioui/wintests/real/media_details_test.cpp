// The media details dialog over the platform's own filters on generated
// files: a file without video opens without the upper panels and the
// preview, shrunk so that the timeline follows the caption, and its audio is
// played alone; an audio-only application shows a video file's preview but
// not the upper panels; a video file's preview grows with the dialog and
// keeps the picture's shape; another video stream rebinds the upper panels.
// A file the player cannot read leaves the preview empty and OK still
// gives the edited values. OK in the media file panel copies the settings
// back, Cancel and closing the window keep the caller's file.
#include <gtest/gtest.h>

#include <wx/toplevel.h>

#include <fstream>
#include <functional>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/testing/LayoutCheck.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/waveout.h"
#include "studioui/panels/MediaDetailsDialog.h"
#include "studioui/panels/MediaFilePanel.h"
#include "studioui/tests/studio_test_support.h"
#include "studioui/wintests/host_support.h"
#include "studioui/wintests/real/system_filters_fixture.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/threads/Timer.h"

using codecs::testing::ClipSpec;
using namespace studio_test;

void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

CRect InParent(CWnd& window) {
  CRect r;
  UWindowsUtils::GetInParentRect(&window, r);
  return r;
}

CRect Client(CWnd& window) {
  CRect r;
  window.GetClientRect(&r);
  return r;
}

// A rectangle of the template (left, top, width, height in dialog units) in
// pixels, as the dialog placed its items.
CRect Units(CDialog& dialog, int left, int top, int width, int height) {
  CRect r(left, top, width, height);
  dialog.MapDialogRect(&r);
  return CRect(r.left, r.top, r.left + r.right, r.top + r.bottom);
}

// The preview's place: right under the upper panels (shown or not), as high
// as the template makes it.
CRect PreviewPlace(CVideoDetailDialog& dialog) {
  CRect place = Units(dialog, 0, 81, 312, 174);
  place.OffsetRect(0, InParent(dialog.GetTransformationPanel()).bottom - place.top);
  return place;
}

// The windows of the column lie under one another, the timeline with room for
// its time text, and OK and Cancel keep the template's margin to the bottom.
void ExpectStacked(CVideoDetailDialog& dialog) {
  const CRect timeline = InParent(dialog.GetTimeline());
  EXPECT_GE(timeline.Height(), dialog.GetTimeline().GetLeastHeight());
  EXPECT_EQ(InParent(dialog.GetDurationEditPanel()).top, timeline.bottom);
  EXPECT_EQ(InParent(dialog.GetInputPanel()).top, InParent(dialog.GetDurationEditPanel()).bottom);
  CRect ok;
  UWindowsUtils::GetInParentRect(dialog.GetDlgItem(IDOK), ok);
  EXPECT_GT(ok.top, InParent(dialog.GetInputPanel()).bottom);
  EXPECT_EQ(Client(dialog).bottom - ok.bottom,
            Units(dialog, 0, 0, 312, 357).bottom - Units(dialog, 256, 339, 50, 14).bottom);
}

// What runs inside the modal dialog once it is up, and the button it then
// leaves with (0: the window is closed from its frame).
struct SScript {
  std::function<void(CVideoDetailDialog&)> check;
  UINT leave = IDCANCEL;
};

SScript* sScript = nullptr;

// The dialog that is up and shown, among the toolkit's top-level windows.
CVideoDetailDialog* Running() {
  for (wxWindow* window : wxTopLevelWindows) {
    WindowSlot* slot = WindowSlot::Of(window);
    auto* dialog = slot ? dynamic_cast<CVideoDetailDialog*>(slot->wnd) : nullptr;
    if (dialog && window->IsShown()) return dialog;
  }
  return nullptr;
}

LONG RunScript(LONG, LONG) {
  CVideoDetailDialog* dialog = Running();
  if (!dialog) {
    // Not up yet: try again shortly.
    CDelayedFunction::Run(&RunScript, 0, 0);
    return 0;
  }
  mfc::testing::Settle(200);
  if (sScript->check) sScript->check(*dialog);
  if (sScript->leave == 0)
    dialog->PostMessage(WM_CLOSE, 0, 0);
  else
    dialog->PostMessage(WM_COMMAND, MAKEWPARAM(sScript->leave, BN_CLICKED), 0);
  return 0;
}

// Arms the script for the next modal dialog.
void Arm(SScript& script) {
  sScript = &script;
  ASSERT_TRUE(CDelayedFunction::Run(&RunScript, 0, 0));
}

class MediaDetails : public studio_test::SystemFiltersFixture {
 protected:
  void SetUp() override {
    win32::SetWaveOutBackend(win32::EWaveOutBackend::kNull);
    // The windows of the test before are gone from the screen.
    mfc::testing::Settle(200);
  }
  void TearDown() override { win32::SetWaveOutBackend(win32::EWaveOutBackend::kAuto); }

  // A probed-looking file of a generated clip.
  void Tone(CMediaFile2& file) {
    MakeFile(file, Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0}).c_str());
    file.SetDuration(1.0);
  }
  void Film(CMediaFile2& file, double aspect = 16.0 / 9.0) {
    // Square pixels of the track's shape: the preview needs no scaler.
    const int width = aspect > 1.5 ? 192 : 160, height = aspect > 1.5 ? 108 : 120;
    ClipSpec clip{"avi", "mpeg4", "pcm_s16le", 1.0, width, height};
    MakeFile(file, Clip(aspect > 1.5 ? "wide.avi" : "film.avi", clip).c_str(), USHORT(width), USHORT(height), 25,
             aspect);
    // The probe gives the track its shape as the original one.
    file.GetVideoTrack(0)->GetAspectRatio().SetOriginal(aspect);
    file.GetVideoTrack(0)->GetAspectRatio().SetOutput(aspect);
    file.SetDuration(1.0);
  }
};

TEST_F(MediaDetails, AVideoFilesPreviewKeepsItsShapeAndTheLowerWindowsFollowTheBottom) {
  CMediaFile2 file;
  Film(file);
  CVideoDetailDialog dialog;
  dialog.SetData(file);
  SScript script;
  script.check = [](CVideoDetailDialog& d) {
    EXPECT_TRUE(d.GetAspectRatioPanel().IsWindowVisible());
    EXPECT_TRUE(d.GetCropPanel().IsWindowVisible());
    EXPECT_TRUE(d.GetTransformationPanel().IsWindowVisible());
    EXPECT_TRUE(d.GetPreview().IsWindowVisible());
    CVideoTrack* track = d.GetData().GetVideoTrack(0);
    EXPECT_EQ(d.GetAspectRatioPanel().GetObjectA(), &track->GetAspectRatio());
    EXPECT_EQ(d.GetCropPanel().GetObjectA(), track);
    EXPECT_EQ(d.GetTransformationPanel().GetObjectA(), &track->GetTransformation());
    const CRect area = PreviewPlace(d);
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(area, 16.0 / 9.0));
    ExpectStacked(d);
    mfc::testing::Settle(800);
    // The monitor built the preview from the track's settings, paused on its
    // first picture.
    EXPECT_NE(d.GetPlayer().GetGraph(), nullptr) << d.GetPlayer().GetErrorText().c_str();
    EXPECT_EQ(d.GetPlayer().GetCropRight(), 192);
    mfc::testing::ExpectGoodLayout(&d, "media-details-video");

    // 120 pixels wider and 90 higher.
    const CRect timeline = InParent(d.GetTimeline()), input = InParent(d.GetInputPanel());
    const CRect upper = InParent(d.GetAspectRatioPanel());
    const CRect before = Client(d);
    CRect window;
    d.GetWindowRect(&window);
    d.SetWindowPos(nullptr, 0, 0, window.Width() + 120, window.Height() + 90, SWP_NOMOVE | SWP_NOZORDER);
    mfc::testing::Settle(100);
    const int dx = Client(d).Width() - before.Width();
    const int dy = Client(d).Height() - before.Height();
    ASSERT_GT(dx, 0);
    ASSERT_GT(dy, 0);
    CRect grown = area;
    grown.right += dx;
    grown.bottom += dy;
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(grown, 16.0 / 9.0));
    CRect moved = timeline;
    moved.OffsetRect(0, dy);
    moved.right += dx;
    EXPECT_EQ(InParent(d.GetTimeline()), moved) << "the timeline follows the bottom and grows in width";
    moved = input;
    moved.OffsetRect(0, dy);
    EXPECT_EQ(InParent(d.GetInputPanel()), moved) << "the input panel follows the bottom, keeping its width";
    EXPECT_EQ(InParent(d.GetAspectRatioPanel()), upper) << "the upper panels keep their place";
    // The picture fills the grown preview's client area.
    wxWindow* preview = d.GetPreview().GetWx();
    ASSERT_EQ(preview->GetChildren().size(), 1u);
    const wxSize picture = preview->GetChildren().front()->GetSize(), client = preview->GetClientSize();
    EXPECT_EQ(picture.x, client.x);
    EXPECT_EQ(picture.y, client.y);
    mfc::testing::ExpectGoodLayout(&d, "media-details-video-grown");

    // The picture of another shape: the preview is placed again.
    track->GetAspectRatio().SetOutput(1.0);
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(grown, 1.0));
  };
  Arm(script);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(MediaDetails, AFileWithoutVideoOpensShrunkUnderTheCaptionAndPlaysItsAudio) {
  CMediaFile2 file;
  Tone(file);
  CVideoDetailDialog dialog;
  dialog.SetData(file);
  SScript script;
  script.check = [](CVideoDetailDialog& d) {
    EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&d), "Media Details");
    EXPECT_FALSE(d.GetAspectRatioPanel().IsWindowVisible());
    EXPECT_FALSE(d.GetCropPanel().IsWindowVisible());
    EXPECT_FALSE(d.GetTransformationPanel().IsWindowVisible());
    EXPECT_FALSE(d.GetPreview().IsWindowVisible());
    // Shorter by everything above the timeline: it follows the caption.
    EXPECT_EQ(InParent(d.GetTimeline()).top, 0);
    ExpectStacked(d);
    EXPECT_TRUE(d.GetInputPanel().IsWindowVisible());
    // The audio plays alone: the graph was built and paused.
    EXPECT_NE(d.GetPlayer().GetGraph(), nullptr) << d.GetPlayer().GetErrorText().c_str();
    EXPECT_NEAR(d.GetPlayer().GetDuration(), 1.0, 0.1);
  };
  Arm(script);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(MediaDetails, AnAudioOnlyApplicationShowsThePreviewWithoutTheUpperPanels) {
  StApplicationId application(34911);
  ASSERT_TRUE(CVideoDetailDialog::IsAudio());
  CMediaFile2 file;
  Film(file, 4.0 / 3.0);
  CVideoDetailDialog dialog;
  dialog.SetData(file);
  SScript script;
  script.check = [](CVideoDetailDialog& d) {
    EXPECT_FALSE(d.GetAspectRatioPanel().IsWindowVisible());
    EXPECT_FALSE(d.GetCropPanel().IsWindowVisible());
    EXPECT_FALSE(d.GetTransformationPanel().IsWindowVisible());
    EXPECT_TRUE(d.GetPreview().IsWindowVisible());
    // Shorter by the three panels' heights: the preview moved up under the
    // caption and kept its height.
    CRect place = PreviewPlace(d);
    place.OffsetRect(0, -place.top);
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(place, 4.0 / 3.0));
    EXPECT_EQ(InParent(d.GetTimeline()).top, place.bottom);
    ExpectStacked(d);

    // From then on the preview grows downwards from its new place.
    const CRect before = Client(d);
    CRect window;
    d.GetWindowRect(&window);
    d.SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + 60, SWP_NOMOVE | SWP_NOZORDER);
    mfc::testing::Settle(100);
    const int dy = Client(d).Height() - before.Height();
    ASSERT_GT(dy, 0);
    place.bottom += dy;
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(place, 4.0 / 3.0));
  };
  Arm(script);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(MediaDetails, AnotherVideoStreamRebindsTheUpperPanels) {
  CMediaFile2 file;
  Film(file);
  auto* second = new CVideoTrack(*file.GetVideoTrack(0));
  second->GetAspectRatio().SetOriginal(1.0);
  second->GetAspectRatio().SetOutput(1.0);
  file.AddVideoTrack(second);
  CVideoDetailDialog dialog;
  dialog.SetData(file);
  SScript script;
  script.check = [](CVideoDetailDialog& d) {
    CVideoTrack* track = d.GetData().GetVideoTrack(1);
    ASSERT_TRUE(d.GetData().SetSelectVideo(1));
    EXPECT_EQ(d.GetAspectRatioPanel().GetObjectA(), &track->GetAspectRatio());
    EXPECT_EQ(d.GetCropPanel().GetObjectA(), track);
    EXPECT_EQ(d.GetTransformationPanel().GetObjectA(), &track->GetTransformation());
    EXPECT_EQ(d.GetPreviewLocator().GetAspectRatio(), &track->GetAspectRatio());
    EXPECT_EQ(InParent(d.GetPreview()), CVideoWindowLocator::Fit(PreviewPlace(d), 1.0));
    // Another audio stream restarts the preview but keeps the binding.
    d.GetData().SetSelectAudio(1);
    EXPECT_EQ(d.GetCropPanel().GetObjectA(), track);
  };
  Arm(script);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(MediaDetails, AFileThePlayerCannotReadLeavesThePreviewEmptyAndOkStillWorks) {
  const std::string noise = sHome->Path("noise.avi");
  std::ofstream(noise) << std::string(4096, 'x');
  CMediaFile2 file;
  MakeFile(file, noise.c_str(), 160, 120, 25, 4.0 / 3.0);
  file.SetDuration(1.0);
  CVideoDetailDialog dialog;
  dialog.SetData(file);
  SScript script;
  script.leave = IDOK;
  script.check = [](CVideoDetailDialog& d) {
    EXPECT_EQ(d.GetPlayer().GetGraph(), nullptr);
    EXPECT_TRUE(d.GetCropPanel().IsWindowVisible());
    d.GetData().GetVideoTrack(0)->SetCropTop(10);
  };
  Arm(script);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetData().GetVideoTrack(0)->GetCropTop(), 10);
}

TEST_F(MediaDetails, ThePanelsPreviewCopiesBackOnOkOnly) {
  CDialog host;
  ASSERT_TRUE(CreateHost(host, 32451, 300, 40));
  CMediaFile2Panel panel(1);
  ASSERT_TRUE(panel.CreateInWindow(&host, false));
  panel.GetController()->Refresh();
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetFile()), "-");
  EXPECT_FALSE(panel.GetPreview().IsWindowEnabled());

  CMediaFile2 file;
  Film(file);
  panel.SetObject(&file);
  EXPECT_STREQ(UWindowsUtils::GetWindowTextA(&panel.GetFile()), file.GetFilePath().GetFilePath().c_str());
  EXPECT_TRUE(panel.GetPreview().IsWindowEnabled());
  EXPECT_STREQ(panel.GetController()->GetText(), "wide.avi");

  auto edit = [](CVideoDetailDialog& d) {
    CVideoTrack* track = d.GetData().GetVideoTrack(0);
    track->SetCropLeft(8);
    track->GetAspectRatio().SetInput(4.0 / 3.0);
    d.GetData().GetSlice()->SetStart(0.25);
  };
  for (UINT leave : {static_cast<UINT>(IDCANCEL), 0u, static_cast<UINT>(IDOK)}) {
    SCOPED_TRACE(leave);
    SScript script{edit, leave};
    Arm(script);
    mfc::testing::Click(&panel.GetPreview());
    CVideoTrack* track = file.GetVideoTrack(0);
    if (leave == IDOK) {
      EXPECT_EQ(track->GetCropLeft(), 8);
      EXPECT_EQ(track->GetAspectRatio().GetInput(), 4.0 / 3.0);
      EXPECT_EQ(file.GetSlice()->GetStart(), 0.25);
    } else {
      EXPECT_EQ(track->GetCropLeft(), 0);
      EXPECT_EQ(track->GetAspectRatio().GetInput(), 16.0 / 9.0);
      EXPECT_EQ(file.GetSliceCount(), 0);
    }
  }
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

}  // namespace
