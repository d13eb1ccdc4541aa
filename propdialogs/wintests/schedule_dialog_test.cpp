/*
 * Drives the real schedule dialog with a fixed clock and a recorded message box. Scripted runs a
 * test's act function once the pickers are set up, then posts Cancel so that Prompt returns. The
 * tests compare three things: what the pickers show, what the dialog's own copy holds after
 * ValidateSchedule, and what reaches the caller's schedule. The last test uses a subclass that
 * presses OK in place of Cancel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"
#include "propdialogs/DialogTemplates.h"
#include "propdialogs/ScheduleDialog.h"

namespace {

// The clock of the tests: 27 December 2026, 10:20:30 local time.
const CTime kNow(2026, 12, 27, 10, 20, 30);

class Scripted : public CScheduleDialog {
 public:
  std::function<void(Scripted&)> act;
  // Defaults and checks both ask GetNow, so the expected times stay the same on whatever day the
  // tests run.
  CTime GetNow() override { return kNow; }
  BOOL OnInitDialog() override {
    BOOL r = CScheduleDialog::OnInitDialog();
    if (act) act(*this);
    // The posted Cancel is handled only when the modal loop runs, so act has finished by then. A
    // test that refuses an OK inside act relies on it to end the dialog.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return r;
  }
  // These accessors open the protected controls to the act functions, which are not members of the
  // class.
  CButton& StartCheck() { return mStartCheck; }
  CButton& StopCheck() { return mStopCheck; }
  CComboBox& Durations() { return mDurationList; }
  CDateTimeCtrl& StartDate() { return mStartDate; }
  CDateTimeCtrl& StartTime() { return mStartTime; }
  CDateTimeCtrl& StopDate() { return mStopDate; }
  CDateTimeCtrl& StopTime() { return mStopTime; }
  void ShowStart(const CTime& t) { Show(mStartDate, mStartTime, t); }
  void ShowStop(const CTime& t) { Show(mStopDate, mStopTime, t); }
};

class ScheduleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook stands in for the message box, which would otherwise wait for a user. It keeps the
    // text and answers IDOK.
    SetMessageBoxHook([this](const char* text, const char*, UINT type) {
      messages.emplace_back(text);
      EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
      return IDOK;
    });
  }
  // The hook captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { SetMessageBoxHook(nullptr); }
  std::vector<std::string> messages;
};

void Stamp(CPersistDateTime& into, const CTime& t) { CScheduleDialog::Store(into, t); }

TEST_F(ScheduleDialogTest, ANewScheduleOpensAtTheNextFullHour) {
  Scripted dialog;
  CTime start;
  CTime stop;
  // The flags and the index start with values other than the expected ones, so the test fails if
  // act never runs.
  bool startChecked = true;
  bool stopChecked = true;
  int duration = -1;
  std::string caption;
  dialog.act = [&](Scripted& d) {
    start = d.GetStartTimeFromControl();
    stop = d.GetStopTimeFromControl();
    startChecked = d.StartCheck().GetCheck() == BST_CHECKED;
    stopChecked = d.StopCheck().GetCheck() == BST_CHECKED;
    duration = d.Durations().GetCurSel();
    CString text;
    d.GetWindowText(text);
    caption = text.c_str();
    mfc::testing::SaveScreenshot(&d, "schedule_dialog");
  };
  CScheduler schedule;
  EXPECT_FALSE(dialog.Prompt(schedule, false));
  EXPECT_EQ(caption, "Schedule Recording");
  // A new schedule holds no usable date, so the start is the hour after 10:20:30 and the stop is
  // one hour later.
  EXPECT_EQ(start, CTime(2026, 12, 27, 11, 0, 0));
  EXPECT_EQ(stop, CTime(2026, 12, 27, 12, 0, 0));
  EXPECT_FALSE(startChecked);
  EXPECT_FALSE(stopChecked);
  EXPECT_EQ(duration, 6);
  EXPECT_EQ(std::string(CScheduleDialog::kDurations[6].text), "1 Hour");
}

TEST_F(ScheduleDialogTest, APastStartMovesAndTheRecordingFlagLocksIt) {
  CScheduler schedule;
  schedule.SetStartOn(true);
  // The start at 09:00 has passed and moves to 11:00. The stop at 10:00 is then not later than the
  // start and moves to 12:00.
  Stamp(schedule.GetStartTime(), CTime(2026, 12, 27, 9, 0, 0));
  Stamp(schedule.GetStopTime(), CTime(2026, 12, 27, 10, 0, 0));
  Scripted dialog;
  CTime start;
  CTime stop;
  bool startEnabled = true;
  bool validated = false;
  dialog.act = [&](Scripted& d) {
    start = d.GetStartTimeFromControl();
    stop = d.GetStopTimeFromControl();
    startEnabled = d.StartCheck().IsWindowEnabled() != FALSE || d.StartDate().IsWindowEnabled() != FALSE;
    EXPECT_EQ(d.StartCheck().GetCheck(), BST_UNCHECKED) << "cleared whatever the schedule says";
    // Called directly, this writes the controls into the dialog's copy without closing it, so the
    // Cancel that follows can show the caller's schedule untouched.
    validated = d.ValidateSchedule();
  };
  EXPECT_FALSE(dialog.Prompt(schedule, true));
  EXPECT_EQ(start, CTime(2026, 12, 27, 11, 0, 0));
  EXPECT_EQ(stop, CTime(2026, 12, 27, 12, 0, 0)) << "the stored stop was not later";
  EXPECT_FALSE(startEnabled);
  // Neither end is scheduled here, so no time is compared with the clock.
  EXPECT_TRUE(validated);
  EXPECT_FALSE(dialog.GetSchedule().GetStartOn()) << "OK stores the start off";
  EXPECT_TRUE(schedule.GetStartOn()) << "Cancel: the caller's schedule is unchanged";
  EXPECT_EQ(schedule.GetStartTime().GetHour(), 9);
}

TEST_F(ScheduleDialogTest, ValidationAgainstTheClock) {
  struct Case {
    bool startOn;
    bool stopOn;
    CTime start;
    CTime stop;
    bool valid;
    const char* message;
  };
  // The clock stands at 10:20:30, which makes this 10:19:30 and the next one 10:30:30.
  const CTime minuteAgo = kNow - CTimeSpan(60);
  const CTime later = kNow + CTimeSpan(600);
  // The refused cases cover both an equal and an earlier time for each comparison. The accepted
  // ones show that an end which is switched off may lie in the past, and that one second past the
  // limit is enough.
  const Case cases[] = {
      {true, false, minuteAgo, later, false, "Error, the start time already passed"},
      {true, true, kNow, later, false, "Error, the start time already passed"},
      {true, true, later, later, false, "Error, the stop time is set to be before or same as the start time."},
      {true, true, later, later - CTimeSpan(1), false,
       "Error, the stop time is set to be before or same as the start time."},
      {false, true, later, kNow, false, "Error, the stop time already passed"},
      {false, true, later, minuteAgo, false, "Error, the stop time already passed"},
      {false, false, minuteAgo, minuteAgo, true, nullptr},
      {true, true, later, later + CTimeSpan(1), true, nullptr},
      {true, false, later, minuteAgo, true, nullptr},
      {false, true, minuteAgo, kNow + CTimeSpan(1), true, nullptr},
  };
  // One open dialog serves all the cases, since ValidateSchedule reports its result without ending
  // it.
  Scripted dialog;
  dialog.act = [&](Scripted& d) {
    for (const Case& c : cases) {
      // Messages would otherwise pile up from case to case and spoil the comparison below.
      messages.clear();
      d.StartCheck().SetCheck(c.startOn ? BST_CHECKED : BST_UNCHECKED);
      d.StopCheck().SetCheck(c.stopOn ? BST_CHECKED : BST_UNCHECKED);
      d.ShowStart(c.start);
      d.ShowStop(c.stop);
      // Names the failing case by its times, for example "10:19:30-10:30:30".
      std::string which = std::string(c.start.Format("%H:%M:%S").c_str()) + "-" + c.stop.Format("%H:%M:%S").c_str();
      EXPECT_EQ(d.ValidateSchedule(), c.valid) << which;
      EXPECT_EQ(messages, c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{})
          << which;
      // The shown dates are written whether or not the flags are set.
      EXPECT_EQ(d.GetSchedule().GetStartTime().GetMinute(), c.start.GetMinute()) << which;
      // The times in the table differ in minutes or seconds, so one field is enough to tell that
      // the picker's value arrived.
      EXPECT_EQ(d.GetSchedule().GetStopTime().GetSecond(), c.stop.GetSecond()) << which;
      EXPECT_EQ(d.GetSchedule().GetStartOn(), c.startOn);
    }
  };
  CScheduler schedule;
  EXPECT_FALSE(dialog.Prompt(schedule, false));
}

TEST_F(ScheduleDialogTest, SetStopTimeAndCancelAfterARefusedOk) {
  CScheduler schedule;
  Stamp(schedule.GetStartTime(), CTime(2026, 12, 28, 8, 30, 0));
  Scripted dialog;
  CTime stop;
  dialog.act = [&](Scripted& d) {
    mfc::testing::Choose(&d.Durations(), 4);  // "15 Minutes"
    // Sent, not posted, so the handler has set the stop before the next line reads it. Item 4 adds
    // 15 minutes to 08:30, which gives 08:45.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(kSetStopTimeId, BN_CLICKED), 0);
    stop = d.GetStopTimeFromControl();
    // A refused OK keeps the dialog open and its copy edited.
    d.StartCheck().SetCheck(BST_CHECKED);
    d.ShowStart(kNow - CTimeSpan(60));
    // The start is now 10:19:30 and switched on, so OnOK refuses and control comes back here with
    // the dialog still open.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  // Had the OK been taken, the dialog would have ended with it.
  EXPECT_FALSE(dialog.Prompt(schedule, false));
  EXPECT_EQ(stop, CTime(2026, 12, 28, 8, 45, 0)) << "the start clear does not matter";
  EXPECT_EQ(messages, std::vector<std::string>{"Error, the start time already passed"});
  // ValidateSchedule stored the flag before it refused the time, so the dialog's copy has it and
  // the caller's schedule does not.
  EXPECT_TRUE(dialog.GetSchedule().GetStartOn());
  EXPECT_FALSE(schedule.GetStartOn()) << "the caller's schedule is unchanged";
  EXPECT_EQ(schedule.GetStartTime().GetDay(), 28);
  EXPECT_EQ(schedule.GetStartTime().GetHour(), 8);
}

TEST_F(ScheduleDialogTest, OkHandsTheScheduleBack) {
  CScheduler schedule;
  class Accepting : public Scripted {
   public:
    BOOL OnInitDialog() override {
      // Calls the dialog's own version and skips the one in Scripted, which would post a Cancel.
      // The fixed clock still applies.
      CScheduleDialog::OnInitDialog();
      mStopCheck.SetCheck(BST_CHECKED);
      // SetCheck sends no click notification, so the handler that enables the stop controls is
      // called by hand.
      OnCheckSetstop();
      PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return TRUE;
    }
  } dialog;
  EXPECT_TRUE(dialog.Prompt(schedule, false));
  EXPECT_TRUE(schedule.GetStopOn());
  EXPECT_FALSE(schedule.GetStartOn());
  // The defaults pass the check: with the start off, the stop at 12:00 only has to be later than
  // 10:20:30. The start of 11:00 is handed back although it is switched off.
  EXPECT_EQ(schedule.GetStopTime().GetHour(), 12);
  EXPECT_EQ(schedule.GetStartTime().GetHour(), 11);
}

}  // namespace
