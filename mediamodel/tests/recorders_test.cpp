// Capture sources and recorders.
#include <gtest/gtest.h>

#include "corekit/persist/EnumMap.h"
#include "datakit/testing/data_test_support.h"
#include "mediamodel/LiveRecorder2.h"

using data_test::ClassCase;
using data_test::Make;
using data_test::On;
using data_test::SetterCase;

namespace {
// Checks capture sources, recorders and DVD settings in two ways: tables of rows run through
// shared checkers, and tests that take one object through a sequence of calls. A ClassCase row
// pairs a factory with the class's own id, the ids it must answer to and its saved keys. A
// SetterCase row pairs a factory with one edit, the answer expected from it and the notification
// codes it must send. The sequence tests cover what a single edit can't show, such as rules that
// depend on earlier calls and values that must survive saving and loading. Saving and loading go
// through XML text, with mRoot from the base fixture passed along.
class Recorders : public data_test::Home {};
}  // namespace

TEST_F(Recorders, ClassesHaveTheirIdsAndKeys) {
  // Each id list runs from the class to its bases, so a video source also answers to "dvs2",
  // "cpsr" and "name". A derived recorder lists its base's keys as well as its own, so a key added
  // to the live recorder has to be added to the screen, video and 3d rows too.
  const ClassCase cases[] = {
      {"capture source", Make<CCaptureSource2>, FourCC("cpsr"), {FourCC("cpsr"), FourCC("name")}, {"name"}},
      {"audio source",
       Make<CAudioSource2>,
       FourCC("asr2"),
       {FourCC("asr2"), FourCC("cpsr"), FourCC("name")},
       {"name", "port", "auto", "volume"}},
      {"dv source", Make<CDvSource2>, FourCC("dvs2"), {FourCC("dvs2"), FourCC("cpsr"), FourCC("name")}, {"name"}},
      {"video source",
       Make<CVideoSource2>,
       FourCC("vsr2"),
       {FourCC("vsr2"), FourCC("dvs2"), FourCC("cpsr"), FourCC("name")},
       {"name"}},
      {"screen source",
       Make<CScreenSource2>,
       FourCC("scc2"),
       {FourCC("scc2")},
       {"capture", "x", "y", "width", "height", "frame rate", "cursor"}},
      {"live", Make<CLiveRecorder2>, FourCC("lvr2"), {FourCC("lvr2")}, {"capture audio", "audio source"}},
      {"screen",
       Make<CScreenRecorder2>,
       FourCC("scr2"),
       {FourCC("scr2"), FourCC("lvr2")},
       {"capture audio", "audio source", "screen source"}},
      {"video",
       Make<CVideoRecorder2>,
       FourCC("vca2"),
       {FourCC("vca2"), FourCC("lvr2")},
       {"capture audio", "audio source", "width", "height", "frame rate", "time stamp", "video source"}},
      {"3d",
       Make<CVideoRecorder3d2>,
       FourCC("v3d2"),
       {FourCC("v3d2"), FourCC("vca2"), FourCC("lvr2")},
       {"capture audio", "audio source", "width", "height", "frame rate", "time stamp", "video source", "left", "right",
        "video source 2", "3d"}},
      {"3d info", Make<C3dInfo2>, FourCC("3di "), {FourCC("3di ")}, {"color", "anaglyph"}},
      {"dv recording", Make<CDvRecording>, FourCC("dvrc"), {FourCC("dvrc")}, {"record tape", "record file", "mix 3d"}},
      {"dvd output", Make<CDvdOutput>, FourCC("dvdo"), {FourCC("dvdo")}, {"media", "drive", "label", "path"}},
  };
  for (const ClassCase& c : cases) data_test::CheckClass(c);
  // The table lists only ids a class must answer to. This is the opposite case: audio and dv
  // sources share the base "cpsr" but are not each other.
  EXPECT_FALSE(CAudioSource2().IsInstanceOf(FourCC("dvs2")));
  // These two are pinned as plain numbers because the anaglyph test below compares by name and
  // would still pass if the constants changed.
  EXPECT_EQ(C3dInfo2::kAnaglyphColorChanged, 862218529);
  EXPECT_EQ(C3dInfo2::kAnaglyphFilterChanged, 862218530);
}

