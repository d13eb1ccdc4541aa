// What the decoder and file parser dialogs share: moving the selected entry
// of an ordered list one place, selecting its row again, and the rule that a
// typed filter id is taken only when it names a filter the system knows.
#pragma once

#include "platform/com/unknown.h"

class CListCtrl;
class CPersistList;
class CPersistObject;

// The buttons below both dialogs' lists.
enum : int { kMoveUpButtonId = 7052, kMoveDownButtonId = 7053, kRemoveButtonId = 11146, kAddButtonId = 11152 };

class UFilterListEditing {
 public:
  UFilterListEditing() = delete;
  static constexpr const char* kUnknownIdText = "This ID does not name a filter installed on this system.";

  // Moves the item one place up (step -1) or down (+1) within its list;
  // false, with nothing changed, at the ends or for an item not in it.
  static bool Move(CPersistList& list, CPersistObject* item, int step);
  // Selects and shows the row.
  static void SelectRow(CListCtrl& rows, int index);
  // A filter of the system's own tables or a class registered in this
  // process or in the module registry; the null id is no filter.
  static bool IsKnownFilterId(const GUID& id);
};
