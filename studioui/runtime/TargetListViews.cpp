/*
 * Shows a catalogue's rules and platforms in two list views and carries out the commands that
 * change them. Both lists work alike: the shown object counts only when it is a CTargetDecisions,
 * one of its lists supplies the rows, and a command acts on the object of the selected row. A new
 * or cloned entry is first edited as a draft, and the catalogue then creates its own entry, which
 * takes over the draft's values. Without a catalogue or a selection the commands do nothing.
 */
#include "studioui/runtime/TargetListViews.h"

#include <memory>

#include "mediamodel/TargetDecisions.h"
#include "studioui/runtime/ConversionListControls.h"
#include "studioui/panels/TargetConversionDialog.h"
#include "studioui/panels/TargetPanels.h"

namespace {

// Null and objects of another type both give null, so callers need a single test before they use
// the catalogue.
CTargetDecisions* Decisions(CPersistObject* object) {
  return object && object->IsInstanceOf(CTargetDecisions::kType) ? static_cast<CTargetDecisions*>(object) : nullptr;
}

template <typename T>
T* Selected(CObjectListControl& list) {
  // The cast relies on GetSelected honouring the type passed to it. Callers test the result for
  // null before using it.
  return static_cast<T*>(UMediaFileRows::GetSelected(list, T::kType));
}

// Selects exactly the row of the object.
void SelectRow(CObjectListControl& list, CPersistObject* object) {
  // Index -1 addresses all rows of a list view, so this clears the whole selection before one row
  // is chosen.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  CObjectDisplay* row = list.FindChildDisplay(object);
  // An object without a row gives -1. The test below must stay, because setting the state at -1
  // would select every row instead of none.
  const auto index = row ? static_cast<int>(list.GetChildDisplayHandle(row)) : -1;
  if (index >= 0) list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Both lists use the same image resource with 16 by 15 images, so a change here affects both.
UINT Strip(int& width, int& height) {
  width = 16;
  height = 15;
  return 11068;
}

}  // namespace

// Rules.

CPersistList* CConversionTargetListControl::GetList(CPersistObject* object) {
  CTargetDecisions* decisions = Decisions(object);
  return decisions ? decisions->GetTargets() : nullptr;
}

void CConversionTargetListControl::CreateListHeaders() {
  InsertColumn(0, "Target", LVCFMT_LEFT, 80);
  InsertColumn(1, "Name", LVCFMT_LEFT, 240);
  InsertColumn(2, "Media", LVCFMT_LEFT, 80);
}

UINT CConversionTargetListControl::GetImageListResource(int& width, int& height) { return Strip(width, height); }

CString CConversionTargetListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (!object || !object->IsInstanceOf(CTargetConversion::kType)) return "-";
  auto* rule = static_cast<CTargetConversion*>(object);
  switch (column) {
    case 0:
      return rule->GetPlatform();
    case 1:
      return rule->GetName();
    case 2:
      // Values without a label fall through to the dash: 8 shows "Image", while 4 shows "-".
      switch (static_cast<int>(rule->GetMediaType())) {
        case 1:
          return "Video";
        case 2:
          return "Audio";
        case 8:
          return "Image";
        default:
          return "-";
      }
    default:
      return "-";
  }
}

// Image 1 is for video rules; other media types, null and foreign objects all get image 0.
int CConversionTargetListControl::GetObjectImage(CPersistObject* object) {
  return object && object->IsInstanceOf(CTargetConversion::kType) &&
                 static_cast<CTargetConversion*>(object)->GetMediaType() == kMediaTypeVideo
             ? 1
             : 0;
}

CObjectDisplay* CConversionTargetListControl::CreateChildDisplay(CPersistObject*) {
  return new CConversionTargetListDisplay(this);
}

CTargetDecisions* CConversionTargetListControl::GetDecisions() const { return Decisions(GetObject()); }

CTargetConversion* CConversionTargetListControl::GetSelectedTarget() { return Selected<CTargetConversion>(*this); }

