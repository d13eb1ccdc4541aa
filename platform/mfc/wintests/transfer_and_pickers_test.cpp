/*
 * Checks three separate services: date and time pickers, registered data formats with drag and
 * drop, and tool tips a window supplies for its own parts. The pickers are changed once by the
 * program and once through toolkit events that stand for the user, and the host logs the
 * notifications. The drag runs through a hook instead of a pointer, which passes the source's data
 * to a drop target and returns its answer. The tips are asked for by position, so no mouse is
 * needed either.
 */
#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;

class PickerHost : public CFrameWnd {
 public:
  std::vector<time_t> changes;
  // The NMHDR is the head of the larger NMDATETIMECHANGE, so the cast gets at the new time. Both
  // pickers report here, in the order of their changes.
  void OnChange(NMHDR* h, LRESULT* r) {
    changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(h)->time);
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PickerHost, CFrameWnd)
ON_NOTIFY(DTN_DATETIMECHANGE, 710, OnChange)
ON_NOTIFY(DTN_DATETIMECHANGE, 711, OnChange)
END_MESSAGE_MAP()

template <class Picker>
Picker* Inner(CWnd& w) {
  // The toolkit's control is looked for among the children of the wrapper's window; the first of
  // the wanted type is returned, or null if there is none.
  for (wxWindow* child : w.GetWx()->GetChildren())
    if (auto* p = dynamic_cast<Picker*>(child)) return p;
  return nullptr;
}

TEST(DateTimePicker, KeepsTheWholeTimeAndNotifiesTheUsersChange) {
  auto* host = new PickerHost;
  ASSERT_TRUE(host->Create(nullptr, "Pickers", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 120)));
  CDateTimeCtrl date;
  CDateTimeCtrl time;
  ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT, CRect(0, 0, 140, 24), host, 710));
  ASSERT_TRUE(time.Create(WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, CRect(150, 0, 290, 24), host, 711));
  const CTime when(2027, 3, 14, 15, 9, 26);
  ASSERT_TRUE(date.SetTime(&when));
  ASSERT_TRUE(time.SetTime(&when));
  // The refused null must leave the time alone: GetTime right after it is still valid and equal to
  // when.
  EXPECT_FALSE(date.SetTime(nullptr));
  CTime back;
  EXPECT_EQ(date.GetTime(back), static_cast<DWORD>(GDT_VALID));
  EXPECT_EQ(back, when) << "the clock time is kept by the date picker";
  EXPECT_TRUE(host->changes.empty()) << "a change by the program is not announced";

  // The user picks another day, then another clock time.
  auto* dayPicker = Inner<wxDatePickerCtrl>(date);
  ASSERT_NE(dayPicker, nullptr);
  // SetValue sends no event in wxWidgets, so the test builds the event and hands it to the control
  // itself, as a choice by the user would.
  dayPicker->SetValue(wxDateTime(20, wxDateTime::Apr, 2027));
  wxDateEvent dayEvent(dayPicker, dayPicker->GetValue(), wxEVT_DATE_CHANGED);
  dayPicker->ProcessWindowEvent(dayEvent);
  ASSERT_EQ(host->changes.size(), 1u);
  // The day is the new one and 15:09:26 still comes from SetTime, though the date picker does not
  // show it.
  EXPECT_EQ(CTime(host->changes[0]), CTime(2027, 4, 20, 15, 9, 26));
  auto* clock = Inner<wxTimePickerCtrl>(time);
  ASSERT_NE(clock, nullptr);
  clock->SetTime(7, 45, 0);
  wxDateEvent clockEvent(clock, clock->GetValue(), wxEVT_TIME_CHANGED);
  clock->ProcessWindowEvent(clockEvent);
  ASSERT_EQ(host->changes.size(), 2u);
  time.GetTime(back);
  EXPECT_EQ(back, CTime(2027, 3, 14, 7, 45, 0)) << "the date is kept by the time picker";
  host->DestroyWindow();
}

class Target : public COleDropTarget {
 public:
  DROPEFFECT answer = DROPEFFECT_COPY;
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    // The null test comes first, and format must be set before a drag, as it is what the data is
    // searched for.
    seen = data != nullptr && data->IsDataAvailable(format);
    return answer;
  }
  CLIPFORMAT format = 0;
  bool seen = false;
};

