/*
 * Moves an entry one place by taking it out of its list and putting it back, selects a list
 * control's row, and decides which filter ids count as known.
 */
#include "studioui/panels/FilterListEditing.h"

#include "corekit/persist/PersistList.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "platform/mfc/CommonControls.h"

bool UFilterListEditing::Move(CPersistList& list, CPersistObject* item, int step) {
  // A null item gets index -1, and step +1 would turn that into target 0, so the index needs its
  // own test.
  int index = item != nullptr ? list.GetIndex(item) : -1;
  int target = index + step;
  if (index < 0 || target < 0 || target >= list.GetItemCount()) return false;
  list.Remove(item);
  if (list.AddAt(item, target) < 0) {
    delete item;  // the list refused it back: nobody owns it any more
    return false;
  }
  return true;
}

void UFilterListEditing::SelectRow(CListCtrl& rows, int index) {
  if (index < 0 || rows.GetSafeHwnd() == nullptr) return;
  rows.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  rows.EnsureVisible(index, FALSE);
}

bool UFilterListEditing::IsKnownFilterId(const GUID& id) { return id != GUID_NULL && CSplitterInfo::IsKnownFilter(id); }
