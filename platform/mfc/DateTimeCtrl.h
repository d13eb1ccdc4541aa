// The date and time picker: one local time, shown as its date (short date
// with a drop-down calendar) or, with DTS_TIMEFORMAT, as its clock time. The
// part the control does not show is kept as it was set. A change by the user
// sends DTN_DATETIMECHANGE (NMDATETIMECHANGE) to the parent; a change by the
// program sends nothing.
#pragma once

#include "platform/mfc/Time.h"
#include "platform/mfc/Wnd.h"

#define DTS_SHORTDATEFORMAT 0x0000u
#define DTS_UPDOWN 0x0001u
#define DTS_SHOWNONE 0x0002u
#define DTS_LONGDATEFORMAT 0x0004u
#define DTS_TIMEFORMAT 0x0009u
#define DTN_FIRST (0u - 760u)
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID
  time_t time;
};

class CDateTimeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The whole local time; a null time is refused.
  BOOL SetTime(const CTime* time);
  BOOL SetTime(const CTime& time) { return SetTime(&time); }
  // GDT_VALID with the time, GDT_ERROR without a window.
  DWORD GetTime(CTime& time) const;
};
