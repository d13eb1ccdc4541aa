// Recording tasks and schedules over the test source, on a manual clock: a
// schedule starts and stops the recording of a preview recording task; a
// schedule whose task cannot start is refused and shows why; the preview
// variant ends the pending event a change of state made pointless; a paused
// recording resumes on pause and on start; the 3-D task rebuilds its preview
// when the cameras change, but never interrupts a recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "propdialogs/ScheduleDialog.h"
#include "recording_support.h"
#include "studioui/runtime/RecordingTasks.h"

namespace {

using namespace recording_test;

// Time stands still until a test moves it, and the tests call the timer handlers themselves. A
// schedule hours long is thus played through without waiting, and no event comes due by itself.
class ManualClock : public CScheduleClock {
 public:
  CTime GetCurrentTime() const override { return now; }
  CTime now = CTime(2026, 12, 27, 9, 0, 0);
};

// A preview recording task whose administrator is the test's own and whose error text the test
// sets. The text is empty by default, which lets the task start.
class TestTask : public CPreviewRecordingTask {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new TestPreviewAdministrator; }
  CString GetError() override { return error; }
  // The cast holds because CreateAdministratorSelf makes no other type; the result is null as long
  // as the task has no administrator.
  TestPreviewAdministrator* Admin() const { return static_cast<TestPreviewAdministrator*>(mAdministrator); }
  CString error;
};

// Fills in the schedule only. Nothing is armed until the caller applies it, and the times count
// only for the events switched on.
void Schedule(CScheduler& schedule, const CTime& start, bool startOn, const CTime& stop, bool stopOn) {
  CScheduleDialog::Store(schedule.GetStartTime(), start);
  CScheduleDialog::Store(schedule.GetStopTime(), stop);
  schedule.SetStartOn(startOn);
  schedule.SetStopOn(stopOn);
}

class RecordingTasks : public RecordingFixture {
 protected:
  void SetUp() override {
    RecordingFixture::SetUp();
    // Message boxes are noted and answered with OK, so a refusal can be checked and no dialog
    // holds up the run.
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    SetMessageBoxHook(nullptr);
    RecordingFixture::TearDown();
  }
  std::vector<std::string> boxes;
};

TEST_F(RecordingTasks, AScheduleStartsAndStopsTheRecordingOfATask) {
  // Both kinds of schedule must behave alike here; everything is built anew for each.
  for (bool previewVariant : {false, true}) {
    SCOPED_TRACE(previewVariant ? "preview schedule" : "schedule");
    TestTask task;
    ASSERT_TRUE(task.Start());
    ASSERT_NE(task.Admin(), nullptr);
    EXPECT_TRUE(task.Admin()->IsPlaying()) << "the task previews";
    EXPECT_FALSE(task.IsRecording());

    ManualClock clock;
    std::unique_ptr<CScheduledRecording> scheduled(previewVariant ? new CScheduledPreviewRecording(&clock)
                                                                  : new CScheduledRecording(&clock));
    scheduled->SetTask(&task);
    // The spans are days, hours, minutes, seconds: from 9:00 the start is at 10:00 and the stop at
    // 11:00.
    const CTime start = clock.now + CTimeSpan(0, 1, 0, 0);
    const CTime stop = clock.now + CTimeSpan(0, 2, 0, 0);
    Schedule(scheduled->GetSchedule(), start, true, stop, true);
    ASSERT_TRUE(scheduled->ApplySchedule());
    EXPECT_TRUE(clock.StartTimerOn());
    EXPECT_TRUE(clock.GetStartTimer().IsActive()) << "the start is pending";
    // Finding the text at position 0 checks the beginning only, so the way the time is written
    // stays open.
    EXPECT_EQ(std::string(clock.GetText().c_str()).rfind("Start recording at: ", 0), 0u);

    // One second past the start, 10:00:01, so the event is due when its handler is called.
    clock.now = start + CTimeSpan(1);
    clock.ProcessStartTimer();
    EXPECT_TRUE(task.IsRecording()) << "the start time starts the recording";
    EXPECT_FALSE(clock.StartTimerOn());
    ASSERT_TRUE(RunUntil([&] { return task.Admin()->Recorded() >= 3; }));
    EXPECT_EQ(std::string(clock.GetText().c_str()).rfind("Stop recording at: ", 0), 0u);

    clock.now = stop + CTimeSpan(1);
    clock.ProcessStopTimer();
    EXPECT_FALSE(task.IsRecording()) << "the stop time stops it";
    EXPECT_TRUE(task.Admin()->IsPlaying()) << "and the preview goes on";
    EXPECT_FALSE(clock.StopTimerOn());
    EXPECT_TRUE(clock.GetText().IsEmpty());
    // One recording graph for the whole schedule: neither timer may set off a second.
    EXPECT_EQ(task.Admin()->recordings, 1);
    // The schedule holds pointers to the task and the clock, so it goes before the task is
    // stopped.
    scheduled.reset();
    task.Stop(false);
  }
}

