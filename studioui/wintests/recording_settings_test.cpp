// The recording settings pages on a display: with no capture devices every
// list is empty and the device-bound options are hidden; the sound input's
// level controls, the screen source's fields per mode, the hot key, the
// interval and the upload button; the webcam settings dialog and a preview
// window over a test source.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/FtpAccount.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/TimedAction.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/RecordingDialogs.h"
#include "studioui/panels/ScreenRecorderPanel.h"
#include "studioui/tests/capture_catalogues.h"
#include "studioui/tests/recording_support.h"
#include "studioui/wintests/combo_support.h"
#include "studioui/wintests/opener_support.h"
#include "studioui/wintests/panel_host.h"
#include "uikit/app/DesktopWindows.h"

using namespace studio_test;

namespace {

// The page tests place recording panels in a PanelHost, bind a data object with SetObject, then
// act on the control or the object and check that the other side follows. Open has to succeed
// before a panel is shown, and the panels are detached with SetObject(nullptr) before the host
// window goes. The dialog tests instead fill a dialog with Parse or SetData, or leave it with its
// own data, and create it without a modal loop, so the test body can click and read while it is
// open. Device lists are fed by a catalogue object declared at the top of the tests that need one.
bool Shown(CWnd& window) { return window.IsWindowVisible() != FALSE; }
bool Enabled(CWnd& window) { return window.IsWindowEnabled() != FALSE; }

using NoDevices = CaptureCatalogues;

TEST(RecordingPages, WithoutCaptureDevicesTheListsAreEmptyAndTheOptionsHidden) {
  // Declared before the panels, so it is destroyed after them and the device lists keep their
  // source for as long as a panel exists.
  NoDevices devices;
  PanelHost host(32601, 300, 330);
  ASSERT_TRUE(host.Open());
  CAudioSource2Panel audioPanel(true);
  CVideoRecorder2Panel cameraPanel;
  CVideoRecorder3d2Panel camerasPanel;
  CDvRecorder2Panel dvPanel;
  CDvRecorder3d2Panel dvsPanel;
  host.Show(audioPanel, 0);
  host.Show(cameraPanel, 60);
  host.Show(camerasPanel, 115);
  host.Show(dvPanel, 190);
  host.Show(dvsPanel, 210);

  CVideoRecorder2 camera;
  // A new recorder has an empty video source name, so without an old name here the check for a
  // cleared name would pass even if binding cleared nothing.
  camera.GetVideoSource().SetName("Old Camera");
  camera.GetAudioSource().SetName("Old Card");
  CVideoRecorder3d2 cameras;
  CVideoRecorder2 dv;
  CVideoRecorder3d2 dvs;
  // The sound page gets the audio source inside the camera recorder, not a separate one, so what
  // the page does to the device name can be read back through camera.
  audioPanel.SetObject(&camera.GetAudioSource());
  cameraPanel.SetObject(&camera);
  // This link is what lets the camera page switch the sound page on and off when Record Audio is
  // clicked.
  cameraPanel.SetPanels(&audioPanel);
  camerasPanel.SetObject(&cameras);
  dvPanel.SetObject(&dv);
  dvsPanel.SetObject(&dvs);
  mfc::testing::Settle();

  EXPECT_EQ(camera.GetAudioSource().GetName(), "") << "no sound input: the name is cleared";
  EXPECT_EQ(camera.GetVideoSource().GetName(), "");
  for (CComboBox* list :
       {&audioPanel.GetDevice(), &audioPanel.GetConnector(), &cameraPanel.GetDevice(), &cameraPanel.GetSize(),
        &cameraPanel.GetFrameRate(), &camerasPanel.GetDevice(), &camerasPanel.GetDevice2(), &camerasPanel.GetSize(),
        &camerasPanel.GetFrameRate(), &dvPanel.GetDevice(), &dvsPanel.GetDevice(), &dvsPanel.GetDevice2()})
    EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(Shown(audioPanel.GetPortLabel()));
  EXPECT_FALSE(Shown(audioPanel.GetConnector()));
  EXPECT_FALSE(Shown(audioPanel.GetAuto()));
  EXPECT_FALSE(Shown(audioPanel.GetVolume()));
  EXPECT_FALSE(Shown(cameraPanel.GetMore()));
  EXPECT_FALSE(Shown(camerasPanel.GetMore()));
  EXPECT_FALSE(Shown(camerasPanel.GetMore2()));
  // The page's state is compared with the recorder's flag, not with a fixed true or false, so the
  // test does not depend on how Record Audio starts out. The same equality has to hold before and
  // after the click.
  EXPECT_TRUE(camera.GetCaptureAudio() == audioPanel.IsEnabled());
  mfc::testing::Click(&cameraPanel.GetRecordAudio());
  EXPECT_EQ(audioPanel.IsEnabled(), camera.GetCaptureAudio()) << "the sound page follows \"Record Audio\"";

  // The recorders are declared after the panels and are therefore destroyed first. Detaching here
  // keeps a panel from holding a pointer to a recorder that is gone. The list type is spelled out
  // because pointers to different panel classes give the compiler no common type to deduce.
  for (CObjectPanel* panel :
       std::initializer_list<CObjectPanel*>{&audioPanel, &cameraPanel, &camerasPanel, &dvPanel, &dvsPanel})
    panel->SetObject(nullptr);
  // The link made by SetPanels is taken back while both pages still exist.
  cameraPanel.SetPanels(nullptr);
  host.DestroyWindow();
}

TEST(RecordingPages, TheSoundLevelSliderShowsOnlyForManualLevel) {
  NoDevices devices;
  // One card with two connectors is the counterpart of the empty catalogue above: with it the
  // connector list, hidden there, has to appear.
  CAudioCaptureDevice2* card = devices.audio.Add("Card", "hw:0");
  card->Add("Line In");
  card->Add("Mic Boost");
  card->Activate(true);
  PanelHost host(32602, 300, 60);
  ASSERT_TRUE(host.Open());
  CAudioSource2Panel panel;
  host.Show(panel);
  CAudioSource2 source;
  panel.SetObject(&source);
  EXPECT_EQ(Items(panel.GetDevice()), std::vector<std::string>{"Card"});
  // The source was given no connector, and the one selected is the second added, so the page does
  // not simply take the first.
  EXPECT_EQ(Selected(panel.GetConnector()), "Mic Boost");
  EXPECT_TRUE(Shown(panel.GetConnector()));
  // The starting mode is read from the source, so either default passes. The clicks then force
  // both modes in turn: manual turns the automatic volume off and shows the slider, auto turns it
  // on and hides the slider.
  EXPECT_EQ(Shown(panel.GetVolume()), !source.GetAutoVolume());
  mfc::testing::Click(&panel.GetManual());
  EXPECT_FALSE(source.GetAutoVolume());
  EXPECT_TRUE(Shown(panel.GetVolume()));
  mfc::testing::Click(&panel.GetAuto());
  EXPECT_TRUE(source.GetAutoVolume());
  EXPECT_FALSE(Shown(panel.GetVolume()));
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

TEST(RecordingPages, TheScreenSourceShowsTheFieldsOfItsMode) {
  PanelHost host(32603, 300, 80);
  ASSERT_TRUE(host.Open());
  CScreenRecorder2Panel panel;
  host.Show(panel);
  CScreenRecorder2 recorder;
  panel.SetObject(&recorder);
  // A reference into the recorder that the page is bound to, so a setter called on it has to reach
  // the page without binding again.
  CScreenSource2& source = recorder.GetScreenSource();
  EXPECT_TRUE(CScreenSource2Controller::IsAvailable()) << "Xvfb is an X11 display";
  EXPECT_EQ(Items(panel.GetCapture()), (std::vector<std::string>{"Screen", "Region", "Window", "Cursor Area"}));

  // What each mode should show: fields for the position and size, xyEnabled for whether X can be
  // edited, pick for the region's button, picker for the window picker and its title. Visibility
  // and enabling need separate columns because of the cursor row, where X is shown but disabled.
  struct Case {
    EScreenCapture mode;
    bool fields, xyEnabled, pick, picker;
  } cases[] = {{kScreenCaptureScreen, false, false, false, false},
               {kScreenCaptureRegion, true, true, true, false},
               {kScreenCaptureWindow, false, false, false, true},
               {kScreenCaptureCursor, true, false, false, false}};
  for (const Case& c : cases) {
    // The mode is set on the source and not chosen in the list, so each pass also checks that the
    // page follows a change made elsewhere. The checks come straight after it, so the page has to
    // update within the call.
    source.SetCapture(c.mode);
    EXPECT_EQ(Selected(panel.GetCapture()), CScreenSource2Controller::GetCaptureText(c.mode));
    EXPECT_EQ(Shown(panel.GetX()), c.fields) << c.mode;
    EXPECT_EQ(Shown(panel.GetHeight()), c.fields) << c.mode;
    EXPECT_EQ(Shown(panel.GetXLabel()), c.fields) << c.mode;
    EXPECT_EQ(Enabled(panel.GetX()), c.xyEnabled) << c.mode;
    EXPECT_EQ(Shown(panel.GetPick()), c.pick) << c.mode;
    EXPECT_EQ(Shown(*UDesktopWindows::GetWnd(panel.GetPicker())), c.picker) << c.mode;
    EXPECT_EQ(Shown(panel.GetWindowTitle()), c.picker) << c.mode;
  }
  // The loop ends in cursor mode, so window mode has to be set again before its title and validity
  // are looked at. The host's own window then serves as the captured one, which is why the title
  // becomes "Host".
  source.SetCapture(kScreenCaptureWindow);
  EXPECT_EQ(UControllerControls::GetText(&panel.GetWindowTitle()), "No window selected");
  EXPECT_FALSE(panel.GetController()->IsValid()) << "a window capture needs a window";
  source.SetWindow(host.GetSafeHwnd());
  EXPECT_EQ(UControllerControls::GetText(&panel.GetWindowTitle()), "Host");

  // Region is the one mode in the table where X is both shown and enabled, so the typed values
  // below need it.
  source.SetCapture(kScreenCaptureRegion);
  // Values under the limit are raised, not refused: a width of 10 and a height of 31, one short of
  // the limit, both become 32, and an X of -5 becomes 0. A width of 320 is within range and is
  // stored as typed.
  Commit(&panel.GetWidth(), "10");
  EXPECT_EQ(source.GetWidth(), 32) << "the width is at least 32";
  Commit(&panel.GetHeight(), "31");
  EXPECT_EQ(source.GetHeight(), 32);
  Commit(&panel.GetX(), "-5");
  EXPECT_EQ(source.GetX(), 0);
  Commit(&panel.GetWidth(), "320");
  EXPECT_EQ(source.GetWidth(), 320);
  // The rate is shown with two decimals, so 7.5 reads "7.50".
  source.SetFrameRate(7.5);
  EXPECT_EQ(UControllerControls::GetText(&panel.GetFrameRate()), "7.50");
  mfc::testing::Settle();
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&host, "screen_recorder_page").empty());
  panel.SetObject(nullptr);
  host.DestroyWindow();
}