TEST_F(Recorders, SettersValidateAndAnnounceTheirCodes) {
  // Many edits fold a look at the resulting state into their answer. With &&, true means the call
  // was accepted and the value is as expected: volume 150 is stored as 100. "negative rate" uses
  // || instead, so false means the call was refused and the rate is still 5.0. In SetSize a zero
  // leaves that dimension alone: (0, 480) gives 320 x 480 with one code for the pair, and (320, 0)
  // changes nothing.
  const SetterCase cases[] = {
      {"volume capped",
       Make<CAudioSource2>,
       On<CAudioSource2>([](CAudioSource2& s) { return s.SetVolume(150) && s.GetVolume() == 100; }),
       true,
       {FourCC("asr6")}},
      {"connector same",
       Make<CAudioSource2>,
       On<CAudioSource2>([](CAudioSource2& s) { return s.SetConnector(""); }),
       false,
       {}},
      {"connector",
       Make<CAudioSource2>,
       On<CAudioSource2>([](CAudioSource2& s) { return s.SetConnector("Line"); }),
       true,
       {FourCC("asr4")}},
      {"auto volume",
       Make<CAudioSource2>,
       On<CAudioSource2>([](CAudioSource2& s) { return s.SetAutoVolume(false); }),
       true,
       {FourCC("asr5")}},
      {"negative rate",
       Make<CScreenSource2>,
       On<CScreenSource2>([](CScreenSource2& s) { return s.SetFrameRate(-1) || s.GetFrameRate() != 5.0; }),
       false,
       {}},
      {"zero rate",
       Make<CScreenSource2>,
       On<CScreenSource2>([](CScreenSource2& s) { return s.SetFrameRate(0); }),
       true,
       {FourCC("scc8")}},
      {"capture",
       Make<CScreenSource2>,
       On<CScreenSource2>([](CScreenSource2& s) { return s.SetCapture(kScreenCaptureRegion); }),
       true,
       {FourCC("scc3")}},
      {"window",
       Make<CScreenSource2>,
       On<CScreenSource2>([](CScreenSource2& s) { return s.SetWindow(reinterpret_cast<HWND>(8)); }),
       true,
       {FourCC("scc:")}},
      {"size once",
       Make<CVideoRecorder2>,
       On<CVideoRecorder2>(
           [](CVideoRecorder2& r) { return r.SetSize(0, 480) && r.GetWidth() == 320 && r.GetHeight() == 480; }),
       true,
       {FourCC("vca3")}},
      {"size same",
       Make<CVideoRecorder2>,
       On<CVideoRecorder2>([](CVideoRecorder2& r) { return r.SetSize(320, 0); }),
       false,
       {}},
      {"frame rate",
       Make<CVideoRecorder2>,
       On<CVideoRecorder2>([](CVideoRecorder2& r) { return r.SetFrameRate(25); }),
       true,
       {FourCC("vca4")}},
      {"side without camera",
       Make<CVideoRecorder3d2>,
       On<CVideoRecorder3d2>([](CVideoRecorder3d2& r) { return r.SetLeftOn(true); }),
       false,
       {}},
      {"filter while colour",
       Make<C3dInfo2>,
       On<C3dInfo2>([](C3dInfo2& i) { return i.SetAnaglyphFilter(kAnaglyphGreen); }),
       false,
       {}},
      {"tape off switches file on",
       Make<CDvRecording>,
       On<CDvRecording>([](CDvRecording& d) { return d.SetRecordToTape(false) && d.GetRecordToFile(); }),
       true,
       {FourCC("dvrd")}},
      {"output media",
       Make<CDvdOutput>,
       On<CDvdOutput>([](CDvdOutput& d) { return d.SetOutputMedia(static_cast<EOutputMedia>(2)); }),
       true,
       {FourCC("dvdo")}},
      {"dir path separators",
       Make<CDvdOutput>,
       On<CDvdOutput>([](CDvdOutput& d) { return d.SetDirPath("video\\dvd") && d.GetDirPath() == "video/dvd"; }),
       true,
       {FourCC("dvds")}},
  };
  // Rows that expect false also expect no code, so a refused or unchanged value must stay silent.
  for (const SetterCase& c : cases) data_test::CheckSetter(c);
}

TEST_F(Recorders, WindowCaptureNeedsAWindowAfterLoading) {
  CScreenRecorder2 recorder;
  recorder.GetScreenSource().SetCapture(kScreenCaptureWindow);
  // The handle is just a non-null number cast to HWND, not a window the test created.
  recorder.GetScreenSource().SetWindow(reinterpret_cast<HWND>(8));
  EXPECT_EQ(recorder.Validate(), nullptr);
  CScreenRecorder2 loaded;
  // The capture mode comes back from the XML but the window does not, so a loaded recorder fails
  // validation until a window is chosen again.
  ASSERT_TRUE(data_test::LoadXml(loaded, data_test::XmlText(recorder, mRoot), mRoot));
  EXPECT_EQ(loaded.GetScreenSource().GetCapture(), kScreenCaptureWindow);
  EXPECT_STREQ(loaded.Validate(), "Please specify the window for the recording.");
  // The window is required only in window mode, so changing the mode is enough to make the
  // recorder valid.
  loaded.GetScreenSource().SetCapture(kScreenCaptureScreen);
  EXPECT_EQ(loaded.Validate(), nullptr);
  CEnumMap map;
  ASSERT_TRUE(loaded.GetScreenSource().GetEnumText("capture", map));
  EXPECT_STREQ(map.Find(102)->GetText(), "Cursor");
}