TEST(DataTransfer, FormatsBlocksAndDrags) {
  UINT format = RegisterClipboardFormat("Test Transfer");
  // Registered formats are numbered from 0xC000, above the predefined ones.
  EXPECT_GE(format, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("TEST transfer"), format) << "names compare without case";
  EXPECT_NE(RegisterClipboardFormat("Other Transfer"), format);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  char name[8] = {};
  // Eight bytes hold seven characters and the null, so "Test Transfer" is cut to "Test Tr" and 7
  // is returned.
  EXPECT_EQ(GetClipboardFormatName(format, name, sizeof name), 7);
  EXPECT_STREQ(name, "Test Tr");
  EXPECT_EQ(GetClipboardFormatName(12, name, sizeof name), 0);

  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 4);
  ASSERT_EQ(GlobalSize(block), 4u);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);
  COleDataSource source;
  // The test does not free block after handing it over; it frees just the copy it gets back below.
  source.CacheGlobalData(static_cast<CLIPFORMAT>(format), block);
  HGLOBAL copy = source.GetData().GetGlobalData(static_cast<CLIPFORMAT>(format));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(GlobalLock(copy), "abcd", 4), 0);
  GlobalUnlock(copy);
  GlobalFree(copy);
  EXPECT_EQ(source.GetData().GetGlobalData(static_cast<CLIPFORMAT>(format + 1)), nullptr);

  auto* host = new CFrameWnd;
  ASSERT_TRUE(host->Create(nullptr, "Drop", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
  Target target;
  target.format = static_cast<CLIPFORMAT>(format);
  EXPECT_TRUE(target.Register(host));
  // The hook holds references to locals of this test, so it has to be removed before they go out
  // of scope.
  SetDragDropHook([&](const COleDataObject& data, DROPEFFECT allowed) {
    EXPECT_EQ(CurrentDragData(), &data) << "the drag of this process is readable during it";
    // A copy, because the data comes in as const and OnDragOver takes a pointer it may write
    // through.
    COleDataObject over = data;
    return target.OnDragOver(host, &over, 0, CPoint(5, 5)) & allowed;
  });
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
  EXPECT_TRUE(target.seen);
  target.answer = DROPEFFECT_LINK;
  // The target answers link, but only copy is allowed; the two share no bit, so the mask gives
  // none.
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_NONE) << "an effect not allowed is none";
  EXPECT_EQ(CurrentDragData(), nullptr);
  SetDragDropHook(nullptr);
  target.Revoke();
  host->DestroyWindow();
}

class TippedList : public CListCtrl {
 public:
  // Gives a row its own tool id, row + 100, or -1 where there is no row. LPSTR_TEXTCALLBACK puts
  // off the text: it is asked for with TTN_NEEDTEXT, and OnTip takes the 100 off again, so id 101
  // becomes "row 1".
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override {
    int row = HitTest(point);
    if (row < 0) return -1;
    info->lpszText = LPSTR_TEXTCALLBACK;
    return row + 100;
  }
  BOOL OnTip(UINT, NMHDR* h, LRESULT*) {
    auto* tip = reinterpret_cast<NMTTDISPINFO*>(h);
    std::snprintf(tip->szText, sizeof tip->szText, "row %d", static_cast<int>(h->idFrom) - 100);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

// The range spans all ids, because they depend on the row.
BEGIN_MESSAGE_MAP(TippedList, CListCtrl)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnTip)
END_MESSAGE_MAP()

TEST(ToolTips, AWindowAnswersForItsOwnParts) {
  auto* host = new CFrameWnd;
  ASSERT_TRUE(host->Create(nullptr, "Tips", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  TippedList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), host, 712));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
  list.InsertItem(0, "first");
  list.InsertItem(1, "second");
  Settle();
  CRect second;
  ASSERT_TRUE(list.GetItemRect(1, &second, LVIR_BOUNDS));
  EXPECT_EQ(list.TrackToolTip(second.CenterPoint()), "") << "tips are off until enabled";
  list.EnableToolTips(TRUE);
  EXPECT_EQ(list.TrackToolTip(second.CenterPoint()), "row 1");
  // 60 pixels below the last row the hit test finds no row, so no text is asked for.
  EXPECT_EQ(list.TrackToolTip(CPoint(5, second.bottom + 60)), "") << "no tool there";
  host->DestroyWindow();
}

}  // namespace