TEST(RecordingPages, HotKeyIntervalAndUpload) {
  PanelHost host(32604, 300, 140);
  ASSERT_TRUE(host.Open());
  CHotKey2Panel keyPanel;
  CTimeIntervalPanel intervalPanel;
  CImageUploadPanel uploadPanel;
  CFtpInfo2Panel ftpPanel;
  host.Show(keyPanel, 0);
  host.Show(intervalPanel, 18);
  host.Show(uploadPanel, 36);
  host.Show(ftpPanel, 56);

  CHotKey2 key;
  keyPanel.SetObject(&key);
  // This 65 counts the entries in the list; the 65 set further down is the key code of the letter
  // A. The two are unrelated.
  EXPECT_EQ(keyPanel.GetKeyCode().GetCount(), 65);
  EXPECT_EQ(Selected(keyPanel.GetKeyCode()), "Esc");
  EXPECT_STREQ(keyPanel.GetController()->GetText(), "Ctl-Alt-Esc");
  // The entry is found by its text because a position in the list is not the key code: the right
  // arrow has to store 39, its virtual key code, wherever it stands in the list.
  mfc::testing::Choose(&keyPanel.GetKeyCode(), IndexOf(keyPanel.GetKeyCode(), "Right Arrow"));
  EXPECT_EQ(key.GetKeyCode(), 39);
  // An unknown code must clear the selection, since leaving the arrow selected would show a key
  // that is no longer stored. A combo box reports no selection as -1. The next code, 65, checks
  // that the list recovers from that state.
  key.SetKeyCode(255);
  EXPECT_EQ(keyPanel.GetKeyCode().GetCurSel(), -1) << "a code not in the table selects nothing";
  key.SetKeyCode(65);
  EXPECT_EQ(Selected(keyPanel.GetKeyCode()), "A") << "a change from elsewhere shows at once";

  CTimedAction interval;
  intervalPanel.SetObject(&interval);
  // The number is typed bare and the field adds the unit itself, so 7 is stored and "7 second" is
  // shown.
  Commit(&intervalPanel.GetInterval(), "7");
  EXPECT_EQ(interval.GetInterval(), 7);
  EXPECT_EQ(UControllerControls::GetText(&intervalPanel.GetInterval()), "7 second");
  // Both the value and the text are checked: after the refused 1 the field has to go back to "7
  // second" and not leave the typed digit standing.
  Commit(&intervalPanel.GetInterval(), "1");
  EXPECT_EQ(interval.GetInterval(), 7) << "1 second keeps the previous interval";
  EXPECT_EQ(UControllerControls::GetText(&intervalPanel.GetInterval()), "7 second");

  CImageUpload upload;
  // The page edits the server details inside the upload object, so they are already filled in when
  // the upload page is bound to that same object below.
  ftpPanel.SetObject(&upload.GetFtpInfo());
  Commit(&ftpPanel.GetServer(), "ftp.example.test");
  Commit(&ftpPanel.GetPath(), "cam/now.jpg");
  Commit(&ftpPanel.GetPassword(), "hidden");
  EXPECT_EQ(upload.GetFtpInfo().GetPassword(), "hidden");
  // The text joins the scheme, the server and the path. The password is stored, as checked above,
  // but must not show up here.
  EXPECT_STREQ(ftpPanel.GetController()->GetText(), "ftp://ftp.example.test/cam/now.jpg");
  uploadPanel.SetObject(&upload);
  EXPECT_EQ(UControllerControls::GetText(&uploadPanel.GetStart()), "Start");
  // One button serves for both actions and its caption names the next one: Start becomes Stop, and
  // the second click brings Start back, so the upload is switched off again before the page is
  // detached.
  mfc::testing::Click(&uploadPanel.GetStart());
  EXPECT_EQ(UControllerControls::GetText(&uploadPanel.GetStart()), "Stop");
  mfc::testing::Click(&uploadPanel.GetStart());
  EXPECT_EQ(UControllerControls::GetText(&uploadPanel.GetStart()), "Start");

  for (CObjectPanel* panel : std::initializer_list<CObjectPanel*>{&keyPanel, &intervalPanel, &uploadPanel, &ftpPanel})
    panel->SetObject(nullptr);
  host.DestroyWindow();
}

