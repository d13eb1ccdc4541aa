/*
 * Edits the colour mode and the glasses of a 3-D info object through two combo boxes, with fixed
 * texts linking the list entries to the enum values. The Enter methods turn the selected text into
 * a value and set it, and Respond answers the two change codes with the Reflect methods. The
 * choice of glasses depends on the colour mode, so showing the colour rebuilds the filter list
 * before a filter is selected in it.
 */
#include "studioui/controllers/AnaglyphController.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"

CAnaglyph2Controller::CAnaglyph2Controller() { SetAcceptedType(C3dInfo2::kType); }

CAnaglyph2Controller::CAnaglyph2Controller(const CAnaglyph2Controller& other)
    : CObjectController2(other), mColor(other.mColor), mFilter(other.mFilter) {
  SetObject(other.GetObject(), false);
}

CAnaglyph2Controller& CAnaglyph2Controller::operator=(const CAnaglyph2Controller& other) {
  if (this != &other) {
    mColor = other.mColor;
    mFilter = other.mFilter;
    // The controls are replaced before the object is bound, so anything shown during the binding
    // goes to the new controls and not to the old ones.
    SetObject(other.GetObject(), false);
  }
  return *this;
}

C3dInfo2* CAnaglyph2Controller::GetInfo() const { return static_cast<C3dInfo2*>(GetObject()); }

// GetColor compares against these same words, so a text changed here must be changed there too.
// The filter texts and GetFilter are paired in the same way.
const char* CAnaglyph2Controller::GetColorText(EAnaglyphColor color) {
  switch (color) {
    case kAnaglyphColor:
      return "Color";
    case kAnaglyphGreyScale:
      return "Grey Scale";
    default:
      return "";
  }
}

const char* CAnaglyph2Controller::GetFilterText(EAnaglyphFilter filter) {
  switch (filter) {
    case kAnaglyphCyan:
      return "Red / Cyan";
    case kAnaglyphBlue:
      return "Red / Blue";
    case kAnaglyphGreen:
      return "Red / Green";
    default:
      return "";
  }
}

EAnaglyphColor CAnaglyph2Controller::GetColor(const char* text) {
  // The comparison is exact: "color" in small letters gives grey scale, and so does null.
  return text && std::strcmp(text, "Color") == 0 ? kAnaglyphColor : kAnaglyphGreyScale;
}

EAnaglyphFilter CAnaglyph2Controller::GetFilter(const char* text) {
  if (text && std::strcmp(text, "Red / Cyan") == 0) return kAnaglyphCyan;
  if (text && std::strcmp(text, "Red / Blue") == 0) return kAnaglyphBlue;
  // Whatever is not recognised ends here, null and an empty text included.
  return kAnaglyphGreen;
}

void CAnaglyph2Controller::PopulateColorCombo() {
  UControllerControls::ResetContent(mColor);
  UControllerControls::AddItem(mColor, GetColorText(kAnaglyphColor));
  UControllerControls::AddItem(mColor, GetColorText(kAnaglyphGreyScale));
}

void CAnaglyph2Controller::PopulateFilterCombo() {
  UControllerControls::ResetContent(mFilter);
  UControllerControls::AddItem(mFilter, GetFilterText(kAnaglyphCyan));
  // Grey scale gives three entries. Colour gives only the red / cyan one, and so does a missing
  // object.
  if (GetInfo() && GetInfo()->GetAnaglyphColor() == kAnaglyphGreyScale) {
    UControllerControls::AddItem(mFilter, GetFilterText(kAnaglyphBlue));
    UControllerControls::AddItem(mFilter, GetFilterText(kAnaglyphGreen));
  }
}

void CAnaglyph2Controller::ReflectColor() {
  if (!GetInfo()) return;
  UControllerControls::SelectText(mColor, GetColorText(GetInfo()->GetAnaglyphColor()), false);
  // The order matters: rebuilding empties the filter list, so the filter can be selected only
  // afterwards. After a change from grey scale to colour the list shrinks from three entries to
  // one.
  PopulateFilterCombo();
  ReflectFilter();
}

void CAnaglyph2Controller::ReflectFilter() {
  if (GetInfo()) UControllerControls::SelectText(mFilter, GetFilterText(GetInfo()->GetAnaglyphFilter()), false);
}

void CAnaglyph2Controller::EnterColor() {
  CString text;
  if (!GetInfo() || !UControllerControls::GetSelectedText(mColor, text)) return;
  // A refused colour is put back from the model, and the filter list is rebuilt with it.
  if (!GetInfo()->SetAnaglyphColor(GetColor(text))) ReflectColor();
}

void CAnaglyph2Controller::EnterFilter() {
  CString text;
  if (!GetInfo() || !UControllerControls::GetSelectedText(mFilter, text)) return;
  // The filter list itself does not depend on the filter, so a refusal only needs the selection
  // restored.
  if (!GetInfo()->SetAnaglyphFilter(GetFilter(text))) ReflectFilter();
}

bool CAnaglyph2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == C3dInfo2::kAnaglyphColorChanged) {
    ReflectColor();
    return true;
  }
  if (code == C3dInfo2::kAnaglyphFilterChanged) {
    ReflectFilter();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CAnaglyph2Controller::Refresh() {
  CObjectController2::Refresh();
  PopulateColorCombo();
  // Without an object the filter list shows its one colour entry.
  if (!GetInfo()) PopulateFilterCombo();
  // With an object this also fills the filter list and selects in both lists; without one it
  // returns at once.
  ReflectColor();
}

char* CAnaglyph2Controller::GetText() { return UStringBuffer::Text(""); }
