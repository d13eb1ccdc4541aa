// The recording settings without windows: the webcam's size and frame-rate
// choice, the hot-key names, the FTP summary, the interval rules, the
// sound input defaults and what the screen source says without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datakit/FtpAccount.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "mediamodel/LiveRecorder2.h"
#include "mediamodel/TimedAction.h"
#include "studioui/controllers/RecorderControllers.h"
#include "studioui/controllers/RecordingOptionControllers.h"
#include "studioui/controllers/ScreenRecorderControllers.h"
#include "studioui/tests/capture_catalogues.h"

namespace {

using Catalogues = studio_test::CaptureCatalogues;

// Each row gets its own catalogue, recorder and controller, so no camera or setting carries over.
// The wish is written to the recorder before the controller is attached, so whatever differs
// afterwards was changed by attaching it.
TEST(WebcamSettings, TheClosestSizeAndTheNearestFrameRate) {
  // One camera's offer, the size and rate asked of it, and what the recorder must hold in the end.
  // In the row {5, 15, 30} asked for 5, the exact rate is on offer and 15 is still expected; with
  // {5, 8} asked for 4 nothing reaches 10, so the plain nearest, 5, wins. A wish of 20 between 15
  // and 30 gives 15, as the distances are 5 and 10.
  struct Case {
    std::vector<std::pair<USHORT, USHORT>> sizes;
    std::vector<double> rates;
    USHORT width, height;
    double rate;
    USHORT wantWidth, wantHeight;
    double wantRate;
  } cases[] = {
      // Sums of the differences 560 and 480.
      {{{320, 240}, {352, 288}}, {15}, 640, 480, 15, 352, 288, 15},
      // Equal sums: the first of the device's list.
      {{{300, 200}, {340, 200}}, {15}, 320, 200, 15, 300, 200, 15},
      {{{320, 240}}, {15, 25}, 320, 240, 30, 320, 240, 25},
      {{{320, 240}}, {15, 25}, 320, 240, 5, 320, 240, 15},
      // Below 10 is raised to the nearest rate of 10 or more.
      {{{320, 240}}, {5, 15, 30}, 320, 240, 5, 320, 240, 15},
      {{{320, 240}}, {5, 8}, 320, 240, 4, 320, 240, 5},
      {{{320, 240}}, {15, 30}, 320, 240, 20, 320, 240, 15},
  };
  for (const Case& c : cases) {
    Catalogues catalogues;
    catalogues.Camera("Cam", c.sizes, c.rates);
    CVideoRecorder2 recorder;
    recorder.GetVideoSource().SetName("Cam");
    recorder.SetSize(c.width, c.height);
    recorder.SetFrameRate(c.rate);
    CVideoRecorder2Controller controller;
    // The settings are fitted inside this call: the recorder is read straight afterwards, with no
    // other step between.
    controller.SetObject(&recorder, true);
    EXPECT_EQ(recorder.GetWidth(), c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(recorder.GetHeight(), c.wantHeight);
    EXPECT_DOUBLE_EQ(recorder.GetFrameRate(), c.wantRate) << "from " << c.rate;
  }
}

TEST(WebcamSettings, DefaultsSummaryAndUnplugging) {
  Catalogues catalogues;
  // The pointer is kept because this camera is switched off later in the test.
  CVideoCaptureDevice2* first = catalogues.Camera("Alpha", {{320, 240}}, {15});
  catalogues.Camera("Beta", {{640, 480}}, {30});
  // A camera without sizes is never offered.
  catalogues.video.Add("Empty", "Empty")->Activate(true);
  CVideoRecorder2 recorder;
  CVideoRecorder2Controller controller;
  // The recorder names no camera yet, so the first one of the catalogue is taken, together with
  // its only size and rate.
  controller.SetObject(&recorder, true);
  EXPECT_EQ(recorder.GetVideoSource().GetName(), "Alpha");
  EXPECT_STREQ(controller.GetText(), "Alpha, 320 x 240, 15.00 fps");

  // Unplugging takes two steps: the device is marked inactive, then the catalogue is told. The
  // controller is not called again, so the new choice must reach the recorder through the
  // catalogue's notice.
  first->SetTempActivated(false);
  catalogues.video.SyncActivated(first);
  EXPECT_EQ(recorder.GetVideoSource().GetName(), "Beta") << "the first remaining suitable camera";
  // The size and rate move along with the camera: 320 x 240 at 15 is not something Beta offers.
  EXPECT_EQ(recorder.GetWidth(), 640);
  EXPECT_DOUBLE_EQ(recorder.GetFrameRate(), 30);

  CVideoRecorder3d2 duo;
  CVideoRecorder3d2Controller duoController;
  // Alpha is still switched off here, so Beta is the only suitable camera and there is none for
  // the right side.
  duoController.SetObject(&duo, true);
  EXPECT_TRUE(duo.GetLeftOn());
  EXPECT_FALSE(duo.GetRightOn());
  EXPECT_EQ(std::string(duoController.GetText()).find("fps"), std::string::npos);
}

// The sizes in common are just 640 x 480 and the rates in common just 30, so the wish of 320 x 240
// at 15, which the left camera alone could meet, has to give way on both counts.
TEST(WebcamSettings, TwoCamerasTakeOnlyWhatBothOffer) {
  Catalogues catalogues;
  catalogues.Camera("Left", {{320, 240}, {640, 480}}, {15, 30});
  catalogues.Camera("Right", {{640, 480}}, {25, 30});
  CVideoRecorder3d2 recorder;
  recorder.GetVideoSource().SetName("Left");
  recorder.GetVideoSource2().SetName("Right");
  recorder.SetLeftOn(true);
  recorder.SetRightOn(true);
  recorder.SetSize(320, 240);
  recorder.SetFrameRate(15);
  CVideoRecorder3d2Controller controller;
  controller.SetObject(&recorder, true);
  // Fatal on purpose: with the right camera off, the left one's own 320 x 240 at 15 would do and
  // the checks below would mean nothing.
  ASSERT_TRUE(recorder.GetRightOn());
  EXPECT_EQ(recorder.GetWidth(), 640) << "320 x 240 is the left camera's only";
  EXPECT_DOUBLE_EQ(recorder.GetFrameRate(), 30) << "the one rate both sizes offer";
  // The summary names the left camera only, and unlike the single camera's text it has no comma
  // before the rate and no unit.
  EXPECT_STREQ(controller.GetText(), "Left, 640 x 480 30.00");
}

TEST(WebcamSettings, WithoutAnyCameraNothingIsChosen) {
  Catalogues catalogues;
  CVideoRecorder2 recorder;
  recorder.GetVideoSource().SetName("Gone");
  CVideoRecorder2Controller controller;
  controller.SetObject(&recorder, true);
  // A stored name that matches no device is cleared, not kept for later.
  EXPECT_EQ(recorder.GetVideoSource().GetName(), "");
  CVideoRecorder2 dv;
  CDvRecorder2Controller dvController;
  dvController.SetObject(&dv, true);
  EXPECT_EQ(dv.GetVideoSource().GetName(), "");
}

TEST(SoundInput, MicrophoneByDefaultAndTheSummary) {
  Catalogues catalogues;
  CAudioCaptureDevice2* card = catalogues.audio.Add("Card", "hw:0");
  card->Add("Line In");
  // Added second, so that choosing it shows a preference for the microphone and not for the first
  // connector.
  card->Add("Microphone");
  card->Activate(true);
  CAudioSource2 source;
  CAudioSource2Controller controller;
  controller.SetObject(&source, true);
  EXPECT_EQ(source.GetName(), "Card");
  EXPECT_EQ(source.GetConnector(), "Microphone");
  EXPECT_STREQ(controller.GetText(), "Card-Microphone");

  // Unplugged: no device is left, and the name is cleared.
  card->SetTempActivated(false);
  catalogues.audio.SyncActivated(card);
  EXPECT_EQ(source.GetName(), "");
}

TEST(SoundInput, ACamcorderHasNoConnector) {
  Catalogues catalogues;
  CVideoCaptureDevice2* camcorder = catalogues.video.Add("DV Cam", "dv");
  camcorder->SetIsDv(true);
  camcorder->Activate(true);
  CAudioSource2 source;
  source.SetName("DV Cam");
  // Set beforehand so that the empty connector at the end proves it was cleared.
  source.SetConnector("Line In");
  CDvAudioSource2Controller controller;
  controller.SetObject(&source, true);
  // The camcorder is registered among the video devices and the audio catalogue is empty, so the
  // sound device is looked up by name in the video catalogue.
  EXPECT_EQ(controller.GetDevice(), camcorder);
  EXPECT_EQ(source.GetConnector(), "");
}

// The table is addressed by position, and its order is not that of the codes: 39 at place 11 comes
// before 38 at place 12. From "A" at 27 to "F12" at 64 there are 38 places, room for 26 letters
// and 12 function keys.
TEST(HotKeySettings, TheKeyTableAndTheSummary) {
  const CHotKey2Controller::SKey* keys = CHotKey2Controller::GetKeys();
  EXPECT_EQ(keys[0].code, 8);
  EXPECT_STREQ(keys[10].name, "Left Arrow");
  EXPECT_EQ(keys[11].code, 39);
  EXPECT_EQ(keys[12].code, 38);
  EXPECT_STREQ(keys[17].name, "0");
  EXPECT_STREQ(keys[27].name, "A");
  EXPECT_EQ(keys[64].code, 123);
  EXPECT_STREQ(keys[64].name, "F12");
  unsigned char code = 0;
  EXPECT_TRUE(CHotKey2Controller::GetKeyCode("Right Arrow", code));
  EXPECT_EQ(code, 39);
  // A name outside the table is reported by the return value; callers must test it before using
  // the code.
  EXPECT_FALSE(CHotKey2Controller::GetKeyCode("Pause", code));

  CHotKey2 key;
  CHotKey2Controller controller;
  controller.SetObject(&key, true);
  EXPECT_STREQ(controller.GetText(), "Ctl-Alt-Esc");
  key.SetShift(true);
  // No key has this code, so the summary ends after the last dash instead of failing.
  key.SetKeyCode(255);
  EXPECT_STREQ(controller.GetText(), "Ctl-Alt-Shift-");
}

TEST(UploadSettings, TheFtpSummaryNeverShowsThePassword) {
  CFtpInfo2 account;
  CFtpInfo2Controller controller;
  controller.SetObject(&account, true);
  EXPECT_STREQ(controller.GetText(), "ftp://");
  account.SetServer("example.org");
  account.SetPath1("cam/pic.jpg");
  account.SetPassword("s3cret!");
  // The slash between server and path is put in by the summary, as neither part carries one.
  EXPECT_STREQ(controller.GetText(), "ftp://example.org/cam/pic.jpg");
  EXPECT_EQ(std::string(controller.GetText()).find("s3cret"), std::string::npos);
}

TEST(UploadSettings, IntervalTexts) {
  EXPECT_EQ(CTimeIntervalController::GetIntervalText(7), "7 second");
  // Seconds are never turned into minutes, and the unit stays singular whatever the number.
  EXPECT_EQ(CTimeIntervalController::GetIntervalText(120), "120 second");
  EXPECT_EQ(CTimeIntervalController::GetIntervalText(0), "-");
  EXPECT_EQ(CTimeIntervalController::GetInterval("15 second"), 15);
}

TEST(ScreenSettings, UnavailableWithoutAnX11Display) {
  // These tests run without a toolkit display.
  CScreenSource2 source;
  CScreenSource2Controller controller;
  controller.SetObject(&source, true);
  EXPECT_FALSE(CScreenSource2Controller::IsAvailable());
  EXPECT_FALSE(controller.IsValid());
  source.SetX(10);
  source.SetY(20);
  source.SetWidth(320);
  source.SetHeight(240);
  source.SetCapture(kScreenCaptureRegion);
  // The last two numbers are the right and bottom edges, not the size: 10 + 320 = 330 and 20 + 240
  // = 260.
  EXPECT_STREQ(controller.GetText(), "Region - (10, 20, 330, 260)");
  source.SetCapture(kScreenCaptureCursor);
  // The same width and height now read as a size, and the position is left out.
  EXPECT_STREQ(controller.GetText(), "Cursor - 320 x 240");
  EXPECT_EQ(CScreenSource2Controller::GetCapture("Cursor Area"), kScreenCaptureCursor);
  // An unknown text falls back to the whole screen.
  EXPECT_EQ(CScreenSource2Controller::GetCapture("Other"), kScreenCaptureScreen);
  // A value without a text must give an empty string, since a null pointer would fail this
  // comparison.
  EXPECT_STREQ(CScreenSource2Controller::GetCaptureText(7), "");
}

TEST(DvSettings, RemovingTheRightCamcorderLeavesTheLeftOneOn) {
  Catalogues catalogues;
  CVideoCaptureDevice2* devices[2] = {catalogues.video.Add("Left DV", "dv0"), catalogues.video.Add("Right DV", "dv1")};
  for (CVideoCaptureDevice2* device : devices) {
    device->SetIsDv(true);
    device->Activate(true);
  }
  CVideoRecorder3d2 recorder;
  recorder.GetVideoSource().SetName("Left DV");
  recorder.GetVideoSource2().SetName("Right DV");
  recorder.SetLeftOn(true);
  recorder.SetRightOn(true);
  CDvRecorder3d2Controller controller;
  controller.SetObject(&recorder, true);
  // Both sides must be on first, or the right one being off at the end would prove nothing.
  ASSERT_TRUE(recorder.GetRightOn());
  EXPECT_STREQ(controller.GetText(), "Left DV");

  devices[1]->SetTempActivated(false);
  // Only the right device is reported gone: its side is switched off and its name cleared, while
  // the left side is untouched.
  catalogues.video.SyncActivated(devices[1]);
  EXPECT_TRUE(recorder.GetLeftOn());
  EXPECT_FALSE(recorder.GetRightOn());
  EXPECT_EQ(recorder.GetVideoSource2().GetName(), "");
}

TEST(DvSettings, WhereTheRecordingGoes) {
  CDvRecording recording;
  CDvRecordingController controller;
  controller.SetObject(&recording, true);
  // The flags change after the controller was attached, so the summary has to be made from the
  // recording's current values at each call.
  recording.SetRecordToTape(true);
  recording.SetRecordToFile(true);
  EXPECT_STREQ(controller.GetText(), "Record to File and Tape");
  recording.SetRecordToFile(false);
  EXPECT_STREQ(controller.GetText(), "Record to Tape");
}

}  // namespace
