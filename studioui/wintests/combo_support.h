// The items and the selection of a combo box, as a user reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/Controls.h"

namespace studio_test {

inline std::vector<std::string> Items(CComboBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetLBText(i, text);
    items.emplace_back(text.c_str());
  }
  return items;
}

// The position of the item of exactly that text; -1 without one.
inline int IndexOf(CComboBox& list, const char* text) { return list.FindStringExact(-1, text); }

inline std::string Selected(CComboBox& list) {
  if (list.GetCurSel() < 0) return "";
  CString text;
  list.GetLBText(list.GetCurSel(), text);
  return text.c_str();
}

}  // namespace studio_test
