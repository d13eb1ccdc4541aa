/*
 * Builds the templates of the schedule and properties dialogs in code and registers both during
 * static initialization. The dialog constructors name a template only by its id, so registration
 * has to come before either dialog is opened.
 */
#include "propdialogs/DialogTemplates.h"

namespace {

constexpr DWORD kModalDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kDatePicker = DTS_SHORTDATEFORMAT | WS_TABSTOP | WS_VISIBLE;
// DTS_UPDOWN gives the time picker an up-down control where the date picker drops down a calendar.
constexpr DWORD kTimePicker = DTS_TIMEFORMAT | DTS_UPDOWN | WS_TABSTOP | WS_VISIBLE;

bool Register() {
  DialogTemplate schedule;
  schedule.id = kScheduleDialogTemplate;
  schedule.style = kModalDialog;
  // Sizes and positions are in dialog units, which scale with the dialog font, not in pixels.
  schedule.cx = 336;
  schedule.cy = 135;
  schedule.caption = "Schedule Recording";
  // The order of the items is also the tab order. Items with id -1 are never looked up by the
  // dialog code. The combo box height of 126 includes its dropped-down list.
  schedule.items = {
      dlg::DefPushButton("OK", IDOK, 279, 114, 50, 14),
      dlg::PushButton("Cancel", IDCANCEL, 208, 114, 50, 14),
      dlg::GroupBox("", -1, 7, 7, 322, 33),
      dlg::GroupBox("", -1, 7, 44, 322, 58),
      dlg::AutoCheckBox("Set Recording Start", kStartCheckId, 14, 7, 78, 10, WS_TABSTOP),
      dlg::AutoCheckBox("Set Recording Stop", kStopCheckId, 13, 44, 78, 10, WS_TABSTOP),
      dlg::RText("Date", kStartDateLabelId, 38, 22, 27, 8),
      dlg::RText("Time", kStartTimeLabelId, 188, 22, 27, 8),
      dlg::Control("", kStartDateId, "SysDateTimePick32", kDatePicker, 70, 19, 100, 15),
      dlg::Control("", kStartTimeId, "SysDateTimePick32", kTimePicker, 220, 19, 100, 15),
      dlg::RText("Date", kStopDateLabelId, 38, 60, 27, 8),
      dlg::RText("Time", kStopTimeLabelId, 188, 60, 27, 8),
      dlg::Control("", kStopDateId, "SysDateTimePick32", kDatePicker, 70, 57, 100, 15),
      dlg::Control("", kStopTimeId, "SysDateTimePick32", kTimePicker, 220, 57, 100, 15),
      dlg::RText("Duration", -1, 24, 84, 41, 8),
      dlg::ComboBox(kDurationListId, 70, 83, 99, 126, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      dlg::PushButton("Set Stop Time", kSetStopTimeId, 174, 83, 50, 14),
  };
  RegisterDialogTemplate(schedule);

  DialogTemplate properties;
  properties.id = kDataPropertiesDialogTemplate;
  properties.style = kModalDialog;
  properties.cx = 198;
  properties.cy = 222;
  properties.caption = "Properties";
  // With LVS_OWNERDATA the list view stores no row texts and asks for them when it draws.
  properties.items = {
      dlg::DefPushButton("OK", IDOK, 141, 201, 50, 14),
      dlg::Control("", kPropertiesListId, "SysListView32",
                   LVS_REPORT | LVS_OWNERDATA | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 6, 184, 188),
  };
  RegisterDialogTemplate(properties);
  return true;
}

// The variable exists for its initializer: the bool returned by Register gives static
// initialization something to assign.
[[maybe_unused]] const bool kRegistered = Register();

}  // namespace