TEST(RecordingDialogs, TheRecordingsOfAFolderAndItsSubFolders) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folders; the
  // removal that follows clears what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("lyra-recordings-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "older");
  fs::create_directories(root / "elsewhere");
  // Of the four files, three have a date and time at the end of their names and are expected in
  // the list; notes.avi has none and is left out. The first name holds spaces and a semicolon,
  // which a shell would split, to show later that the path stays whole.
  for (const fs::path& name :
       {root / "Show; rm -rf x 2026_12_27 07_05_09.avi", root / "older" / "Show 2026_01_02 10_00_00.avi",
        root / "notes.avi", root / "elsewhere" / "Linked 2026_03_03 03_03_03.avi"})
    std::ofstream(name) << "x";
  // The link leads to a folder that is also reached directly. Following it would list "Linked"
  // twice and make the count 4 instead of 3.
  fs::create_directory_symlink(root / "elsewhere", root / "link");

  CPlayRecordingsDialog dialog;
  dialog.SetPromptText("Your recordings");
  dialog.SetNameHeader("Recording");
  dialog.Parse((root.string() + "/").c_str(), "avi");
  // The linked folder is not followed; "elsewhere" itself is a sub-folder.
  EXPECT_EQ(dialog.GetRecordingDir().GetFileList().GetItemCount(), 3);
  // Parse has already run, so the list control has to show the recordings found before its window
  // existed.
  ASSERT_TRUE(dialog.Create(kPlayRecordingsTemplate));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  EXPECT_EQ(dialog.GetList().GetItemCount(), 3);
  EXPECT_FALSE(dialog.GetPlay().IsWindowEnabled()) << "nothing is selected";
  // The row is selected through its state bits, with the same flag as value and mask so that no
  // other state changes. The Play button has to react to the selection itself, not to a mouse
  // click.
  dialog.GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  mfc::testing::Settle();
  EXPECT_TRUE(dialog.GetPlay().IsWindowEnabled());
  {
    // The selected recording goes to the desktop's opener as one argument.
    RecordingOpener opener;
    // The test does not assume which recording stands in the first row; it asks the list and
    // compares the opener's argument with that file's path.
    CRecordingFile* selected = dialog.GetList().GetSelectedFile();
    ASSERT_NE(selected, nullptr);
    mfc::testing::Click(&dialog.GetPlay());
    EXPECT_EQ(opener.Arguments(1), std::vector<std::string>{selected->GetFile().GetFilePath().c_str()});
  }
  dialog.DestroyWindow();

  // This dialog gets no window, since the search alone is tested. The folder holds two avi files
  // by now, so a count of 0 for "txt" shows that the extension is respected.
  CPlayRecordingsDialog empty;
  std::ofstream(root / "older" / "plain.avi") << "x";
  empty.Parse((root / "older").string().c_str(), "txt");
  EXPECT_EQ(empty.GetRecordingDir().GetFileList().GetItemCount(), 0);
  fs::remove_all(root);
}

