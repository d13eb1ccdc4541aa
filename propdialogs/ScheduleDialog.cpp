/*
 * Lets the user choose when a recording starts and stops, working on mSchedule, a copy of the
 * caller's schedule. Prompt copies the schedule in, OnInitDialog turns it into picker times and
 * check marks, and OK has ValidateSchedule read the controls back. Until then the user's edits
 * live only in the controls. The start must be set up before the stop, since the default stop and
 * the duration button both count from the start pickers.
 */
#include "propdialogs/ScheduleDialog.h"

#include <ctime>

#include "propdialogs/DialogTemplates.h"

// A row's position is its index in the combo box, and OnButtonSetduration looks up the hours and
// minutes by that index. Reordering the rows also changes what the default selection in
// OnInitDialog means.
const CScheduleDialog::SDuration CScheduleDialog::kDurations[10] = {
    {"1 Minute", 0, 1},    {"2 Minutes", 0, 2}, {"5 Minutes", 0, 5}, {"10 Minutes", 0, 10}, {"15 Minutes", 0, 15},
    {"30 Minutes", 0, 30}, {"1 Hour", 1, 0},    {"2 Hours", 2, 0},   {"3 Hours", 3, 0},     {"4 Hours", 4, 0},
};

BEGIN_MESSAGE_MAP(CScheduleDialog, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_BN_CLICKED(kStartCheckId, OnCheckSetstart)
ON_BN_CLICKED(kStopCheckId, OnCheckSetstop)
ON_BN_CLICKED(kSetStopTimeId, OnButtonSetduration)
ON_NOTIFY(DTN_DATETIMECHANGE, kStartDateId, OnDatetimechangeDatetimepickerStartdate)
ON_NOTIFY(DTN_DATETIMECHANGE, kStartTimeId, OnDatetimechangeDatetimepickerStarttime)
END_MESSAGE_MAP()

CScheduleDialog::CScheduleDialog(CWnd* parent) : CDialog(kScheduleDialogTemplate, parent) {}

CScheduleDialog::~CScheduleDialog() {
  if (m_hWnd != nullptr) DestroyWindow();
}

bool CScheduleDialog::PromptSchedule(CScheduler& schedule, bool recording) {
  CScheduleDialog dialog;
  return dialog.Prompt(schedule, recording);
}

bool CScheduleDialog::Prompt(CScheduler& schedule, bool recording) {
  SetSchedule(schedule);
  SetRecording(recording);
  // Cancel, the close box and a DoModal that fails all leave here, before the caller's schedule is
  // touched.
  if (DoModal() != IDOK) return false;
  schedule = mSchedule;
  return true;
}

CTime CScheduleDialog::GetNow() { return CTime::GetCurrentTime(); }

void CScheduleDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kSetStopTimeId, mSetStopButton);
  DDX_Control(dx, kDurationListId, mDurationList);
  DDX_Control(dx, kStopTimeId, mStopTime);
  DDX_Control(dx, kStopDateId, mStopDate);
  DDX_Control(dx, kStopCheckId, mStopCheck);
  DDX_Control(dx, kStartTimeId, mStartTime);
  DDX_Control(dx, kStartDateId, mStartDate);
  DDX_Control(dx, kStartCheckId, mStartCheck);
}

BOOL CScheduleDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (mDurationList.GetCount() == 0)
    for (const SDuration& d : kDurations) mDurationList.AddString(d.text);
  SetInitialStart();
  SetInitialStop();
  // Item 6 is "1 Hour", the same length as the default stop.
  mDurationList.SetCurSel(6);
  return TRUE;
}

bool CScheduleDialog::ToTime(const CPersistDateTime& from, CTime& when) {
  // The month is checked before GetMonthLength is asked about it, and a zeroed date already fails
  // on its year. CTime is thus built only from fields in range.
  if (from.GetYear() < 1970 || from.GetMonth() < 1 || from.GetMonth() > 12 || from.GetDay() < 1 ||
      from.GetDay() > CPersistDateTime::GetMonthLength(from.GetYear(), from.GetMonth()) || from.GetHour() > 23 ||
      from.GetMinute() > 59 || from.GetSecond() > 59)
    return false;
  when = CTime(from.GetYear(), from.GetMonth(), from.GetDay(), from.GetHour(), from.GetMinute(), from.GetSecond());
  // A CTime of -1 means that the fields could not be converted to a local time.
  return when.GetTime() != static_cast<time_t>(-1);
}

void CScheduleDialog::Show(CDateTimeCtrl& date, CDateTimeCtrl& time, const CTime& when) {
  date.SetTime(&when);
  time.SetTime(&when);
}

CTime CScheduleDialog::Combine(CDateTimeCtrl& date, CDateTimeCtrl& time) {
  CTime day;
  CTime clock;
  date.GetTime(day);
  time.GetTime(clock);
  return CTime(day.GetYear(), day.GetMonth(), day.GetDay(), clock.GetHour(), clock.GetMinute(), clock.GetSecond());
}

void CScheduleDialog::Store(CPersistDateTime& into, const CTime& when) {
  into.SetYear(static_cast<USHORT>(when.GetYear()));
  into.SetMonth(static_cast<unsigned char>(when.GetMonth()));
  into.SetDay(static_cast<unsigned char>(when.GetDay()));
  into.SetHour(static_cast<USHORT>(when.GetHour()));
  into.SetMinute(static_cast<unsigned char>(when.GetMinute()));
  into.SetSecond(static_cast<unsigned char>(when.GetSecond()));
}