// A direct recording task that cannot start.
class RefusingTask : public CDxRecordingTask {
 public:
  CString GetError() override { return error; }
  CString error;
};

TEST_F(RecordingTasks, AScheduleIsRefusedWhenItsTaskCannotStart) {
  RefusingTask task;
  task.error = "Please choose a camera.";
  ManualClock clock;
  CScheduledRecording scheduled(&clock);
  scheduled.SetTask(&task);
  const CTime start = clock.now + CTimeSpan(0, 1, 0, 0);
  Schedule(scheduled.GetSchedule(), start, true, start + CTimeSpan(0, 1, 0, 0), true);
  // The task is asked when the schedule is applied, not an hour later when nobody may be there to
  // read the message.
  EXPECT_FALSE(scheduled.ApplySchedule());
  EXPECT_EQ(boxes, std::vector<std::string>{"Please choose a camera."});
  // The stop is dropped along with the refused start, so no half of the schedule stays armed.
  EXPECT_FALSE(clock.StartTimerOn()) << "nothing applied";
  EXPECT_FALSE(clock.StopTimerOn());

  // A stop alone needs no start.
  scheduled.GetSchedule().SetStartOn(false);
  // The task still has its error, yet the schedule is accepted, because the error matters only for
  // a start.
  EXPECT_TRUE(scheduled.ApplySchedule());
  EXPECT_TRUE(clock.StopTimerOn());

  // A schedule that holds no time (a new one) arms nothing.
  CScheduledRecording fresh(&clock);
  fresh.SetTask(&task);
  fresh.GetSchedule().SetStopOn(true);
  EXPECT_FALSE(fresh.ApplySchedule());
}

// The clock stays at 9:00 throughout, so an event that ends here was ended by the administrator's
// state and not by its time.
TEST_F(RecordingTasks, ThePreviewScheduleEndsTheEventAChangeOfStateMadePointless) {
  TestTask task;
  ASSERT_TRUE(task.Start());
  ManualClock clock;
  CScheduledPreviewRecording scheduled(&clock);
  scheduled.SetTask(&task);
  const CTime start = clock.now + CTimeSpan(0, 1, 0, 0);
  Schedule(scheduled.GetSchedule(), start, true, start + CTimeSpan(0, 1, 0, 0), true);
  ASSERT_TRUE(scheduled.ApplySchedule());

  ASSERT_TRUE(task.StartRecording()) << "recorded by hand before the start time";
  // The test passes the change of state on by hand. A running recording makes the start needless
  // but still needs its stop.
  scheduled.UpdateStatus(task.Admin());
  EXPECT_FALSE(clock.StartTimerOn()) << "a recording administrator ends the pending start";
  EXPECT_TRUE(clock.StopTimerOn());

  ASSERT_TRUE(task.PauseRecording());
  EXPECT_TRUE(task.Admin()->IsPaused());
  // The return value tells whether the recording is now paused, so false here means resumed, not
  // failed.
  EXPECT_FALSE(task.PauseRecording()) << "pausing a paused recording resumes it";
  EXPECT_TRUE(task.Admin()->IsPlaying());
  ASSERT_TRUE(task.PauseRecording());
  EXPECT_TRUE(task.StartRecording()) << "and so does starting it";
  EXPECT_TRUE(task.Admin()->IsPlaying());
  EXPECT_EQ(task.Admin()->recordings, 1) << "without a rebuild";

  ASSERT_TRUE(task.StopRecording());
  scheduled.UpdateStatus(task.Admin());
  EXPECT_FALSE(clock.StopTimerOn()) << "a previewing administrator ends the pending stop";
  task.Stop(false);
}