bool CConversionTargetListControl::Prompt(CTargetConversion& rule) { return CTargetConversionDialog::Prompt(rule); }

// Takes ownership of the draft, which is freed on every path, including cancel and refusal. The
// catalogue creates the rule from the three values it checks, and the assignment then brings over
// the rest of the draft.
void CConversionTargetListControl::AddEdited(CTargetConversion* edited) {
  std::unique_ptr<CTargetConversion> owned(edited);
  if (!Prompt(*owned)) return;
  CTargetDecisions* decisions = GetDecisions();
  if (!decisions) return;
  // Refused, with no message, when an active rule of that name, platform
  // and media type is there already.
  if (CTargetConversion* rule =
          decisions->CreateNewTarget(owned->GetName(), owned->GetPlatform(), owned->GetMediaType()))
    *rule = *owned;
}

// The catalogue is tested first so that the editor does not open when there is nowhere to add the
// result.
void CConversionTargetListControl::Add() {
  if (GetDecisions()) AddEdited(new CTargetConversion);
}

void CConversionTargetListControl::Edit() {
  // The editor works on the catalogue's own rule, not on a draft, so the check for an existing
  // rule made when adding does not run here.
  if (CTargetConversion* rule = GetSelectedTarget()) Prompt(*rule);
}

void CConversionTargetListControl::Clone() {
  if (CTargetConversion* rule = GetSelectedTarget()) AddEdited(new CTargetConversion(*rule));
}

// The rule leaves the catalogue before it is deleted, so that the catalogue is not left holding a
// pointer to a freed object.
void CConversionTargetListControl::Remove() {
  CTargetConversion* rule = GetSelectedTarget();
  CTargetDecisions* decisions = GetDecisions();
  if (!rule || !decisions) return;
  decisions->RemoveTarget(rule);
  delete rule;
}

// Moves the selected rule by step places, refusing to go past either end. With three rules, index
// 1 and step 1 give place 2: removal leaves two rules, and adding at 2 puts the rule last. From
// index 2 the place would be 3, which is not below the count, so nothing changes.
void CConversionTargetListControl::Move(int step) {
  CTargetConversion* rule = GetSelectedTarget();
  CTargetDecisions* decisions = GetDecisions();
  if (!rule || !decisions) return;
  const int index = decisions->GetTargetIndex(rule);
  const int to = index + step;
  if (index < 0 || to < 0 || to >= decisions->GetTargetCount()) return;
  decisions->RemoveTarget(rule);
  decisions->AddTarget(rule, to);
  // The rule was taken out and put back, so its row is looked up and selected again; a repeated
  // move then acts on the same rule.
  SelectRow(*this, rule);
}

void CConversionTargetListControl::MoveUp() { Move(-1); }
void CConversionTargetListControl::MoveDown() { Move(1); }

// Platforms.

bool CMediaPlatformListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // These codes stand for the three columns of the platform list. They end here with true, and
  // other codes go on to the base class.
  if (code == CNamedObject::kNameChanged || code == CTargetPlatform::kCanSyncChanged ||
      code == CTargetPlatform::kActiveChanged) {
    DisplayChanged(this);
    return true;
  }
  return CObjectListDisplay::Respond(code, sender, value1, value2);
}

CPersistList* CMediaPlatformListControl::GetList(CPersistObject* object) {
  CTargetDecisions* decisions = Decisions(object);
  return decisions ? decisions->GetPlatforms() : nullptr;
}

void CMediaPlatformListControl::CreateListHeaders() {
  InsertColumn(0, "Platform", LVCFMT_LEFT, 160);
  InsertColumn(1, "Sync", LVCFMT_RIGHT, 80);
  InsertColumn(2, "Active", LVCFMT_RIGHT, 80);
}

UINT CMediaPlatformListControl::GetImageListResource(int& width, int& height) { return Strip(width, height); }