CTime CScheduleDialog::GetStartTimeFromControl() { return Combine(mStartDate, mStartTime); }
CTime CScheduleDialog::GetStopTimeFromControl() { return Combine(mStopDate, mStopTime); }

void CScheduleDialog::EnableStart(bool enable) {
  mStartDate.EnableWindow(enable);
  mStartTime.EnableWindow(enable);
}

void CScheduleDialog::EnableStop(bool enable) {
  mStopDate.EnableWindow(enable);
  mStopTime.EnableWindow(enable);
  mSetStopButton.EnableWindow(enable);
  mDurationList.EnableWindow(enable);
}

void CScheduleDialog::SetInitialStart() {
  CTime now = GetNow();
  CTime start;
  if (!ToTime(mSchedule.GetStartTime(), start) || start < now) {
    // The next full hour.
    start = now + CTimeSpan(3600);
    // At 10:20:30 the sum is 11:20:30, and taking off 20 * 60 + 30 = 1230 seconds leaves 11:00:00.
    // At exactly 10:00:00 nothing is taken off, which gives 11:00:00 again.
    start -= CTimeSpan(start.GetMinute() * 60 + start.GetSecond());
  }
  Show(mStartDate, mStartTime, start);
  if (mRecording) {
    // The cleared box makes ValidateSchedule store the start as off and measure the stop against
    // the clock.
    mStartCheck.SetCheck(BST_UNCHECKED);
    mStartCheck.EnableWindow(FALSE);
    EnableStart(false);
  } else {
    bool on = mSchedule.GetStartOn();
    mStartCheck.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    EnableStart(on);
    mSetStopButton.EnableWindow(on);
    mDurationList.EnableWindow(on);
  }
}

void CScheduleDialog::SetInitialStop() {
  CTime start = GetStartTimeFromControl();
  CTime stop;
  // A start that was moved forward can overtake the stored stop: with the start at 11:00 and a
  // stored stop of 10:00, the pickers show 12:00.
  if (!ToTime(mSchedule.GetStopTime(), stop) || stop <= start) stop = start + CTimeSpan(3600);
  Show(mStopDate, mStopTime, stop);
  bool on = mSchedule.GetStopOn();
  mStopCheck.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
  EnableStop(on);
}

void CScheduleDialog::SetDuration(int hours, int minutes) {
  CTime stop = GetStartTimeFromControl() + CTimeSpan(hours * 3600 + minutes * 60);
  Show(mStopDate, mStopTime, stop);
}

void CScheduleDialog::OnCheckSetstart() { EnableStart(mStartCheck.GetCheck() == BST_CHECKED); }
void CScheduleDialog::OnCheckSetstop() { EnableStop(mStopCheck.GetCheck() == BST_CHECKED); }

void CScheduleDialog::OnButtonSetduration() {
  int index = mDurationList.GetCurSel();
  // With nothing selected GetCurSel returns CB_ERR, which is -1, and the stop stays as it is.
  if (index < 0 || index >= static_cast<int>(std::size(kDurations))) return;
  SetDuration(kDurations[index].hours, kDurations[index].minutes);
}

// Moving the start leaves the stop where it was; a stop that is then no longer later is caught by
// ValidateSchedule.
void CScheduleDialog::OnDatetimechangeDatetimepickerStarttime(NMHDR*, LRESULT* result) { *result = 0; }

bool CScheduleDialog::ValidateSchedule() {
  // The flags and times are written before any check, so a refused OK leaves the edits in
  // mSchedule. The caller sees none of them, because Prompt copies back only after IDOK.
  mSchedule.SetStartOn(mStartCheck.GetCheck() == BST_CHECKED);
  mSchedule.SetStopOn(mStopCheck.GetCheck() == BST_CHECKED);
  CTime now = GetNow();
  CTime start = GetStartTimeFromControl();
  CTime stop = GetStopTimeFromControl();
  Store(mSchedule.GetStartTime(), start);
  Store(mSchedule.GetStopTime(), stop);
  CTime after;
  const char* message = nullptr;
  // The stop has to lie beyond the start if that is scheduled, otherwise beyond the present. Equal
  // times are refused: a start at 10:30:30 needs a stop at 10:30:31 or later.
  if (mSchedule.GetStartOn()) {
    if (start <= now) {
      AfxMessageBox("Error, the start time already passed", MB_OK);
      return false;
    }
    after = start;
    message = "Error, the stop time is set to be before or same as the start time.";
  } else {
    after = now;
    message = "Error, the stop time already passed";
  }
  if (mSchedule.GetStopOn() && stop <= after) {
    AfxMessageBox(message, MB_OK);
    return false;
  }
  return true;
}

void CScheduleDialog::OnOK() {
  // Without the base call the modal loop goes on and the dialog stays open for a correction.
  if (ValidateSchedule()) CDialog::OnOK();
}

void CScheduleDialog::OnClose() { CDialog::OnClose(); }
void CScheduleDialog::OnDestroy() { CDialog::OnDestroy(); }