// The 3-D task over the test administrator: the document decides the error
// text and the devices; the administrator stands in for the cameras.
class TestDuocamTask : public CDuocamTask {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new TestPreviewAdministrator; }
  TestPreviewAdministrator* Admin() const { return static_cast<TestPreviewAdministrator*>(mAdministrator); }
};

// Counts the builds of an administrator.
struct Builds : CListener {
  // The message is counted and then handed to the base class, whose answer is returned unchanged.
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorBuilt) ++count;
    return CListener::ListenToMessage(message, p, q);
  }
  int count = 0;
};

// The camera settings live in the document and the task follows them. Each change made while
// previewing must give one more build, and changes made while recording none.
TEST_F(RecordingTasks, The3dTaskRebuildsItsPreviewForCameraChangesButNeverDuringARecording) {
  CDuocamData data;
  CVideoRecorder3d2& recorder = data.GetVideoSource();
  recorder.GetVideoSource().SetName("Left Camera");
  recorder.GetVideoSource2().SetName("Right Camera");
  recorder.SetLeftOn(true);
  recorder.SetRightOn(true);
  TestDuocamTask task;
  EXPECT_TRUE(task.GetError().IsEmpty()) << "without a document there is nothing to refuse";
  task.SetData(&data);
  EXPECT_STREQ(task.GetPrimaryDevice().c_str(), "Left Camera");
  EXPECT_STREQ(task.GetSecondaryDevice().c_str(), "Right Camera");
  EXPECT_STREQ(task.GetError().c_str(), "Please specify the output file name.") << "the document's own check";

  // Refused with the document's text while it has no file.
  EXPECT_FALSE(task.StartRecording());
  EXPECT_EQ(boxes, std::vector<std::string>{"Please specify the output file name."});
  // With a file name the document's check passes, so the same task can now start.
  data.GetFilePath().SetFilePath("/tmp/left and right.avi");

  ASSERT_TRUE(task.Start());
  EXPECT_TRUE(task.Admin()->IsPlaying()) << "the administrator the refused start made is built now";
  Builds builds;
  // Added after the start, so the first build is not counted and the numbers below stand for
  // camera changes alone.
  task.Admin()->AddListener(&builds);
  recorder.SetRightOn(false);
  EXPECT_STREQ(task.GetSecondaryDevice().c_str(), "") << "the device names follow the recorder";
  EXPECT_EQ(builds.count, 1) << "a camera switched off rebuilds the preview";
  EXPECT_TRUE(task.Admin()->IsPlaying());
  // Picks a rate that surely differs from the present one: 15 becomes 25, anything else becomes
  // 15. Setting an equal rate would be no change to react to.
  recorder.SetFrameRate(recorder.GetFrameRate() == 15 ? 25 : 15);
  EXPECT_EQ(builds.count, 2) << "and so does a new frame rate";

  ASSERT_TRUE(task.StartRecording());
  ASSERT_TRUE(RunUntil([&] { return task.Admin()->Recorded() >= 2; }));
  // Taken once the recording runs, so any build that starting it caused is not held against the
  // changes below.
  const int built = builds.count;
  recorder.SetFrameRate(recorder.GetFrameRate() == 15 ? 25 : 15);
  recorder.GetVideoSource().SetName("Other Camera");
  EXPECT_EQ(builds.count, built) << "a recording is never interrupted";
  EXPECT_TRUE(task.IsRecording());
  // The device name is up to date even though the running graph was left alone.
  EXPECT_STREQ(task.GetPrimaryDevice().c_str(), "Other Camera");
  ASSERT_TRUE(task.StopRecording());
  // The listener is destroyed before the task, being declared after it, so it is removed while the
  // administrator still exists.
  task.Admin()->RemoveListener(&builds);
  task.Stop(false);
  task.SetData(nullptr);
}

}  // namespace
