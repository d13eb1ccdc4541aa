// What the templates of the output panels are built from: list styles, the
// quality slider and the joining of rows into one template.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/mfc/Dialogs.h"

namespace output_templates {

using Items = std::vector<DialogItemTemplate>;

constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kSortedDropList = kDropList | CBS_SORT;
constexpr DWORD kEntryDropList = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kSortedEntryDropList = kEntryDropList | CBS_SORT;

inline DialogItemTemplate Slider(int id, short x, short y, short cx, short cy) {
  return dlg::Control("", id, "msctls_trackbar32", WS_TABSTOP, x, y, cx, cy);
}

inline Items Join(std::initializer_list<Items> rows) {
  Items all;
  for (const Items& row : rows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

}  // namespace output_templates
