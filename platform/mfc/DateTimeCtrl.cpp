/*
 * Shows one local time through a toolkit date or time picker set in a panel, and tells the parent
 * when the user changes it. The panel holds the whole time and is the source for reads; the picker
 * holds just the part on screen. Writes by the program go through Display, which mutes the
 * picker's events, while a user's change is merged by Take before the parent is notified. Events
 * are bound in a separate step, which needs a slot that already has its toolkit window and handle.
 */
#include "platform/mfc/DateTimeCtrl.h"

#include <wx/datectrl.h>
#include <wx/panel.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/timectrl.h>

#include <algorithm>

#include "platform/mfc/WndInternal.h"

namespace {

// The toolkit's date or time picker inside a panel that keeps the whole time.
class DateTimeView : public wxPanel {
 public:
  DateTimeView(wxWindow* parent, int id, const wxRect& r, bool timeOnly)
      : wxPanel(parent, id, r.GetPosition(), r.GetSize()), timeOnly_(timeOnly) {
    value = CTime::GetCurrentTime();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (timeOnly) {
      time_ = new wxTimePickerCtrl(this, wxID_ANY);
      sizer->Add(time_, 1, wxEXPAND);
    } else {
      date_ = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                   wxDP_DROPDOWN | wxDP_SHOWCENTURY);
      sizer->Add(date_, 1, wxEXPAND);
    }
    SetSizer(sizer);
    Show();
    Display(value);
  }

  CTime value;

  // Stores the time first, then sets whichever picker exists. While quiet_ is set, Take refuses a
  // change event that arrives from SetValue, so the program's own change is not reported as the
  // user's.
  void Display(const CTime& t) {
    value = t;
    wxDateTime d(static_cast<time_t>(t.GetTime()));
    quiet_ = true;
    if (time_ != nullptr) time_->SetValue(d);
    if (date_ != nullptr) date_->SetValue(d);
    quiet_ = false;
  }
  // The user's change: the shown part taken into the whole time.
  bool Take() {
    if (quiet_) return false;
    // Starting from the stored fields keeps the hidden part: with 5 March 14:30:00 stored, picking
    // 9 March gives 9 March 14:30:00.
    int year = value.GetYear(), month = value.GetMonth(), day = value.GetDay();
    int hour = value.GetHour(), minute = value.GetMinute(), second = value.GetSecond();
    if (time_ != nullptr) {
      time_->GetTime(&hour, &minute, &second);
    } else {
      wxDateTime d = date_->GetValue();
      if (!d.IsValid()) return false;
      year = d.GetYear();
      // wxDateTime counts months from 0 and CTime from 1, so March arrives as 2 and is stored as
      // 3.
      month = static_cast<int>(d.GetMonth()) + 1;
      day = d.GetDay();
    }
    value = CTime(year, month, day, hour, minute, second);
    return true;
  }
  wxWindow* Picker() const { return time_ != nullptr ? static_cast<wxWindow*>(time_) : date_; }
  bool TimeOnly() const { return timeOnly_; }

 private:
  bool timeOnly_;
  bool quiet_ = false;
  // The constructor sets exactly one of these two pointers, and the other methods choose their
  // branch by which one is null.
  wxTimePickerCtrl* time_ = nullptr;
  wxDatePickerCtrl* date_ = nullptr;
};

DateTimeView* ViewOf(const CWnd* w) { return dynamic_cast<DateTimeView*>(w->GetWx()); }

}  // namespace

namespace mfc_internal {

wxWindow* CreateDateTimeControl(const CREATESTRUCT& cs, UINT id, wxWindow* parent, CWnd** object) {
  wxRect r(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
  // DTS_TIMEFORMAT has two bits, one of them shared with DTS_UPDOWN, so the whole value is
  // compared; DTS_UPDOWN alone still gives a date picker.
  bool timeOnly = (static_cast<DWORD>(cs.style) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
  if (object != nullptr) *object = new CDateTimeCtrl;
  return new DateTimeView(parent, static_cast<int>(static_cast<WORD>(id)), r, timeOnly);
}

void BindDateTimeEvents(WindowSlot* slot) {
  auto* view = dynamic_cast<DateTimeView*>(slot->wx);
  if (view == nullptr) return;
  HWND h = slot->hwnd;
  auto changed = [view, h](wxEvent&) {
    // The new value is stored before the parent hears of it, so a GetTime call made from its
    // handler already returns the changed time.
    if (!view->Take()) return;
    NMDATETIMECHANGE info{};
    info.nmhdr.code = DTN_DATETIMECHANGE;
    info.dwFlags = GDT_VALID;
    info.time = view->value.GetTime();
    NotifyParent(h, &info.nmhdr);
  };
  if (view->TimeOnly())
    view->Picker()->Bind(wxEVT_TIME_CHANGED, changed);
  else
    view->Picker()->Bind(wxEVT_DATE_CHANGED, changed);
}

}  // namespace mfc_internal

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SysDateTimePick32", "", style, rect, parent, id);
}

BOOL CDateTimeCtrl::SetTime(const CTime* time) {
  DateTimeView* view = ViewOf(this);
  if (view == nullptr || time == nullptr) return FALSE;
  view->Display(*time);
  return TRUE;
}

DWORD CDateTimeCtrl::GetTime(CTime& time) const {
  DateTimeView* view = ViewOf(this);
  if (view == nullptr) return static_cast<DWORD>(GDT_ERROR);
  time = view->value;
  return GDT_VALID;
}