CString CMediaPlatformListControl::GetObjectText(CPersistObject* object, int column, bool) {
  // The column is tested before the object, so a column outside 0 to 2 gives "Error" even for a
  // null object. A flag that is off shows as blank, not as a dash.
  if (column < 0 || column > 2) return "Error";
  if (!object || !object->IsInstanceOf(CTargetPlatform::kType)) return "-";
  auto* platform = static_cast<CTargetPlatform*>(object);
  if (column == 0) return platform->GetName();
  if (column == 1) return platform->GetCanSync() ? "Sync" : "";
  return platform->GetActive() ? "Active" : "";
}

CObjectDisplay* CMediaPlatformListControl::CreateChildDisplay(CPersistObject*) {
  return new CMediaPlatformListDisplay(this);
}

CTargetDecisions* CMediaPlatformListControl::GetDecisions() const { return Decisions(GetObject()); }

CTargetPlatform* CMediaPlatformListControl::GetSelectedPlatform() { return Selected<CTargetPlatform>(*this); }

bool CMediaPlatformListControl::Prompt(CTargetPlatform& platform) { return CTargetPlatformDialog::Prompt(platform); }

// Owns and frees the draft as the rule list does, but only the name is passed when the platform is
// created. The sync and active flags arrive with the assignment.
void CMediaPlatformListControl::AddEdited(CTargetPlatform* edited) {
  std::unique_ptr<CTargetPlatform> owned(edited);
  if (!Prompt(*owned)) return;
  CTargetDecisions* decisions = GetDecisions();
  if (!decisions) return;
  // Refused, with no message, when a platform of that name exists.
  if (CTargetPlatform* platform = decisions->CreateNewPlatform(owned->GetName())) *platform = *owned;
}

void CMediaPlatformListControl::Add() {
  if (GetDecisions()) AddEdited(new CTargetPlatform);
}

void CMediaPlatformListControl::Edit() {
  if (CTargetPlatform* platform = GetSelectedPlatform()) Prompt(*platform);
}

void CMediaPlatformListControl::Clone() {
  if (CTargetPlatform* platform = GetSelectedPlatform()) AddEdited(new CTargetPlatform(*platform));
}

// Both pointers are fetched before anything changes, and the platform is deleted only once the
// catalogue has let go of it.
void CMediaPlatformListControl::Remove() {
  CTargetPlatform* platform = GetSelectedPlatform();
  CTargetDecisions* decisions = GetDecisions();
  if (!platform || !decisions) return;
  decisions->RemovePlatform(platform);
  delete platform;
}

// The target place is checked before the platform is removed, so a refused move leaves the order
// untouched: index 0 with step -1 gives -1 and returns.
void CMediaPlatformListControl::Move(int step) {
  CTargetPlatform* platform = GetSelectedPlatform();
  CTargetDecisions* decisions = GetDecisions();
  if (!platform || !decisions) return;
  const int index = decisions->GetPlatformIndex(platform);
  const int to = index + step;
  if (index < 0 || to < 0 || to >= decisions->GetPlatformCount()) return;
  decisions->RemovePlatform(platform);
  decisions->AddPlatformAt(platform, to);
  SelectRow(*this, platform);
}

void CMediaPlatformListControl::MoveUp() { Move(-1); }
void CMediaPlatformListControl::MoveDown() { Move(1); }

int CMediaPlatformListControl::OnCreate(LPCREATESTRUCT cs) {
  // The base class must create the control first, as tool tips need an existing window. Returning
  // -1 makes the window's creation fail.
  if (CFastObjectListControl::OnCreate(cs) == -1) return -1;
  EnableToolTips(TRUE);
  return 0;
}

// OnCreate is reached through this map, not by a virtual call; without the entry the tool tips
// would not be enabled.
BEGIN_MESSAGE_MAP(CMediaPlatformListControl, CFastObjectListControl)
ON_WM_CREATE()
END_MESSAGE_MAP()
