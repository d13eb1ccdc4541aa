// The recording administrators: without capture devices each fails with the
// text of the capture set it could not load; a preview administrator
// previews with the processed streams ended in NIL renderers, records
// between StartRecording and StopRecording, refuses a second start or stop,
// falls back to the preview when a start fails; the 3-D administrator with
// only a primary device records like one camera; the FTP interval copy keeps
// the interval rules; a recording's automatic file name is read back by the
// recording folder as its title, date and time.
#include <gtest/gtest.h>

#include <memory>

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/graph/Bridges.h"
#include "graphengine/graph/CaptureInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "mediamodel/RecordingDir.h"
#include "recording_support.h"

namespace {

using namespace recording_test;

// The tests rely on this name being neither a device of the machine nor an entry of the catalogue.
constexpr const char* kNoDevice = "No Such Capture Device";

TEST_F(RecordingFixture, WithoutCaptureDevicesEveryAdministratorFailsWithItsSetsText) {
  CAudioDevicesInfo devices;
  CAudioDevicesInfo* saved = CAudioDevicesInfo::sInfo;
  // The shared catalogue is replaced by a local one, so the test decides what is catalogued. Only
  // EXPECT checks stand between here and the restore below: an ASSERT would return early and leave
  // the pointer on a dead object.
  CAudioDevicesInfo::sInfo = &devices;
  // Catalogued but not present: this entry tells the second row from the first, whose source is in
  // no catalogue.
  devices.Add("Catalogued Microphone", "Catalogued Microphone");

  CVideoRecorder3d2 primaryOnly;
  primaryOnly.GetVideoSource().SetName(kNoDevice);
  primaryOnly.SetLeftOn(true);
  primaryOnly.SetRightOn(false);

  struct Row {
    const char* what;
    // Each row builds its administrator only when its turn comes; the caller takes ownership of
    // the raw pointer.
    std::function<CDirectShowAdministrator2*()> make;
    const char* error;
  };
  const Row rows[] = {
      {"a source outside the catalogue is a DV camcorder",
       [] {
         // The source is local and gone when the lambda returns, before anything is built, so the
         // administrator cannot depend on this object later.
         auto* a = new CAudioRecordingAdministrator2;
         CAudioSource2 source;
         source.SetName(kNoDevice);
         a->SetAudioSource(source);
         return a;
       },
       "Unable to load camcorder."},
      {"a catalogued audio device that is not there",
       [] {
         auto* a = new CAudioRecordingAdministrator2;
         CAudioSource2 source;
         source.SetName("Catalogued Microphone");
         a->SetAudioSource(source);
         return a;
       },
       "Unable to load the audio device."},
      {"a camera",
       [] {
         auto* a = new CCamRecordingAdministrator2;
         CVideoRecorder2 recorder;
         recorder.GetVideoSource().SetName(kNoDevice);
         a->SetVideoSource(recorder);
         return a;
       },
       "Unable to load video device."},
      {"a 3-D recorder with its primary device only",
       [&] {
         // Here a pointer is handed over instead, so the recorder is declared outside the table
         // and outlives the administrator.
         auto* a = new CDuocamRecordingAdministrator2;
         a->SetVideoSource(&primaryOnly);
         return a;
       },
       "Unable to load video device."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<CDirectShowAdministrator2> admin(row.make());
    EXPECT_FALSE(admin->CreateAndPlay());
    EXPECT_STREQ(admin->GetErrorText().c_str(), row.error);
    EXPECT_EQ(admin->GetGraph(), nullptr) << "a failed build leaves nothing built";
  }
  // The restore comes after the last row, since the choice between the two audio errors depends on
  // the local catalogue.
  CAudioDevicesInfo::sInfo = saved;

  // Only the primary device given: the input set and bridge of one camera.
  CDuocamRecordingAdministrator2 single;
  single.SetVideoSource(&primaryOnly);
  // The steps are called one by one because CreateAndPlay would fail on the missing device.
  // Creating the input filters still succeeds with that name, so the type chosen can be looked at
  // without hardware.
  ASSERT_TRUE(single.CreateGraph());
  ASSERT_TRUE(single.CreateInputFilters());
  // A null cast result means that the 3-D input set was not chosen, though the administrator is
  // the 3-D one.
  EXPECT_EQ(dynamic_cast<CVideoCapture3dInputFilters2*>(single.GetInputFilters()), nullptr);
  ASSERT_TRUE(single.CreateBridgeFilters());
  EXPECT_NE(dynamic_cast<CVideoCaptureBridge*>(single.GetBridgeFilters()), nullptr);
  // The graph was built by hand, so it is also released by hand.
  single.Release();

  // No recorder, or one without a primary device: nothing to build.
  CDuocamRecordingAdministrator2 none;
  EXPECT_FALSE(none.CreateAndPlay());
  CVideoRecorder3d2 empty;
  // With left and right both off the recorder has no primary device, which the check below
  // confirms before the build is tried.
  empty.SetLeftOn(false);
  empty.SetRightOn(false);
  none.SetVideoSource(&empty);
  EXPECT_TRUE(none.GetVideoSource()->GetPrimaryDevice().IsEmpty());
  EXPECT_FALSE(none.CreateAndPlay());
  // The address is compared: the layout is the recorder's own object, and it stays attached
  // although the build failed.
  EXPECT_EQ(none.Get3dInfo(), &empty.Get3dInfo()) << "the recorder's layout is watched";
}

TEST_F(RecordingFixture, APreviewRecordsOnlyBetweenStartAndStop) {
  TestPreviewAdministrator admin;
  EXPECT_FALSE(admin.IsRecording()) << "a preview administrator starts previewing";
  ASSERT_TRUE(admin.CreateAndPlay()) << admin.GetErrorText().c_str();
  // The cast tells the NIL set from a real recording output, which would give null here.
  auto* nil = dynamic_cast<CNilOutputFilters2*>(admin.GetProcessingOutputFilters());
  ASSERT_NE(nil, nullptr) << "while previewing the processed sound ends in a NIL renderer";
  EXPECT_EQ(admin.recordings, 0);
  // A refused stop returns false and must not touch the running graph, so playing is checked right
  // after it.
  EXPECT_FALSE(admin.StopRecording()) << "stopping a preview changes nothing";
  EXPECT_TRUE(admin.IsPlaying());
  EXPECT_FALSE(admin.PauseRecording()) << "a preview cannot be paused as a recording";

  ASSERT_TRUE(admin.StartRecording()) << admin.GetErrorText().c_str();
  EXPECT_TRUE(admin.IsRecording());
  EXPECT_TRUE(admin.IsPlaying());
  EXPECT_EQ(admin.recordings, 1);
  // Sound arrives while the graph runs, not within StartRecording, so the test waits for the count
  // to reach 3 instead of reading it at once.
  ASSERT_TRUE(RunUntil([&] { return admin.Recorded() >= 3; })) << "the recording takes the sound";
  EXPECT_FALSE(admin.StartRecording()) << "a second start is refused";
  EXPECT_EQ(admin.recordings, 1) << "and does not rebuild";
  EXPECT_FALSE(admin.GetRefreshTimer().IsActive()) << "no status refresh outside picture upload";

  // The stop is made from the paused state on purpose: the preview must come back playing and not
  // take over the pause.
  ASSERT_TRUE(admin.PauseRecording());
  EXPECT_TRUE(admin.IsPaused());
  ASSERT_TRUE(admin.StopRecording());
  EXPECT_FALSE(admin.IsRecording());
  EXPECT_TRUE(admin.IsPlaying()) << "back to the preview";
  // The output set is fetched again, because the pointer from the first preview belongs to filters
  // that starting and stopping replaced.
  EXPECT_NE(dynamic_cast<CNilOutputFilters2*>(admin.GetProcessingOutputFilters()), nullptr);
  admin.StopAndRelease();
}

TEST_F(RecordingFixture, AFailedStartFallsBackToThePreviewWithTheReason) {
  TestPreviewAdministrator admin;
  ASSERT_TRUE(admin.CreateAndPlay());
  // The failure is switched on only after the preview plays, so the first build succeeds and the
  // recording build is the one that fails.
  admin.failRecording = true;
  EXPECT_FALSE(admin.StartRecording());
  EXPECT_FALSE(admin.IsRecording());
  // The preview has been built again by now, and that success must not wipe out the reason for the
  // failed start.
  EXPECT_STREQ(admin.GetErrorText().c_str(), "Unable to create processing agencies.")
      << "the failed build's text is kept";
  EXPECT_TRUE(admin.IsPlaying()) << "the preview runs again";
  EXPECT_NE(dynamic_cast<CNilOutputFilters2*>(admin.GetProcessingOutputFilters()), nullptr);
  admin.StopAndRelease();
}

TEST(RecordingAdministrator, TheUploadSettingsAreCopiesThatKeepTheIntervalRules) {
  CPreviewRecordingAdministrator2 admin;
  CTimedAction interval;
  ASSERT_TRUE(interval.SetInterval(7));
  admin.SetFtpInterval(interval);
  // Changing the original to 30 afterwards shows whether the administrator shares it; its own
  // interval must stay at 7.
  interval.SetInterval(30);
  EXPECT_EQ(admin.GetFtpInterval().GetInterval(), 7) << "7 seconds are kept, and the copy is the administrator's";
  EXPECT_FALSE(admin.GetFtpInterval().SetInterval(1));
  EXPECT_EQ(admin.GetFtpInterval().GetInterval(), 7) << "1 second gives the previous interval";

  CFtpInfo2 account;
  account.SetServer("ftp.example.test");
  account.SetPassword("not-shown");
  admin.SetFtpInfo(account);
  // The same proof for the account: the first server name has to survive a change to the caller's
  // object.
  account.SetServer("elsewhere.test");
  EXPECT_STREQ(admin.GetFtpInfo().GetServer().c_str(), "ftp.example.test");
  // Nothing of the account is shown while no upload runs.
  admin.RefreshFtpText();
}

TEST(RecordingAdministrator, ARecordingsAutomaticNameReadsBackAsTitleDateAndTime) {
  struct Row {
    const char* path;
    int year, month, day, hour, minute, second;
    const char* title;
  };
  // The rows cover single-digit time parts (9, 5, 7), a title with a space, a time of all zeros,
  // and the last second of the year 9999.
  for (const Row& row : {Row{"/recordings/My Camera.avi", 2026, 12, 27, 9, 5, 7, "My Camera"},
                         Row{"/recordings/x.wav", 2006, 1, 1, 0, 0, 0, "x"},
                         Row{"/recordings/Night.mp4", 9999, 12, 31, 23, 59, 59, "Night"}}) {
    SCOPED_TRACE(row.path);
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so 2026 becomes 126 and December 11. The
    // day of the month counts from 1 and is taken as it is.
    when.tm_year = row.year - 1900;
    when.tm_mon = row.month - 1;
    when.tm_mday = row.day;
    when.tm_hour = row.hour;
    when.tm_min = row.minute;
    when.tm_sec = row.second;
    // Writer and reader are tested against each other: the name made here is parsed below, so a
    // change to the pattern on one side alone fails the test.
    const std::string written = CFileOutputFilters2::MakeAutoName(row.path, when);
    CRecordingFile file;
    file.Parse(written.c_str());
    // A name that was not recognised ends the test here, before title and date are read from it.
    ASSERT_TRUE(file.ValidFormat()) << written;
    EXPECT_STREQ(file.GetName().c_str(), row.title);
    CPersistDateTime& t = file.GetDateTime();
    // Comparing all six parts as one list shows the whole date and time in a single failure
    // message.
    EXPECT_EQ((std::vector<int>{t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()}),
              (std::vector<int>{row.year, row.month, row.day, row.hour, row.minute, row.second}));
    // Parsing must keep the full path, folder and extension included, and not just the title.
    EXPECT_STREQ(file.GetFile().GetFilePath().c_str(), written.c_str());
  }
}

}  // namespace