TEST_F(Recorders, ThreeDSidesAndDevices) {
  CVideoRecorder3d2 r;
  r.GetVideoSource2().SetName("Cam B");
  // The answer tells whether the state changed, not whether the request was met. Here the right
  // side goes from off to on and the answer is true; the same call at the end leaves it on and
  // answers false.
  EXPECT_TRUE(r.SetRightOn(false));  // the other side is off: on
  EXPECT_TRUE(r.GetRightOn());
  // With one side on, its camera is the primary device and there is no secondary. Once both are
  // on, the left camera becomes primary.
  EXPECT_EQ(r.GetPrimaryDevice(), "Cam B");
  EXPECT_EQ(r.GetSecondaryDevice(), "");
  // The left camera needs its name before its side is switched on; without a camera
  // SetLeftOn(true) is refused.
  r.GetVideoSource().SetName("Cam A");
  EXPECT_TRUE(r.SetLeftOn(true));
  EXPECT_EQ(r.GetPrimaryDevice(), "Cam A");
  EXPECT_EQ(r.GetSecondaryDevice(), "Cam B");
  EXPECT_EQ(r.GetText(), "Cam A + Cam B");
  EXPECT_TRUE(r.SetLeftOn(false));
  EXPECT_FALSE(r.SetRightOn(false));  // the last side stays on
  EXPECT_TRUE(r.GetRightOn());
}

TEST_F(Recorders, AnaglyphColourResetsTheFilter) {
  C3dInfo2 info;
  // Grey scale has to come first, because the filter can't be changed in colour mode.
  EXPECT_TRUE(info.SetAnaglyphColor(kAnaglyphGreyScale));
  EXPECT_TRUE(info.SetAnaglyphFilter(kAnaglyphGreen));
  data_test::CodeLog log;
  // The listener is added after the setup, so the log holds only what the switch back to colour
  // sends.
  info.AddListener(&log);
  EXPECT_TRUE(info.SetAnaglyphColor(kAnaglyphColor));
  // One call changes two values: green gives way to cyan, and the colour code is sent before the
  // filter code.
  EXPECT_EQ(info.GetAnaglyphFilter(), kAnaglyphCyan);
  EXPECT_EQ(log.codes, (std::vector<LONG>{C3dInfo2::kAnaglyphColorChanged, C3dInfo2::kAnaglyphFilterChanged}));
  // The log is destroyed before info, being declared later, so it must be taken off the listener
  // list first.
  info.RemoveListener(&log);
}

TEST_F(Recorders, DvRecordingKeepsOneTargetAndDvdCloneDropsTheTheme) {
  CDvRecording dv;
  // At least one target stays on: tape off leaves file on, file off brings tape back, and tape off
  // again brings file back.
  EXPECT_TRUE(dv.SetRecordToTape(false));
  EXPECT_TRUE(dv.SetRecordToFile(false));
  EXPECT_TRUE(dv.GetRecordToTape());
  EXPECT_TRUE(dv.SetRecordToTape(false));
  EXPECT_TRUE(dv.GetRecordToFile());

  CDvdOutput dvd;
  dvd.SetTheme("Blue");
  dvd.SetDiscLabel("Holiday");
  // Clone hands over a new object that the caller must delete, hence the unique_ptr.
  std::unique_ptr<CPersistObject> clone(dvd.Clone());
  EXPECT_EQ(static_cast<CDvdOutput*>(clone.get())->GetTheme(), "");
  EXPECT_EQ(static_cast<CDvdOutput*>(clone.get())->GetDiscLabel(), "Holiday");
  // The copy constructor keeps the theme that Clone drops, so the two ways of copying can't be
  // swapped.
  EXPECT_EQ(CDvdOutput(dvd).GetTheme(), "Blue");
}

TEST_F(Recorders, VideoRecorderRoundTrip) {
  CVideoRecorder3d2 r;
  r.SetCaptureAudio(true);
  r.GetAudioSource().SetName("Mic");
  r.GetAudioSource().SetVolume(70);
  r.SetSize(640, 480);
  r.SetTimeStamp(true);
  r.GetVideoSource().SetName("Cam A");
  r.SetLeftOn(true);
  r.Get3dInfo().SetAnaglyphColor(kAnaglyphGreyScale);
  r.Get3dInfo().SetAnaglyphFilter(kAnaglyphBlue);
  std::string xml = data_test::XmlText(r, mRoot);
  CVideoRecorder3d2 loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  // Equal text shows that nothing written was lost or altered on loading. It can't reveal a value
  // that was never written, which is why some values are also read back one by one.
  EXPECT_EQ(data_test::XmlText(loaded, mRoot), xml);
  EXPECT_EQ(loaded.GetAudioSource().GetName(), "Mic");
  EXPECT_EQ(loaded.GetWidth(), 640);
  EXPECT_TRUE(loaded.GetLeftOn());
  // Blue must survive, so loading the colour mode must not reset the filter.
  EXPECT_EQ(loaded.Get3dInfo().GetAnaglyphFilter(), kAnaglyphBlue);
}
