/*
 * Drives list, tab, tree, image list, tooltip and combo controls through their MFC classes, then
 * checks the state they report and what their parent hears of it. ListHost is that parent: its
 * handlers append a line to a log, so a step is judged by clearing the log, acting and comparing.
 * Clicks are toolkit mouse events handed straight to the window behind a control, which makes
 * their effect visible as soon as the call returns. Custom-drawn and owner-drawn controls record
 * their draw calls, and those records are read after the host has been shown and Settle has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/testing/ToolkitTest.h"

namespace {

using mfc::testing::Settle;
constexpr int kList = 700;
constexpr int kTabs = 701;

// A list that colours its cells through custom draw, as a report view does.
class ColouredList : public CListCtrl {
 public:
  std::vector<int> subItemsDrawn;
  // Runs once per drawing stage. The answers to the early stages decide whether the control comes
  // back for single cells.
  void OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    // One answer serves both stages because CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW share a
    // value: at the list's prepaint it asks for items, at an item's prepaint for its cells.
    // Without it no cell stage would arrive and subItemsDrawn would stay empty.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT || draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      *result = CDRF_NOTIFYSUBITEMDRAW;
      return;
    }
    subItemsDrawn.push_back(draw->iSubItem);
    // The colour goes into the control's own structure, and CDRF_DODEFAULT then lets the control
    // draw the text with it: column 1 red, the others black.
    draw->clrText = draw->iSubItem == 1 ? RGB(255, 0, 0) : RGB(0, 0, 0);
    *result = CDRF_DODEFAULT;
  }
  DECLARE_MESSAGE_MAP()
};

// The notification is addressed to the parent; reflection hands it back to the list, so ListHost
// needs no entry for it.
BEGIN_MESSAGE_MAP(ColouredList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

class ListHost : public CFrameWnd {
 public:
  std::vector<std::string> log;
  // While true, OnChanging answers TRUE, which vetoes the state change.
  bool refuse = false;
  void OnChanging(NMHDR* h, LRESULT* result) {
    auto* info = reinterpret_cast<NMLISTVIEW*>(h);
    *result = refuse ? TRUE : FALSE;
    // Logged whether or not the change is refused, so a refusal shows as "changing" with no
    // "changed" after it.
    log.push_back("changing " + std::to_string(info->iItem));
  }
  void OnChanged(NMHDR* h, LRESULT*) {
    auto* info = reinterpret_cast<NMLISTVIEW*>(h);
    // States are written as decimal numbers, which is the form the expected strings have to use.
    log.push_back("changed " + std::to_string(info->iItem) + " " + std::to_string(info->uOldState) + "->" +
                  std::to_string(info->uNewState));
  }
  void OnClick(NMHDR* h, LRESULT*) {
    auto* info = reinterpret_cast<NMITEMACTIVATE*>(h);
    log.push_back("click " + std::to_string(info->iItem) + "," + std::to_string(info->iSubItem));
  }
  void OnTab(NMHDR*, LRESULT*) { log.push_back("tab"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListHost, CFrameWnd)
ON_NOTIFY(LVN_ITEMCHANGING, kList, OnChanging)
ON_NOTIFY(LVN_ITEMCHANGED, kList, OnChanged)
ON_NOTIFY(NM_CLICK, kList, OnClick)
ON_NOTIFY(TCN_SELCHANGE, kTabs, OnTab)
END_MESSAGE_MAP()

void ClickAt(CListCtrl& list, CPoint p) {
  // A report list has a header above its rows, so the child placed lowest is taken as the window
  // that holds the rows.
  wxWindow* rows = nullptr;
  for (wxWindow* child : list.GetWx()->GetChildren()) {
    if (rows == nullptr || child->GetPosition().y > rows->GetPosition().y) rows = child;
  }
  ASSERT_NE(rows, nullptr);
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  // The point comes in list coordinates and the event wants those of the rows window, so its top
  // is subtracted: with rows starting at 24, a y of 60 becomes 36. The x is passed on unchanged.
  down.SetPosition(wxPoint(p.x, p.y - rows->GetPosition().y));
  rows->ProcessWindowEvent(down);
}

TEST(CommonControls, ReportListKeepsRowsStatesAndNotifies) {
  auto* host = new ListHost;
  ASSERT_TRUE(host->Create(nullptr, "List", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  ColouredList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 250), host, kList));
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 150), 0);
  EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
  // Check boxes are state images, so from here on the item states carry an image index besides the
  // selection bits.
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  // Row i gets the size 100 * i and the data i + 10, so row 2 reads "200" and row 1 holds 11.
  for (int i = 0; i < 3; ++i) {
    int row = list.InsertItem(i, ("song " + std::to_string(i)).c_str());
    list.SetItemText(row, 1, std::to_string(100 * i).c_str());
    list.SetItemData(row, static_cast<DWORD_PTR>(i + 10));
  }
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(2, 1), "200");
  EXPECT_EQ(list.GetItemData(1), 11u);
  EXPECT_FALSE(list.GetCheck(0)) << "check boxes start unchecked";
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 2);
  char title[32] = {};
  // The header copies the title into the caller's buffer, so the mask, the pointer and the buffer
  // size must be set before GetItem.
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = title;
  item.cchTextMax = sizeof title;
  ASSERT_TRUE(header->GetItem(1, &item));
  EXPECT_STREQ(title, "Size");
  EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_RIGHT);

  // Filling the list may have notified already; clearing leaves just what the selection causes.
  host->log.clear();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // 4096 is state image 1, the unchecked box, shifted left by 12 bits; LVIS_SELECTED adds 2,
  // giving 4098.
  EXPECT_EQ(host->log, (std::vector<std::string>{"changing 1", "changed 1 4096->4098"}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  host->refuse = true;
  EXPECT_FALSE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED)) << "the parent refused the change";
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  host->refuse = false;

  host->ShowWindow(SW_SHOW);
  Settle(100);
  EXPECT_FALSE(list.subItemsDrawn.empty()) << "cells were coloured through custom draw";

  CRect second;
  // Index 2 is the third row. Its top plus 2 lies inside the row, and x = 160 lies past the first
  // column's 150 pixels, hence subitem 1 in the log.
  ASSERT_TRUE(list.GetItemRect(2, &second, LVIR_BOUNDS));
  host->log.clear();
  ClickAt(list, CPoint(160, second.top + 2));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2) << "a click selects the row and only it";
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  // Only the last entry is compared, because selecting the row logs its state changes as well.
  EXPECT_EQ(host->log.back(), "click 2,1");
  ClickAt(list, CPoint(5, second.top + 2));
  EXPECT_TRUE(list.GetCheck(2)) << "a click on the check box checks the row";

  // The old row 1 moves up to index 0. Once column 0 goes too, its size text "100" is what remains
  // at (0, 0).
  list.DeleteItem(0);
  EXPECT_EQ(list.GetItemText(0, 0), "song 1");
  list.DeleteColumn(0);
  EXPECT_EQ(list.GetItemText(0, 0), "100") << "the texts move with their columns";
  host->DestroyWindow();
}

TEST(CommonControls, TabsTreesImageListsAndTooltips) {
  auto* host = new ListHost;
  ASSERT_TRUE(host->Create(nullptr, "Tabs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), host, kTabs));
  tabs.InsertItem(0, "Audio");
  tabs.InsertItem(1, "Video");
  EXPECT_EQ(tabs.GetCurSel(), 0);
  // SetCurSel returns the previous selection, here tab 0.
  EXPECT_EQ(tabs.SetCurSel(1), 0);
  EXPECT_TRUE(host->log.empty()) << "a selection by the program is not announced";
  CRect display(0, 0, 300, 200);
  // FALSE turns the window's rectangle into the area below the tabs, TRUE does the reverse, so the
  // two calls must cancel out.
  tabs.AdjustRect(FALSE, &display);
  EXPECT_GT(display.top, 0);
  CRect back = display;
  tabs.AdjustRect(TRUE, &back);
  EXPECT_EQ(back, CRect(0, 0, 300, 200));
  CRect first;
  ASSERT_TRUE(tabs.GetItemRect(0, &first));
  // Tab 1 is current at this point, so a click on tab 0 is a real change and is announced.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetPosition(wxPoint(first.left + 3, first.top + 3));
  tabs.GetWx()->ProcessWindowEvent(down);
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(host->log, (std::vector<std::string>{"tab"}));

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 200), host, 702));
  HTREEITEM music = tree.InsertItem("Music");
  HTREEITEM rock = tree.InsertItem("Rock", music);
  // Inserted without a position, Jazz goes after Rock, so Rock stays the first child and Jazz is
  // its next sibling.
  tree.InsertItem("Jazz", music);
  tree.SetItemData(rock, 5);
  EXPECT_EQ(tree.GetRootItem(), music);
  EXPECT_EQ(tree.GetChildItem(music), rock);
  EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(rock)), "Jazz");
  EXPECT_EQ(tree.GetParentItem(rock), music);
  EXPECT_EQ(tree.GetParentItem(music), nullptr);
  EXPECT_EQ(tree.GetItemData(rock), 5u);
  EXPECT_EQ(tree.GetCount(), 3u);

  Picture strip;
  strip.width = 48;
  strip.height = 16;
  // Four bytes per pixel. Cut into images 16 wide, the 48 pixel strip gives 48 / 16 = 3. It has to
  // be registered before Create looks the number up.
  strip.bgra.assign(48 * 16 * 4, 255);
  RegisterBitmapResource(39001u, strip);
  CImageList images;
  ASSERT_TRUE(images.Create(39001u, 16, 4, RGB(255, 0, 255)));
  EXPECT_EQ(images.GetImageCount(), 3);

  CButton button;
  ASSERT_TRUE(button.Create("Tip", WS_CHILD | WS_VISIBLE, CRect(0, 210, 80, 240), host, 703));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&button));
  tip.AddTool(&button, "Press me");
  EXPECT_EQ(button.GetWx()->GetToolTipText(), "Press me");
  // Deactivating takes the tip off the toolkit window altogether, so the pointer is null and not
  // just the text empty.
  tip.Activate(FALSE);
  EXPECT_EQ(button.GetWx()->GetToolTip(), nullptr);
  host->DestroyWindow();
}

// A combo box that draws its items, as the font list does.
class DrawnCombo : public CComboBox {
 public:
  std::vector<UINT> drawnStates;
  std::vector<ULONG_PTR> deleted;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    drawnStates.push_back(item->itemState);
    CDC* dc = CDC::FromHandle(item->hDC);
    dc->FillSolidRect(&item->rcItem, (item->itemState & ODS_SELECTED) != 0 ? RGB(0, 0, 128) : RGB(255, 255, 255));
  }
  void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 20; }
  // Collects the data of removed items, which is where an owner would release what it had
  // attached.
  void DeleteItem(LPDELETEITEMSTRUCT item) override { deleted.push_back(item->itemData); }
};

// Enumeration callback: data carries the address of the caller's vector, and a non-zero return
// asks for the next font. An entry reads like "Arial (Western)".
int CountFaces(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<std::string>*>(data);
  const auto* e = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
  EXPECT_EQ(type, TRUETYPE_FONTTYPE);
  faces->push_back(std::string(font->lfFaceName) + " (" + reinterpret_cast<const char*>(e->elfScript) + ")");
  return 1;
}

TEST(CommonControls, OwnerDrawnCombosAndFontEnumeration) {
  auto* host = new ListHost;
  ASSERT_TRUE(host->Create(nullptr, "Fonts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  DrawnCombo combo;
  // CBS_HASSTRINGS makes the combo keep the texts although the owner draws them; sorting and
  // GetLBText depend on that.
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS,
                           CRect(5, 5, 200, 150), host, 710));
  combo.AddString("Verdana (Western)");
  combo.AddString("Arial (Western)");
  // Arial was added second but sorts first, so index 0, and with it the 77, belongs to Arial.
  combo.SetItemData(0, 77);
  CString first;
  combo.GetLBText(0, first);
  EXPECT_EQ(first, "Arial (Western)") << "a sorted combo places its items";
  // Unlike the tab control, a combo returns the new index.
  EXPECT_EQ(combo.SetCurSel(1), 1);
  host->ShowWindow(SW_SHOW);
  Settle(100);
  ASSERT_FALSE(combo.drawnStates.empty());
  EXPECT_NE(combo.drawnStates.back() & ODS_COMBOBOXEDIT, 0u) << "the selection field is drawn by the owner";
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.deleted.size(), 2u) << "each item's data is handed back once";
  EXPECT_NE(std::find(combo.deleted.begin(), combo.deleted.end(), 77u), combo.deleted.end());
  host->DestroyWindow();

  std::vector<std::string> faces;
  // DEFAULT_CHARSET with an empty face name asks for all families in all character sets.
  LOGFONT all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(nullptr, &all, CountFaces, reinterpret_cast<LPARAM>(&faces), 0);
  ASSERT_FALSE(faces.empty());
  EXPECT_NE(faces.front().find(" (Western)"), std::string::npos);
}

}  // namespace