TEST(RecordingDialogs, TheTwoCameraDialogPassesOnTheLeftCamerasMore) {
  NoDevices devices;
  for (const char* name : {"Cam A", "Cam B"}) devices.Camera(name, {{320, 240}}, {15});
  CDuocamSettingDialog dialog;
  // Keeps the two camera messages in the order they arrive and hands everything on to the base
  // class, so listening does not change how messages are handled.
  struct Heard : CListener {
    std::vector<LONG> messages;
    bool ListenToMessage(LONG message, const void* p, const void* q) override {
      if (message == kCameraMoreMessage || message == kCamera2MoreMessage) messages.push_back(message);
      return CListener::ListenToMessage(message, p, q);
    }
  } heard;
  dialog.AddListener(&heard);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  CVideoRecorder3d2& edited = dialog.GetData();
  // No camera was named in the data, yet the first one added is chosen when the dialog opens.
  EXPECT_EQ(edited.GetVideoSource().GetName(), "Cam A");
  EXPECT_FALSE(dialog.Get3dPanel().IsEnabled()) << "one camera: no 3-D page";
  EXPECT_FALSE(dialog.GetCamerasPanel().GetLeft().IsWindowEnabled()) << "the dialog's layout keeps the left camera";
  // The right camera is given a device before it is switched on; the 3-D page needs both cameras
  // and is enabled after that click.
  mfc::testing::Choose(&dialog.GetCamerasPanel().GetDevice2(), IndexOf(dialog.GetCamerasPanel().GetDevice2(), "Cam B"));
  mfc::testing::Click(&dialog.GetCamerasPanel().GetRight());
  EXPECT_TRUE(edited.GetRightOn());
  EXPECT_TRUE(dialog.Get3dPanel().IsEnabled()) << "both cameras on";

  // Both messages are sent from the cameras page itself in place of clicks on its More buttons. A
  // single entry in the listener then shows that the left camera's message was passed on and the
  // second camera's was not.
  dialog.GetCamerasPanel().Broadcast(kCameraMoreMessage, &dialog.GetCamerasPanel(), nullptr);
  dialog.GetCamerasPanel().Broadcast(kCamera2MoreMessage, &dialog.GetCamerasPanel(), nullptr);
  EXPECT_EQ(heard.messages, std::vector<LONG>{kCameraMoreMessage});
  dialog.DestroyWindow();
}

