// What a screen reader reads of the windows. The toolkit gives every widget
// an accessible object (ATK, which its bridge puts on the accessibility bus);
// the window layer gives each control's object the role its class and style
// name, its window text (or its tool tip, or the label before it) as its
// name, and its tool tip as its description, whenever one of them changes.
// Controls that draw their own parts (the rows of a list, the tabs of a tab
// strip) show those parts as children of their object, with their texts,
// their states (checked, selected, focused), their places and one action.
// Not for the system's code.
#pragma once

#include <wx/gdicmn.h>

#include <string>

struct WindowSlot;
class wxWindow;

namespace mfc_internal {

// The drawn parts of a control, as its accessible object's children.
class AccessibleParts {
 public:
  enum class Kind { kListItem, kPageTab };
  struct State {
    bool checkable = false;
    bool checked = false;
    bool selected = false;
    bool focused = false;
  };
  virtual Kind PartKind() const = 0;
  virtual int PartCount() const = 0;
  virtual std::string PartName(int part) const = 0;
  virtual std::string PartDescription(int) const { return {}; }
  virtual State PartState(int part) const = 0;
  // Where the part is, in screen pixels.
  virtual wxRect PartScreenRect(int part) const = 0;
  // The part's one action ("toggle", "click"), or null; doing it does what
  // a user's click on the part does.
  virtual const char* PartAction(int part) const = 0;
  virtual void DoPartAction(int part) = 0;

 protected:
  ~AccessibleParts() = default;
};

// Gives the control of `slot` its role, name and description; called when
// the window is made and whenever its text or tool tip changes. A static
// text also names the control after it when that one is named by its label.
void PublishAccessible(WindowSlot* slot);

// A message box reads as an alert: readers speak it whole when it shows.
void PublishAlert(wxWindow* box);

// The parts `parts` of the control `owner`, shown by its window `host` (the
// one that takes the keys; the owner itself or a child of it), or none (null:
// call it before the owner goes).
void SetAccessibleParts(wxWindow* owner, wxWindow* host, AccessibleParts* parts);

// The parts of `host` changed (their count, texts or states): the readers
// that read them hear of it.
void AccessiblePartsChanged(wxWindow* host);

// A window text as it reads: without the '&' that marks a mnemonic.
std::string WithoutMnemonics(const std::string& text);

}  // namespace mfc_internal
