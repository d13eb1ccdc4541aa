// The dialog "Schedule Recording": when a timed recording starts and stops.
// It edits its own copy of a schedule with a date and a time picker for each
// end, a check box for each, and a list of durations that sets the stop a
// fixed time after the start; OK checks the schedule against the clock and
// only then hands it back. With the recording flag set (the recorder runs
// already) the start cannot be scheduled.
#pragma once

#include "datakit/Scheduler.h"
#include "platform/mfc/Windows.h"

class CScheduleDialog : public CDialog {
 public:
  explicit CScheduleDialog(CWnd* parent = nullptr);
  ~CScheduleDialog() override;

  // Runs the dialog with no parent; on OK the edited schedule is assigned to
  // the caller's (no change codes) and the answer is true; otherwise the
  // caller's schedule stays as it was.
  static bool PromptSchedule(CScheduler& schedule, bool recording);
  // The same on this dialog object.
  bool Prompt(CScheduler& schedule, bool recording);

  void SetSchedule(const CScheduler& schedule) { mSchedule = schedule; }
  void SetRecording(bool recording) { mRecording = recording; }
  CScheduler& GetSchedule() { return mSchedule; }

  void SetInitialStart();
  void SetInitialStop();
  // The date of the date picker with the time of the time picker, local.
  CTime GetStartTimeFromControl();
  CTime GetStopTimeFromControl();
  // Shows the start plus the hours and minutes as the stop.
  void SetDuration(int hours, int minutes);
  // Writes the shown times and flags into the schedule and checks them;
  // false (after telling the user why) when they cannot be kept.
  bool ValidateSchedule();
  // A local time into a stored date and time, through the setters in the
  // order year, month, day, hour, minute, second.
  static void Store(CPersistDateTime& into, const CTime& when);
  // The stored date and time as a local time; false when they make none (a
  // new schedule holds zeros).
  static bool ToTime(const CPersistDateTime& from, CTime& when);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The durations of the list: hours and minutes of each item.
  struct SDuration {
    const char* text;
    int hours;
    int minutes;
  };
  static const SDuration kDurations[10];

 protected:
  // The clock (tests give their own).
  virtual CTime GetNow();
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCheckSetstart();
  afx_msg void OnCheckSetstop();
  afx_msg void OnButtonSetduration();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnDatetimechangeDatetimepickerStarttime(NMHDR* header, LRESULT* result);
  afx_msg void OnDatetimechangeDatetimepickerStartdate(NMHDR* header, LRESULT* result) {
    OnDatetimechangeDatetimepickerStarttime(header, result);
  }
  void EnableStart(bool enable);
  void EnableStop(bool enable);
  static void Show(CDateTimeCtrl& date, CDateTimeCtrl& time, const CTime& when);
  static CTime Combine(CDateTimeCtrl& date, CDateTimeCtrl& time);

  CScheduler mSchedule;
  bool mRecording = false;
  CButton mSetStopButton;
  CComboBox mDurationList;
  CDateTimeCtrl mStopTime;
  CDateTimeCtrl mStopDate;
  CButton mStopCheck;
  CDateTimeCtrl mStartTime;
  CDateTimeCtrl mStartDate;
  CButton mStartCheck;

  DECLARE_MESSAGE_MAP()
};