using recording_test::RecordingFixture;
using recording_test::TestPreviewAdministrator;

TEST_F(RecordingFixture, TheWebcamDialogAndAPreviewOfATestSource) {
  NoDevices devices;
  devices.Camera("Test Camera", {{320, 240}}, {15, 30});

  CVideoRecorder2 recorder;
  // Switched off at the start so that the click on Record Audio below has to turn the sound page
  // on.
  recorder.SetCaptureAudio(false);
  CCamSettingDialog dialog;
  dialog.SetData(recorder);
  ASSERT_TRUE(dialog.Create(kStackExportTemplate));
  dialog.ShowWindow(SW_SHOW);
  mfc::testing::Settle();
  // Refers to the dialog's own data, so changes made through the pages are read here while
  // recorder stays as it was.
  CVideoRecorder2& edited = dialog.GetData();
  EXPECT_EQ(edited.GetVideoSource().GetName(), "Test Camera");
  EXPECT_EQ(Items(dialog.GetRecorderPanel().GetFrameRate()), (std::vector<std::string>{"15.00", "30.00"}));
  EXPECT_FALSE(dialog.GetAudioPanel().IsEnabled()) << "the sound page is off while \"Record Audio\" is off";
  mfc::testing::Click(&dialog.GetRecorderPanel().GetRecordAudio());
  EXPECT_TRUE(dialog.GetAudioPanel().IsEnabled());
  EXPECT_TRUE(recorder.GetVideoSource().GetName().IsEmpty()) << "the dialog edits its copy";

  // The preview window over a test source: "Ready" until it records.
  TestPreviewAdministrator admin;
  CPreviewRecordingWindow preview;
  // The preview is a child window of the dialog, so it has to be destroyed before the dialog is.
  ASSERT_TRUE(preview.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 200, 250, 260), &dialog, 1));
  preview.SetAdministrator(&admin);
  ASSERT_TRUE(admin.CreateAndPlay()) << admin.GetErrorText().c_str();
  // Refresh is called after each change of the playback state, before the status is read, because
  // with the timer inactive the window does not update by itself.
  preview.Refresh();
  EXPECT_EQ(preview.CalculateStatus(), "Ready");
  EXPECT_EQ(preview.CalculateTimecode(), "00:00:00");
  EXPECT_FALSE(preview.GetTimer().IsActive()) << "no refreshing while only previewing";
  ASSERT_TRUE(admin.StartRecording()) << admin.GetErrorText().c_str();
  preview.Refresh();
  EXPECT_EQ(preview.CalculateStatus(), "Recording...");
  mfc::testing::Settle(100);
  EXPECT_FALSE(mfc::testing::SaveScreenshot(&dialog, "webcam_settings_dialog").empty());
  ASSERT_TRUE(admin.StopRecording());
  preview.Refresh();
  EXPECT_EQ(preview.GetStatus(), "Ready");
  // Playback is released first, then the preview lets go of the administrator, and then the
  // windows are destroyed, child before parent.
  admin.StopAndRelease();
  preview.SetAdministrator(nullptr);
  preview.DestroyWindow();
  dialog.DestroyWindow();
}

}  // namespace
